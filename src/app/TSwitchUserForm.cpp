/*
 * Builds the switch-user dialog from two combo boxes handed to UserPickers, a masked password edit
 * and a switch button, all in one form layout. Clicking the button or pressing Enter in the
 * password edit asks the form's own UserAccounts to switch. It passes the current user's number
 * and the shown record captured at construction. Only a returned user record is stored in m_user,
 * and only then is the dialog accepted.
 */
#include "app/TSwitchUserForm.h"

#include "app/Messages.h"
#include "app/UserPickers.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

namespace sd {

TSwitchUserForm::TSwitchUserForm(UserRepository &repository, const TLoginQX &current, UserAccounts::ShownRecord shown,
                                 QWidget *parent)
    : QDialog(parent)
    , m_accounts(repository, this)
    , m_currentNumber(current.number)
    , m_shown(std::move(shown))
{
    setObjectName(QStringLiteral("TSwitchUserForm"));
    setWindowTitle(QStringLiteral("切换用户"));
    auto names = new QComboBox(this);
    names->setObjectName(QStringLiteral("ComboBox_UserName"));
    names->setAccessibleName(QStringLiteral("用户名"));
    auto numbers = new QComboBox(this);
    numbers->setObjectName(QStringLiteral("ComboBox_UserNumber"));
    numbers->setAccessibleName(QStringLiteral("工号"));
    m_pickers = new UserPickers(names, numbers, this);
    m_password = new QLineEdit(this);
    m_password->setObjectName(QStringLiteral("Edit_Password"));
    m_password->setAccessibleName(QStringLiteral("密码"));
    m_password->setEchoMode(QLineEdit::Password);
    auto switchButton = new QPushButton(QStringLiteral("切换"), this);
    switchButton->setObjectName(QStringLiteral("Button_Switch"));
    // With auto-default off, Enter in the password edit does not also click the button, so
    // btnSwitchClick runs once per Enter, through returnPressed.
    switchButton->setAutoDefault(false);
    auto layout = new QFormLayout(this);
    layout->addRow(QStringLiteral("用户名:"), names);
    layout->addRow(QStringLiteral("工号:"), numbers);
    layout->addRow(QStringLiteral("密码:"), m_password);
    layout->addRow(switchButton);
    connect(switchButton, &QPushButton::clicked, this, &TSwitchUserForm::btnSwitchClick);
    connect(m_password, &QLineEdit::returnPressed, this, &TSwitchUserForm::btnSwitchClick);
    // A failed fill is reported, but construction goes on and the dialog still opens.
    if (const Status filled = m_pickers->fill(repository); !filled)
        Messages::critical(filled.error().userText(), QStringLiteral("错误"), this);
}

void TSwitchUserForm::btnSwitchClick()
{
    std::optional<TLoginQX> user =
        m_accounts.switchUser(m_pickers->name(), m_pickers->number(), m_password->text(), m_currentNumber, m_shown);
    // On failure m_user keeps its previous value and the dialog stays open with the typed
    // password.
    if (!user)
        return;
    m_user = std::move(user);
    // The password is cleared before accept so it does not stay in the widget.
    m_password->clear();
    accept();
}

} // namespace sd
