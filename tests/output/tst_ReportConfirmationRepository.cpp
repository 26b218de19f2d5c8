/*
 * Runs ReportConfirmationRepository against each database backend that DatabaseFixture offers,
 * over rows inserted straight into v_patient_ItemStatus by fill(). checkSelectList is checked on
 * its own, with no database. master() takes the select list below plus ConfirmationConditions and
 * must return one row per matching examination, writing its statement to a .sql file in the given
 * folder; detail() lists one examination's items, and releaseReport() resets one patient row. Each
 * database test opens its own fixture and fills it before use, and its data rows come from
 * addBackendRows or, in conditions_data, from one set of rows added per backend name.
 */
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"
#include "output/ReportConfirmationRepository.h"

#include "support/DatabaseFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace sd;
using sd::test::DatabaseFixture;

// Lets ConfirmationConditions travel in a QTest column.
Q_DECLARE_METATYPE(sd::ConfirmationConditions)

namespace {

// Every examination but CS4 is dated this day at 09:30; CS4 is a day earlier.
const QDate day(2024, 3, 15);

// The Chinese aliases are the column names master() and numbers() look up, and distinct folds an
// examination's item rows into one because every selected column is the same across its items.
const QString selectList = QStringLiteral(
    "select distinct accnu as 超声号, name as 姓名, Ris_PatientId as 病人id, sex as 性别, age as 年龄, "
    "patientsource as 病人来源, DocGH as 工号, feetagall as 确费状态, WorkRoomName as 诊室, baogaoriqi as 日期, accnu");

// One row of the view; dayOffset counts days from day, and the text fields are UTF-8 literals.
struct Item
{
    const char *accnu;
    const char *item;
    const char *feeTag;
    const char *name;
    const char *room;
    const char *doctor;
    const char *all;
    int dayOffset;
};

// Three examinations of two items each (the view has a row per item) and one of the
// day before.
const Item items[] = {
    {"CS1", "I11", "1", "王五", "超声一室", "7", "完成", 0},
    {"CS1", "I12", "1", "王五", "超声一室", "7", "完成", 0},
    {"CS2", "I21", "0", "赵六", "超声一室", "8", "未完成", 0},
    {"CS2", "I22", "1", "赵六", "超声一室", "8", "未完成", 0},
    {"CS3", "I31", "0", "王五", "超声二室", "7", "未完成", 0},
    {"CS3", "I32", "0", "王五", "超声二室", "7", "未完成", 0},
    {"CS4", "I41", "0", "钱七", "超声一室", "7", "未完成", -1},
};

// Inserts the items in order and returns the first failing Status, leaving earlier rows in place;
// source, sex and age are the same for every row.
Status fill(DbConnection &db)
{
    for (const Item &item : items) {
        SqlStatement insert(db, QStringLiteral("insertItem"),
                            QStringLiteral("INSERT INTO v_patient_ItemStatus (studyid, Itemid, itemname, feeTag, accnu, "
                                           "Ris_PatientId, patientsource, DocGH, baogaoriqi, name, WorkRoomName, "
                                           "feetagall, sex, age) VALUES (:studyid, :item, :itemname, :fee, :accnu, :pid, "
                                           "'门诊', :doc, :day, :name, :room, :all, '男', '40')"));
        // studyid and pid are derived from accnu, for example "SQ-CS1" and "P-CS1", so each
        // examination's items share them.
        insert.bindText(QStringLiteral("studyid"), QStringLiteral("SQ-") + QLatin1String(item.accnu))
            .bindText(QStringLiteral("item"), QLatin1String(item.item))
            .bindText(QStringLiteral("itemname"), QStringLiteral("项目") + QLatin1String(item.item))
            .bindText(QStringLiteral("fee"), QLatin1String(item.feeTag))
            .bindText(QStringLiteral("accnu"), QLatin1String(item.accnu))
            .bindText(QStringLiteral("pid"), QStringLiteral("P-") + QLatin1String(item.accnu))
            .bindText(QStringLiteral("doc"), QLatin1String(item.doctor))
            .bindText(QStringLiteral("day"), SqlDialect::dateText(QDateTime(day.addDays(item.dayOffset), QTime(9, 30))))
            .bindText(QStringLiteral("name"), QString::fromUtf8(item.name))
            .bindText(QStringLiteral("room"), QString::fromUtf8(item.room))
            .bindText(QStringLiteral("all"), QString::fromUtf8(item.all));
        if (Status ran = insert.exec(); !ran)
            return ran;
    }
    return {};
}

// Sorted so that the comparison ignores the order the database returns rows in.
QStringList numbers(const ConfirmationRows &rows)
{
    QStringList list;
    // Looked up by the alias 超声号, not by the raw column name.
    const int column = rows.column(QStringLiteral("超声号"));
    for (const QVariantList &row : rows.rows)
        list.append(row.value(column).toString());
    list.sort();
    return list;
}

} // namespace

