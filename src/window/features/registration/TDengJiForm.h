#pragma once

#include "window/features/registration/RegistrationListController.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QTableWidget;

namespace sd {

// "登记列表": the search group "检索条件", the grid of registrations, "查询", "确定",
// "取消", the pop-up "查看申请单" and the hidden "id" edit with "SelectID". Thin: the
// controller searches, takes the registration and opens the scanned form.
class TDengJiForm : public QDialog
{
    Q_OBJECT

public:
    TDengJiForm(RegistrationListController &controller, QWidget *parent = nullptr);

    // On show: today 00:00:00 to 23:59:59, name, age and numbers cleared, sex "女",
    // unit "岁", the first department; the departments are read for today.
    void reset(const QDate &today);
    RegistrationFilter filter() const;
    QTableWidget *grid() const { return m_grid; }

    void QueryClick();   // "查询"
    void OKClick();      // "确定"
    void SelectIDClick(); // "SelectID"
    // Lists only the registration id (the calling programs hand one over).
    void selectRegistration(qlonglong id);

private:
    void showRows();

    RegistrationListController &m_controller;
    QComboBox *m_department = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_sex = nullptr;
    QLineEdit *m_age = nullptr;
    QComboBox *m_ageUnit = nullptr;
    QLineEdit *m_outPatient = nullptr;
    QLineEdit *m_inPatient = nullptr;
    QComboBox *m_state = nullptr;
    QLineEdit *m_id = nullptr;
    QTableWidget *m_grid = nullptr;
};

} // namespace sd
