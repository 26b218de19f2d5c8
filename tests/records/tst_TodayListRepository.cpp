/*
 * Runs TodayListRepository against each database back end that DatabaseFixture offers. fill seeds
 * six patients whose rooms, times, names and outpatient numbers sit on the filters' edges. The
 * tests check that search and quickSearch bind values rather than splicing them into the SQL and
 * that they write an inspection copy. They check that checkSiteStatement accepts a single reading
 * statement only, and that running a site statement leaves no writes behind and the connection
 * writable. Finally, searchKeyed plus rowsOf, page by page, must rebuild the rows that search
 * returns in one go.
 */
#include "app/SqlStatement.h"
#include "records/TodayListRepository.h"
#include "support/DatabaseFixture.h"

#include <QFile>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

const QString room1 = QStringLiteral("超声一室");
const QString room2 = QStringLiteral("超声二室");

struct Row
{
    const char *csid;
    const char *name;
    const char *room;
    const char *lastEdit;
    // This also sets the print count in fill: 0 gives PrintedCount 1, and any other value gives 0.
    int doubleCheck;
    // Defaults to empty, so of all the rows only a and d carry an outpatient number.
    const char *menzhen = "";
};

// The fixture's rows; the filter cases below refer to them by csid.
const Row rows[] = {
    {"a", "张三", "超声一室", "2024-06-01 08:00:00", 1, "MZ1"},
    {"b", "李四", "超声一室", "2024-06-02 23:59:59", 0},
    {"c", "王五", "超声一室", "2024-06-03 00:00:00", 1},
    {"d", "张三丰", "超声二室", "2024-06-02 12:00:00", 1, "MZ1"},
    {"e", "100%_x", "超声一室", "2024-05-31 23:59:59", 1},
    {"f", "100 x", "超声一室", "2024-06-01 09:00:00", 1},
};

// Inserts the rows in order, which is why the newest-first expected lists read in reverse (f
// before b before a). :r fills both LastEditRoom and WorkRoomName, and every row gets
// capReportstatus 0 and WeriteReportStatus 1. Stops at the first failed insert and returns its
// status.
Status fill(DbConnection &db)
{
    for (const Row &r : rows) {
        SqlStatement s(db, QStringLiteral("insert"),
                       QStringLiteral("INSERT INTO patient (csid, name, LastEditRoom, LastEditDate, WorkRoomName, DoubleCheck, "
                                      "menzhennum, PrintedCount, capReportstatus, WeriteReportStatus) "
                                      "VALUES (:c, :n, :r, :d, :r, :k, :m, :p, 0, 1)"));
        s.bindText(QStringLiteral("c"), QString::fromUtf8(r.csid))
            .bindText(QStringLiteral("n"), QString::fromUtf8(r.name))
            .bindText(QStringLiteral("r"), QString::fromUtf8(r.room))
            .bindText(QStringLiteral("d"), QString::fromUtf8(r.lastEdit))
            .bind(QStringLiteral("k"), r.doubleCheck)
            .bindText(QStringLiteral("m"), QString::fromUtf8(r.menzhen))
            .bind(QStringLiteral("p"), r.doubleCheck ? 0 : 1);
        if (Status ran = s.exec(); !ran)
            return ran;
    }
    return {};
}

// Trims each csid. If the result has no csid column, indexOf gives -1 and value() yields an empty
// string for each row instead of failing.
QStringList csids(const TodayListRows &result)
{
    const int column = int(result.columns.indexOf(QStringLiteral("csid")));
    QStringList out;
    for (const QVariantList &row : result.rows)
        out.append(row.value(column).toString().trimmed());
    return out;
}

// Flattens a row to trimmed text joined by '|', so rows from different reads compare as strings
// whatever their value types.
QString rowText(const QVariantList &row)
{
    QStringList cells;
    for (const QVariant &value : row)
        cells.append(value.toString().trimmed());
    return cells.join(QLatin1Char('|'));
}

