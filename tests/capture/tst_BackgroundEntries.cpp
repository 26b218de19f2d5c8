/*
 * Tests BackgroundEntryRepository and DbProcedures::sp_tmpCap_Add_update on the tmpCap table for
 * each back end. A new entry's key is the prefix followed by month, day, hour, minute and second;
 * for example, "cs" at 2024-03-05 09:07:02 gives cs0305090702, with the sub-path
 * \2024\03\05\cs0305090702. A key already taken gets _2, then _3, appended. Listing filters by an
 * inclusive day range, by use state and by room, and returns newest first. insertRaw writes rows
 * directly to stand for entries made by other stations and to test the table's own unique key.
 */
#include "app/DbProcedures.h"
#include "app/SqlStatement.h"
#include "capture/BackgroundEntries.h"
#include "support/DatabaseFixture.h"

#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

const QString room1 = QStringLiteral("超声一室");
const QString room2 = QStringLiteral("超声二室");

const QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The tdate column as the database keeps it, as text.
QString storedDate(DbConnection &db, const QString &key)
{
    // Reads tdate through SqlStatement::dateTime and formats it to the second, so a test compares
    // the wall-clock time that was stored. It returns "<no row>" when the key is missing or the
    // query fails.
    SqlStatement s(db, QStringLiteral("tdate"), QStringLiteral("SELECT tdate FROM tmpCap WHERE tmpAccnu = :k"));
    s.bindText(QStringLiteral("k"), key);
    if (!s.exec().ok() || !s.next())
        return QStringLiteral("<no row>");
    return s.dateTime(QStringLiteral("tdate")).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Inserts a row without the repository, so any key can be written, including a duplicate. imgCont
// is always 3, and the date is bound as text.
Status insertRaw(DbConnection &db, const QString &key, const QString &name, const QString &path, const QString &room,
                 int used, const QString &date)
{
    SqlStatement s(db, QStringLiteral("raw"),
                   QStringLiteral("INSERT INTO tmpCap (tmpAccnu, tname, tmppath, imgCont, WorkRoom, used, tdate) "
                                  "VALUES (:k, :n, :p, 3, :r, :u, :d)"));
    // Each bind returns the statement, so the calls chain.
    s.bindText(QStringLiteral("k"), key)
        .bindText(QStringLiteral("n"), name)
        .bindText(QStringLiteral("p"), path)
        .bindText(QStringLiteral("r"), room)
        .bind(QStringLiteral("u"), used)
        .bindText(QStringLiteral("d"), date);
    return s.exec();
}

// Keeps the list order, so comparisons also check the sort.
QStringList keys(const QList<BackgroundEntry> &entries)
{
    QStringList out;
    for (const BackgroundEntry &entry : entries)
        out.append(entry.key);
    return out;
}

} // namespace

class tst_BackgroundEntries : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newEntry_data() { DatabaseFixture::addBackendRows(); }
    void newEntry();
    void clashDrawsAgainWithoutTouchingTheOther_data() { DatabaseFixture::addBackendRows(); }
    void clashDrawsAgainWithoutTouchingTheOther();
    void unsafePrefixRefused_data() { DatabaseFixture::addBackendRows(); }
    void unsafePrefixRefused();
    void listFilters_data();
    void listFilters();
    void changesOneEntry_data() { DatabaseFixture::addBackendRows(); }
    void changesOneEntry();
    void addUpdateProcedure_data() { DatabaseFixture::addBackendRows(); }
    void addUpdateProcedure();
};

