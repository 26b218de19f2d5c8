/*
 * Tests DbConnection, SqlStatement, SqlDialect and DbTransaction against each backend that
 * DatabaseFixture lists, with one test row per backend. Two helpers write and read the patient
 * table. insertPatient writes a few columns and returns the generated id. namesWhere returns the
 * sorted names matching a condition, or an "ERROR" line. The cases cover: a round trip of every
 * patient column; day-range bounds; LIKE escaping and trimmed equality; identity order; duplicate
 * keys; placeholder checks; rollback; now and limit; inspection files; reopening a dropped
 * session; failing fast when the server is gone; and the statement observer.
 */
#include "app/DbSchema.h"
#include "app/DbTransaction.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"
#include "support/DatabaseFixture.h"

#include <QFile>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// The columns insertPatient writes; a default-constructed when and an empty room are bound exactly
// as given.
struct PatientRow
{
    QString csid;
    QString name;
    QString room;
    QDateTime when;
};

// Appends the dialect's RETURNING clause so the new id comes back as a row. The result is the exec
// error when the statement fails, DbNotFound when no row is returned, otherwise the id. lock is
// always written as false.
Result<qlonglong> insertPatient(DbConnection &db, const PatientRow &row)
{
    // The statement name testInsertPatient is checked elsewhere in this test: as the prefix of the
    // duplicate-key detail and in the observer's record.
    SqlStatement insert(db, QStringLiteral("testInsertPatient"),
                        QStringLiteral("INSERT INTO patient (csid, name, WorkRoomName, baogaoriqi, lock) "
                                       "VALUES (:csid, :name, :room, :when, :lock)")
                            + SqlDialect::returning(QStringLiteral("id")));
    insert.bindText(QStringLiteral("csid"), row.csid)
        .bindText(QStringLiteral("name"), row.name)
        .bindText(QStringLiteral("room"), row.room)
        .bindDate(QStringLiteral("when"), row.when)
        .bindBit(QStringLiteral("lock"), false);
    if (Status ran = insert.exec(); !ran)
        return ran.error();
    if (!insert.next())
        return makeError(ErrorCode::DbNotFound, QStringLiteral("no id returned"));
    return insert.integer64(QStringLiteral("id"));
}

// The condition is pasted into the SQL text while values go through bind, so the bind names must
// match its placeholders. On a failed run the one-element "ERROR <detail>" list makes a QCOMPARE
// print the server's complaint. ORDER BY name keeps the comparisons independent of insert order.
QStringList namesWhere(DbConnection &db, const QString &condition, const QList<QPair<QString, QVariant>> &binds)
{
    SqlStatement select(db, QStringLiteral("testSelect"),
                        QStringLiteral("SELECT name FROM patient WHERE ") + condition + QStringLiteral(" ORDER BY name"));
    for (const auto &[name, value] : binds)
        select.bind(name, value);
    const Status ran = select.exec();
    if (!ran)
        return {QStringLiteral("ERROR ") + ran.error().detail};
    QStringList names;
    while (select.next())
        names.append(select.text(QStringLiteral("name")));
    return names;
}

} // namespace

class tst_Database : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void patientRoundTrip_data() { DatabaseFixture::addBackendRows(); }
    void patientRoundTrip();
    void dayRangeIncludesLastSecond_data() { DatabaseFixture::addBackendRows(); }
    void dayRangeIncludesLastSecond();
    void likeAndTrimmedEquality_data();
    void likeAndTrimmedEquality();
    void identityReadBack_data() { DatabaseFixture::addBackendRows(); }
    void identityReadBack();
    void duplicateNumberRefused_data() { DatabaseFixture::addBackendRows(); }
    void duplicateNumberRefused();
    void unboundPlaceholderRefused_data() { DatabaseFixture::addBackendRows(); }
    void unboundPlaceholderRefused();
    void transactionRollsBack_data() { DatabaseFixture::addBackendRows(); }
    void transactionRollsBack();
    void nowAndLimit_data() { DatabaseFixture::addBackendRows(); }
    void nowAndLimit();
    void inspectionFile();
    void droppedSessionReopened_data();
    void droppedSessionReopened();
    void lostServerFailsFast_data() { DatabaseFixture::addBackendRows(); }
    void lostServerFailsFast();
    void statementObserverSeesWhatReachesTheServer_data() { DatabaseFixture::addBackendRows(); }
    void statementObserverSeesWhatReachesTheServer();
};