// Returns -1 when the count cannot run or returns no row, a value no real count can equal.
int count(DbConnection &db)
{
    SqlStatement s(db, QStringLiteral("count"), QStringLiteral("SELECT count(*) AS n FROM patient"));
    return s.exec().ok() && s.next() ? s.integer(QStringLiteral("n")) : -1;
}

} // namespace

class tst_TodayListRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void filters_data();
    void filters();
    void quickSearch_data() { DatabaseFixture::addBackendRows(); }
    void quickSearch();
    void siteStatement_data();
    void siteStatement();
    void siteStatementRunsReadOnly_data() { DatabaseFixture::addBackendRows(); }
    void siteStatementRunsReadOnly();
    void keyedList_data();
    void keyedList();
};

void tst_TodayListRepository::filters_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<bool>("allRooms");
    QTest::addColumn<bool>("unprinted");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected"); // newest id first
    const QDate jun1(2024, 6, 1);
    const QDate jun2(2024, 6, 2);
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        // Room 1, June 1 to 2: a (Jun 1 08:00), f (Jun 1 09:00) and b (Jun 2 23:59:59) match. c at
        // Jun 3 00:00:00 and e at May 31 23:59:59 fall outside, and d is in room 2.
        QTest::addRow("%s/room and whole days: 23:59:59 in, next 00:00:00 out", b.constData())
            << jun1 << jun2 << false << false << QString() << QStringList{"f", "b", "a"};
        // b is the only row with a print count (its doubleCheck is 0), so it drops out.
        QTest::addRow("%s/unprinted only", b.constData()) << jun1 << jun2 << false << true << QString() << QStringList{"f", "a"};
        // With all rooms, d joins.
        QTest::addRow("%s/all rooms", b.constData()) << jun1 << jun2 << true << false << QString() << QStringList{"f", "d", "b", "a"};
        // The name matches as a part: d's name contains a's whole name.
        QTest::addRow("%s/name part", b.constData()) << jun1 << jun2 << true << false << QStringLiteral("张三") << QStringList{"d", "a"};
        // Bound as a plain value, the quoted text matches no name at all.
        QTest::addRow("%s/quote injection is a plain name", b.constData())
            << jun1 << jun2 << true << false << QStringLiteral("x' or '1'='1") << QStringList();
        // Taken as a wildcard, % would match every name. Here it matches only e, whose name holds
        // a literal %, and not f.
        QTest::addRow("%s/percent and underscore are literal", b.constData())
            << QDate(2024, 5, 31) << jun2 << false << false << QStringLiteral("%") << QStringList{"e"};
        // Equal from and to dates still cover the whole day, so c at midnight is included.
        QTest::addRow("%s/single day", b.constData()) << QDate(2024, 6, 3) << QDate(2024, 6, 3) << false << false << QString()
                                                      << QStringList{"c"};
    }
}

