#pragma once

#include <QDialog>

class QLineEdit;

namespace sd {

class UserAccounts;

// The window "注册新用户": number (digits only), name, password and password again;
// "注册" adds the user without any right (a manager grants them later) and does not log
// them in.
class TRegisterForm : public QDialog
{
    Q_OBJECT

public:
    explicit TRegisterForm(UserAccounts &accounts, QWidget *parent = nullptr);

private:
    void btnRegisterClick();

    UserAccounts &m_accounts;
    QLineEdit *m_number;
    QLineEdit *m_name;
    QLineEdit *m_password;
    QLineEdit *m_passwordAgain;
};

} // namespace sd
