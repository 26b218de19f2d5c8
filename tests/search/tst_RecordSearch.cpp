/*
 * Checks record search on every backend that DatabaseFixture offers, using six patient rows with
 * one row per edge case. Each criteria case goes through buildSearchCondition with the
 * connection's SqlDialect. The resulting condition then drives RecordSearchRepository paging and
 * counting. Other tests cover the refusal messages, fee formatting and totals, paging, sorting and
 * export in RecordSearchModel and RecordSearchSheet, and deletion under locks and marks. The
 * claim-and-release cycle, preview layout and station-list splitting are tested too.
 */
#include "app/DbConnection.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"
#include "search/RecordSearchModel.h"
#include "search/RecordSearchRepository.h"
#include "support/DatabaseFixture.h"

#include <QTest>

#include <algorithm>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// One patient row for fill(). Its csid is the key that every expectation compares on.
struct Row
{
    const char *csid;
    const char *name;
    const char *sex;
    const char *age;
    const char *department;
    const char *room;
    const char *date;
    int followUp; // -1: NULL
    int reportState;
    const char *conclusion;
    const char *money; // "" : NULL
};

// Each row shows one thing a criterion must or must not find.
const Row rows[] = {
    {"a", "张三", "男", "15", "内科", "超声一室", "2024-06-10 08:00:00", 0, 1, "肝囊肿", "100"},
    {"b", "李四", "女", "100", "内科门诊", "超声一室", "2024-06-11 23:59:59", -1, 0, "胆囊结石", "50"},
    {"c", "王五", "男", "9", "外科", "超声二室", "2024-06-12 00:00:00", 0, 0, "脾大", "0.5"},
    {"d", "张三丰", "女", "3月", "内科", "超声三室", "2024-06-10 12:00:00", 0, 1, "肝 胆 未见异常", ""},
    {"e", "100%_x", "男", "", "儿科", "超声一室", "2024-05-01 00:00:00", 1, 0, "正常", "12.25"},
    {"f", "赵六", "女", " 20 ", "内科", "超声二室", "2024-06-13 10:00:00", 0, 0, "胰腺未见异常", "7"},
};

// Inserts each row with the capture mark, the writing mark and lock set to 0, so every record
// starts unclaimed and unlocked. It stops at the first failed insert and returns that status.
Status fill(DbConnection &db)
{
    for (const Row &r : rows) {
        SqlStatement s(db, QStringLiteral("insert"),
                       QStringLiteral("INSERT INTO patient (csid, name, sex, age, songjianpart, WorkRoomName, baogaoriqi, "
                                      "BSuiFang, ReportState, jianchajielun, money, capReportstatus, WeriteReportStatus, lock) "
                                      "VALUES (:c, :n, :s, :a, :d, :r, :t, :f, :p, :j, :m, 0, 0, 0)"));
        s.bindText(QStringLiteral("c"), QString::fromUtf8(r.csid))
            .bindText(QStringLiteral("n"), QString::fromUtf8(r.name))
            .bindText(QStringLiteral("s"), QString::fromUtf8(r.sex))
            .bindText(QStringLiteral("a"), QString::fromUtf8(r.age))
            .bindText(QStringLiteral("d"), QString::fromUtf8(r.department))
            .bindText(QStringLiteral("r"), QString::fromUtf8(r.room))
            .bindText(QStringLiteral("t"), QString::fromUtf8(r.date))
            .bind(QStringLiteral("f"), r.followUp < 0 ? QVariant(QMetaType(QMetaType::Int)) : QVariant(r.followUp))
            .bind(QStringLiteral("p"), r.reportState)
            .bindText(QStringLiteral("j"), QString::fromUtf8(r.conclusion))
            .bind(QStringLiteral("m"), *r.money ? QVariant(QString::fromUtf8(r.money).toDouble())
                                                : QVariant(QMetaType(QMetaType::Double)));
        if (Status ran = s.exec(); !ran)
            return ran;
    }
    return {};
}

// Base criteria that cover all three rooms of the sample rows. Leaving followUp unset keeps row e,
// the one follow-up record, out of every result that does not ask for it.
RecordSearchCriteria allRooms()
{
    RecordSearchCriteria criteria;
    criteria.station = RecordSearchCriteria::allStations();
    criteria.stationSet = {QStringLiteral("超声一室"), QStringLiteral("超声二室"), QStringLiteral("超声三室")};
    return criteria;
}