class tst_ReportConfirmationRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void checkSelectList_data();
    void checkSelectList();
    void conditions_data();
    void conditions();
    void listWithoutAColumnFails_data() { DatabaseFixture::addBackendRows(); }
    void listWithoutAColumnFails();
    void itemsOfAnExamination_data() { DatabaseFixture::addBackendRows(); }
    void itemsOfAnExamination();
    void releaseChangesOnlyTheReportState_data() { DatabaseFixture::addBackendRows(); }
    void releaseChangesOnlyTheReportState();
};

void tst_ReportConfirmationRepository::checkSelectList_data()
{
    QTest::addColumn<QString>("list");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the demo list") << selectList << true;
    // Upper case, a tab and blanks around the list are accepted.
    QTest::newRow("upper case, blanks around") << QStringLiteral("  SELECT\taccnu as 超声号 ") << true;
    QTest::newRow("missing") << QString() << false;
    QTest::newRow("not a select") << QStringLiteral("update patient set ReportState = 0") << false;
    // select must stand as a whole word, so "selectaccnu" is refused.
    QTest::newRow("select glued to a word") << QStringLiteral("selectaccnu") << false;
    // A semicolon, a line comment and a block comment are each refused even though the list starts
    // with select.
    QTest::newRow("a second statement") << QStringLiteral("select accnu; delete from patient") << false;
    QTest::newRow("line comment") << QStringLiteral("select accnu -- x") << false;
    QTest::newRow("block comment") << QStringLiteral("select /* x */ accnu") << false;
}

void tst_ReportConfirmationRepository::checkSelectList()
{
    QFETCH(QString, list);
    QFETCH(bool, accepted);
    const Result<QString> checked = ReportConfirmationRepository::checkSelectList(list);
    QCOMPARE(checked.ok(), accepted);
    if (!accepted)
        QCOMPARE(checked.error().code, ErrorCode::DbStatementRefused);
}

void tst_ReportConfirmationRepository::conditions_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<ConfirmationConditions>("conditions");
    QTest::addColumn<QStringList>("expected");
    auto base = [] {
        ConfirmationConditions c;
        c.from = day;
        c.to = day;
        return c;
    };
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        ConfirmationConditions c = base();
        // CS4 falls on the day before, so the day gives three examinations, each once despite its
        // two item rows.
        QTest::addRow("%s/the day, one row per examination", b.constData()) << backend << c << QStringList{"CS1", "CS2", "CS3"};
        c.room = QStringLiteral("不限");
        // The room 不限 adds no room condition.
        QTest::addRow("%s/不限 adds no room", b.constData()) << backend << c << QStringList{"CS1", "CS2", "CS3"};
        c.room = QStringLiteral("超声一室");
        QTest::addRow("%s/room", b.constData()) << backend << c << QStringList{"CS1", "CS2"};
        c.status = QStringLiteral("未完成");
        // Within 超声一室 only CS2 is 未完成.
        QTest::addRow("%s/room and status", b.constData()) << backend << c << QStringList{"CS2"};
        c = base();
        c.status = QStringLiteral("完成");
        // 完成 matches CS1 alone, although it is contained in 未完成, so the status is compared whole.
        QTest::addRow("%s/status", b.constData()) << backend << c << QStringList{"CS1"};
        c = base();
        c.name = QStringLiteral("王五");
        c.userNumber = QStringLiteral("7");
        // Name and doctor number together give CS1 and CS3; CS4 has another name and another day.
        QTest::addRow("%s/name and user", b.constData()) << backend << c << QStringList{"CS1", "CS3"};
        c = base();
        c.number = QStringLiteral("CS3");
        QTest::addRow("%s/number", b.constData()) << backend << c << QStringList{"CS3"};
        c = base();
        c.from = day.addDays(-1);
        // Moving from back one day takes in CS4.
        QTest::addRow("%s/two days", b.constData()) << backend << c << QStringList{"CS1", "CS2", "CS3", "CS4"};
        c = base();
        c.name = QStringLiteral("x' or '1'='1");
        // The quoted name matches nothing, so it is compared as a value rather than changing the
        // statement.
        QTest::addRow("%s/a quote is a value", b.constData()) << backend << c << QStringList{};
    }
}

