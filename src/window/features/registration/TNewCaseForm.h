#pragma once

#include "window/features/registration/NewCaseController.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace sd {

// "新病例": the number drawn for it (read-only), name, sex, age and unit, the type of
// record ("类型") and "确定"/"确消". Thin: "确定" hands the values to the controller and
// closes when a record was created; a refused creation keeps the window and its values.
class TNewCaseForm : public QDialog
{
    Q_OBJECT

public:
    TNewCaseForm(NewCaseController &controller, QWidget *parent = nullptr);

    // The window's state for a new show: the controller's number, the name cleared,
    // age "0", unit "岁", sex "女"; the type stays as last chosen.
    void reset();
    NewCaseController::Mode mode() const;
    void setMode(NewCaseController::Mode mode);
    NewCaseController::Input input() const;

    // "确定".
    void OKClick();

private:
    NewCaseController &m_controller;
    QLineEdit *m_number = nullptr;
    QLineEdit *m_name = nullptr;
    QComboBox *m_sex = nullptr;
    QLineEdit *m_age = nullptr;
    QComboBox *m_ageUnit = nullptr;
    QButtonGroup *m_modes = nullptr;
};

} // namespace sd