void tst_TodayListRepository::filters()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(bool, allRooms);
    QFETCH(bool, unprinted);
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(fill(fixture.connection()).ok());
    // The inspection copy is written under the sql subfolder.
    TodayListRepository repository(fixture.connection(), fixture.folder() + QStringLiteral("/sql"));
    TodayListFilter filter{room1, from, to, allRooms, unprinted, name};
    Result<TodayListRows> result = repository.search(TodayListRepository::builtInStatement(), filter);
    QVERIFY2(result.ok(), result.ok() ? "" : qPrintable(result.error().logText()));
    QCOMPARE(csids(result.value()), expected);
    // The grid reads the marks from the built-in statement.
    QVERIFY(result.value().columns.contains(QStringLiteral("capReportstatus"), Qt::CaseInsensitive));
    QVERIFY(result.value().columns.contains(QStringLiteral("WeriteReportStatus"), Qt::CaseInsensitive));
    QVERIFY(result.value().columns.contains(QStringLiteral("打印次数")));
    // The inspection copy shows the values as bound, not spliced into the statement.
    QFile inspection(fixture.folder() + QStringLiteral("/sql/Today1sql.sql"));
    QVERIFY(inspection.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(inspection.readAll());
    // Each bound value is listed on a '-- :name = ' line, and dayFrom carries the start of the
    // from day.
    QVERIFY(text.contains(QStringLiteral("-- :dayFrom = '") + from.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00'")));
    // Only the text before the first bound-value line is the statement itself, and the name must
    // not appear there.
    if (!name.isEmpty())
        QVERIFY(!text.section(QStringLiteral("-- :"), 0, 0).contains(name));
    // The connection writes again after the read-only run.
    QCOMPARE(count(fixture.connection()), 6);
    SqlStatement write(fixture.connection(), QStringLiteral("write"), QStringLiteral("UPDATE patient SET age = '1' WHERE csid = 'a'"));
    QVERIFY2(write.exec().ok(), "the connection stayed read-only");
}

void tst_TodayListRepository::quickSearch()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(fill(fixture.connection()).ok());
    TodayListRepository repository(fixture.connection(), fixture.folder());
    // Quick search takes no room or date filter, so MZ1 finds a in room 1 and d in room 2, newest
    // first.
    Result<TodayListRows> found = repository.quickSearch(TodayListRepository::builtInStatement(), QuickSearchKind::Outpatient, QStringLiteral("MZ1"));
    QVERIFY(found.ok());
    QCOMPARE(csids(found.value()), (QStringList{"d", "a"}));
    // The quoted text is bound as a patient id and matches nothing.
    Result<TodayListRows> injected =
        repository.quickSearch(TodayListRepository::builtInStatement(), QuickSearchKind::PatientId, QStringLiteral("' or '1'='1"));
    QVERIFY(injected.ok());
    QVERIFY(injected.value().rows.isEmpty());
    // Quick searches write their copy under a _quick name in the folder the repository was given,
    // here the fixture folder itself.
    QVERIFY(QFile::exists(fixture.folder() + QStringLiteral("/Today1sql_quick.sql")));
}

void tst_TodayListRepository::siteStatement_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("built-in") << TodayListRepository::builtInStatement() << true;
    QTest::newRow("lower case with trailing semicolon") << "select csid, name from patient ;  " << true;
    QTest::newRow("with a trailing comment") << "SELECT csid FROM patient -- list" << true;
    QTest::newRow("CTE") << "WITH t AS (SELECT * FROM patient) SELECT csid FROM t" << true;
    QTest::newRow("semicolon inside a literal") << "SELECT csid, 'a;b' AS x FROM patient" << true;
    QTest::newRow("second statement") << "SELECT csid FROM patient; DELETE FROM patient" << false;
    QTest::newRow("second statement after comment") << "SELECT 1; /* x */ DROP TABLE patient" << false;
    QTest::newRow("update") << "UPDATE patient SET name = 'x'" << false;
    QTest::newRow("writing CTE") << "WITH t AS (SELECT 1) DELETE FROM patient" << false;
    QTest::newRow("select into") << "SELECT * INTO copy FROM patient" << false;
    QTest::newRow("pragma") << "PRAGMA query_only = 0" << false;
    QTest::newRow("unterminated literal") << "SELECT 'x FROM patient" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_TodayListRepository::siteStatement()
{
    QFETCH(QString, sql);
    QFETCH(bool, accepted);
    // On success this returns the text to run; on refusal the error code is DbStatementRefused.
    Result<QString> checked = TodayListRepository::checkSiteStatement(sql);
    QCOMPARE(checked.ok(), accepted);
    // An accepted text keeps no semicolon except the one inside the 'a;b' literal, so trailing
    // semicolons are removed.
    if (accepted)
        QVERIFY(!checked.value().contains(QLatin1Char(';')) || sql.contains(QStringLiteral("'a;b'")));
    else
        QCOMPARE(checked.error().code, ErrorCode::DbStatementRefused);
}

// A SELECT that would write gets past the text check but not past the read-only
// transaction. SQLite has no writing SELECT; there the check shows that a listed site
// statement cannot leave the connection read-only or change rows.
void tst_TodayListRepository::siteStatementRunsReadOnly()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(fill(fixture.connection()).ok());
    TodayListRepository repository(fixture.connection(), QString());
    const TodayListFilter filter{room1, QDate(2024, 6, 1), QDate(2024, 6, 2), false, false, {}};
    // On PostgreSQL, nextval is a SELECT that writes. It passes the text check, so the read-only
    // run must refuse it and leave the sequence's last_value unchanged.
    if (DatabaseFixture::currentBackend() == QLatin1String("postgres")) {
        SqlStatement before(fixture.connection(), QStringLiteral("seq"),
                            QStringLiteral("SELECT last_value FROM patient_id_seq"));
        QVERIFY(before.exec().ok() && before.next());
        const qlonglong last = before.integer64(QStringLiteral("last_value"));
        const QString writing = QStringLiteral("SELECT nextval('patient_id_seq') AS n, csid, id FROM patient");
        Result<TodayListRows> refused = repository.search(writing, filter);
        QVERIFY(!refused.ok());
        SqlStatement after(fixture.connection(), QStringLiteral("seq"), QStringLiteral("SELECT last_value FROM patient_id_seq"));
        QVERIFY(after.exec().ok() && after.next());
        QCOMPARE(after.integer64(QStringLiteral("last_value")), last);
    }
    // A site statement missing from the dictionary or broken is an error, never rows
    // from somewhere else.
    Result<TodayListRows> broken = repository.search(QStringLiteral("SELECT nosuchcolumn FROM patient"), filter);
    QVERIFY(!broken.ok());
    // A site statement with no WHERE still gets the room and day filter, giving the same f, b, a
    // as the built-in statement.
    Result<TodayListRows> site = repository.search(QStringLiteral("select csid, name, id from patient"), filter);
    QVERIFY(site.ok());
    QCOMPARE(csids(site.value()), (QStringList{"f", "b", "a"}));
    // No row changed, and the delete that follows succeeds, so the connection is writable again.
    QCOMPARE(count(fixture.connection()), 6);
    SqlStatement write(fixture.connection(), QStringLiteral("write"), QStringLiteral("DELETE FROM patient WHERE csid = 'f'"));
    QVERIFY(write.exec().ok());
    QCOMPARE(count(fixture.connection()), 5);
}