void tst_ReportConfirmationRepository::conditions()
{
    QFETCH(ConfirmationConditions, conditions);
    QFETCH(QStringList, expected);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(fill(fixture.connection()).ok());
    QTemporaryDir sql;
    ReportConfirmationRepository repository(fixture.connection());
    // The temporary folder is where master() writes the statement for inspection.
    const Result<ConfirmationRows> rows = repository.master(selectList, conditions, sql.path());
    QVERIFY2(rows.ok(), rows.ok() ? "" : qPrintable(rows.error().logText()));
    QCOMPARE(numbers(rows.value()), expected);
    // The statement is written for inspection before it runs.
    QFile inspection(QDir(sql.path()).filePath(QStringLiteral("查询确费状态主表.sql")));
    QVERIFY(inspection.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(inspection.readAll()).contains(QStringLiteral("v_patient_ItemStatus")));
}

void tst_ReportConfirmationRepository::listWithoutAColumnFails()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(fill(fixture.connection()).ok());
    ConfirmationConditions conditions;
    conditions.from = day;
    conditions.to = day;
    ReportConfirmationRepository repository(fixture.connection());
    QString withoutRoom = selectList;
    // Removing 诊室 from the list makes master() fail before returning any rows.
    withoutRoom.remove(QStringLiteral(" WorkRoomName as 诊室,"));
    const Result<ConfirmationRows> rows = repository.master(withoutRoom, conditions, {});
    QVERIFY(!rows.ok());
    // The error detail names the alias that is missing.
    QVERIFY2(rows.error().detail.contains(QStringLiteral("诊室")), qPrintable(rows.error().detail));
    // A list naming a column the view lacks fails in the database.
    QVERIFY(!repository.master(selectList + QStringLiteral(", nosuchcolumn"), conditions, {}).ok());
}

void tst_ReportConfirmationRepository::itemsOfAnExamination()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(fill(fixture.connection()).ok());
    // CS2 has two items, one with fee tag 0 and one with 1.
    const Result<ConfirmationRows> rows = ReportConfirmationRepository(fixture.connection()).detail(QStringLiteral("CS2"));
    QVERIFY(rows.ok());
    const ConfirmationRows &items = rows.value();
    QCOMPARE(items.rows.size(), 2);
    for (const QString &column : {QStringLiteral("申请单号"), QStringLiteral("项目编号"), QStringLiteral("项目名称"),
                                  QStringLiteral("确费状态"), QStringLiteral("accnu")})
        QVERIFY2(items.column(column) >= 0, qPrintable(items.columns.join(QLatin1Char(','))));
    QMap<QString, QString> state;
    for (const QVariantList &row : items.rows)
        state.insert(row.value(items.column(QStringLiteral("项目编号"))).toString(),
                     row.value(items.column(QStringLiteral("确费状态"))).toString());
    // A fee tag of 0 reads as 否 and 1 as 是 in the 确费状态 column.
    QCOMPARE(state.value(QStringLiteral("I21")), QStringLiteral("否"));
    QCOMPARE(state.value(QStringLiteral("I22")), QStringLiteral("是"));
}

void tst_ReportConfirmationRepository::releaseChangesOnlyTheReportState()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // A printed record with ReportState 1 and a print count of 2.
    SqlStatement insert(db, QStringLiteral("insertPrinted"),
                        QStringLiteral("INSERT INTO patient (csid, name, ReportState, DoubleCheck, PrintedCount) "
                                       "VALUES ('CS9', '王五', 1, 0, 2)"));
    QVERIFY(insert.exec().ok());
    ReportConfirmationRepository repository(db);
    QVERIFY(repository.releaseReport(QStringLiteral("CS9")).ok());
    SqlStatement read(db, QStringLiteral("readStates"),
                      QStringLiteral("SELECT ReportState, DoubleCheck, PrintedCount FROM patient WHERE csid = 'CS9'"));
    QVERIFY(read.exec().ok() && read.next());
    // Release sets ReportState to 0 while DoubleCheck stays 0 and PrintedCount stays 2.
    QCOMPARE(read.integer(QStringLiteral("ReportState")), 0);
    QCOMPARE(read.integer(QStringLiteral("DoubleCheck")), 0);
    QCOMPARE(read.integer(QStringLiteral("PrintedCount")), 2);

    // A csid with no patient row fails with ReportRecordMissing instead of succeeding quietly.
    const Status missing = repository.releaseReport(QStringLiteral("CS404"));
    QVERIFY(!missing.ok());
    QCOMPARE(missing.error().code, ErrorCode::ReportRecordMissing);
}

QTEST_MAIN(tst_ReportConfirmationRepository)
#include "tst_ReportConfirmationRepository.moc"
