#pragma once

#include "app/TLoginQX.h"
#include "app/UserAccounts.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace sd {

class UserPickers;
class UserRepository;

// The login window, shown modally before the main window: the logo, the user-name and
// user-number pickers, the password, and "确定", "退出", "注册" and "修改密码". Accepted
// after a successful "确定" (user() then holds the record); rejected by "退出" or by
// closing. Double-clicking "用户名:" marks the chosen user logged out.
class TLoginForm : public QDialog
{
    Q_OBJECT

public:
    // logoFile: "backimage/logo.jpg" of the station (shown when present).
    TLoginForm(UserRepository &repository, const QString &logoFile, QWidget *parent = nullptr);
    ~TLoginForm() override;

    const std::optional<TLoginQX> &user() const { return m_user; }
    // The input box used by "修改密码" (tests replace it).
    void setPrompt(UserAccounts::Prompt prompt) { m_prompt = std::move(prompt); }
    // Refills the pickers (done on show).
    void fillPickers();
    // "注册" lets anyone at the station make an account that can browse the records; a
    // site turns it off with "/config/Competence" "B_AllowSelfRegister" = False.
    void setRegistrationAllowed(bool allowed);

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void btnOkClick();
    void btnRegisterClick();
    void btnChangePasswordClick();

    UserRepository &m_repository;
    UserAccounts m_accounts;
    UserAccounts::Prompt m_prompt;
    std::optional<TLoginQX> m_user;
    QPushButton *m_register = nullptr;
    QLabel *m_logo;
    QLabel *m_nameLabel;
    QComboBox *m_names;
    QComboBox *m_numbers;
    QLineEdit *m_password;
    UserPickers *m_pickers;
};

} // namespace sd
