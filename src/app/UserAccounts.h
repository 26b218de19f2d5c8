#pragma once

#include "app/TLoginQX.h"
#include "app/UserRepository.h"
#include "core/Result.h"

#include <QString>

#include <functional>
#include <optional>

class QWidget;

namespace sd {

class RunLog;

// What the login, registration, password-change and switch-user windows decide, without
// widgets. Each command shows its own messages through Messages (so they are logged and
// tests answer them) and reports a database failure once, as "数据库操作失败" with the
// statement named in the log. Passwords are only handed to the repository.
class UserAccounts
{
public:
    // Asks for one line of text (hidden input when password is true); nullopt when the
    // user cancels. The windows pass an input box; tests pass a script.
    using Prompt = std::function<std::optional<QString>(const QString &title, const QString &label, bool password)>;

    // The shown examination record as far as switching the user is concerned.
    struct ShownRecord
    {
        bool reported = false; // reportstate
        QString docGH;         // number of its last saver; empty counts as the current user
    };

    explicit UserAccounts(UserRepository &repository, QWidget *parent = nullptr);

    // "确定": checks the name and the password of the chosen number's row; on success
    // loads that number's rights, marks the user logged in and returns the record.
    // nullopt after a refusal or failure (already shown).
    std::optional<TLoginQX> login(const QString &name, const QString &number, const QString &password);

    // "注册" in the window "注册新用户". The new user gets no rights; a manager grants them
    // in the user maintenance. Returns whether the user was added.
    bool registerUser(const QString &number, const QString &name, const QString &password,
                      const QString &passwordAgain);

    // The password-change button: verifies name and password as "确定" does, asks for
    // the new password, then offers to set the second password.
    void changePassword(const QString &name, const QString &number, const QString &password, const Prompt &prompt);

    // "切换" in the window "切换用户". currentNumber is the logged-in user's number.
    // Returns the new user's record, or nullopt after a refusal (already shown).
    std::optional<TLoginQX> switchUser(const QString &name, const QString &number, const QString &password,
                                       const QString &currentNumber, const ShownRecord &shown);

    // User maintenance "添加": "该用户已存在!" when the number is taken.
    bool addUser(const QString &number, const QString &name, const QString &password, const QString &roleName);
    // User maintenance "修改": asks the user's current password (window "密码验证"), then
    // writes name, number, password and role. A manager (actor with B_IsManger) is not
    // asked: that is how a forgotten or empty legacy password gets a new one. The reset is
    // logged with both numbers, never with the password.
    bool modifyUser(const TLoginQX &actor, const QString &oldNumber, const QString &number, const QString &name,
                    const QString &password, const QString &roleName, const Prompt &prompt);
    // Writes the rights of a user; only an actor with B_IsManger or B_SysSetup may
    // (the rights guard refuses the others), and only a manager may give or take
    // B_IsManger itself.
    bool grantRights(const TLoginQX &actor, const QString &number, const TLoginQX &rights);

    // Where the maintenance commands log what they did (may stay unset).
    void setLog(RunLog *log) { m_log = log; }

    // Double-click on "用户名:": the chosen user is marked logged out.
    void markLoggedOut(const QString &number);

    UserRepository &repository() { return m_repository; }

    static const QString &wrongPasswordText();

private:
    bool failed(const Status &status);
    std::optional<bool> checkPassword(const QString &number, const QString &password);
    // "确定" and "切换" alike: a name is given and the password is that of the chosen
    // number's row; each refusal is shown.
    bool verifyNameAndPassword(const QString &name, const QString &number, const QString &password);

    UserRepository &m_repository;
    QWidget *m_parent;
    RunLog *m_log = nullptr;
};

} // namespace sd