// Reads the first page of up to 100 rows sorted by csid. ok reports whether the read worked,
// because an empty list alone cannot tell a failure from no matches. On failure the error is
// logged. The csids are trimmed so that padded column values still compare equal.
QStringList found(RecordSearchRepository &repository, const RecordSearchCondition &condition, bool *ok)
{
    Result<QList<QVector<QVariant>>> page = repository.page(condition, QStringLiteral("csid"), true, 0, 100);
    *ok = page.ok();
    if (!page) {
        qWarning() << page.error().logText();
        return {};
    }
    QStringList csids;
    const int column = searchColumnIndex(QStringLiteral("csid"));
    for (const QVector<QVariant> &row : page.value())
        csids.append(row.at(column).toString().trimmed());
    return csids;
}

// Parses local time in the rows' own format; text that does not match gives an invalid QDateTime.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace

class tst_RecordSearch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void criteria_data();
    void criteria();
    void refusals_data();
    void refusals();
    void feeText_data();
    void feeText();
    void feeTotal_data();
    void feeTotal();
    void pagesAndSort_data();
    void pagesAndSort();
    void deleteRecord_data();
    void deleteRecord();
    void claimForOpening_data();
    void claimForOpening();
    void previewText();
    void stationList();
};

// The cases are built once and then crossed with each backend. Tags look like "sqlite/start
// state", which DatabaseFixture::currentBackend splits at the slash.
void tst_RecordSearch::criteria_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<RecordSearchCriteria>("criteria");
    QTest::addColumn<QStringList>("expected");

    struct Case
    {
        const char *tag;
        RecordSearchCriteria criteria;
        QStringList expected;
    };
    QList<Case> cases;
    RecordSearchCriteria c = allRooms();
    // The start state: the date range, no follow-up records (a NULL flag is none).
    c.reportDates = QPair<QDateTime, QDateTime>(at("2024-06-10 00:00:00"), at("2024-06-13 23:59:59"));
    // Row e is left out twice over: its date is 2024-05-01 and it is a follow-up record. Row b has
    // a NULL flag and still counts as not followed up.
    cases.append({"start state", c, {"a", "b", "c", "d", "f"}});
    c = allRooms();
    // The upper bound includes b at 23:59:59, while c at 2024-06-12 00:00:00 falls outside.
    c.reportDates = QPair<QDateTime, QDateTime>(at("2024-06-11 00:00:00"), at("2024-06-11 23:59:59"));
    cases.append({"last second of the day", c, {"b"}});
    c = allRooms();
    c.followUp = true;
    cases.append({"follow-up", c, {"e"}});
    c = allRooms();
    c.name = QStringLiteral("张三");
    // Contains, not equals: 张三 finds both 张三 and 张三丰.
    cases.append({"name contains", c, {"a", "d"}});
    c = allRooms();
    c.followUp = true;
    // followUp is set because the only name holding "%_" is e's "100%_x". As wildcards, the two
    // characters would match almost any name.
    c.name = QStringLiteral("%_");
    cases.append({"name wildcards are literal", c, {"e"}});
    c = allRooms();
    // If "_" were a wildcard it would match every name; taken literally, only e contains it, and e
    // is left out because it is a follow-up record.
    c.name = QStringLiteral("_");
    cases.append({"underscore alone is literal", c, {}});
    c = allRooms();
    // The quote is searched as text, so the condition matches nothing rather than every row.
    c.name = QStringLiteral("x' OR '1'='1");
    cases.append({"quote in text", c, {}});
    c = allRooms();
    // Ages 15 (a) and " 20 " (f) lie in 10..20 once the blanks are ignored; 9 and 100 fall
    // outside.
    c.ageRange = QPair<int, int>(10, 20);
    cases.append({"age as number", c, {"a", "f"}});
    c = allRooms();
    // In 0..99, a (15), c (9) and f (20) match. b (100) is out of range, and d's "3月" is not all
    // digits.
    c.ageRange = QPair<int, int>(0, 99);
    cases.append({"age not digits never matches", c, {"a", "c", "f"}});
    c = allRooms();
    c.department = QStringLiteral("内科");
    // b's department "内科门诊" contains 内科 but is not equal to it, so b is left out.
    cases.append({"department exact first", c, {"a", "d", "f"}});
    c = allRooms();
    c.sex = QStringLiteral("女");
    c.department = QStringLiteral("内科");
    // The department stays an exact match when it follows another criterion: the women in 内科 are d
    // and f.
    cases.append({"department exact after another", c, {"d", "f"}});
    c = allRooms();
    c.conclusion = QStringLiteral("肝 胆");
    // Words are ORed together: 肝 finds a and d, and 胆 finds b and d.
    cases.append({"conclusion any word", c, {"a", "b", "d"}});
    c = allRooms();
    c.conclusion = QStringLiteral("   ");
    // Blanks give no words, so no conclusion condition is added.
    cases.append({"conclusion of blanks adds nothing", c, {"a", "b", "c", "d", "f"}});
    c = allRooms();
    c.station = QStringLiteral("超声二室");
    cases.append({"one station", c, {"c", "f"}});
    c = allRooms();
    c.stationSet = {QStringLiteral("超声三室")};
    cases.append({"station set", c, {"d"}});
    c = allRooms();
    // An empty set adds no room condition, so the result matches the start state without the
    // dates.
    c.stationSet = {};
    cases.append({"empty station set restricts nothing", c, {"a", "b", "c", "d", "f"}});
    c = allRooms();
    // Printed means ReportState 1, which holds for a and d.
    c.printState = RecordSearchCriteria::PrintState::Printed;
    cases.append({"printed", c, {"a", "d"}});
    c = allRooms();
    c.printState = RecordSearchCriteria::PrintState::NotPrinted;
    cases.append({"not printed", c, {"b", "c", "f"}});
    // "或者": the user's criteria are one group; the station stays a condition of all.
    c = allRooms();
    // 王五 (c, in 超声二室) OR male (a, c, e) gives a, c and e. The station condition leaves a and e,
    // and the follow-up rule removes e.
    c.orRelation = true;
    c.station = QStringLiteral("超声一室");
    c.name = QStringLiteral("王五");
    c.sex = QStringLiteral("男");
    cases.append({"or keeps the station", c, {"a"}});
    c = allRooms();
    c.orRelation = true;
    // 赵六 (f) OR female (b, d, f) gives b, d and f; the set of rooms removes f, which is in 超声二室.
    c.stationSet = {QStringLiteral("超声一室"), QStringLiteral("超声三室")};
    c.name = QStringLiteral("赵六");
    c.sex = QStringLiteral("女");
    cases.append({"or keeps the station set", c, {"b", "d"}});
    c = allRooms();
    // Name 100 matches only e, and the follow-up rule still removes it; 脾 matches c.
    c.orRelation = true;
    c.name = QStringLiteral("100");
    c.conclusion = QStringLiteral("脾");
    cases.append({"or keeps follow-up out", c, {"c"}});
    c = allRooms();
    c.csid = QStringLiteral("c");
    cases.append({"number", c, {"c"}});

    for (const QString &backend : DatabaseFixture::backends()) {
        for (const Case &item : cases)
            QTest::addRow("%s/%s", qPrintable(backend), item.tag) << backend << item.criteria << item.expected;
    }
}

