#include "records/TodayListModel.h"
#include "records/TodayListStyle.h"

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

TodayListRows sample()
{
    TodayListRows rows;
    rows.columns = {"csid", "name", "打印次数", "baogaoriqi", "id", "capreportstatus", "wertereportstatus_not", "WeriteReportStatus"};
    rows.rows.append(QVariantList{"a ", "张三", 0, QDateTime(QDate(2024, 6, 1), QTime(8, 0)), 7, 1, 0, 0});
    rows.rows.append(QVariantList{"b", "李四", 2, "2024-06-02 10:00:00", 8, QVariant(), 0, 1});
    rows.rows.append(QVariantList{"c", "王五", QVariant(), QVariant(), QVariant(), 1, 0, 1});
    return rows;
}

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
};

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
    QCOMPARE(model.csid(0), QStringLiteral("a"));
    QCOMPARE(model.id(0), 7);
    // Row b: a null capture mark counts as 0; printed twice.
    QCOMPARE(model.data(model.index(1, 0), TodayListModel::CaptureMarkRole).toBool(), false);
    QCOMPARE(model.data(model.index(1, 0), TodayListModel::WritingMarkRole).toBool(), true);
    QCOMPARE(model.data(model.index(1, 0), TodayListModel::PrintedRole).toBool(), true);
    // Row c: null printed count is not printed; no id.
    QCOMPARE(model.data(model.index(2, 0), TodayListModel::PrintedRole).toBool(), false);
    QCOMPARE(model.id(2), -1);
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("超声号"));
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QStringLiteral("姓名"));
    QCOMPARE(model.headerData(2, Qt::Horizontal).toString(), QStringLiteral("打印次数"));
    QCOMPARE(model.data(model.index(0, 2), Qt::TextAlignmentRole).toInt(), int(Qt::AlignCenter));
    QVERIFY(model.isHiddenColumn(5));
    QVERIFY(!model.isHiddenColumn(6));
    QVERIFY(model.isHiddenColumn(7));
    QCOMPARE(model.widthChars(0), 13);
}

void tst_TodayListModel::nameColumnEntry_data()
{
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

QTEST_GUILESS_MAIN(tst_TodayListModel)
#include "tst_TodayListModel.moc"