// Every column of patient written with Chinese text, numbers, bits and NULL dates comes
// back as written.
void tst_Database::patientRoundTrip()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();

    // Demanding more than 100 columns keeps an empty or truncated schema list from making the
    // round trip pass without testing anything.
    const QStringList columns = DbSchema::columnNames(QStringLiteral("patient"));
    QVERIFY(columns.size() > 100);
    QMap<QString, QVariant> written;
    QStringList names;
    QStringList holders;
    int n = 0;
    // id is left to the database. The others get placeholders p0, p1 and so on in schema order.
    for (const QString &column : columns) {
        if (column == QLatin1String("id"))
            continue;
        const QString holder = QStringLiteral("p%1").arg(n++);
        names.append(column);
        holders.append(QLatin1Char(':') + holder);
    }
    SqlStatement insert(db, QStringLiteral("roundTripInsert"),
                        QStringLiteral("INSERT INTO patient (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), holders.join(QLatin1Char(',')))
                            + SqlDialect::returning(QStringLiteral("id")));
    // Types by column name as the schema gives them.
    const QStringList dates = {QStringLiteral("baogaoriqi"), QStringLiteral("baogaoshijian"), QStringLiteral("yuejingmoqi"),
                               QStringLiteral("LastEditDate")};
    // The counter restarts so each column gets the same placeholder name as in the first loop. It
    // is incremented before the value is chosen, so the first column is bound as p0 with n = 1: a
    // bit column gets 1, an integer column 7.
    n = 0;
    for (const QString &column : std::as_const(names)) {
        const QString holder = QStringLiteral("p%1").arg(n++);
        QVariant value;
        // Bit columns are recognised by name. Any name starting with B counts, but BingQu and
        // BSuiFang are caught earlier in the chain below, and BingQu is written as text.
        const bool bit = column.startsWith(QLatin1String("B")) || column.startsWith(QLatin1String("ExFieldBit"))
                         || column.startsWith(QLatin1String("UP"), Qt::CaseInsensitive)
                         || QStringList{QStringLiteral("imageY"), QStringLiteral("cdrw"), QStringLiteral("lock"),
                                        QStringLiteral("jianchazhuangtai"), QStringLiteral("State"), QStringLiteral("ReportState"),
                                        QStringLiteral("DoubleCheck"), QStringLiteral("ImgUpLoadToCSServer"), QStringLiteral("SQDScaned")}
                                .contains(column);
        const bool integer = column.startsWith(QLatin1String("ExFiedInt"))
                             || QStringList{QStringLiteral("partnum"), QStringLiteral("imagenum"), QStringLiteral("liushuihao"),
                                            QStringLiteral("PrintedCount"), QStringLiteral("capReportstatus"),
                                            QStringLiteral("WeriteReportStatus")}
                                    .contains(column);
        // The report date is the only date given a value; it is checked both as text and as a
        // QDateTime on the way back.
        if (column == QLatin1String("baogaoriqi"))
            value = QStringLiteral("2024-01-31 09:30:15");
        else if (dates.contains(column))
            value = SqlDialect::nullText(); // NULL dates stay NULL
        else if (column == QLatin1String("money"))
            value = 12.5;
        else if (column == QLatin1String("BingQu") || column == QLatin1String("BSuiFang"))
            value = column == QLatin1String("BSuiFang") ? QVariant(1) : QVariant(QStringLiteral("二病区"));
        else if (bit)
            value = (n % 2);
        else if (integer)
            value = n * 7;
        else
            value = QStringLiteral("超声'%1\"测试 %2").arg(column).arg(n);
        // The text values contain a single quote, a double quote and the column name, so quoting
        // is exercised and every column holds a distinct value.
        written.insert(column, value);
        insert.bind(holder, value);
    }
    const Status ran = insert.exec();
    QVERIFY2(ran.ok(), ran.ok() ? "" : qPrintable(ran.error().logText()));
    QVERIFY(insert.next());
    const qlonglong id = insert.integer64(QStringLiteral("id"));

    SqlStatement select(db, QStringLiteral("roundTripSelect"), QStringLiteral("SELECT * FROM patient WHERE id = :id"));
    select.bind(QStringLiteral("id"), id);
    QVERIFY(select.exec().ok());
    QVERIFY(select.next());
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        const QString &column = it.key();
        QVERIFY2(select.has(column), qPrintable(column));
        // A value written as null must come back as NULL, not as an empty text or zero.
        if (it.value().isNull()) {
            QVERIFY2(select.isNull(column), qPrintable(column));
        } else if (column == QLatin1String("baogaoriqi")) {
            QCOMPARE(select.text(column), it.value().toString());
            QCOMPARE(select.dateTime(column), QDateTime(QDate(2024, 1, 31), QTime(9, 30, 15)));
        } else if (column == QLatin1String("money")) {
            QCOMPARE(select.number(column), 12.5);
        } else if (it.value().metaType().id() == QMetaType::Int) {
            QCOMPARE(select.integer(column, -1), it.value().toInt());
        } else {
            QCOMPARE(select.text(column), it.value().toString());
        }
    }
    // The id is unique, so exactly one row may match.
    QVERIFY(!select.next());
}