// Each row gets a fresh database filled with the six rows, and checks that the page and the count
// agree with the expected list.
void tst_RecordSearch::criteria()
{
    QFETCH(QString, backend);
    QFETCH(RecordSearchCriteria, criteria);
    QFETCH(QStringList, expected);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(fill(fixture.connection()).ok());
    Result<RecordSearchCondition> condition = buildSearchCondition(criteria, SqlDialect(fixture.connection().provider()));
    // error() is read only when building failed.
    QVERIFY2(condition.ok(), qPrintable(condition ? QString() : condition.error().detail));
    RecordSearchRepository repository(fixture.connection());
    bool ok = false;
    const QStringList csids = found(repository, condition.value(), &ok);
    QVERIFY(ok);
    QCOMPARE(csids, expected);
    Result<qlonglong> count = repository.count(condition.value());
    QVERIFY(count.ok());
    QCOMPARE(count.value(), qlonglong(expected.size()));
}

// Each case is refused before any SQL runs, with the exact message shown to the user.
void tst_RecordSearch::refusals_data()
{
    QTest::addColumn<RecordSearchCriteria>("criteria");
    QTest::addColumn<QString>("message");
    RecordSearchCriteria c = allRooms();
    c.station.clear();
    QTest::newRow("no station") << c << QStringLiteral("请选择要查询的站点!");
    c = allRooms();
    // A single blank counts as an empty patient id.
    c.patientId = QStringLiteral(" ");
    QTest::newRow("empty patient id") << c << QStringLiteral("查寻条件:[patientId]为空!");
    c = allRooms();
    // An empty csid is refused, while allRooms, which sets no csid, is accepted elsewhere.
    c.csid = QString();
    QTest::newRow("empty number") << c << QStringLiteral("查寻条件:[超声号]为空!");
}

