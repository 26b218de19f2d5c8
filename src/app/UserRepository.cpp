/*
 * Runs the SQL on csdoctor, usis_role and the vusermanger view through SqlStatement objects that
 * bind values by name and report failure as Result or Status values. Number texts pass through
 * toNumber first, and a text that is not a number ends each function before any statement, either
 * with a neutral value or with an InvalidArgument error. Password values are hashed with
 * PasswordHash before each write and compared in verifySecret, which also rewrites a matching
 * legacy clear value as a hash. The right columns are never spelled out here: rightFields() drives
 * the SELECT list, the INSERT columns and the UPDATE assignments, in the table's order.
 */
#include "app/UserRepository.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/PasswordHash.h"
#include "app/SqlStatement.h"
#include "app/UserRights.h"

namespace sd {

namespace {

// Column names are pasted into the SQL text by verifySecret and storedSecret, and these two
// constants are the only values passed to them as column.
const QString passwordColumn = QStringLiteral("密码");
const QString secondPasswordColumn = QStringLiteral("SecondPwd");

// 工号 is an integer column; a text that is not a decimal number matches no user.
bool toNumber(const QString &text, int *number)
{
    // Trims first, so " 42 " gives 42, while "42a", "" and values beyond the int range give false;
    // QString::toInt then yields 0, so *number is 0 on failure.
    bool ok = false;
    *number = text.trimmed().toInt(&ok);
    return ok;
}

// Joins the column names of all rightFields() entries in table order, as "B_DengJi, B_DelRecord,
// ..., B_CanUseSecondPwd"; LoadUserRights and addUser splice this text into their SQL.
QString rightColumns()
{
    QStringList columns;
    for (const RightField &field : rightFields())
        columns.append(QString::fromLatin1(field.column));
    return columns.join(QStringLiteral(", "));
}

} // namespace

// Keeps only a reference, so the connection must outlive the repository.
UserRepository::UserRepository(DbConnection &connection)
    : m_connection(connection)
{
}

Result<QList<UserRepository::Entry>> UserRepository::displayedUsers()
{
    // The second sort key gives users with equal displayIndex a fixed order by number, so the
    // pickers fill the same way each time.
    SqlStatement statement(m_connection, QStringLiteral("displayedUsers"),
                           QStringLiteral("SELECT 工号, 姓名 FROM csdoctor WHERE Bdisplay = 1 ORDER BY displayIndex, 工号"));
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QList<Entry> users;
    while (statement.next())
        users.append({statement.integer(QStringLiteral("工号")), statement.text(QStringLiteral("姓名"))});
    return users;
}

Result<TLoginQX> UserRepository::LoadUserRights(const QString &number)
{
    TLoginQX user;
    // editNow starts true, so the record returned for a non-numeric or unknown number carries it,
    // with every other field as TLoginQX default-constructs it.
    user.editNow = true;
    int value = 0;
    if (!toNumber(number, &value))
        return user;
    SqlStatement statement(m_connection, QStringLiteral("LoadUserRights"),
                           QStringLiteral("SELECT 工号, 姓名, SecondPwd, %1 FROM vusermanger WHERE 工号 = :number")
                               .arg(rightColumns()));
    statement.bind(QStringLiteral("number"), value);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // No row is not an error; the default record built above is returned.
    if (!statement.next())
        return user;
    user.name = statement.text(QStringLiteral("姓名"));
    user.number = QString::number(statement.integer(QStringLiteral("工号")));
    // Only whether a second password is stored is kept; the stored hash itself goes no further
    // than this line.
    user.hasSecondPassword = !statement.text(QStringLiteral("SecondPwd")).trimmed().isEmpty();
    // Each right bit is read into its TLoginQX member through the table's member pointer, so a
    // right added to rightFields() is loaded here with no change to this code.
    for (const RightField &field : rightFields())
        user.*field.member = statement.bit(QString::fromLatin1(field.column));
    // This runs after the loop because it uses the bit just read: a user with
    // B_DisablReportAfterPrint set gets editNow false.
    user.editNow = !user.B_DisablReportAfterPrint;
    return user;
}

Result<QString> UserRepository::storedSecret(const QString &column, int number)
{
    SqlStatement statement(m_connection, QStringLiteral("storedSecret"),
                           QStringLiteral("SELECT %1 AS secret FROM csdoctor WHERE 工号 = :number").arg(column));
    statement.bind(QStringLiteral("number"), number);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // With no row for the number, an empty string is returned, and verifySecret hands it to
    // PasswordHash::verify like any stored value.
    return statement.next() ? statement.text(QStringLiteral("secret")) : QString();
}

Result<bool> UserRepository::verifySecret(const QString &column, const QString &number, const QString &typed)
{
    int value = 0;
    // A number that does not parse gives false without any query.
    if (!toNumber(number, &value))
        return false;
    Result<QString> stored = storedSecret(column, value);
    if (!stored)
        return stored.error();
    // Both Yes and YesLegacy count as a match; only YesLegacy triggers the rewrite below.
    const PasswordHash::Match match = PasswordHash::verify(stored.value(), typed);
    if (match == PasswordHash::Match::YesLegacy) {
        // The clear value is replaced at its first use; only when it is still the value
        // that was compared, so a change made meanwhile at another station is kept.
        Result<QString> hashed = PasswordHash::hash(typed);
        // If hashing or the update fails, the error is returned even though the typed value
        // matched.
        if (!hashed)
            return hashed.error();
        SqlStatement update(m_connection, QStringLiteral("upgradeLegacySecret"),
                            QStringLiteral("UPDATE csdoctor SET %1 = :hash WHERE 工号 = :number AND %1 = :old").arg(column));
        update.bindText(QStringLiteral("hash"), hashed.value());
        update.bind(QStringLiteral("number"), value);
        update.bindText(QStringLiteral("old"), stored.value());
        // The row count is not checked: when another station changed the value first, zero rows
        // change and the match still stands.
        if (Status ran = update.exec(); !ran)
            return ran.error();
    }
    return match != PasswordHash::Match::No;
}

Result<bool> UserRepository::authenticate(const QString &number, const QString &password)
{
    return verifySecret(passwordColumn, number, password);
}

Result<bool> UserRepository::verifySecondPassword(const QString &number, const QString &typed)
{
    return verifySecret(secondPasswordColumn, number, typed);
}

Status UserRepository::SetLoggedIn(const QString &number, bool loggedIn)
{
    int value = 0;
    // A non-numeric number writes nothing and returns success, whereas changePassword returns
    // InvalidArgument in that case.
    if (!toNumber(number, &value))
        return {};
    SqlStatement statement(m_connection, QStringLiteral("SetLoggedIn"),
                           QStringLiteral("UPDATE csdoctor SET Logined = :flag WHERE 工号 = :number"));
    statement.bindBit(QStringLiteral("flag"), loggedIn);
    statement.bind(QStringLiteral("number"), value);
    return statement.exec();
}

Result<QString> UserRepository::inputMethodOf(const QString &number)
{
    int value = 0;
    if (!toNumber(number, &value))
        return QString();
    SqlStatement statement(m_connection, QStringLiteral("inputMethodOf"),
                           QStringLiteral("SELECT 输入法 AS ime FROM csdoctor WHERE 工号 = :number"));
    statement.bind(QStringLiteral("number"), value);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // Trimmed, so blanks around the stored name are dropped; a missing row gives "".
    return statement.next() ? statement.text(QStringLiteral("ime")).trimmed() : QString();
}

Result<bool> UserRepository::setInputMethod(const QString &number, const QString &name)
{
    int value = 0;
    if (!toNumber(number, &value))
        return false;
    SqlStatement statement(m_connection, QStringLiteral("setInputMethod"),
                           QStringLiteral("UPDATE csdoctor SET 输入法 = :name WHERE 工号 = :number"));
    statement.bind(QStringLiteral("name"), name);
    statement.bind(QStringLiteral("number"), value);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // True only when a row changed, so a number with no row gives false rather than an error.
    return statement.rowsAffected() > 0;
}

Result<bool> UserRepository::numberExists(int number)
{
    SqlStatement statement(m_connection, QStringLiteral("userNumberExists"),
                           QStringLiteral("SELECT count(*) AS n FROM csdoctor WHERE 工号 = :number"));
    statement.bind(QStringLiteral("number"), number);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // A count query returns one row; the next() test still makes a missing row read as false.
    return statement.next() && statement.integer(QStringLiteral("n")) > 0;
}

Result<QVariant> UserRepository::roleId(const QString &roleName, bool create)
{
    // An empty role name means no role: a null QVariant comes back without touching the database.
    if (roleName.isEmpty())
        return QVariant();
    SqlStatement find(m_connection, QStringLiteral("roleId"),
                      QStringLiteral("SELECT roleId FROM usis_role WHERE RoleName = :name"));
    find.bindText(QStringLiteral("name"), roleName);
    if (Status ran = find.exec(); !ran)
        return ran.error();
    if (find.next())
        return QVariant(find.integer(QStringLiteral("roleId")));
    // addUser passes create = true and updateUser passes false, so an update with an unknown role
    // name stores NULL as roleid instead of adding the role.
    if (!create)
        return QVariant();
    SqlStatement insert(m_connection, QStringLiteral("addRole"),
                        QStringLiteral("INSERT INTO usis_role (RoleName) VALUES (:name)") + SqlDialect::returning(QStringLiteral("roleId")));
    insert.bindText(QStringLiteral("name"), roleName);
    if (Status ran = insert.exec(); !ran)
        return ran.error();
    if (!insert.next())
        return makeError(ErrorCode::DbQueryFailed, QStringLiteral("addRole: no identity returned"));
    return QVariant(insert.integer(QStringLiteral("roleId")));
}

Result<bool> UserRepository::addUser(const NewUser &user)
{
    // The existence check, the role lookup or creation and the insert share one transaction, which
    // is committed at the end only; each earlier return leaves it uncommitted.
    DbTransaction transaction(m_connection);
    if (!transaction.began())
        return transaction.began().error();
    Result<bool> exists = numberExists(user.number);
    if (!exists)
        return exists.error();
    // A taken number is not an error: the result is false, and nothing is inserted.
    if (exists.value())
        return false;
    // Roles are created on demand here, so a role name not yet in usis_role gets a new row with
    // this user.
    Result<QVariant> role = roleId(user.roleName, true);
    if (!role)
        return role.error();
    Result<QString> hashed = PasswordHash::hash(user.password);
    if (!hashed)
        return hashed.error();

    SqlStatement order(m_connection, QStringLiteral("nextDisplayIndex"),
                       QStringLiteral("SELECT coalesce(max(displayIndex), 0) + 1 AS next FROM csdoctor"));
    if (Status ran = order.exec(); !ran)
        return ran.error();
    // If no row comes back, 1 is used too.
    const int displayIndex = order.next() ? order.integer(QStringLiteral("next"), 1) : 1;

    QStringList holders;
    // The placeholders ":B_DengJi", ... are built in the same order as rightColumns(), so each
    // column meets its own value.
    for (const RightField &field : rightFields())
        holders.append(QLatin1Char(':') + QString::fromLatin1(field.column));
    SqlStatement insert(m_connection, QStringLiteral("addUser"),
                        QStringLiteral("INSERT INTO csdoctor (工号, 姓名, 密码, roleid, Bdisplay, displayIndex, Logined, %1) "
                                       "VALUES (:number, :name, :password, :roleid, 1, :displayIndex, 0, %2)")
                            .arg(rightColumns(), holders.join(QStringLiteral(", "))));
    insert.bind(QStringLiteral("number"), user.number);
    insert.bindText(QStringLiteral("name"), user.name);
    insert.bindText(QStringLiteral("password"), hashed.value());
    // An absent role binds a null QVariant of type Int, which Qt sends as an SQL NULL for roleid.
    insert.bind(QStringLiteral("roleid"), role.value().isNull() ? QVariant(QMetaType(QMetaType::Int)) : role.value());
    insert.bind(QStringLiteral("displayIndex"), displayIndex);
    // All rights get the same value: every one true when allRights is set, every one false
    // otherwise.
    for (const RightField &field : rightFields())
        insert.bindBit(QString::fromLatin1(field.column), user.allRights);
    if (Status ran = insert.exec(); !ran) {
        // Another station registered the same number since the check above.
        if (ran.error().code == ErrorCode::DbDuplicateKey)
            return false;
        return ran.error();
    }
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return true;
}

Status UserRepository::changePassword(const QString &number, const QString &password)
{
    int value = 0;
    // An unparsable number or an empty password is refused before hashing, so an empty password
    // never reaches the column.
    if (!toNumber(number, &value) || password.isEmpty())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("changePassword: no user or empty password"));
    Result<QString> hashed = PasswordHash::hash(password);
    if (!hashed)
        return hashed.error();
    SqlStatement statement(m_connection, QStringLiteral("changePassword"),
                           QStringLiteral("UPDATE csdoctor SET 密码 = :password WHERE 工号 = :number"));
    statement.bindText(QStringLiteral("password"), hashed.value());
    statement.bind(QStringLiteral("number"), value);
    return statement.exec();
}

