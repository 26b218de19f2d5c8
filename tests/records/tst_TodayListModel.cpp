/*
 * Checks the today-list grid in two layers. TodayListStyle maps the capture, writing, printed and
 * selected marks to colours and icon file names. TodayListModel turns read rows into roles, header
 * text, hidden columns and ids. For keyed lists, KeyedList stands in for the data source: it gives
 * the model all ids and a first page plus a reader callback, builds each csid from its id and
 * repeat number, and logs every read. That lets the tests see which page the model asks for, when
 * it asks, and whether readAll retries a page that failed.
 */
#include "records/TodayListModel.h"
#include "records/TodayListStyle.h"

#include <QHash>
#include <QSet>
#include <QTest>

using namespace sd;

namespace {

// The list's colours as RGB (the stations store them as BGR TColor numbers).
const QColor lightYellow(0xF4, 0xF0, 0x97); // 9957620
const QColor lightBlue(0xE4, 0xE7, 0xFC);   // 16574436
const QColor green(0x3A, 0x9E, 0x5E);       // 6200890
const QColor orangeRed(0xF4, 0x55, 0x20);   // 2119156
const QColor navy(0, 0, 128);
const QColor white(255, 255, 255);

// Three rows that probe the model's value rules: row a has a padded csid and a QDateTime date, row
// b a text date, a null capture mark and two prints, and row c a null print count, date and id.
// Columns 5 and 7 carry the marks, and column 6 only resembles one.
TodayListRows sample()
{
    TodayListRows rows;
    rows.columns = {"csid", "name", "打印次数", "baogaoriqi", "id", "capreportstatus", "wertereportstatus_not", "WeriteReportStatus"};
    rows.rows.append(QVariantList{"a ", "张三", 0, QDateTime(QDate(2024, 6, 1), QTime(8, 0)), 7, 1, 0, 0});
    rows.rows.append(QVariantList{"b", "李四", 2, "2024-06-02 10:00:00", 8, QVariant(), 0, 1});
    rows.rows.append(QVariantList{"c", "王五", QVariant(), QVariant(), QVariant(), 1, 0, 1});
    return rows;
}

// A keyed list of the given ids: csid "r<id>", the capture mark on ids divisible by 3;
// reads are recorded as (first row asked for, rows, skip).
struct KeyedList
{
    QList<qlonglong> ids;
    QList<QList<int>> reads;
    // When set, the reader returns a DbQueryFailed error instead of rows, so a test can set it
    // after load to make every later page read fail.
    bool failing = false;

    // Builds the rows a read returns for a run. The run's first id starts its repeat count at
    // skip, other ids start at 0, and each occurrence adds one. For the run {8,7,6} with skip 2
    // the csids are r8.2, r7.0 and r6.0, so a key split across a page edge still gets unique
    // csids.
    TodayListRows rowsOf(const QList<qlonglong> &run, int skip) const
    {
        TodayListRows rows;
        rows.columns = {"csid", "name", "id", "capReportstatus", "WeriteReportStatus"};
        QHash<qlonglong, int> seen;
        if (!run.isEmpty())
            seen.insert(run.first(), skip);
        for (const qlonglong id : run) {
            const int repeat = seen.value(id);
            seen.insert(id, repeat + 1);
            rows.rows.append(QVariantList{QStringLiteral("r%1.%2").arg(id).arg(repeat), QStringLiteral("病人"), id, id % 3 == 0 ? 1 : 0, 0});
        }
        return rows;
    }
    // The model gets every id and the first firstRows rows up front, and calls the callback for
    // each later page. The logged first row is the run's first index plus skip, which gives the
    // true position when a run starts inside a block of repeats. In {9,8,8,8,...}, a run starting
    // at the third 8 logs 1 + 2 = 3.
    void load(TodayListModel &model, int firstRows, int pageRows)
    {
        TodayListKeyed keyed;
        keyed.keyed = true;
        keyed.ids = ids;
        keyed.first = rowsOf(ids.mid(0, firstRows), 0);
        model.setKeyedRows(
            keyed,
            [this](const QList<qlonglong> &run, int skip) -> Result<TodayListRows> {
                reads.append({int(this->ids.indexOf(run.first())) + skip, int(run.size()), skip});
                if (failing)
                    return makeError(ErrorCode::DbQueryFailed, QStringLiteral("gone"));
                return rowsOf(run, skip);
            },
            pageRows, QStringLiteral("1"), 100);
    }
};

} // namespace