void tst_Database::dayRangeIncludesLastSecond()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // The rows straddle both ends of 5 March: 23:59:59 on the 4th and 00:00 on the 6th must fall
    // outside, 00:00 and 23:59:59 on the 5th inside, and the other room is filtered out by
    // WorkRoomName.
    const QDate day(2024, 3, 5);
    const QList<PatientRow> rows = {
        {QStringLiteral("a"), QStringLiteral("前一天最后一秒"), QStringLiteral("超声一室"), QDateTime(day.addDays(-1), QTime(23, 59, 59))},
        {QStringLiteral("b"), QStringLiteral("零点"), QStringLiteral("超声一室"), QDateTime(day, QTime(0, 0, 0))},
        {QStringLiteral("c"), QStringLiteral("最后一秒"), QStringLiteral("超声一室"), QDateTime(day, QTime(23, 59, 59))},
        {QStringLiteral("d"), QStringLiteral("次日零点"), QStringLiteral("超声一室"), QDateTime(day.addDays(1), QTime(0, 0, 0))},
        {QStringLiteral("e"), QStringLiteral("别的诊室"), QStringLiteral("超声二室"), QDateTime(day, QTime(12, 0, 0))},
    };
    for (const PatientRow &row : rows)
        QVERIFY(insertPatient(db, row).ok());
    // The pair is bound as dayFrom and dayTo, the placeholder names that dayRangeCondition builds
    // from the prefix "day".
    const auto range = SqlDialect::dayRange(day);
    const QStringList found = namesWhere(db,
                                         QStringLiteral("WorkRoomName = :room AND ") + SqlDialect::dayRangeCondition(QStringLiteral("baogaoriqi"), QStringLiteral("day")),
                                         {{QStringLiteral("room"), QStringLiteral("超声一室")},
                                          {QStringLiteral("dayFrom"), range.first},
                                          {QStringLiteral("dayTo"), range.second}});
    QCOMPARE(found, (QStringList{QStringLiteral("最后一秒"), QStringLiteral("零点")}));
}

void tst_Database::likeAndTrimmedEquality_data()
{
    QTest::addColumn<QString>("condition");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("expected");
    // Each backend gets its own copy of every row, named with the backend as prefix.
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        // "wang" must match "Wang Li" and "XWANG" but none of the other names, so the LIKE
        // condition ignores case.
        QTest::addRow("%s/contains ignores case", b.constData()) << "like" << SqlDialect::likeContains(QStringLiteral("wang"))
                                                                 << QStringList{QStringLiteral("Wang Li"), QStringLiteral("XWANG")};
        // Only "50% off" matches, not "50 off", so the % in the value is escaped rather than
        // acting as a wildcard.
        QTest::addRow("%s/percent is literal", b.constData()) << "like" << SqlDialect::likeContains(QStringLiteral("50%"))
                                                              << QStringList{QStringLiteral("50% off")};
        // Only "a_b" matches, not "axb", so the underscore is escaped as well.
        QTest::addRow("%s/underscore is literal", b.constData()) << "like" << SqlDialect::likePrefix(QStringLiteral("a_"))
                                                                 << QStringList{QStringLiteral("a_b")};
        QTest::addRow("%s/backslash is literal", b.constData()) << "like" << SqlDialect::likeContains(QStringLiteral("\\"))
                                                                << QStringList{QStringLiteral("c\\d")};
        QTest::addRow("%s/chinese prefix", b.constData()) << "like" << SqlDialect::likePrefix(QStringLiteral("张"))
                                                          << QStringList{QStringLiteral("张三 ")};
        // trimmedEquals ignores trailing blanks on both sides: the stored "张三 " equals "张三", and
        // "O'Neil  " equals the stored "O'Neil".
        QTest::addRow("%s/trailing blanks ignored", b.constData()) << "trim" << QStringLiteral("张三")
                                                                   << QStringList{QStringLiteral("张三 ")};
        QTest::addRow("%s/quote in value", b.constData()) << "trim" << QStringLiteral("O'Neil  ")
                                                          << QStringList{QStringLiteral("O'Neil")};
    }
}