void tst_BackgroundEntries::newEntry()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    BackgroundEntryRepository repository(fixture.connection());
    const Result<BackgroundEntry> created =
        repository.create(QStringLiteral("cs"), QStringLiteral("张三"), room1, at("2024-03-05 09:07:02"));
    QVERIFY2(created.ok(), created.ok() ? "" : qPrintable(created.error().logText()));
    // 03 05 09 07 02 from the creation time, after the prefix cs.
    QCOMPARE(created.value().key, QStringLiteral("cs0305090702"));
    QCOMPARE(created.value().subPath, QStringLiteral("\\2024\\03\\05\\cs0305090702"));

    const Result<std::optional<BackgroundEntry>> read = repository.find(QStringLiteral("cs0305090702"));
    QVERIFY(read.ok() && read.value());
    const BackgroundEntry &entry = *read.value();
    QCOMPARE(entry.name, QStringLiteral("张三"));
    QCOMPARE(entry.subPath, QStringLiteral("\\2024\\03\\05\\cs0305090702"));
    // A new entry starts with no images and in use.
    QCOMPARE(entry.imageCount, 0);
    QVERIFY(entry.used);
    QCOMPARE(entry.room, room1);
    // The station's local time, never the server's UTC.
    QCOMPARE(storedDate(fixture.connection(), entry.key), QStringLiteral("2024-03-05 09:07:02"));
}

void tst_BackgroundEntries::clashDrawsAgainWithoutTouchingTheOther()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // Another station created its entry in the same second.
    QVERIFY(insertRaw(db, QStringLiteral("cs0305090702"), QStringLiteral("李四"), QStringLiteral("\\2024\\03\\05\\cs0305090702"),
                      room2, 1, QStringLiteral("2024-03-05 09:07:02"))
                .ok());
    BackgroundEntryRepository repository(db);
    const QDateTime now = at("2024-03-05 09:07:02");
    const Result<BackgroundEntry> second = repository.create(QStringLiteral("cs"), QStringLiteral("张三"), room1, now);
    QVERIFY2(second.ok(), second.ok() ? "" : qPrintable(second.error().logText()));
    // The base key is held by the raw row, so the first free suffix is _2.
    QCOMPARE(second.value().key, QStringLiteral("cs0305090702_2"));
    QCOMPARE(second.value().subPath, QStringLiteral("\\2024\\03\\05\\cs0305090702_2"));
    const Result<BackgroundEntry> third = repository.create(QStringLiteral("cs"), QStringLiteral("王五"), room1, now);
    QVERIFY(third.ok());
    // With the base key and _2 both taken, the next entry gets _3.
    QCOMPARE(third.value().key, QStringLiteral("cs0305090702_3"));

    // The other station's entry keeps its patient, folder and pictures.
    const Result<std::optional<BackgroundEntry>> other = repository.find(QStringLiteral("cs0305090702"));
    QVERIFY(other.ok() && other.value());
    QCOMPARE(other.value()->name, QStringLiteral("李四"));
    QCOMPARE(other.value()->room, room2);
    // The other station's row still holds the image count of 3 that insertRaw gave it.
    QCOMPARE(other.value()->imageCount, 3);

    // The key is unique in the database itself.
    const Status again = insertRaw(db, QStringLiteral("cs0305090702_2"), QStringLiteral("x"), QStringLiteral("\\x"), room1, 1,
                                   QStringLiteral("2024-03-05 09:07:02"));
    // The database rejects the duplicate key even without the repository.
    QVERIFY(!again.ok());
    QCOMPARE(again.error().code, ErrorCode::DbDuplicateKey);
}

void tst_BackgroundEntries::unsafePrefixRefused()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    BackgroundEntryRepository repository(fixture.connection());
    // The key is the folder's name: a prefix that would climb out of the day's folder.
    const Result<BackgroundEntry> created =
        repository.create(QStringLiteral("..\\..\\x"), QStringLiteral("张三"), room1, at("2024-03-05 09:07:02"));
    QVERIFY(!created.ok());
    // The prefix becomes the folder's name, so path parts are refused with UnsafePath.
    QCOMPARE(created.error().code, ErrorCode::UnsafePath);
    // An empty room with Use::All over the whole year would show any row, so an empty list proves
    // that nothing was written.
    const Result<QList<BackgroundEntry>> all =
        repository.list({QDate(2024, 1, 1), QDate(2024, 12, 31), BackgroundEntryFilter::Use::All, {}});
    QVERIFY(all.ok());
    QVERIFY(all.value().isEmpty());
}

