/*
 * Tests UserRepository and UserAccounts against each database back end that DatabaseFixture
 * offers. Each test function opens a fresh fixture database, adds users through the repository,
 * and then checks one area: login, password hashing, the upgrade of clear-text passwords, loading
 * rights, the second password, registration, or user maintenance. init installs a Messages
 * responder that records each text shown into m_shown and answers Ok, and cleanup removes it, so
 * tests can compare the exact messages a call produced. The helpers in the anonymous namespace
 * read and write csdoctor directly, so the tests can see what is really stored and can create rows
 * without going through the repository.
 */
#include "support/DatabaseFixture.h"

#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/SqlStatement.h"
#include "app/UserAccounts.h"
#include "app/UserRepository.h"
#include "app/UserRights.h"

#include <QTest>

using namespace sd;
using test::DatabaseFixture;

namespace {

// Every text value of every csdoctor row, to prove a password is nowhere in clear.
QStringList allUserTexts(DbConnection &connection)
{
    QStringList texts;
    // SELECT * reads every column, password columns included, without having to name them.
    SqlStatement statement(connection, QStringLiteral("allUsers"), QStringLiteral("SELECT * FROM csdoctor"));
    // A failed query yields one marker text instead of an empty list.
    if (!statement.exec())
        return {QStringLiteral("<query failed>")};
    while (statement.next()) {
        for (const QString &column : statement.columns())
            texts.append(statement.text(column));
    }
    return texts;
}

QString storedColumn(DbConnection &connection, const QString &column, int number)
{
    SqlStatement statement(connection, QStringLiteral("stored"),
                           QStringLiteral("SELECT %1 AS v FROM csdoctor WHERE 工号 = :n").arg(column));
    statement.bind(QStringLiteral("n"), number);
    if (!statement.exec() || !statement.next())
        return QStringLiteral("<none>");
    return statement.text(QStringLiteral("v"));
}

// Writes a user row straight into csdoctor with 密码 and SecondPwd exactly as given, not hashed.
// displayIndex reuses the number, and Bdisplay and B_EditReport are set to 1. It returns true only
// when the insert succeeds.
bool insertLegacyUser(DbConnection &connection, int number, const QString &name, const QString &password,
                      const QVariant &secondPassword)
{
    SqlStatement statement(connection, QStringLiteral("legacyUser"),
                           QStringLiteral("INSERT INTO csdoctor (工号, 姓名, 密码, SecondPwd, Bdisplay, displayIndex, B_EditReport) "
                                          "VALUES (:n, :name, :pwd, :second, 1, :n, 1)"));
    statement.bind(QStringLiteral("n"), number);
    statement.bindText(QStringLiteral("name"), name);
    statement.bindText(QStringLiteral("pwd"), password);
    statement.bind(QStringLiteral("second"), secondPassword);
    return statement.exec().ok();
}

} // namespace

class tst_UserRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Lowers the hashing cost once for the whole run, before any data row hashes a password.
    void initTestCase() { PasswordHash::useMinimumCostForTests(); }
    void init();
    // Resetting to nullptr means the responder that captures this object does not outlive a test
    // function.
    void cleanup() { Messages::setResponder(nullptr); }

    void loginUsesChosenNumbersRow_data();
    void loginUsesChosenNumbersRow();
    // Each of these _data functions gives one row per back end, so the test body runs once on
    // every database.
    void passwordStoredAsHashOnly_data() { DatabaseFixture::addBackendRows(); }
    void passwordStoredAsHashOnly();
    void legacyClearPasswordReplacedAtFirstUse_data() { DatabaseFixture::addBackendRows(); }
    void legacyClearPasswordReplacedAtFirstUse();
    void unknownNumberHasNoRights_data();
    void unknownNumberHasNoRights();
    void secondPassword_data();
    void secondPassword();
    void registration_data();
    void registration();
    void maintenance_data() { DatabaseFixture::addBackendRows(); }
    void maintenance();

private:
    // Texts passed to Messages during the current test function, in the order they were shown.
    QStringList m_shown;
};

void tst_UserRepository::init()
{
    m_shown.clear();
    // Every request is recorded and answered Ok, so no window waits for a user.
    Messages::setResponder([this](const Messages::Request &request) {
        m_shown.append(request.text);
        return Messages::Ok;
    });
}

