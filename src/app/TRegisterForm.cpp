/*
 * Builds the registration dialog: a user-number field, a name field, two password fields and a
 * register button. The button passes all four texts to UserAccounts::registerUser and closes the
 * dialog only when that call succeeds. Otherwise the dialog stays open with the entries kept. The
 * accounts object is held by reference and must outlive the dialog.
 */
#include "app/TRegisterForm.h"

#include "app/UserAccounts.h"

#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

namespace sd {

TRegisterForm::TRegisterForm(UserAccounts &accounts, QWidget *parent)
    : QDialog(parent)
    , m_accounts(accounts)
{
    setObjectName(QStringLiteral("TRegisterForm"));
    setWindowTitle(QStringLiteral("注册新用户"));
    // Builds one line edit with its object and accessible names set; the hidden ones echo as
    // password characters.
    auto edit = [this](const QString &objectName, const QString &caption, bool hidden) {
        auto line = new QLineEdit(this);
        line->setObjectName(objectName);
        line->setAccessibleName(caption);
        if (hidden)
            line->setEchoMode(QLineEdit::Password);
        return line;
    };
    m_number = edit(QStringLiteral("Edit_Number"), QStringLiteral("工号"), false);
    // Limits the number to digits from 0 to 999999999, which fits a 32-bit int; the validator is
    // parented to the edit and is freed with it.
    m_number->setValidator(new QIntValidator(0, 999999999, m_number));
    m_name = edit(QStringLiteral("Edit_Name"), QStringLiteral("用户名"), false);
    m_password = edit(QStringLiteral("Edit_Password"), QStringLiteral("密码"), true);
    m_passwordAgain = edit(QStringLiteral("Edit_PasswordAgain"), QStringLiteral("确认密码"), true);
    auto registerButton = new QPushButton(QStringLiteral("注册"), this);
    registerButton->setObjectName(QStringLiteral("Button_Register"));
    // The button is not auto-default, so Return in a field does not press it.
    registerButton->setAutoDefault(false);
    auto layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("工号:"), m_number);
    layout->addRow(QStringLiteral("用户名:"), m_name);
    layout->addRow(QStringLiteral("密码:"), m_password);
    layout->addRow(QStringLiteral("确认密码:"), m_passwordAgain);
    layout->addRow(registerButton);
    connect(registerButton, &QPushButton::clicked, this, &TRegisterForm::btnRegisterClick);
}

void TRegisterForm::btnRegisterClick()
{
    // Both password texts are passed unchanged; this form does not compare them itself.
    if (m_accounts.registerUser(m_number->text(), m_name->text(), m_password->text(), m_passwordAgain->text()))
        accept();
}

} // namespace sd