// No database is opened: refusals come from buildSearchCondition with a default SqlDialect.
void tst_RecordSearch::refusals()
{
    QFETCH(RecordSearchCriteria, criteria);
    QFETCH(QString, message);
    Result<RecordSearchCondition> condition = buildSearchCondition(criteria, SqlDialect());
    QVERIFY(!condition.ok());
    QCOMPARE(condition.error().detail, message);
}

// The sum can arrive as NULL, as numeric text with four decimals, as a double or as an integer.
// Trailing zeros are dropped only after a decimal point, so 1500 stays 1500, and large doubles
// print without an exponent.
void tst_RecordSearch::feeText_data()
{
    QTest::addColumn<QVariant>("sum");
    QTest::addColumn<QString>("text");
    QTest::newRow("null") << QVariant(QMetaType(QMetaType::Double)) << QStringLiteral("0");
    QTest::newRow("numeric scale") << QVariant(QStringLiteral("150.0000")) << QStringLiteral("150");
    QTest::newRow("numeric half") << QVariant(QStringLiteral("12.5000")) << QStringLiteral("12.5");
    QTest::newRow("numeric zero") << QVariant(QStringLiteral("0.0000")) << QStringLiteral("0");
    QTest::newRow("double") << QVariant(12.5) << QStringLiteral("12.5");
    QTest::newRow("large double") << QVariant(1234567.0) << QStringLiteral("1234567");
    QTest::newRow("integer") << QVariant(qlonglong(150)) << QStringLiteral("150");
    QTest::newRow("integer with zeros") << QVariant(qlonglong(1500)) << QStringLiteral("1500");
}

void tst_RecordSearch::feeText()
{
    QFETCH(QVariant, sum);
    QFETCH(QString, text);
    QCOMPARE(RecordSearchRepository::feeText(sum), text);
}

// Fees are a 100, b 50, c 0.5, d NULL, e 12.25 and f 7. The whole total is 100+50+0.5+7 = 157.5,
// without follow-up row e. Room one gives 100+50 = 150. An empty room and a room with only a NULL
// fee both give "0".
void tst_RecordSearch::feeTotal_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("station");
    QTest::addColumn<QString>("total");
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/whole", qPrintable(backend)) << backend << RecordSearchCriteria::allStations() << QStringLiteral("157.5");
        QTest::addRow("%s/one room", qPrintable(backend)) << backend << QStringLiteral("超声一室") << QStringLiteral("150");
        QTest::addRow("%s/no rows", qPrintable(backend)) << backend << QStringLiteral("超声九室") << QStringLiteral("0");
        QTest::addRow("%s/null fee only", qPrintable(backend)) << backend << QStringLiteral("超声三室") << QStringLiteral("0");
    }
}

// The repository is given a folder, and the test expects the file sql-M.txt in that folder once
// the total has been read.
void tst_RecordSearch::feeTotal()
{
    QFETCH(QString, backend);
    QFETCH(QString, station);
    QFETCH(QString, total);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(fill(fixture.connection()).ok());
    RecordSearchCriteria criteria = allRooms();
    criteria.station = station;
    Result<RecordSearchCondition> condition = buildSearchCondition(criteria, SqlDialect(fixture.connection().provider()));
    QVERIFY(condition.ok());
    RecordSearchRepository repository(fixture.connection(), fixture.folder() + QStringLiteral("/sql"));
    Result<QString> fees = repository.feeTotal(condition.value());
    QVERIFY2(fees.ok(), qPrintable(fees ? QString() : fees.error().logText()));
    QCOMPARE(fees.value(), total);
    QVERIFY(QFile::exists(fixture.folder() + QStringLiteral("/sql/sql-M.txt")));
}

