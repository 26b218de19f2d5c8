#pragma once

#include "app/TLoginQX.h"
#include "core/Result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace sd {

class DbConnection;

// The statements on the users (`csdoctor`, `usis_role`) and their rights (`vusermanger`).
// Passwords and second passwords are stored as Argon2id hashes (PasswordHash); a legacy
// clear value matches once and is then replaced by its hash. No function returns a
// stored password or hash. Each writing function is one transaction. GUI thread.
class UserRepository
{
public:
    // One entry of the login pickers.
    struct Entry
    {
        int number = 0;
        QString name;
    };
    // One row of the user-maintenance list (no password column).
    struct ListRow
    {
        int id = 0;
        int number = 0;
        QString name;
        QString category;
    };
    struct NewUser
    {
        int number = 0;
        QString name;
        QString password;
        QString roleName; // empty: no role
        bool allRights = false;
    };

    explicit UserRepository(DbConnection &connection);

    // Users shown in the login and switch pickers: Bdisplay=1, by displayIndex.
    Result<QList<Entry>> displayedUsers();

    // The user and rights of one number from `vusermanger`. A number that is not there
    // (or is not a number) gives number "-1", an empty name and every right false.
    // editNow starts as the negation of B_DisablReportAfterPrint.
    Result<TLoginQX> LoadUserRights(const QString &number);

    // Whether password is the password of the user with this number (that row only).
    Result<bool> authenticate(const QString &number, const QString &password);
    // Whether typed is the second password of the user with this number. An empty
    // second password, stored or typed, never authorises.
    Result<bool> verifySecondPassword(const QString &number, const QString &typed);

    // csdoctor.Logined of the user with this number.
    Status SetLoggedIn(const QString &number, bool loggedIn);
    // csdoctor.输入法 of the user with this number: the preferred input method ("" when
    // none is stored or there is no such user).
    Result<QString> inputMethodOf(const QString &number);
    // Stores name as the preferred input method of the user with this number; false
    // when no row has that number.
    Result<bool> setInputMethod(const QString &number, const QString &name);

    Result<bool> numberExists(int number);

    // Inserts a user (shown in the pickers, last in order) with every right false
    // unless allRights. Gives false, and inserts nothing, when the number exists.
    Result<bool> addUser(const NewUser &user);

    Status changePassword(const QString &number, const QString &password);
    Status changeSecondPassword(const QString &number, const QString &secondPassword);

    // The user-maintenance list: ID, 工号, 姓名, 类别 by 工号.
    Result<QList<ListRow>> listUsers();
    // usis_role's role names.
    Result<QStringList> roleNames();
    // Changes name, number, password and role of the user with oldNumber. A new number
    // that another user has is refused (DbDuplicateKey); nothing is written then.
    Status updateUser(const QString &oldNumber, int number, const QString &name, const QString &password,
                      const QString &roleName);
    // Writes the right bits of rights to the user with this number.
    Status setRights(const QString &number, const TLoginQX &rights);

private:
    Result<QString> storedSecret(const QString &column, int number);
    Result<bool> verifySecret(const QString &column, const QString &number, const QString &typed);
    Result<QVariant> roleId(const QString &roleName, bool create);

    DbConnection &m_connection;
};

} // namespace sd