void tst_UserRepository::loginUsesChosenNumbersRow_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("loggedInAs"); // empty: refused
    QTest::addColumn<QString>("message");
    // The fields are UTF-8 C strings because tags, names and messages hold Chinese text; they are
    // converted with fromUtf8 below.
    struct Row
    {
        const char *tag;
        const char *name;
        const char *number;
        const char *typed;
        const char *as;
        const char *message;
    };
    // The rows rely on the users added in the test: 1 is 张三 with password a, and 2 is 李四 with
    // password b. The first row types 张三's password for number 2 and is refused, while the second
    // row logs in as 2 with b. Together they show that the password is checked against the chosen
    // number's row, not the name's.
    const Row rows[] = {
        {"name row's password refused for another number", "张三", "2", "a", "", "密码错误，请重新输入!"},
        {"number row's password logs in that number", "张三", "2", "b", "2", ""},
        {"own password", "张三", "1", "a", "1", ""},
        {"wrong password", "张三", "1", "b", "", "密码错误，请重新输入!"},
        {"empty password never matches", "张三", "1", "", "", "密码错误，请重新输入!"},
        {"empty name", "", "1", "a", "", "请输入用户名"},
        {"number not a number", "张三", "x1", "a", "", "密码错误，请重新输入!"},
        {"injection text as password", "张三", "1", "' OR '1'='1", "", "密码错误，请重新输入!"},
    };
    // Prefixing each tag with the back end keeps every row name unique across back ends.
    for (const QString &backend : DatabaseFixture::backends()) {
        for (const Row &row : rows)
            QTest::newRow(qPrintable(backend + QLatin1Char('/') + QLatin1String(row.tag)))
                << backend << QString::fromUtf8(row.name) << QString::fromUtf8(row.number)
                << QString::fromUtf8(row.typed) << QString::fromUtf8(row.as) << QString::fromUtf8(row.message);
    }
}

void tst_UserRepository::loginUsesChosenNumbersRow()
{
    QFETCH(QString, name);
    QFETCH(QString, number);
    QFETCH(QString, typed);
    QFETCH(QString, loggedInAs);
    QFETCH(QString, message);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    UserRepository users(fixture.connection());
    // The fourth field is the category and the last is false here; with true, as in
    // unknownNumberHasNoRights, the user gets every right.
    QVERIFY(users.addUser({1, QStringLiteral("张三"), QStringLiteral("a"), QString(), false}).valueOr(false));
    QVERIFY(users.addUser({2, QStringLiteral("李四"), QStringLiteral("b"), QString(), false}).valueOr(false));
    // Only number 2 gets these two rights, so the loaded rights show which row the login read.
    TLoginQX rights;
    rights.B_DelRecord = true;
    rights.B_CanUseSecondPwd = true;
    QVERIFY(users.setRights(QStringLiteral("2"), rights).ok());

    UserAccounts accounts(users);
    // login returns an empty optional when it refuses.
    const std::optional<TLoginQX> user = accounts.login(name, number, typed);
    // A refusal must show exactly the one expected message.
    if (loggedInAs.isEmpty()) {
        QVERIFY(!user);
        QCOMPARE(m_shown, QStringList{message});
        return;
    }
    QVERIFY(user);
    QVERIFY(m_shown.isEmpty());
    QCOMPARE(user->number, loggedInAs);
    // Only number 2 was given B_DelRecord and B_CanUseSecondPwd, so both must follow the logged-in
    // number.
    const bool second = loggedInAs == QLatin1String("2");
    QCOMPARE(user->name, second ? QStringLiteral("李四") : QStringLiteral("张三"));
    QCOMPARE(user->B_DelRecord, second);
    QCOMPARE(user->B_CanUseSecondPwd, second);
    QVERIFY(!user->B_SysSetup);
    // A successful login sets Logined to 1 on that number's row.
    QCOMPARE(storedColumn(fixture.connection(), QStringLiteral("Logined"), loggedInAs.toInt()), QStringLiteral("1"));
}