void tst_RecordSearch::pagesAndSort_data()
{
    DatabaseFixture::addBackendRows();
}

// Pages hold two rows. The five non-follow-up rows are read in pages, sorted by name both ways,
// and exported through RecordSearchSheet.
void tst_RecordSearch::pagesAndSort()
{
    QFETCH(QString, backend);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(fill(fixture.connection()).ok());
    Result<RecordSearchCondition> condition = buildSearchCondition(allRooms(), SqlDialect(fixture.connection().provider()));
    QVERIFY(condition.ok());
    RecordSearchRepository repository(fixture.connection());
    RecordSearchModel model;
    // Pages of two rows: the grid holds one page until it asks for more.
    QVERIFY(model.search(repository, condition.value(), false, 2).ok());
    QCOMPARE(model.total(), 5);
    QCOMPARE(model.countText(), QStringLiteral("共查询到5条符合条件的记录! "));
    QCOMPARE(model.rowCount(), 2);
    QVERIFY(model.canFetchMore({}));
    // Newest first.
    QCOMPARE(model.text(0, QStringLiteral("csid")), QStringLiteral("f"));
    QCOMPARE(model.text(1, QStringLiteral("csid")), QStringLiteral("d"));
    // loadRows fetches the remaining three rows, after which no more are left to fetch.
    QVERIFY(model.loadRows(100));
    QCOMPARE(model.rowCount(), 5);
    QVERIFY(!model.canFetchMore({}));
    // A title click sorts by its column and marks it; a second click turns it round.
    const int nameColumn = searchColumnIndex(QStringLiteral("name"));
    QVERIFY(model.sortByColumn(nameColumn).ok());
    QVERIFY(model.headerData(nameColumn, Qt::Horizontal).toString().endsWith(QStringLiteral("↑")));
    QVERIFY(model.loadRows(100));
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row)
        names.append(model.text(row, QStringLiteral("name")));
    QCOMPARE(names.size(), 5);
    QVERIFY(model.sortByColumn(nameColumn).ok());
    QVERIFY(model.headerData(nameColumn, Qt::Horizontal).toString().endsWith(QStringLiteral("↓")));
    QVERIFY(model.loadRows(100));
    QStringList reversed;
    for (int row = 0; row < model.rowCount(); ++row)
        reversed.append(model.text(row, QStringLiteral("name")));
    // The five names are distinct, so the descending list reversed must equal the ascending one.
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(reversed, names);
    // The export sheet: the fourteen shown columns in grid order, the id left out.
    RecordSearchSheet sheet(model);
    QCOMPARE(sheet.columnCount(), 14);
    QCOMPARE(sheet.title(0), QStringLiteral("体检号"));
    QCOMPARE(sheet.title(13), QStringLiteral("站点"));
    // A record without a fee leaves its cell empty.
    const int moneyColumn = searchColumnIndex(QStringLiteral("money")) - 1;
    bool sawEmpty = false;
    for (int row = 0; row < sheet.rowCount(); ++row)
        sawEmpty = sawEmpty || (model.text(row, QStringLiteral("csid")) == QLatin1String("d") && sheet.value(row, moneyColumn).isNull());
    QVERIFY(sawEmpty);
}