// The list read by keys and pages holds what the whole statement gives: the same rows
// in the same order, with the same columns. A statement whose ids cannot name its rows
// is read whole; one that lists a record several times keeps every repeat once.
void tst_TodayListRepository::keyedList_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<bool>("keyed");
    QTest::addColumn<int>("pageRows");
    // keyed is expected only when the statement's id column is the record's own id. A missing id,
    // an id aliased from PrintedCount or a text id aliased from csid all fall back to reading the
    // whole result.
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/built-in, pages of 2", b.constData()) << TodayListRepository::builtInStatement() << true << 2;
        QTest::addRow("%s/built-in, one page", b.constData()) << TodayListRepository::builtInStatement() << true << 50;
        QTest::addRow("%s/site statement with id", b.constData()) << "select csid, name, id from patient -- site" << true << 2;
        QTest::addRow("%s/no id column: whole", b.constData()) << "select csid, name from patient" << false << 2;
        QTest::addRow("%s/id that is not the record's: whole", b.constData())
            << "select csid, name, PrintedCount AS id from patient" << false << 2;
        QTest::addRow("%s/text id: whole", b.constData()) << "select csid AS id, name from patient" << false << 2;
        // The cross join lists every record twice, so each id appears twice and a page of 3 can
        // split a pair.
        QTest::addRow("%s/each record twice, pages of 3", b.constData())
            << "select p.csid, p.name, p.id, j.x from patient p cross join (select 1 AS x union all select 2 AS x) j" << true << 3;
    }
}