class tst_TodayListModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nameCellColours_data();
    void nameCellColours();
    void rowColours_data();
    void rowColours();
    void icons();
    void roles();
    void nameColumnEntry_data();
    void nameColumnEntry();
    void keyedPages_data();
    void keyedPages();
    void keyedReadFails();
};

// Each mark combination picks its own name-cell colours; the unmarked cell is the only one that
// keeps the ordinary row's light yellow and navy.
void tst_TodayListModel::nameCellColours_data()
{
    QTest::addColumn<bool>("capture");
    QTest::addColumn<bool>("writing");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::newRow("no mark") << false << false << lightYellow << navy;
    QTest::newRow("capture") << true << false << QColor(0, 0, 255) << white;
    QTest::newRow("writing") << false << true << QColor(255, 0, 0) << white;
    QTest::newRow("both") << true << true << orangeRed << white;
}

// Only rgb() is compared, so alpha does not take part in the check.
void tst_TodayListModel::nameCellColours()
{
    QFETCH(bool, capture);
    QFETCH(bool, writing);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    const TodayListStyle::CellColors colors = TodayListStyle::nameCell(capture, writing);
    QCOMPARE(colors.background.rgb(), background.rgb());
    QCOMPARE(colors.text.rgb(), text.rgb());
}

void tst_TodayListModel::rowColours_data()
{
    QTest::addColumn<bool>("printed");
    QTest::addColumn<bool>("selected");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    QTest::newRow("not printed") << false << false << lightYellow << navy;
    QTest::newRow("printed") << true << false << lightBlue << navy;
    // A selected row's green and white take precedence over the printed light blue.
    QTest::newRow("selected") << true << true << green << white;
}

void tst_TodayListModel::rowColours()
{
    QFETCH(bool, printed);
    QFETCH(bool, selected);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    const TodayListStyle::CellColors colors = TodayListStyle::row(printed, selected);
    QCOMPARE(colors.background.rgb(), background.rgb());
    QCOMPARE(colors.text.rgb(), text.rgb());
}

// Each mark has one icon file for a set mark and another for a clear one, chosen by the boolean
// alone.
void tst_TodayListModel::icons()
{
    QCOMPARE(TodayListStyle::captureIconFile(true), QStringLiteral("红采.bmp"));
    QCOMPARE(TodayListStyle::captureIconFile(false), QStringLiteral("灰采.bmp"));
    QCOMPARE(TodayListStyle::writingIconFile(true), QStringLiteral("红写.bmp"));
    QCOMPARE(TodayListStyle::writingIconFile(false), QStringLiteral("灰写.bmp"));
}