void tst_UserRepository::passwordStoredAsHashOnly()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    UserRepository users(fixture.connection());
    QVERIFY(users.addUser({7, QStringLiteral("王五"), QStringLiteral("old"), QString(), false}).valueOr(false));
    // A quote, a semicolon and comment dashes would break a statement built by pasting text, so
    // they show that the password travels only as a bound value.
    const QString password = QStringLiteral("x'y;--");
    QVERIFY(users.changePassword(QStringLiteral("7"), password).ok());
    QVERIFY(users.changeSecondPassword(QStringLiteral("7"), password + QStringLiteral("2")).ok());

    QCOMPARE(users.authenticate(QStringLiteral("7"), password).valueOr(false), true);
    // The default passed to valueOr is the opposite of the expected value, so an error result also
    // fails the check.
    QCOMPARE(users.authenticate(QStringLiteral("7"), QStringLiteral("old")).valueOr(true), false);
    QCOMPARE(users.verifySecondPassword(QStringLiteral("7"), password + QStringLiteral("2")).valueOr(false), true);
    const QString stored = storedColumn(fixture.connection(), QStringLiteral("密码"), 7);
    // The stored value must be an Argon2id encoded hash, not the password.
    QVERIFY2(stored.startsWith(QLatin1String("$argon2id$")), qPrintable(stored));
    QVERIFY(stored.size() <= 255); // fits the column on both back ends
    // The second password is the password plus "2", so it contains the password, and this scan
    // covers it too.
    for (const QString &text : allUserTexts(fixture.connection()))
        QVERIFY2(!text.contains(password), qPrintable(text));
    // Checks that the loop above had at least one text to examine.
    QCOMPARE(allUserTexts(fixture.connection()).size() > 0, true);
}

void tst_UserRepository::legacyClearPasswordReplacedAtFirstUse()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    // The row starts with clear-text passwords, plain and boss.
    QVERIFY(insertLegacyUser(fixture.connection(), 3, QStringLiteral("赵六"), QStringLiteral("plain"), QStringLiteral("boss")));
    UserRepository users(fixture.connection());

    // A wrong password must leave the clear text unchanged.
    QCOMPARE(users.authenticate(QStringLiteral("3"), QStringLiteral("wrong")).valueOr(true), false);
    QCOMPARE(storedColumn(fixture.connection(), QStringLiteral("密码"), 3), QStringLiteral("plain"));
    QCOMPARE(users.authenticate(QStringLiteral("3"), QStringLiteral("plain")).valueOr(false), true);
    // The first correct authentication replaces the clear text with a hash, and the next call must
    // verify against that hash.
    QVERIFY(PasswordHash::isHash(storedColumn(fixture.connection(), QStringLiteral("密码"), 3)));
    QCOMPARE(users.authenticate(QStringLiteral("3"), QStringLiteral("plain")).valueOr(false), true);

    // The second password is upgraded in the same way the first time it is verified.
    QCOMPARE(users.verifySecondPassword(QStringLiteral("3"), QStringLiteral("boss")).valueOr(false), true);
    QVERIFY(PasswordHash::isHash(storedColumn(fixture.connection(), QStringLiteral("SecondPwd"), 3)));
    for (const QString &text : allUserTexts(fixture.connection())) {
        QVERIFY(text != QLatin1String("plain"));
        QVERIFY(text != QLatin1String("boss"));
    }
}

void tst_UserRepository::unknownNumberHasNoRights_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("number");
    for (const QString &backend : DatabaseFixture::backends()) {
        // The three numbers cover a number with no row, text carrying SQL, and an empty string.
        QTest::newRow(qPrintable(backend + QStringLiteral("/missing"))) << backend << QStringLiteral("99");
        QTest::newRow(qPrintable(backend + QStringLiteral("/not a number"))) << backend << QStringLiteral("1 or 1=1");
        QTest::newRow(qPrintable(backend + QStringLiteral("/empty"))) << backend << QString();
    }
}