void tst_TodayListRepository::keyedList()
{
    QFETCH(QString, sql);
    QFETCH(bool, keyed);
    QFETCH(int, pageRows);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(fill(fixture.connection()).ok());
    TodayListRepository repository(fixture.connection(), fixture.folder() + QStringLiteral("/sql"));
    // All rooms from May 31 to June 3 covers all six patients, so whole holds six rows, or twelve
    // with the cross join.
    const TodayListFilter filter{room1, QDate(2024, 5, 31), QDate(2024, 6, 3), true, false, {}};
    Result<TodayListRows> whole = repository.search(sql, filter);
    QVERIFY2(whole.ok(), whole.ok() ? "" : qPrintable(whole.error().logText()));
    QVERIFY(whole.value().rows.size() >= 6);

    // searchKeyed returns the keyed flag, every id and the first page, whose columns must equal
    // those of the whole read.
    Result<TodayListKeyed> read = repository.searchKeyed(sql, filter, pageRows);
    QVERIFY2(read.ok(), read.ok() ? "" : qPrintable(read.error().logText()));
    QCOMPARE(read.value().keyed, keyed);
    QCOMPARE(read.value().first.columns, whole.value().columns);
    QVERIFY(QFile::exists(fixture.folder() + QStringLiteral("/sql/Today1sql.sql")));
    TodayListRows paged = read.value().first;
    if (keyed) {
        const QList<qlonglong> &ids = read.value().ids;
        QCOMPARE(ids.size(), whole.value().rows.size());
        // The first page holds pageRows rows, or all rows when there are fewer.
        QCOMPARE(paged.rows.size(), qMin<qsizetype>(pageRows, ids.size()));
        // Reads the remaining pages the way the grid would. skip counts the equal ids just before
        // the page start: with ids {6,6,5,5,4,4} and pages of 3, the page at 3 starts with the
        // second 5, ids[2] is also 5, and so skip is 1.
        for (qsizetype from = paged.rows.size(); from < ids.size(); from += pageRows) {
            int skip = 0;
            for (qsizetype i = from - 1; i >= 0 && ids.at(i) == ids.at(from); --i)
                ++skip;
            Result<TodayListRows> page = repository.rowsOf(sql, ids.mid(from, pageRows), int(skip));
            QVERIFY(page.ok());
            QCOMPARE(page.value().columns, whole.value().columns);
            paged.rows.append(page.value().rows);
        }
        // A record gone since the keys were read leaves its row empty, not shifted.
        Result<TodayListRows> gone = repository.rowsOf(sql, {ids.first(), 999999, ids.last()});
        // rowsOf is called without a skip; 999999 is an id none of the six fixture rows has.
        QVERIFY(gone.ok());
        QCOMPARE(gone.value().rows.size(), 3);
        // The missing record's row has one empty cell per column.
        QCOMPARE(rowText(gone.value().rows.at(1)), QStringList(whole.value().columns.size(), QString()).join(QLatin1Char('|')));
        const int idAt = int(gone.value().columns.indexOf(QStringLiteral("id")));
        QVERIFY(idAt >= 0);
        // The rows around the gap keep their own ids, so nothing moved up.
        QCOMPARE(gone.value().rows.at(0).value(idAt).toLongLong(), ids.first());
        QCOMPARE(gone.value().rows.at(2).value(idAt).toLongLong(), ids.last());
    }
    // Newest first, every row once (the order of a record's repeats is the back end's).
    QStringList expected;
    QStringList got;
    for (const QVariantList &row : whole.value().rows)
        expected.append(rowText(row));
    for (const QVariantList &row : paged.rows)
        got.append(rowText(row));
    const int idColumn = int(whole.value().columns.indexOf(QStringLiteral("id")));
    // Keyed reads must match the whole read position by position on id. Full rows are compared
    // only as sorted lists, because a record's repeats may come in any order.
    if (keyed) {
        QVERIFY(idColumn >= 0);
        for (qsizetype i = 0; i < paged.rows.size(); ++i)
            QCOMPARE(paged.rows.at(i).value(idColumn).toString(), whole.value().rows.at(i).value(idColumn).toString());
    } else {
        // An unkeyed read's first page is the whole result, so it must match exactly and in order.
        QCOMPARE(got, expected);
    }
    // Sorting checks that every row appears the same number of times in both reads.
    expected.sort();
    got.sort();
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(tst_TodayListRepository)
#include "tst_TodayListRepository.moc"