void tst_TodayListModel::roles()
{
    TodayListModel model;
    model.setRows(sample(), QStringLiteral("1"), 120);
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.countText(), QStringLiteral("共检索到 3 例"));
    // Row a: capture only, printed count 0 is not printed; dates shown as stored text.
    QCOMPARE(model.data(model.index(0, 0), TodayListModel::CaptureMarkRole).toBool(), true);
    QCOMPARE(model.data(model.index(0, 0), TodayListModel::WritingMarkRole).toBool(), false);
    QCOMPARE(model.data(model.index(0, 0), TodayListModel::PrintedRole).toBool(), false);
    QCOMPARE(model.data(model.index(0, 3)).toString(), QStringLiteral("2024-06-01 08:00:00"));
    // The csid's trailing space is trimmed away.
    QCOMPARE(model.csid(0), QStringLiteral("a"));
    QCOMPARE(model.id(0), 7);
    // Row b: a null capture mark counts as 0; printed twice.
    QCOMPARE(model.data(model.index(1, 0), TodayListModel::CaptureMarkRole).toBool(), false);
    QCOMPARE(model.data(model.index(1, 0), TodayListModel::WritingMarkRole).toBool(), true);
    QCOMPARE(model.data(model.index(1, 0), TodayListModel::PrintedRole).toBool(), true);
    // Row c: null printed count is not printed; no id.
    QCOMPARE(model.data(model.index(2, 0), TodayListModel::PrintedRole).toBool(), false);
    // A null id reads as -1.
    QCOMPARE(model.id(2), -1);
    // The first two columns get display headers in place of their column names, while column 2
    // keeps its own name.
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("超声号"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("打印次数"));
    // The print count column is centred.
    QCOMPARE(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    // Mark columns are hidden whatever their letter case, since column 5 is written in lower case.
    // Column 6 only shares part of a mark column's name and stays visible.
    QVERIFY(model.isHiddenColumn(5));
    QVERIFY(!model.isHiddenColumn(6));
    QVERIFY(model.isHiddenColumn(7));
    // The csid column is given a width of 13 characters.
    QCOMPARE(model.widthChars(0), 13);
}

void tst_TodayListModel::nameColumnEntry_data()
{
    // The entry is a column index as text. An empty entry, one that is not a number, or one past
    // the column count falls back to column 1. With eight sample columns, 42 is out of range,
    // while 3 is accepted.
    QTest::addColumn<QString>("entry");
    QTest::addColumn<int>("column");
    QTest::newRow("default") << "1" << 1;
    QTest::newRow("other index") << "3" << 3;
    QTest::newRow("empty falls back to name") << "" << 1;
    QTest::newRow("out of range falls back to name") << "42" << 1;
    QTest::newRow("not a number falls back to name") << "姓名" << 1;
}

void tst_TodayListModel::nameColumnEntry()
{
    QFETCH(QString, entry);
    QFETCH(int, column);
    TodayListModel model;
    model.setRows(sample(), entry, 100);
    QCOMPARE(model.nameColumn(), column);
}

// The grid asks for rows anywhere in a keyed list: each page is read once, when a row of
// it is first asked for, holds the rows of exactly its ids (a key listed several times
// keeps its repeats apart across a page edge) and the marks come from the rows read.
void tst_TodayListModel::keyedPages_data()
{
    QTest::addColumn<QList<qlonglong>>("ids");
    QTest::addColumn<int>("firstRows");
    QTest::addColumn<int>("pageRows");
    QTest::addColumn<int>("row");        // asked for after the first rows
    QTest::addColumn<QList<int>>("read"); // first row, rows and skip of the one read
    QTest::addColumn<QString>("csid");
    // Worked case for the middle page: with ids 25 down to 1 and a first page of 10, row 17 holds
    // id 8 in the page covering rows 10 to 19, so a single read of {10, 10, 0} gives r8.0. The
    // last page holds only ids 5 to 1, so it reads 5 rows. When only 4 first rows are given, row 7
    // still reads the whole first page as {0, 10, 0}.
    QList<qlonglong> distinct;
    for (qlonglong id = 25; id >= 1; --id)
        distinct.append(id);
    QTest::newRow("row of the first page: nothing read") << distinct << 10 << 10 << 9 << QList<int>() << "r16.0";
    QTest::newRow("middle page") << distinct << 10 << 10 << 17 << QList<int>{10, 10, 0} << "r8.0";
    QTest::newRow("last, short page") << distinct << 10 << 10 << 24 << QList<int>{20, 5, 0} << "r1.0";
    QTest::newRow("first page only partly given") << distinct << 4 << 10 << 7 << QList<int>{0, 10, 0} << "r18.0";
    // The first page holds 9, 8 and 8 (r8.0, r8.1). Row 3 is the third 8, so the next page starts
    // two repeats in, and the read reports skip 2 and returns r8.2.
    const QList<qlonglong> repeated{9, 8, 8, 8, 7, 6, 6, 5};
    QTest::newRow("repeat continued from the page before") << repeated << 3 << 3 << 3 << QList<int>{3, 3, 2} << "r8.2";
}