void tst_UserRepository::unknownNumberHasNoRights()
{
    QFETCH(QString, number);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    UserRepository users(fixture.connection());
    QVERIFY(users.addUser({1, QStringLiteral("张三"), QStringLiteral("a"), QString(), true}).valueOr(false));
    // An unknown number still gives an ok result, holding a user with number "-1", an empty name
    // and no right.
    const Result<TLoginQX> user = users.LoadUserRights(number);
    QVERIFY(user.ok());
    QCOMPARE(user.value().number, QStringLiteral("-1"));
    QVERIFY(user.value().name.isEmpty());
    QVERIFY(!user.value().isKnown());
    // rightFields pairs each right's member pointer with its column name, and the name is used as
    // the failure message.
    for (const RightField &field : rightFields())
        QVERIFY2(!(user.value().*field.member), field.column);
    // The manager next to it has every right: the loader reads the bits at all.
    const Result<TLoginQX> manager = users.LoadUserRights(QStringLiteral("1"));
    QVERIFY(manager.ok());
    for (const RightField &field : rightFields())
        QVERIFY2(manager.value().*field.member, field.column);
    QCOMPARE(manager.value().editNow, false); // B_DisablReportAfterPrint is set
}

void tst_UserRepository::secondPassword_data()
{
    QTest::addColumn<QString>("backend");
    // The typed value is only set as a second password when it is not empty.
    QTest::addColumn<QString>("stored"); // empty: none set
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("authorised");
    for (const QString &backend : DatabaseFixture::backends()) {
        auto row = [&](const char *tag, const char *stored, const char *typed, bool authorised) {
            QTest::newRow(qPrintable(backend + QLatin1Char('/') + QLatin1String(tag)))
                << backend << QString::fromUtf8(stored) << QString::fromUtf8(typed) << authorised;
        };
        row("right", "s3cret", "s3cret", true);
        row("wrong", "s3cret", "s3cre", false);
        row("empty typed", "s3cret", "", false);
        row("none set, empty typed", "", "", false);
        row("none set, something typed", "", "x", false);
    }
}

void tst_UserRepository::secondPassword()
{
    QFETCH(QString, stored);
    QFETCH(QString, typed);
    QFETCH(bool, authorised);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    UserRepository users(fixture.connection());
    QVERIFY(users.addUser({4, QStringLiteral("孙七"), QStringLiteral("p"), QString(), false}).valueOr(false));
    if (!stored.isEmpty())
        QVERIFY(users.changeSecondPassword(QStringLiteral("4"), stored).ok());
    // Clearing the second password with an empty string is refused, so the value set above stays
    // in place.
    QVERIFY(!users.changeSecondPassword(QStringLiteral("4"), QString()).ok());
    const Result<bool> result = users.verifySecondPassword(QStringLiteral("4"), typed);
    QVERIFY(result.ok());
    QCOMPARE(result.value(), authorised);
    // hasSecondPassword follows whether one was set, which confirms that the refused clear changed
    // nothing.
    QCOMPARE(users.LoadUserRights(QStringLiteral("4")).value().hasSecondPassword, !stored.isEmpty());
}

void tst_UserRepository::registration_data()
{
    QTest::addColumn<QString>("backend");
    // Each row breaks at most one rule, and the message ends with CRLF.
    QTest::addColumn<QStringList>("fields"); // number, name, password, again
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("added");
    struct Row
    {
        const char *tag;
        QStringList fields;
        const char *message;
        bool added;
    };
    const QList<Row> rows = {
        {"number empty", {"", "n", "p", "p"}, "请输入工号\r\n", false},
        {"name empty", {"5", "", "p", "p"}, "请输入用户名\r\n", false},
        {"password empty", {"5", "n", "", "p"}, "请输入密码\r\n", false},
        {"again empty", {"5", "n", "p", ""}, "请重新输入密码\r\n", false},
        {"passwords differ", {"5", "n", "p", "q"}, "两次输入的密码不一致\r\n", false},
        {"number exists", {"1", "n", "p", "p"}, "工号已存在请重新输入!\r\n", false},
        {"new user", {"5", "新人", "p", "p"}, "注册成功，请退出程序后重新登录!!\r\n", true},
    };
    for (const QString &backend : DatabaseFixture::backends()) {
        for (const Row &row : rows)
            QTest::newRow(qPrintable(backend + QLatin1Char('/') + QLatin1String(row.tag)))
                << backend << row.fields << QString::fromUtf8(row.message) << row.added;
    }
}

