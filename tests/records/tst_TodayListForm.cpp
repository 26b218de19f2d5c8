#include "app/Messages.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "records/TodayListController.h"
#include "records/TodayListForm.h"
#include "support/DatabaseFixture.h"

#include <QAction>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

const QString room1 = QStringLiteral("超声一室");
const QString room2 = QStringLiteral("超声二室");

Status insert(DbConnection &db, const QString &csid, const QString &room, int capture, int writing, const QString &menzhen = {})
{
    SqlStatement s(db, QStringLiteral("insert"),
                   QStringLiteral("INSERT INTO patient (csid, name, LastEditRoom, LastEditDate, WorkRoomName, DoubleCheck, "
                                  "PrintedCount, capReportstatus, WeriteReportStatus, menzhennum) VALUES (:c, :n, :r, :d, :r, 1, 0, :k, :w, :m)"));
    s.bindText(QStringLiteral("c"), csid)
        .bindText(QStringLiteral("n"), QStringLiteral("病人") + csid)
        .bindText(QStringLiteral("r"), room)
        .bindText(QStringLiteral("d"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
        .bind(QStringLiteral("k"), capture)
        .bind(QStringLiteral("w"), writing)
        .bindText(QStringLiteral("m"), menzhen);
    return s.exec();
}

QString marksOf(DbConnection &db, const QString &csid)
{
    SqlStatement s(db, QStringLiteral("marks"), QStringLiteral("SELECT capReportstatus, WeriteReportStatus FROM patient WHERE csid = :c"));
    s.bindText(QStringLiteral("c"), csid);
    if (!s.exec() || !s.next())
        return QStringLiteral("none");
    return QString::number(s.integer(QStringLiteral("capReportstatus"))) + QString::number(s.integer(QStringLiteral("WeriteReportStatus")));
}

// The station, the controller and the form over the fixture's database.
struct Harness
{
    Station station;
    std::unique_ptr<TodayListController> controller;
    std::unique_ptr<TodayListForm> form;
    QList<Messages::Request> messages;

    Status open(DatabaseFixture &fixture)
    {
        const QString folder = fixture.folder() + QStringLiteral("/station");
        if (Status made = Station::initFolder(folder); !made)
            return made;
        if (Status opened = station.open(folder); !opened)
            return opened;
        station.settings().WriteString(QStringLiteral("/config/WorkRoom"), QStringLiteral("WorkRoomName"), room1);
        // The dictionary has no "sql_TodayList": the built-in statement lists.
        controller = std::make_unique<TodayListController>(station, fixture.connection(), [](const QString &) { return QString(); },
                                                           fixture.folder() + QStringLiteral("/images"));
        form = std::make_unique<TodayListForm>(station, *controller);
        form->resize(1000, 700);
        form->show();
        Messages::setResponder([this](const Messages::Request &request) {
            messages.append(request);
            return Messages::Ok;
        });
        return {};
    }
    ~Harness() { Messages::setResponder(nullptr); }

    QTableView *grid() const { return form->findChild<QTableView *>(QStringLiteral("DBGrid_Today")); }
    int rowOf(const QString &csid) const
    {
        for (int row = 0; row < controller->model().rowCount(); ++row) {
            if (controller->model().csid(row) == csid)
                return row;
        }
        return -1;
    }
    bool select(const QString &csid)
    {
        const int row = rowOf(csid);
        if (row < 0)
            return false;
        grid()->setCurrentIndex(controller->model().index(row, 0));
        return true;
    }
    void trigger(const char *action) { form->findChild<QAction *>(QString::fromLatin1(action))->trigger(); }
    void click(const char *button) { form->findChild<QPushButton *>(QString::fromLatin1(button))->click(); }
    // The colour painted at the left edge of csid's name cell.
    QColor nameCellColour(const QString &csid)
    {
        grid()->clearSelection();
        grid()->setCurrentIndex({});
        const QRect cell = grid()->visualRect(controller->model().index(rowOf(csid), controller->model().nameColumn()));
        const QImage image = grid()->viewport()->grab().toImage();
        return image.pixelColor(cell.left() + 1, cell.center().y());
    }
};

} // namespace

class tst_TodayListForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void marksFromTheList_data() { DatabaseFixture::addBackendRows(); }
    void marksFromTheList();
    void quickSearchOpensTheOnlyRecord_data() { DatabaseFixture::addBackendRows(); }
    void quickSearchOpensTheOnlyRecord();
    void exportNeedsTheRight_data() { DatabaseFixture::addBackendRows(); }
    void exportNeedsTheRight();
};