Status UserRepository::changeSecondPassword(const QString &number, const QString &secondPassword)
{
    int value = 0;
    // Same rules as changePassword, applied to the SecondPwd column.
    if (!toNumber(number, &value) || secondPassword.isEmpty())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("changeSecondPassword: no user or empty value"));
    Result<QString> hashed = PasswordHash::hash(secondPassword);
    if (!hashed)
        return hashed.error();
    SqlStatement statement(m_connection, QStringLiteral("changeSecondPassword"),
                           QStringLiteral("UPDATE csdoctor SET SecondPwd = :secret WHERE 工号 = :number"));
    statement.bindText(QStringLiteral("secret"), hashed.value());
    statement.bind(QStringLiteral("number"), value);
    return statement.exec();
}

Result<QList<UserRepository::ListRow>> UserRepository::listUsers()
{
    SqlStatement statement(m_connection, QStringLiteral("listUsers"),
                           QStringLiteral("SELECT ID, 工号, 姓名, 类别 FROM vusermanger ORDER BY 工号"));
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QList<ListRow> rows;
    while (statement.next())
        rows.append({statement.integer(QStringLiteral("ID")), statement.integer(QStringLiteral("工号")),
                     statement.text(QStringLiteral("姓名")), statement.text(QStringLiteral("类别"))});
    return rows;
}

