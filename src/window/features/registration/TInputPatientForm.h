#pragma once

#include "window/features/registration/PatientInfoEntry.h"

#include <QDialog>

class QLineEdit;

namespace sd {

// "录入病人信息": "姓名:", "年龄:", "性别:", "门诊号:", "住院号:", "申请科室:", "申请医师:"
// and "确定"/"取消". Thin: the entry counts the confirmations and fills the shown record.
class TInputPatientForm : public QDialog
{
    Q_OBJECT

public:
    TInputPatientForm(PatientInfoEntry &entry, QWidget *parent = nullptr);

    // On show: the edits cleared, the confirmations counted from 4 again.
    void reset();
    PatientInfoEntry::Input input() const;
    void OKClick();

private:
    PatientInfoEntry &m_entry;
    QLineEdit *m_name = nullptr;
    QLineEdit *m_age = nullptr;
    QLineEdit *m_sex = nullptr;
    QLineEdit *m_outPatient = nullptr;
    QLineEdit *m_inPatient = nullptr;
    QLineEdit *m_department = nullptr;
    QLineEdit *m_doctor = nullptr;
};

} // namespace sd
