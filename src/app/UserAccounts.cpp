/*
 * UserAccounts turns login, registration, password, user-edit and rights requests into
 * UserRepository calls and reports every outcome through message boxes parented to m_parent.
 * Repository failures go through failed, which shows the error and returns true, so callers stop
 * at once. checkPassword keeps a failed lookup (nullopt, already shown) apart from a wrong
 * password (false). login and switchUser share verifyNameAndPassword, then load the user's rights
 * and mark the user logged in; markLoggedOut clears that mark. Edits and rights changes write log
 * entries only when m_log is set.
 */
#include "app/UserAccounts.h"

#include "app/Messages.h"
#include "app/RightsGuard.h"
#include "app/RunLog.h"

#include <QWidget>

namespace sd {

namespace {

// Title shared by the information boxes below.
const QString hint = QStringLiteral("提示");

} // namespace

UserAccounts::UserAccounts(UserRepository &repository, QWidget *parent)
    : m_repository(repository)
    , m_parent(parent)
{
}

// Built once on the first call and returned by reference on every later call.
const QString &UserAccounts::wrongPasswordText()
{
    static const QString text = QStringLiteral("密码错误，请重新输入!");
    return text;
}

// Returns false with no UI on success. On failure it shows the user text and code name in a
// critical box and returns true, so callers can write "if (failed(...)) return".
bool UserAccounts::failed(const Status &status)
{
    if (status)
        return false;
    // The log line names the statement; the user sees the table's text.
    Messages::critical(status.error().userText() + QStringLiteral("\r\n") + status.error().codeName(),
                       QStringLiteral("错误"), m_parent);
    return true;
}

// Three outcomes: nullopt when the lookup failed and was already shown, otherwise whether the
// password matches number.
std::optional<bool> UserAccounts::checkPassword(const QString &number, const QString &password)
{
    Result<bool> matches = m_repository.authenticate(number, password);
    if (!matches) {
        failed(matches.error());
        return std::nullopt;
    }
    return matches.value();
}

// The name only has to be non-blank; the password is checked against number, not name.
bool UserAccounts::verifyNameAndPassword(const QString &name, const QString &number, const QString &password)
{
    if (name.trimmed().isEmpty()) {
        Messages::information(QStringLiteral("请输入用户名"), hint, m_parent);
        return false;
    }
    const std::optional<bool> matches = checkPassword(number, password);
    if (!matches)
        return false;
    if (!*matches) {
        Messages::information(wrongPasswordText(), hint, m_parent);
        return false;
    }
    return true;
}

// Rights load before the logged-in mark is set. If setting the mark fails, no user is returned
// even though the rights loaded.
std::optional<TLoginQX> UserAccounts::login(const QString &name, const QString &number, const QString &password)
{
    if (!verifyNameAndPassword(name, number, password))
        return std::nullopt;
    Result<TLoginQX> user = m_repository.LoadUserRights(number);
    if (!user) {
        failed(user.error());
        return std::nullopt;
    }
    if (failed(m_repository.SetLoggedIn(number, true)))
        return std::nullopt;
    return user.value();
}

// The first empty field, in list order, shows its message. Number and name are trimmed before the
// empty test, but the passwords are not.
bool UserAccounts::registerUser(const QString &number, const QString &name, const QString &password,
                                const QString &passwordAgain)
{
    const QList<QPair<QString, QString>> required = {{number.trimmed(), QStringLiteral("请输入工号\r\n")},
                                                     {name.trimmed(), QStringLiteral("请输入用户名\r\n")},
                                                     {password, QStringLiteral("请输入密码\r\n")},
                                                     {passwordAgain, QStringLiteral("请重新输入密码\r\n")}};
    for (const auto &[value, message] : required) {
        if (value.isEmpty()) {
            Messages::information(message, hint, m_parent);
            return false;
        }
    }
    if (password != passwordAgain) {
        Messages::information(QStringLiteral("两次输入的密码不一致\r\n"), hint, m_parent);
        return false;
    }
    bool isNumber = false;
    const int value = number.trimmed().toInt(&isNumber);
    // A number that is not an integer, such as "A12", gets the same message as an empty one.
    if (!isNumber) {
        Messages::information(QStringLiteral("请输入工号\r\n"), hint, m_parent);
        return false;
    }
    UserRepository::NewUser user;
    user.number = value;
    user.name = name.trimmed();
    user.password = password;
    user.roleName = QStringLiteral("医师");
    Result<bool> added = m_repository.addUser(user);
    if (!added) {
        failed(added.error());
        return false;
    }
    // false from addUser means the number already exists.
    if (!added.value()) {
        Messages::information(QStringLiteral("工号已存在请重新输入!\r\n"), hint, m_parent);
        return false;
    }
    Messages::information(QStringLiteral("注册成功，请退出程序后重新登录!!\r\n"), hint, m_parent);
    return true;
}

// A blank name and a wrong password show the same refusal. A cancelled prompt and empty input are
// treated alike through value_or.
void UserAccounts::changePassword(const QString &name, const QString &number, const QString &password,
                                  const Prompt &prompt)
{
    const QString refused = QStringLiteral("请先输入正的用户和密码后再点修密码");
    if (name.trimmed().isEmpty()) {
        Messages::information(refused, hint, m_parent);
        return;
    }
    const std::optional<bool> matches = checkPassword(number, password);
    if (!matches)
        return;
    if (!*matches) {
        Messages::information(refused, hint, m_parent);
        return;
    }
    const QString newPassword = prompt(QStringLiteral("修改用户密码   _"), QStringLiteral("请输入新密码   _"), true).value_or(QString());
    if (newPassword.isEmpty()) {
        Messages::information(QStringLiteral("输入内容为空,请重新点修改密码"), hint, m_parent);
        return;
    }
    if (failed(m_repository.changePassword(number, newPassword)))
        return;
    Messages::information(QStringLiteral("密码修改成功!"), hint, m_parent);

    if (!Messages::question(QStringLiteral("需要修改管理密码吗?     !"), QStringLiteral("管理密码"), false, m_parent))
        return;
    const QString title = QStringLiteral("管理密码   _");
    const QString label = QStringLiteral("请输入管理密码   _");
    // An empty management password gets exactly one retry before the method gives up.
    QString secondPassword = prompt(title, label, true).value_or(QString());
    if (secondPassword.isEmpty()) {
        Messages::information(QStringLiteral("管理密码为空!,请重新输入"), hint, m_parent);
        secondPassword = prompt(title, label, true).value_or(QString());
        if (secondPassword.isEmpty()) {
            Messages::information(QStringLiteral("管理密码为空!"), hint, m_parent);
            return;
        }
    }
    if (failed(m_repository.changeSecondPassword(number, secondPassword)))
        return;
    Messages::information(QStringLiteral("管理密码设置成功!"), hint, m_parent);
}

// The record's owner is docGH, or currentNumber when docGH is blank. Example: reported, docGH
// blank, currentNumber "12" and number " 15 " is refused. An unreported record never blocks
// switching.
std::optional<TLoginQX> UserAccounts::switchUser(const QString &name, const QString &number, const QString &password,
                                                 const QString &currentNumber, const ShownRecord &shown)
{
    if (!verifyNameAndPassword(name, number, password))
        return std::nullopt;
    const QString savedBy = shown.docGH.trimmed().isEmpty() ? currentNumber : shown.docGH.trimmed();
    if (shown.reported && savedBy != number.trimmed()) {
        Messages::information(QStringLiteral("   当前记录的已打印，且检查医生与要切换的医生不一致！\r\n\r\n请返回后，新建病例后，再切换！！！"),
                              QStringLiteral("切换用户"), m_parent);
        return std::nullopt;
    }
    Result<TLoginQX> user = m_repository.LoadUserRights(number);
    if (!user) {
        failed(user.error());
        return std::nullopt;
    }
    if (failed(m_repository.SetLoggedIn(number, true)))
        return std::nullopt;
    return user.value();
}

bool UserAccounts::addUser(const QString &number, const QString &name, const QString &password, const QString &roleName)
{
    bool isNumber = false;
    const int value = number.trimmed().toInt(&isNumber);
    if (!isNumber) {
        Messages::information(QStringLiteral("请输入工号\r\n"), hint, m_parent);
        return false;
    }
    if (name.trimmed().isEmpty()) {
        Messages::information(QStringLiteral("请输入用户名\r\n"), hint, m_parent);
        return false;
    }
    if (password.isEmpty()) {
        Messages::information(QStringLiteral("请输入密码\r\n"), hint, m_parent);
        return false;
    }
    // The password is not trimmed; only number and name are.
    Result<bool> added = m_repository.addUser({value, name.trimmed(), password, roleName, false});
    if (!added) {
        failed(added.error());
        return false;
    }
    if (!added.value()) {
        Messages::information(QStringLiteral("该用户已存在!"), hint, m_parent);
        return false;
    }
    return true;
}

// Managers skip the old-password prompt. For others, cancelling the prompt returns false without a
// message, and the old password is checked against oldNumber.
bool UserAccounts::modifyUser(const TLoginQX &actor, const QString &oldNumber, const QString &number,
                              const QString &name, const QString &password, const QString &roleName,
                              const Prompt &prompt)
{
    bool isNumber = false;
    const int value = number.trimmed().toInt(&isNumber);
    if (!isNumber || name.trimmed().isEmpty() || password.isEmpty()) {
        Messages::information(QStringLiteral("请输入工号、用户名和密码"), hint, m_parent);
        return false;
    }
    const bool manager = RightsGuard::allows(actor, Right::IsManger);
    if (!manager) {
        const std::optional<QString> current = prompt(QStringLiteral("密码验证"), QStringLiteral("请输入原密码"), true);
        if (!current)
            return false;
        const std::optional<bool> matches = checkPassword(oldNumber, *current);
        if (!matches)
            return false;
        if (!*matches) {
            Messages::information(QStringLiteral("旧密码与新码不一致,请重新输入"), hint, m_parent);
            return false;
        }
    }
    const Status updated = m_repository.updateUser(oldNumber, value, name.trimmed(), password, roleName);
    // A duplicate key gets its own message before the generic failure box.
    if (!updated && updated.error().code == ErrorCode::DbDuplicateKey) {
        Messages::information(QStringLiteral("该用户已存在!"), hint, m_parent);
        return false;
    }
    if (failed(updated))
        return false;
    if (m_log) {
        m_log->add(QStringLiteral("用户管理"),
                   manager ? QStringLiteral("管理员 %1 重置了用户 %2 的资料和密码").arg(actor.number, oldNumber)
                           : QStringLiteral("用户 %1 的资料和密码已修改").arg(oldNumber));
    }
    return true;
}

// A change is checked against the user's stored rights: the manager check applies only when
// B_IsManger actually differs.
bool UserAccounts::grantRights(const TLoginQX &actor, const QString &number, const TLoginQX &rights)
{
    if (!RightsGuard::requireAny(actor, {Right::IsManger, Right::SysSetup}, m_parent))
        return false;
    Result<TLoginQX> stored = m_repository.LoadUserRights(number);
    if (!stored) {
        failed(stored.error());
        return false;
    }
    // System set-up may hand out the working rights, but manager rights only come from a
    // manager: otherwise a B_SysSetup user could make himself (or anyone) a manager.
    if (rights.B_IsManger != stored.value().B_IsManger && !RightsGuard::require(actor, Right::IsManger, m_parent))
        return false;
    if (failed(m_repository.setRights(number, rights)))
        return false;
    if (m_log)
        m_log->add(QStringLiteral("用户管理"), QStringLiteral("用户 %1 的权限由 %2 修改").arg(number, actor.number));
    return true;
}

// A failure is shown but not returned.
void UserAccounts::markLoggedOut(const QString &number)
{
    failed(m_repository.SetLoggedIn(number, false));
}

} // namespace sd