void tst_TodayListModel::keyedPages()
{
    QFETCH(QList<qlonglong>, ids);
    QFETCH(int, firstRows);
    QFETCH(int, pageRows);
    QFETCH(int, row);
    QFETCH(QList<int>, read);
    QFETCH(QString, csid);
    KeyedList list{ids, {}};
    TodayListModel model;
    list.load(model, firstRows, pageRows);
    QCOMPARE(model.rowCount(), int(ids.size()));
    QCOMPARE(model.countText(), QStringLiteral("共检索到 %1 例").arg(ids.size()));
    // Ids are known without reading a row.
    QCOMPARE(model.id(row), ids.at(row));
    // Asking for an id must not cause a read.
    QVERIFY(list.reads.isEmpty());
    // csid is the first call that needs row content, so any page read happens here.
    QCOMPARE(model.csid(row), csid);
    QCOMPARE(list.reads.isEmpty() ? QList<int>() : list.reads.first(), read);
    // The mark follows rowsOf's rule (ids divisible by 3), which shows it is taken from the page
    // that was read.
    QCOMPARE(model.data(model.index(row, 1), TodayListModel::CaptureMarkRole).toBool(), ids.at(row) % 3 == 0);
    QCOMPARE(model.data(model.index(row, 0)).toString(), csid);
    // The later calls for the same row use the page already read, so the count of reads is at most
    // one.
    QCOMPARE(list.reads.size(), read.isEmpty() ? 0 : 1);
    // The export reads the rest, every row once.
    QVERIFY(model.readAll());
    QCOMPARE(model.readRowCount(), model.rowCount());
    QStringList all;
    for (int i = 0; i < model.rowCount(); ++i)
        all.append(model.csid(i));
    QCOMPARE(all.size(), ids.size());
    QCOMPARE(QSet<QString>(all.begin(), all.end()).size(), all.size());
    // Column 2 of rowsOf's columns is id, so this checks that each row sits at the position of its
    // own key.
    for (int i = 0; i < model.rowCount(); ++i)
        QCOMPARE(model.value(i, 2).toLongLong(), ids.at(i));
}

// A page that cannot be read shows empty rows and is not asked for again at every paint;
// the export tries it again and says when it still fails.
void tst_TodayListModel::keyedReadFails()
{
    QList<qlonglong> ids;
    for (qlonglong id = 30; id >= 1; --id)
        ids.append(id);
    KeyedList list{ids, {}};
    TodayListModel model;
    // Only the first 10 of the 30 rows are given; rows 10 to 29 must come from the reader.
    list.load(model, 10, 10);
    // The flag is set after load, so the first page stays intact.
    list.failing = true;
    QCOMPARE(model.csid(15), QString());
    QCOMPARE(model.data(model.index(15, 0)).toString(), QString());
    // ids[15] is 30 - 15 = 15, and it is known even though its page failed.
    QCOMPARE(model.id(15), 15);
    // The failed page is read once; the csid and data calls that follow do not read it again.
    QCOMPARE(list.reads.size(), 1);
    QVERIFY(!model.readAll());
    QCOMPARE(list.reads.size(), 2); // pages 2 and 3 in one run
    // The failed page and the unread last page make one run: first row 10, 20 rows, skip 0.
    QCOMPARE(list.reads.last(), (QList<int>{10, 20, 0}));
    list.failing = false;
    // Once reads succeed, the retried pages fill in and all 30 rows count as read.
    QVERIFY(model.readAll());
    QCOMPARE(model.csid(15), QStringLiteral("r15.0"));
    QCOMPARE(model.readRowCount(), 30);
}

QTEST_GUILESS_MAIN(tst_TodayListModel)
#include "tst_TodayListModel.moc"