// setup is a SET fragment applied to record b. shown means b is the record open on this station.
// Only the same user and number, 医生甲/1, may delete a record locked to them. Outcomes are stored as
// int for the test column.
void tst_RecordSearch::deleteRecord_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<int>("outcome");
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/free", qPrintable(backend)) << backend << QString() << false << int(SearchDeleteOutcome::Deleted);
        QTest::addRow("%s/own lock", qPrintable(backend))
            << backend << QStringLiteral("lock = 1, DOCuser = '医生甲', DOCuserGH = '1'") << false << int(SearchDeleteOutcome::Deleted);
        QTest::addRow("%s/shown", qPrintable(backend)) << backend << QString() << true << int(SearchDeleteOutcome::Shown);
        QTest::addRow("%s/locked by other", qPrintable(backend))
            << backend << QStringLiteral("lock = 1, DOCuser = '医生乙', DOCuserGH = '2'") << false << int(SearchDeleteOutcome::Locked);
        QTest::addRow("%s/capture mark", qPrintable(backend))
            << backend << QStringLiteral("capReportstatus = 1") << false << int(SearchDeleteOutcome::Marked);
        QTest::addRow("%s/writing mark", qPrintable(backend))
            << backend << QStringLiteral("WeriteReportStatus = 1") << false << int(SearchDeleteOutcome::Marked);
    }
}

void tst_RecordSearch::deleteRecord()
{
    QFETCH(QString, backend);
    QFETCH(QString, setup);
    QFETCH(bool, shown);
    QFETCH(int, outcome);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(fill(db).ok());
    SqlStatement id(db, QStringLiteral("id"), QStringLiteral("SELECT id FROM patient WHERE csid = 'b'"));
    QVERIFY(id.exec().ok() && id.next());
    const qlonglong recordId = id.integer64(QStringLiteral("id"));
    // Finishes the read so the statement is no longer active before the updates that follow.
    id.query().finish();
    if (!setup.isEmpty()) {
        SqlStatement mark(db, QStringLiteral("setup"), QStringLiteral("UPDATE patient SET ") + setup + QStringLiteral(" WHERE id = :id"));
        QVERIFY(mark.bind(QStringLiteral("id"), recordId).exec().ok());
    }
    // The queue entry of the record and one of another record.
    for (const qlonglong queued : {recordId, recordId + 1000}) {
        SqlStatement queue(db, QStringLiteral("queue"), QStringLiteral("INSERT INTO 当日队列表 (超声号, id) VALUES (:c, :id)"));
        QVERIFY(queue.bindText(QStringLiteral("c"), QStringLiteral("q%1").arg(queued)).bind(QStringLiteral("id"), queued).exec().ok());
    }
    RecordSearchRepository repository(db);
    // 0 stands for "no record shown"; otherwise the shown id equals the one being deleted.
    Result<SearchDeleteOutcome> deleted =
        repository.deleteRecord(recordId, shown ? recordId : 0, LockOwner{QStringLiteral("医生甲"), QStringLiteral("1")});
    QVERIFY2(deleted.ok(), qPrintable(deleted ? QString() : deleted.error().logText()));
    QCOMPARE(int(deleted.value()), outcome);
    // A deletion leaves 5 patients and 1 queue entry instead of 6 and 2. The other record's queue
    // entry survives, so only entries with b's id are removed.
    const bool gone = outcome == int(SearchDeleteOutcome::Deleted);
    SqlStatement left(db, QStringLiteral("left"),
                      QStringLiteral("SELECT (SELECT count(*) FROM patient WHERE id = :id) AS p, "
                                     "(SELECT count(*) FROM 当日队列表 WHERE id = :id) AS q, "
                                     "(SELECT count(*) FROM 当日队列表) AS allq, (SELECT count(*) FROM patient) AS allp"));
    QVERIFY(left.bind(QStringLiteral("id"), recordId).exec().ok() && left.next());
    QCOMPARE(left.integer(QStringLiteral("p")), gone ? 0 : 1);
    QCOMPARE(left.integer(QStringLiteral("q")), gone ? 0 : 1);
    QCOMPARE(left.integer(QStringLiteral("allq")), gone ? 1 : 2);
    QCOMPARE(left.integer(QStringLiteral("allp")), gone ? 5 : 6);
}

// NULL marks count as free, the same as 0.
void tst_RecordSearch::claimForOpening_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("setup");
    QTest::addColumn<bool>("claimed");
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/free", qPrintable(backend)) << backend << QString() << true;
        QTest::addRow("%s/null marks", qPrintable(backend))
            << backend << QStringLiteral("capReportstatus = NULL, WeriteReportStatus = NULL") << true;
        QTest::addRow("%s/capture mark", qPrintable(backend)) << backend << QStringLiteral("capReportstatus = 1") << false;
        QTest::addRow("%s/writing mark", qPrintable(backend)) << backend << QStringLiteral("WeriteReportStatus = 1") << false;
    }
}