void tst_Database::likeAndTrimmedEquality()
{
    QFETCH(QString, condition);
    QFETCH(QString, value);
    QFETCH(QStringList, expected);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    int n = 0;
    for (const QString &name : {QStringLiteral("Wang Li"), QStringLiteral("XWANG"), QStringLiteral("50% off"), QStringLiteral("50 off"),
                                QStringLiteral("a_b"), QStringLiteral("axb"), QStringLiteral("c\\d"), QStringLiteral("张三 "),
                                QStringLiteral("O'Neil")})
        QVERIFY(insertPatient(db, {QString::number(++n), name, QStringLiteral("r"), QDateTime::currentDateTime()}).ok());
    // The LIKE condition comes from the connection's own dialect because it differs between
    // backends; trimmedEquals is the same for all of them.
    const QString sql = condition == QLatin1String("like") ? db.dialect().likeCondition(QStringLiteral("name"), QStringLiteral("v"))
                                                           : SqlDialect::trimmedEquals(QStringLiteral("name"), QStringLiteral("v"));
    QCOMPARE(namesWhere(db, sql, {{QStringLiteral("v"), value}}), expected);
}

void tst_Database::identityReadBack()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    const Result<qlonglong> first = insertPatient(fixture.connection(), {QStringLiteral("x1"), QStringLiteral("一"), QString(), {}});
    const Result<qlonglong> second = insertPatient(fixture.connection(), {QStringLiteral("x2"), QStringLiteral("二"), QString(), {}});
    QVERIFY(first.ok() && second.ok());
    // Later inserts must receive larger ids, and the id read back must find its own row.
    QVERIFY(second.value() > first.value());
    QCOMPARE(namesWhere(fixture.connection(), QStringLiteral("id = :id"), {{QStringLiteral("id"), second.value()}}),
             QStringList{QStringLiteral("二")});
}

void tst_Database::duplicateNumberRefused()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(insertPatient(fixture.connection(), {QStringLiteral("cs-1"), QStringLiteral("a"), QString(), {}}).ok());
    const Result<qlonglong> again = insertPatient(fixture.connection(), {QStringLiteral("cs-1"), QStringLiteral("b"), QString(), {}});
    QVERIFY(!again.ok());
    // A second row with the same csid is refused as DbDuplicateKey, and the error detail begins
    // with the statement name and a colon.
    QCOMPARE(again.error().code, ErrorCode::DbDuplicateKey);
    QVERIFY(again.error().detail.startsWith(QLatin1String("testInsertPatient:")));
}

void tst_Database::unboundPlaceholderRefused()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    // A placeholder with no binding is refused before the statement runs, and the detail names the
    // placeholder.
    SqlStatement missing(fixture.connection(), QStringLiteral("missing"), QStringLiteral("SELECT * FROM patient WHERE csid = :csid"));
    const Status ran = missing.exec();
    QVERIFY(!ran.ok());
    QCOMPARE(ran.error().code, ErrorCode::DbStatementRefused);
    QVERIFY(ran.error().detail.contains(QLatin1String(":csid")));

    SqlStatement extra(fixture.connection(), QStringLiteral("extra"), QStringLiteral("SELECT * FROM patient"));
    // A binding without a matching placeholder is refused in the same way.
    extra.bind(QStringLiteral("csid"), 1);
    QCOMPARE(extra.exec().error().code, ErrorCode::DbStatementRefused);

    // A colon inside quoted text is not a placeholder.
    SqlStatement quoted(fixture.connection(), QStringLiteral("quoted"), QStringLiteral("SELECT count(*) AS n FROM patient WHERE name = 'a:b'"));
    QVERIFY(quoted.exec().ok());
}

void tst_Database::transactionRollsBack()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    {
        // Leaving the block without commit rolls the insert back.
        DbTransaction transaction(db);
        QVERIFY(transaction.began().ok());
        QVERIFY(insertPatient(db, {QStringLiteral("t1"), QStringLiteral("rolled back"), QString(), {}}).ok());
    }
    {
        // The second transaction's begin is not checked here; its commit must succeed for the row
        // to stay.
        DbTransaction transaction(db);
        QVERIFY(insertPatient(db, {QStringLiteral("t2"), QStringLiteral("kept"), QString(), {}}).ok());
        QVERIFY(transaction.commit().ok());
    }
    // "1 = 1" lists every row, and only the committed one may remain.
    QCOMPARE(namesWhere(db, QStringLiteral("1 = 1"), {}), QStringList{QStringLiteral("kept")});
}