void tst_UserRepository::registration()
{
    QFETCH(QStringList, fields);
    QFETCH(QString, message);
    QFETCH(bool, added);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    UserRepository users(fixture.connection());
    // Number 1 already exists, so the "number exists" row must be refused.
    QVERIFY(users.addUser({1, QStringLiteral("张三"), QStringLiteral("a"), QString(), true}).valueOr(false));
    UserAccounts accounts(users);
    QCOMPARE(accounts.registerUser(fields.at(0), fields.at(1), fields.at(2), fields.at(3)), added);
    // Exactly one message is shown, on success as well as on refusal.
    QCOMPARE(m_shown, QStringList{message});
    // The count is 1 unless the registration added a second user.
    QCOMPARE(users.displayedUsers().value().size(), added ? 2 : 1);
    if (!added)
        return;
    // Registered users get no right and are not logged in; they appear in the pickers.
    const TLoginQX user = users.LoadUserRights(QStringLiteral("5")).value();
    QCOMPARE(user.name, QStringLiteral("新人"));
    for (const RightField &field : rightFields())
        QVERIFY2(!(user.*field.member), field.column);
    QCOMPARE(storedColumn(fixture.connection(), QStringLiteral("Logined"), 5), QStringLiteral("0"));
    // The new user is the last listed row, and its category is 医师 even though none was given.
    QCOMPARE(users.listUsers().value().last().category, QStringLiteral("医师"));
    QCOMPARE(users.authenticate(QStringLiteral("5"), QStringLiteral("p")).valueOr(false), true);
}

void tst_UserRepository::maintenance()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    UserRepository users(fixture.connection());
    QVERIFY(users.addUser({1, QStringLiteral("张三"), QStringLiteral("a"), QStringLiteral("医师"), false}).valueOr(false));
    QVERIFY(users.addUser({2, QStringLiteral("李四"), QStringLiteral("b"), QStringLiteral("护士"), false}).valueOr(false));
    // A duplicate number gives an ok result holding false. An error would make valueOr return true
    // and fail this check.
    QCOMPARE(users.addUser({2, QStringLiteral("重复"), QStringLiteral("c"), QString(), false}).valueOr(true), false);
    QCOMPARE(users.roleNames().value(), (QStringList{QStringLiteral("医师"), QStringLiteral("护士")}));

    // Renaming onto a taken number is refused and changes nothing.
    const Status clash = users.updateUser(QStringLiteral("1"), 2, QStringLiteral("X"), QStringLiteral("z"), QString());
    QVERIFY(!clash.ok());
    QCOMPARE(clash.error().code, ErrorCode::DbDuplicateKey);
    QCOMPARE(users.LoadUserRights(QStringLiteral("1")).value().name, QStringLiteral("张三"));

    QVERIFY(users.updateUser(QStringLiteral("1"), 11, QStringLiteral("张三丰"), QStringLiteral("new"), QStringLiteral("护士")).ok());
    const QList<UserRepository::ListRow> rows = users.listUsers().value();
    QCOMPARE(rows.size(), 2);
    // Of the two rows, numbers 2 and 11, the renumbered user is the second.
    QCOMPARE(rows.at(1).number, 11);
    QCOMPARE(rows.at(1).name, QStringLiteral("张三丰"));
    QCOMPARE(rows.at(1).category, QStringLiteral("护士"));
    QCOMPARE(users.authenticate(QStringLiteral("11"), QStringLiteral("new")).valueOr(false), true);
    // The old number no longer authenticates, because the row itself moved to 11.
    QCOMPARE(users.authenticate(QStringLiteral("1"), QStringLiteral("a")).valueOr(true), false);

    TLoginQX rights;
    rights.B_PrinttoPaper = true;
    QVERIFY(users.setRights(QStringLiteral("11"), rights).ok());
    QVERIFY(users.LoadUserRights(QStringLiteral("11")).value().B_PrinttoPaper);
    // Setting rights on a number with no row fails.
    QVERIFY(!users.setRights(QStringLiteral("99"), rights).ok());

    // SetLoggedIn writes Logined as 1 or 0.
    QVERIFY(users.SetLoggedIn(QStringLiteral("2"), true).ok());
    QCOMPARE(storedColumn(fixture.connection(), QStringLiteral("Logined"), 2), QStringLiteral("1"));
    QVERIFY(users.SetLoggedIn(QStringLiteral("2"), false).ok());
    QCOMPARE(storedColumn(fixture.connection(), QStringLiteral("Logined"), 2), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(tst_UserRepository)
#include "tst_UserRepository.moc"