void tst_RecordSearch::claimForOpening()
{
    QFETCH(QString, backend);
    QFETCH(QString, setup);
    QFETCH(bool, claimed);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(fill(db).ok());
    if (!setup.isEmpty()) {
        SqlStatement mark(db, QStringLiteral("setup"),
                          QStringLiteral("UPDATE patient SET ") + setup + QStringLiteral(", LastEditRoom = '超声二室' WHERE csid = 'a'"));
        QVERIFY(mark.exec().ok());
    }
    SqlStatement id(db, QStringLiteral("id"), QStringLiteral("SELECT id FROM patient WHERE csid = 'a'"));
    QVERIFY(id.exec().ok() && id.next());
    const qlonglong recordId = id.integer64(QStringLiteral("id"));
    id.query().finish();
    RecordSearchRepository repository(db);
    Result<bool> claim = repository.claimForOpening(recordId, QStringLiteral("超声一室"), at("2024-07-01 09:30:00"));
    QVERIFY(claim.ok());
    QCOMPARE(claim.value(), claimed);
    SqlStatement row(db, QStringLiteral("row"), QStringLiteral("SELECT LastEditRoom, WeriteReportStatus FROM patient WHERE id = :id"));
    QVERIFY(row.bind(QStringLiteral("id"), recordId).exec().ok() && row.next());
    QCOMPARE(row.text(QStringLiteral("LastEditRoom")).trimmed(), claimed ? QStringLiteral("超声一室") : QStringLiteral("超声二室"));
    // A successful claim writes the claiming room and sets the writing mark to 1. That mark then
    // blocks a second station until releaseClaim clears it.
    if (claimed) {
        QCOMPARE(row.integer(QStringLiteral("WeriteReportStatus")), 1);
        row.query().finish();
        // A second station now finds the record marked.
        Result<bool> again = repository.claimForOpening(recordId, QStringLiteral("超声二室"), at("2024-07-01 09:31:00"));
        QVERIFY(again.ok());
        QVERIFY(!again.value());
        QVERIFY(repository.releaseClaim(recordId).ok());
        Result<bool> after = repository.claimForOpening(recordId, QStringLiteral("超声二室"), at("2024-07-01 09:32:00"));
        QVERIFY(after.ok() && after.value());
    }
}

void tst_RecordSearch::previewText()
{
    SearchPreview preview;
    preview.csid = QStringLiteral("CS1");
    preview.name = QStringLiteral("张三");
    preview.sex = QStringLiteral("男");
    preview.age = QStringLiteral("15");
    preview.findings = QStringLiteral("肝脏大小正常");
    preview.conclusion = QStringLiteral("未见异常");
    const QStringList lines = preview.pageText().split(QLatin1Char('\n'));
    QCOMPARE(lines.value(0), QStringLiteral("【检查号】:CS1    【姓名】:张三   【性别】:男   【年龄】:15"));
    QCOMPARE(lines.value(4), QStringLiteral(" ") + QString(42, QChar(0x2501)));
    QCOMPARE(lines.value(7), QStringLiteral("肝脏大小正常"));
    QCOMPARE(lines.value(8), QStringLiteral("【检查结论】:"));
    QCOMPARE(lines.value(10), QStringLiteral("未见异常"));
}

// Station lists split on commas and spaces and drop empty and repeated names, keeping the first
// order. Conclusion words also split on the full-width space.
void tst_RecordSearch::stationList()
{
    QCOMPARE(RecordSearchCriteria::splitStations(QStringLiteral("超声一室,超声二室 超声三室,,超声一室")),
             (QStringList{QStringLiteral("超声一室"), QStringLiteral("超声二室"), QStringLiteral("超声三室")}));
    QVERIFY(RecordSearchCriteria::splitStations(QStringLiteral(" , ")).isEmpty());
    QCOMPARE(conclusionWords(QStringLiteral(" 肝　胆  ")), (QStringList{QStringLiteral("肝"), QStringLiteral("胆")}));
}

QTEST_GUILESS_MAIN(tst_RecordSearch)
#include "tst_RecordSearch.moc"