void tst_TodayListForm::marksFromTheList()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(insert(db, QStringLiteral("A"), room1, 0, 0).ok());
    QVERIFY(insert(db, QStringLiteral("B"), room1, 0, 0).ok());
    QVERIFY(insert(db, QStringLiteral("X"), room2, 1, 1).ok());
    Harness h;
    QVERIFY(h.open(fixture).ok());
    QSignalSpy opened(h.controller.get(), &TodayListController::openRecordRequested);

    h.form->tabShown();
    QCOMPARE(h.controller->model().rowCount(), 2);
    QCOMPARE(h.form->findChild<QLabel *>(QStringLiteral("lbl_TodayCount"))->text(), QStringLiteral("共检索到 2 例"));

    // "采+写" on A opens it and gives it both marks.
    QVERIFY(h.select(QStringLiteral("A")));
    h.trigger("N_CapWrite");
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(1).toString(), QStringLiteral("A"));
    QCOMPARE(marksOf(db, QStringLiteral("A")), QStringLiteral("11"));
    QCOMPARE(h.form->findChild<QLabel *>(QStringLiteral("lbl_CapName"))->text(), QStringLiteral("病人A"));

    // "采" on B (with 全部诊室 checked first: the button unchecks it).
    auto allRooms = h.form->findChild<QCheckBox *>(QStringLiteral("chk_AllRoom"));
    allRooms->setChecked(true);
    QVERIFY(h.select(QStringLiteral("B")));
    h.click("Btn_Cap");
    QVERIFY(!allRooms->isChecked());
    QCOMPARE(opened.count(), 1);
    QCOMPARE(marksOf(db, QStringLiteral("A")), QStringLiteral("01"));
    QCOMPARE(marksOf(db, QStringLiteral("B")), QStringLiteral("10"));
    QCOMPARE(marksOf(db, QStringLiteral("X")), QStringLiteral("11"));
    QCOMPARE(h.form->findChild<QLabel *>(QStringLiteral("lbl_CapName"))->text(), QStringLiteral("病人B"));
    // A red (writing only), B blue (capture only).
    QCOMPARE(h.nameCellColour(QStringLiteral("A")).rgb(), QColor(255, 0, 0).rgb());
    QCOMPARE(h.nameCellColour(QStringLiteral("B")).rgb(), QColor(0, 0, 255).rgb());

    // With every room listed, another room's record cannot take this room's mark.
    allRooms->setChecked(true);
    h.click("Btn_today_Select");
    QCOMPARE(h.controller->model().rowCount(), 3);
    QCOMPARE(h.nameCellColour(QStringLiteral("X")).rgb(), QColor(0xF4, 0x55, 0x20).rgb());
    QVERIFY(h.select(QStringLiteral("X")));
    h.trigger("N_Cap");
    QCOMPARE(h.messages.size(), 1);
    QCOMPARE(h.messages.at(0).text, QStringLiteral("该病例不属于本诊室"));
    QCOMPARE(marksOf(db, QStringLiteral("X")), QStringLiteral("11"));
    QCOMPARE(marksOf(db, QStringLiteral("B")), QStringLiteral("10"));
    // "不采不写" on X clears only this room's marks.
    QSignalSpy save(h.controller.get(), &TodayListController::saveShownRecordRequested);
    QVERIFY(h.select(QStringLiteral("X")));
    h.trigger("N_NoCapNoWrite");
    QCOMPARE(save.count(), 1);
    QCOMPARE(marksOf(db, QStringLiteral("X")), QStringLiteral("11"));
    QCOMPARE(marksOf(db, QStringLiteral("A")), QStringLiteral("00"));
    QCOMPARE(marksOf(db, QStringLiteral("B")), QStringLiteral("00"));
    QCOMPARE(h.form->findChild<QLabel *>(QStringLiteral("lbl_CapName"))->text(), QString());

    // Double-click: writing mark and open.
    allRooms->setChecked(false);
    h.click("Btn_today_Select");
    h.form->DBGrid_TodayDblClick(h.controller->model().index(h.rowOf(QStringLiteral("B")), 0));
    QCOMPARE(opened.count(), 2);
    QCOMPARE(opened.at(1).at(1).toString(), QStringLiteral("B"));
    QCOMPARE(marksOf(db, QStringLiteral("B")), QStringLiteral("01"));
    QCOMPARE(h.nameCellColour(QStringLiteral("A")).rgb(), QColor(0xF4, 0xF0, 0x97).rgb());
}