void tst_BackgroundEntries::listFilters_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("use");
    QTest::addColumn<QString>("room");
    QTest::addColumn<QStringList>("expected");
    const QDate day(2024, 6, 2);
    // The Use values travel through the data table as int and are cast back in the test.
    const auto used = int(BackgroundEntryFilter::Use::Enabled);
    const auto stopped = int(BackgroundEntryFilter::Use::Stopped);
    const auto all = int(BackgroundEntryFilter::Use::All);
    for (const QString &backend : DatabaseFixture::backends()) {
        // addRow formats with %s, which needs a char pointer, so the back end name is converted to
        // Latin-1.
        const QByteArray b = backend.toLatin1();
        // Both 00:00:00 and 23:59:59 fall inside the day. 12:00 is left out because it is stopped,
        // and 13:00 because it is in the other room.
        QTest::addRow("%s/启用, one day, own room: both ends of the day", b.constData())
            << backend << day << day << used << room1 << QStringList{QStringLiteral("cs0602235959"), QStringLiteral("cs0602000000")};
        QTest::addRow("%s/停用", b.constData())
            << backend << day << day << stopped << room1 << QStringList{QStringLiteral("cs0602120000")};
        QTest::addRow("%s/全部", b.constData())
            << backend << day << day << all << room1
            << QStringList{QStringLiteral("cs0602235959"), QStringLiteral("cs0602120000"), QStringLiteral("cs0602000000")};
        QTest::addRow("%s/other room", b.constData())
            << backend << day << day << all << room2 << QStringList{QStringLiteral("cs0602130000")};
        // From 06-01 to 06-03 covers 06-01 23:59:59 and 06-03 00:00:00. The empty room admits
        // 超声二室's 13:00 row, and only the stopped 12:00 row is left out.
        QTest::addRow("%s/every room, range over three days", b.constData())
            << backend << day.addDays(-1) << day.addDays(1) << used << QString()
            << QStringList{QStringLiteral("cs0603000000"), QStringLiteral("cs0602235959"), QStringLiteral("cs0602130000"),
                           QStringLiteral("cs0602000000"), QStringLiteral("cs0601235959")};
    }
}

void tst_BackgroundEntries::listFilters()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, use);
    QFETCH(QString, room);
    QFETCH(QStringList, expected);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    const struct
    {
        const char *key;
        const char *room;
        int used;
        const char *date;
    } rows[] = {
        {"cs0601235959", "超声一室", 1, "2024-06-01 23:59:59"}, {"cs0602000000", "超声一室", 1, "2024-06-02 00:00:00"},
        {"cs0602120000", "超声一室", 0, "2024-06-02 12:00:00"}, {"cs0602235959", "超声一室", 1, "2024-06-02 23:59:59"},
        {"cs0602130000", "超声二室", 1, "2024-06-02 13:00:00"}, {"cs0603000000", "超声一室", 1, "2024-06-03 00:00:00"},
    };
    // All six rows are inserted for every data row; only the filter differs between cases.
    for (const auto &row : rows)
        QVERIFY(insertRaw(db, QString::fromLatin1(row.key), QStringLiteral("n"), QStringLiteral("\\p"), QString::fromUtf8(row.room),
                          row.used, QString::fromLatin1(row.date))
                    .ok());
    BackgroundEntryRepository repository(db);
    const Result<QList<BackgroundEntry>> listed =
        repository.list({from, to, static_cast<BackgroundEntryFilter::Use>(use), room});
    QVERIFY2(listed.ok(), listed.ok() ? "" : qPrintable(listed.error().logText()));
    QCOMPARE(keys(listed.value()), expected);
}