Result<QStringList> UserRepository::roleNames()
{
    SqlStatement statement(m_connection, QStringLiteral("roleNames"),
                           QStringLiteral("SELECT RoleName FROM usis_role ORDER BY roleId"));
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QStringList names;
    while (statement.next())
        names.append(statement.text(QStringLiteral("RoleName")));
    return names;
}

Status UserRepository::updateUser(const QString &oldNumber, int number, const QString &name, const QString &password,
                                  const QString &roleName)
{
    int old = 0;
    // The old number must parse and the password must be non-empty; the new number already arrives
    // as an int.
    if (!toNumber(oldNumber, &old) || password.isEmpty())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("updateUser: no user or empty password"));
    DbTransaction transaction(m_connection);
    if (!transaction.began())
        return transaction.began();
    // The taken check runs only when the number changes, since keeping the same number would
    // otherwise find the user's own row; a taken number returns DbDuplicateKey before any write.
    if (number != old) {
        Result<bool> taken = numberExists(number);
        if (!taken)
            return taken.error();
        if (taken.value())
            return makeError(ErrorCode::DbDuplicateKey, QStringLiteral("updateUser: number %1 is taken").arg(number));
    }
    Result<QVariant> role = roleId(roleName, false);
    if (!role)
        return role.error();
    Result<QString> hashed = PasswordHash::hash(password);
    if (!hashed)
        return hashed.error();
    SqlStatement statement(m_connection, QStringLiteral("updateUser"),
                           QStringLiteral("UPDATE csdoctor SET 姓名 = :name, 工号 = :number, 密码 = :password, roleid = :roleid "
                                          "WHERE 工号 = :old"));
    statement.bindText(QStringLiteral("name"), name);
    statement.bind(QStringLiteral("number"), number);
    statement.bindText(QStringLiteral("password"), hashed.value());
    statement.bind(QStringLiteral("roleid"), role.value().isNull() ? QVariant(QMetaType(QMetaType::Int)) : role.value());
    statement.bind(QStringLiteral("old"), old);
    if (Status ran = statement.exec(); !ran)
        return ran;
    // Zero rows means no user had the old number; DbNotFound is returned, and the transaction is
    // left uncommitted.
    if (statement.rowsAffected() == 0)
        return makeError(ErrorCode::DbNotFound, QStringLiteral("updateUser: no user %1").arg(old));
    return transaction.commit();
}

Status UserRepository::setRights(const QString &number, const TLoginQX &rights)
{
    int value = 0;
    if (!toNumber(number, &value))
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("setRights: no user"));
    QStringList assignments;
    for (const RightField &field : rightFields())
        assignments.append(QStringLiteral("%1 = :%1").arg(QString::fromLatin1(field.column)));
    SqlStatement statement(m_connection, QStringLiteral("setRights"),
                           QStringLiteral("UPDATE csdoctor SET %1 WHERE 工号 = :number").arg(assignments.join(QStringLiteral(", "))));
    for (const RightField &field : rightFields())
        statement.bindBit(QString::fromLatin1(field.column), rights.*field.member);
    statement.bind(QStringLiteral("number"), value);
    if (Status ran = statement.exec(); !ran)
        return ran;
    // Zero changed rows are reported as DbNotFound for that number.
    if (statement.rowsAffected() == 0)
        return makeError(ErrorCode::DbNotFound, QStringLiteral("setRights: no user %1").arg(value));
    return {};
}

} // namespace sd