void tst_Database::nowAndLimit()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    for (int i = 0; i < 5; ++i)
        QVERIFY(insertPatient(db, {QString::number(i), QString::number(i), QString(), {}}).ok());
    // now() is a per-backend expression, and limit(2) must cut the five ordered rows down to two.
    SqlStatement limited(db, QStringLiteral("limited"),
                         QStringLiteral("SELECT csid, ") + db.dialect().now() + QStringLiteral(" AS stamp FROM patient ORDER BY csid")
                             + SqlDialect::limit(2));
    QVERIFY(limited.exec().ok());
    int rows = 0;
    while (limited.next()) {
        ++rows;
        const QDateTime stamp = limited.dateTime(QStringLiteral("stamp"));
        QVERIFY(stamp.isValid());
        // The stamp only has to be a valid date within an hour of the local clock.
        QVERIFY(qAbs(stamp.secsTo(QDateTime::currentDateTime())) < 3600);
    }
    QCOMPARE(rows, 2);
}

void tst_Database::inspectionFile()
{
    QTemporaryDir dir;
    // The connection is never opened: writing an inspection file needs no server.
    DbConnection unused;
    SqlStatement statement(unused, QStringLiteral("Qry_Today"), QStringLiteral("SELECT * FROM patient WHERE WorkRoomName = :room"));
    // :n and :d do not appear in the SQL, yet the inspection accepts and records them. The folder
    // "sql" does not exist yet and must be created by writeInspection.
    statement.bindText(QStringLiteral("room"), QStringLiteral("超声'一室")).bind(QStringLiteral("n"), 3).bind(QStringLiteral("d"), SqlDialect::nullText());
    QVERIFY(statement.writeInspection(dir.filePath(QStringLiteral("sql")), QStringLiteral("today.sql")).ok());
    QFile file(dir.filePath(QStringLiteral("sql/today.sql")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The file holds the SQL, then one "-- :name = value" line per binding in binding order: text
    // quoted with doubled single quotes, numbers bare, and the null text as NULL.
    QCOMPARE(text, QStringLiteral("SELECT * FROM patient WHERE WorkRoomName = :room\n"
                                  "-- :room = '超声''一室'\n-- :n = 3\n-- :d = NULL\n"));
}

QTEST_GUILESS_MAIN(tst_Database)
void tst_Database::droppedSessionReopened_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("via");
    // Each backend is tried three ways: a new statement, the already prepared statement run again,
    // and a transaction.
    for (const QString &backend : DatabaseFixture::backends()) {
        // Before: the statement ran on the dead session and failed until a restart.
        for (const char *via : {"statement", "preparedStatementAgain", "transaction"})
            QTest::addRow("%s/%s", qPrintable(backend), via) << backend << QString::fromLatin1(via);
    }
}

void tst_Database::droppedSessionReopened()
{
    QFETCH(QString, via);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    // A second connection is used so the fixture can drop its session while its own connection
    // stays available for the final check.
    DbConnection station;
    QVERIFY(station.open(fixture.link()).ok());
    QList<Status> notices;
    station.setReconnectNotice([&](const Status &outcome) { notices.append(outcome); });
    // One successful reopen must raise the generation by exactly one.
    const int generation = station.generation();

    SqlStatement insert(station, QStringLiteral("testInsert"),
                        QStringLiteral("INSERT INTO patient (csid, name, lock) VALUES (:csid, :name, 0)"));
    insert.bindText(QStringLiteral("csid"), QStringLiteral("before")).bindText(QStringLiteral("name"), QStringLiteral("一"));
    QVERIFY(insert.exec().ok());

    // The server restarts between two actions of the user.
    QVERIFY(fixture.dropSession(station).ok());
    // Waiting past the idle limit makes the next use check the session first, so the dead session
    // is found and reopened before the statement or transaction runs.
    QTest::qWait(DbConnection::defaultProbeAfterIdleMs + 100);

    if (via == QLatin1String("statement")) {
        QVERIFY(insertPatient(station, {QStringLiteral("after"), QStringLiteral("二"), {}, {}}).ok());
    } else if (via == QLatin1String("preparedStatementAgain")) {
        insert.bindText(QStringLiteral("csid"), QStringLiteral("after")).bindText(QStringLiteral("name"), QStringLiteral("二"));
        const Status again = insert.exec();
        QVERIFY2(again.ok(), qPrintable(again.ok() ? QString() : again.error().logText()));
    } else {
        DbTransaction transaction(station);
        QVERIFY2(transaction.began().ok(), qPrintable(transaction.began().ok() ? QString() : transaction.began().error().logText()));
        QVERIFY(insertPatient(station, {QStringLiteral("after"), QStringLiteral("二"), {}, {}}).ok());
        QVERIFY(transaction.commit().ok());
    }
    // Exactly one successful reopen notice is expected, and the row must be visible through the
    // fixture's own connection.
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.first().ok());
    QCOMPARE(station.generation(), generation + 1);
    QCOMPARE(namesWhere(fixture.connection(), QStringLiteral("csid = :csid"), {{QStringLiteral("csid"), QStringLiteral("after")}}),
             QStringList{QStringLiteral("二")});
}