void tst_TodayListForm::quickSearchOpensTheOnlyRecord()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(insert(db, QStringLiteral("A"), room1, 0, 0, QStringLiteral("MZ7")).ok());
    QVERIFY(insert(db, QStringLiteral("B"), room1, 1, 1, QStringLiteral("MZ8")).ok());
    Harness h;
    QVERIFY(h.open(fixture).ok());
    QSignalSpy opened(h.controller.get(), &TodayListController::openRecordRequested);
    h.form->findChild<QLineEdit *>(QStringLiteral("edt_QuickText"))->setText(QStringLiteral("MZ7"));
    h.click("Btn_QuickSearch");
    QCOMPARE(opened.count(), 1);
    QCOMPARE(marksOf(db, QStringLiteral("A")), QStringLiteral("11"));
    QCOMPARE(marksOf(db, QStringLiteral("B")), QStringLiteral("00"));
    QVERIFY(h.messages.isEmpty());
}

void tst_TodayListForm::exportNeedsTheRight()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(insert(fixture.connection(), QStringLiteral("A"), room1, 1, 0).ok());
    Harness h;
    QVERIFY(h.open(fixture).ok());
    h.form->tabShown();
    const QString path = fixture.folder() + QStringLiteral("/当日列表.xlsx");
    int asked = 0;
    h.form->setExportFileChooser([&] {
        ++asked;
        return path;
    });

    h.station.user().B_inAndOut = false;
    h.click("Btn_today_Export");
    QCOMPARE(asked, 0);
    QCOMPARE(h.messages.size(), 1);
    QCOMPARE(h.messages.at(0).text, QStringLiteral("    您没有权限来执行此操作！"));
    QCOMPARE(h.messages.at(0).title, QStringLiteral("权限管理"));
    QVERIFY(!QFile::exists(path));

    h.station.user().B_inAndOut = true;
    h.click("Btn_today_Export");
    QCOMPARE(asked, 1);
    QCOMPARE(h.messages.size(), 1);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // An Office Open XML package: a zip holding the workbook and its sheet.
    QVERIFY(bytes.startsWith("PK\x03\x04"));
    QVERIFY(bytes.contains("xl/workbook.xml"));
    QVERIFY(bytes.contains("xl/worksheets/sheet1.xml"));

    // A file that cannot be written is reported, not taken for success.
    h.form->setExportFileChooser([&] { return fixture.folder() + QStringLiteral("/no/such/folder/x.xlsx"); });
    h.click("Btn_today_Export");
    QCOMPARE(h.messages.size(), 2);
    QCOMPARE(h.messages.at(1).text, QStringLiteral("无法调用Excel！"));
}

QTEST_MAIN(tst_TodayListForm)
#include "tst_TodayListForm.moc"
