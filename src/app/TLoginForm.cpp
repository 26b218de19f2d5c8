/*
 * Builds and runs the login dialog: user-name and user-number pickers filled from the user
 * repository, a password field and four buttons. Each button hands the picked name, the number and
 * the typed password to UserAccounts, which does the checking. The form accepts only when login
 * returns a user. The pickers are refilled on every show and after each registration attempt. An
 * event filter adds a double-click shortcut and Return handling in the pickers.
 */
#include "app/TLoginForm.h"

#include "app/Messages.h"
#include "app/PasswordPrompt.h"
#include "app/TRegisterForm.h"
#include "app/UserPickers.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

namespace {

// Sets both the object name and the accessible name and returns the same pointer, so it can wrap a
// new expression on one line.
template<typename W>
W *named(W *widget, const QString &objectName, const QString &caption)
{
    widget->setObjectName(objectName);
    widget->setAccessibleName(caption);
    return widget;
}

} // namespace

// The initialisers follow the header's declaration order (m_repository, m_accounts, m_prompt), so
// m_accounts is built from a repository reference that is already bound.
TLoginForm::TLoginForm(UserRepository &repository, const QString &logoFile, QWidget *parent)
    : QDialog(parent)
    , m_repository(repository)
    , m_accounts(repository, this)
    , m_prompt(passwordInputBox(this))
{
    setObjectName(QStringLiteral("TLoginForm"));
    setWindowTitle(QStringLiteral("用户登录"));
    setModal(true);

    m_logo = named(new QLabel(this), QStringLiteral("Image_Logo"), QStringLiteral("logo"));
    // A missing file leaves the label without a pixmap and an unreadable file gives a null one; in
    // both cases the label is hidden and takes no space.
    if (QFileInfo::exists(logoFile))
        m_logo->setPixmap(QPixmap(logoFile));
    m_logo->setVisible(!m_logo->pixmap().isNull());

    m_nameLabel = named(new QLabel(QStringLiteral("用户名:"), this), QStringLiteral("Label_UserName"), QStringLiteral("用户名:"));
    // The caption is filtered so that a double click on it marks the picked user logged out.
    m_nameLabel->installEventFilter(this);
    m_names = named(new QComboBox(this), QStringLiteral("ComboBox_UserName"), QStringLiteral("用户名"));
    m_numbers = named(new QComboBox(this), QStringLiteral("ComboBox_UserNumber"), QStringLiteral("工号"));
    m_password = named(new QLineEdit(this), QStringLiteral("Edit_Password"), QStringLiteral("密码"));
    m_password->setEchoMode(QLineEdit::Password);
    m_pickers = new UserPickers(m_names, m_numbers, this);
    // Both pickers are filtered so that Return or Enter moves focus to the password instead of
    // reaching the dialog.
    m_names->installEventFilter(this);
    m_numbers->installEventFilter(this);

    auto ok = named(new QPushButton(QStringLiteral("确定"), this), QStringLiteral("Button_Ok"), QStringLiteral("确定"));
    auto exit = named(new QPushButton(QStringLiteral("退出"), this), QStringLiteral("Button_Exit"), QStringLiteral("退出"));
    auto registerButton = named(new QPushButton(QStringLiteral("注册"), this), QStringLiteral("Button_Register"), QStringLiteral("注册"));
    auto change = named(new QPushButton(QStringLiteral("修改密码"), this), QStringLiteral("Button_ChangePassword"),
                        QStringLiteral("修改密码"));
    // No button is auto-default, so Return does not press a focused button; Return in the password
    // field goes to btnOkClick through returnPressed.
    ok->setAutoDefault(false);
    exit->setAutoDefault(false);
    registerButton->setAutoDefault(false);
    m_register = registerButton;
    change->setAutoDefault(false);

    auto grid = new QGridLayout;
    grid->addWidget(m_nameLabel, 0, 0);
    grid->addWidget(m_names, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("工号:"), this), 1, 0);
    grid->addWidget(m_numbers, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("密码:"), this), 2, 0);
    grid->addWidget(m_password, 2, 1);
    auto buttons = new QHBoxLayout;
    for (QPushButton *button : {ok, exit, registerButton, change})
        buttons->addWidget(button);
    auto layout = new QVBoxLayout(this);
    layout->addWidget(m_logo);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, &TLoginForm::btnOkClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(registerButton, &QPushButton::clicked, this, &TLoginForm::btnRegisterClick);
    connect(change, &QPushButton::clicked, this, &TLoginForm::btnChangePasswordClick);
    connect(m_password, &QLineEdit::returnPressed, this, &TLoginForm::btnOkClick);
}

TLoginForm::~TLoginForm() = default;

void TLoginForm::fillPickers()
{
    if (const Status filled = m_pickers->fill(m_repository); !filled)
        Messages::critical(filled.error().userText(), QStringLiteral("错误"), this);
}

void TLoginForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The base show runs first, then the pickers are refilled so accounts added since the last
    // show appear, and then the password field gets focus.
    fillPickers();
    m_password->setFocus();
}

bool TLoginForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_nameLabel && event->type() == QEvent::MouseButtonDblClick) {
        // The double click is consumed; only the picked user number is passed, not the name.
        m_accounts.markLoggedOut(m_pickers->number());
        return true;
    }
    if ((watched == m_names || watched == m_numbers) && event->type() == QEvent::KeyPress) {
        const auto key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            m_password->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TLoginForm::btnOkClick()
{
    std::optional<TLoginQX> user = m_accounts.login(m_pickers->name(), m_pickers->number(), m_password->text());
    // A failed login leaves the dialog open, with the typed password still in the field.
    if (!user)
        return;
    m_user = std::move(user);
    // The password is cleared before accepting, so it is not left in the field if the dialog is
    // shown again.
    m_password->clear();
    accept();
}

void TLoginForm::setRegistrationAllowed(bool allowed)
{
    m_register->setVisible(allowed);
    m_register->setEnabled(allowed);
}

void TLoginForm::btnRegisterClick()
{
    // The slot returns at once when registration is switched off, matching the button's hidden and
    // disabled state.
    if (!m_register->isEnabled())
        return;
    TRegisterForm form(m_accounts, this);
    form.exec();
    // The pickers are refilled whatever the register form's outcome, so a newly registered account
    // is offered right away.
    fillPickers();
}

void TLoginForm::btnChangePasswordClick()
{
    // The typed password is passed as the current one, and m_prompt is the input box UserAccounts
    // is given for asking further.
    m_accounts.changePassword(m_pickers->name(), m_pickers->number(), m_password->text(), m_prompt);
}

} // namespace sd