void tst_Database::lostServerFailsFast()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection station;
    QVERIFY(station.open(fixture.link()).ok());
    int attempts = 0;
    station.setReconnectNotice([&](const Status &) { ++attempts; });
    // A zero idle limit makes every use check the session; refuseSessions then makes every reopen
    // fail.
    station.setProbeAfterIdle(0);
    QVERIFY(fixture.refuseSessions(station).ok());

    const Result<qlonglong> first = insertPatient(station, {QStringLiteral("x"), QStringLiteral("一"), {}, {}});
    QVERIFY(!first.ok());
    QCOMPARE(first.error().code, ErrorCode::DbConnectFailed);
    QCOMPARE(first.error().userText(), QStringLiteral("数据连接失败!"));
    // The failed action cost exactly one reopen attempt and reports the user text for a lost
    // connection.
    QCOMPARE(attempts, 1);
    // Within the retry pause a second action fails at once, without another attempt.
    DbTransaction transaction(station);
    // began is read twice on the same transaction; neither read may start another attempt.
    QVERIFY(!transaction.began().ok());
    QCOMPARE(transaction.began().error().code, ErrorCode::DbConnectFailed);
    QCOMPARE(attempts, 1);
    // For SQLite the data source is a file, and a failed reopen must not leave a new file behind.
    if (fixture.link().provider == DbProvider::SQLite)
        QVERIFY(!QFile::exists(fixture.link().dataSource)); // no empty database made in its place
}

// The observer sees each statement that goes to the server, once per run, by name and
// text; a statement refused before it is sent is not seen, and an empty observer ends it.
void tst_Database::statementObserverSeesWhatReachesTheServer()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    db.setProbeAfterIdle(3600 * 1000); // no liveness probe of its own between the statements
    QStringList seen;
    db.setStatementObserver([&seen](const QString &name, const QString &sql) { seen.append(name + QLatin1Char('|') + sql); });

    QVERIFY(insertPatient(db, {QStringLiteral("o1"), QStringLiteral("一"), QString(), {}}).ok());
    SqlStatement count(db, QStringLiteral("countPatients"), QStringLiteral("SELECT count(*) AS n FROM patient"));
    QVERIFY(count.exec().ok());
    QVERIFY(count.exec().ok()); // run again: seen again
    SqlStatement refused(db, QStringLiteral("refused"), QStringLiteral("SELECT * FROM patient WHERE csid = :csid"));
    // The refused statement fails before sending, so it must not add to seen.
    QVERIFY(!refused.exec().ok());
    // The explicit probe is reported under the name probe with SELECT 1.
    QVERIFY(db.probe().ok());
    // Four records: the insert, the count twice, and the probe.
    QCOMPARE(seen.size(), 4);
    QVERIFY(seen.at(0).startsWith(QLatin1String("testInsertPatient|INSERT INTO patient (csid, name")));
    QCOMPARE(seen.at(1), QStringLiteral("countPatients|SELECT count(*) AS n FROM patient"));
    QCOMPARE(seen.at(2), seen.at(1));
    QCOMPARE(seen.at(3), QStringLiteral("probe|SELECT 1"));

    // An empty function removes the observer, so the further run records nothing.
    db.setStatementObserver({});
    QVERIFY(count.exec().ok());
    QCOMPARE(seen.size(), 4);
}

#include "tst_Database.moc"