void tst_BackgroundEntries::changesOneEntry()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    BackgroundEntryRepository repository(db);
    const QDateTime now = at("2024-03-05 09:07:02");
    // Both are created in the same second, so b gets a's key with _2 appended. valueOr({}) leaves
    // an empty key on error, which is checked next.
    const BackgroundEntry a = repository.create(QStringLiteral("cs"), QStringLiteral("甲"), room1, now).valueOr({});
    const BackgroundEntry b = repository.create(QStringLiteral("cs"), QStringLiteral("乙"), room1, now).valueOr({});
    QVERIFY(!a.key.isEmpty() && !b.key.isEmpty());

    // Each setter returns the number of rows it changed, and the SQL-looking name must be stored
    // word for word.
    QCOMPARE(repository.setName(a.key, QStringLiteral("甲'; DROP TABLE tmpCap; --")).valueOr(-1), 1);
    QCOMPARE(repository.setUsed(a.key, false).valueOr(-1), 1);
    QCOMPARE(repository.setImageCount(a.key, 12).valueOr(-1), 1);
    // A missing key changes 0 rows without an error.
    QCOMPARE(repository.setImageCount(QStringLiteral("missing"), 1).valueOr(-1), 0);

    const BackgroundEntry changed = *repository.find(a.key).valueOr({});
    QCOMPARE(changed.name, QStringLiteral("甲'; DROP TABLE tmpCap; --"));
    QVERIFY(!changed.used);
    QCOMPARE(changed.imageCount, 12);
    // b's key begins with a's key, so b being unchanged shows that the updates matched the whole
    // key only.
    const BackgroundEntry untouched = *repository.find(b.key).valueOr({});
    QCOMPARE(untouched.name, QStringLiteral("乙"));
    QVERIFY(untouched.used);
    QCOMPARE(untouched.imageCount, 0);

    // remove also returns the number of rows deleted.
    QCOMPARE(repository.remove(a.key).valueOr(-1), 1);
    QVERIFY(!repository.find(a.key).valueOr({}).has_value());
    QVERIFY(repository.find(b.key).valueOr({}).has_value());
}

void tst_BackgroundEntries::addUpdateProcedure()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    const QDateTime now = at("2024-03-05 09:07:02");
    // Missing: inserted with the creation time.
    const Result<QString> added = DbProcedures::sp_tmpCap_Add_update(db, QStringLiteral("cs0305090702"), QStringLiteral("张三"),
                                                                     QStringLiteral("\\2024\\03\\05\\cs0305090702"), 0, room1, true, now);
    QVERIFY2(added.ok(), added.ok() ? "" : qPrintable(added.error().logText()));
    QCOMPARE(added.value(), QStringLiteral("cs0305090702"));
    // Existing: updated in place, its creation time kept.
    const Result<QString> updated = DbProcedures::sp_tmpCap_Add_update(db, QStringLiteral("cs0305090702"), QStringLiteral("张三"),
                                                                       QStringLiteral("\\2024\\03\\05\\cs0305090702"), 4, room1, false,
                                                                       now.addSecs(3600));
    QVERIFY(updated.ok());
    BackgroundEntryRepository repository(db);
    const BackgroundEntry entry = *repository.find(QStringLiteral("cs0305090702")).valueOr({});
    QCOMPARE(entry.imageCount, 4);
    QVERIFY(!entry.used);
    // The creation time stays 09:07:02 even though the update carried 10:07:02.
    QCOMPARE(storedDate(db, entry.key), QStringLiteral("2024-03-05 09:07:02"));
    SqlStatement rows(db, QStringLiteral("rows"), QStringLiteral("SELECT count(*) AS n FROM tmpCap"));
    QVERIFY(rows.exec().ok() && rows.next());
    // A single row shows that the second call updated the entry rather than inserting another.
    QCOMPARE(rows.integer(QStringLiteral("n")), 1);
}

QTEST_GUILESS_MAIN(tst_BackgroundEntries)
#include "tst_BackgroundEntries.moc"
