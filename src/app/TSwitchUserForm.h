#pragma once

#include "app/TLoginQX.h"
#include "app/UserAccounts.h"

#include <QDialog>

#include <optional>

class QLineEdit;

namespace sd {

class UserPickers;

// The window "切换用户": name and number pickers as at login, a password and "切换".
// Accepted after a successful switch (user() then holds the new user's record).
class TSwitchUserForm : public QDialog
{
    Q_OBJECT

public:
    TSwitchUserForm(UserRepository &repository, const TLoginQX &current, UserAccounts::ShownRecord shown,
                    QWidget *parent = nullptr);

    const std::optional<TLoginQX> &user() const { return m_user; }

private:
    void btnSwitchClick();

    UserAccounts m_accounts;
    QString m_currentNumber;
    UserAccounts::ShownRecord m_shown;
    std::optional<TLoginQX> m_user;
    UserPickers *m_pickers;
    QLineEdit *m_password;
};

} // namespace sd
