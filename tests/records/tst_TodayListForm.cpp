/*
 * Drives TodayListForm and TodayListController against a fixture database. The tests cover the
 * list of the room's records, its mark commands (capture, writing, both, neither), quick search,
 * export guarded by the user's right, opening through RecordLifecycle while edits are unsaved, and
 * a paged model over a list longer than a page. Harness opens a Station in the fixture folder,
 * sets its work room to room 1, builds the controller and form, and routes every message box into
 * messages, answered with Ok. The insert helper adds rows and marksOf reads a record's marks back
 * as "<capture><writing>". The paint checks sample the name cell's colour from a grabbed viewport
 * image.
 */
#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "records/CurrentExamination.h"
#include "records/ExaminationNumbers.h"
#include "records/RecordLifecycle.h"
#include "records/TodayListController.h"
#include "records/TodayListForm.h"
#include "support/RecordHookPart.h"
#include "support/DatabaseFixture.h"
#include "support/ZipEntry.h"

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
using sd::test::zipEntry;

namespace {

const QString room1 = QStringLiteral("超声一室");
const QString room2 = QStringLiteral("超声二室");

// LastEditRoom and WorkRoomName both get room, and LastEditDate gets the current time so the rows
// are dated today. DoubleCheck is 1, PrintedCount is 0, and menzhen fills menzhennum for the quick
// searches.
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
    // A csid with no row reads as "none".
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

    // Returns the first failing status from initFolder or open, and an empty Status when
    // everything is set up.
    Status open(DatabaseFixture &fixture)
    {
        const QString folder = fixture.folder() + QStringLiteral("/station");
        if (Status made = Station::initFolder(folder); !made)
            return made;
        if (Status opened = station.open(folder); !opened)
            return opened;
        // The station's work room is set to room 1 before the controller is built.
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
    // The responder captures this, so it is removed with the harness.
    ~Harness() { Messages::setResponder(nullptr); }

    QTableView *grid() const { return form->findChild<QTableView *>(QStringLiteral("DBGrid_Today")); }
    // Linear search of the model. It returns -1 when csid is not listed, and select then reports
    // false.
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
        // Selection and the current index are cleared so the highlight does not paint over the
        // mark colour being sampled.
        grid()->clearSelection();
        grid()->setCurrentIndex({});
        const QRect cell = grid()->visualRect(controller->model().index(rowOf(csid), controller->model().nameColumn()));
        const QImage image = grid()->viewport()->grab().toImage();
        // The sample is one pixel inside the cell's left edge, at its vertical centre.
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
    void openThroughLifecycle_data();
    void openThroughLifecycle();
    void pagedListReachesEveryRow_data() { DatabaseFixture::addBackendRows(); }
    void pagedListReachesEveryRow();
};

void tst_TodayListForm::marksFromTheList()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(insert(db, QStringLiteral("A"), room1, 0, 0).ok());
    QVERIFY(insert(db, QStringLiteral("B"), room1, 0, 0).ok());
    // X holds both marks in room 2 and is listed only when every room is shown.
    QVERIFY(insert(db, QStringLiteral("X"), room2, 1, 1).ok());
    Harness h;
    QVERIFY(h.open(fixture).ok());
    QSignalSpy opened(h.controller.get(), &TodayListController::openRecordRequested);

    // tabShown runs the search. Only room 1's records are listed, so there are 2 rows and the
    // count label says 2.
    h.form->tabShown();
    QCOMPARE(h.controller->model().rowCount(), 2);
    QCOMPARE(h.form->findChild<QLabel *>(QStringLiteral("lbl_TodayCount"))->text(), QStringLiteral("共检索到 2 例"));

    // "采+写" on A opens it and gives it both marks.
    QVERIFY(h.select(QStringLiteral("A")));
    // 采+写 on A emits openRecordRequested with A's csid as the second argument and gives A both
    // marks.
    h.trigger("N_CapWrite");
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(1).toString(), QStringLiteral("A"));
    QCOMPARE(marksOf(db, QStringLiteral("A")), QStringLiteral("11"));
    QCOMPARE(h.form->findChild<QLabel *>(QStringLiteral("lbl_CapName"))->text(), QStringLiteral("病人A"));

    // "采" on B (with 全部诊室 checked first: the button unchecks it).
    auto allRooms = h.form->findChild<QCheckBox *>(QStringLiteral("chk_AllRoom"));
    allRooms->setChecked(true);
    QVERIFY(h.select(QStringLiteral("B")));
    // The capture button unchecks 全部诊室, moves only the capture mark to B, and does not open it, so
    // A keeps its writing mark (01).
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
    // With every room searched, X is listed too, giving 3 rows, and is painted in its own colour.
    h.click("Btn_today_Select");
    QCOMPARE(h.controller->model().rowCount(), 3);
    QCOMPARE(h.nameCellColour(QStringLiteral("X")).rgb(), QColor(0xF4, 0x55, 0x20).rgb());
    QVERIFY(h.select(QStringLiteral("X")));
    // X belongs to room 2, so the capture command shows one refusal message and no mark moves.
    h.trigger("N_Cap");
    QCOMPARE(h.messages.size(), 1);
    QCOMPARE(h.messages.at(0).text, QStringLiteral("该病例不属于本诊室"));
    QCOMPARE(marksOf(db, QStringLiteral("X")), QStringLiteral("11"));
    QCOMPARE(marksOf(db, QStringLiteral("B")), QStringLiteral("10"));
    // "不采不写" on X clears only this room's marks.
    QSignalSpy save(h.controller.get(), &TodayListController::saveShownRecordRequested);
    QVERIFY(h.select(QStringLiteral("X")));
    // 不采不写 emits saveShownRecordRequested once and clears room 1's marks on A and B. X keeps room
    // 2's marks, and the capture name label empties.
    h.trigger("N_NoCapNoWrite");
    QCOMPARE(save.count(), 1);
    QCOMPARE(marksOf(db, QStringLiteral("X")), QStringLiteral("11"));
    QCOMPARE(marksOf(db, QStringLiteral("A")), QStringLiteral("00"));
    QCOMPARE(marksOf(db, QStringLiteral("B")), QStringLiteral("00"));
    QCOMPARE(h.form->findChild<QLabel *>(QStringLiteral("lbl_CapName"))->text(), QString());

    // Double-click: writing mark and open.
    allRooms->setChecked(false);
    h.click("Btn_today_Select");
    // A double-click gives B the writing mark and opens it, a second open. A, now unmarked, is
    // painted in the plain row colour.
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
    // Only A's outpatient number is MZ7, while B starts with both marks.
    QVERIFY(insert(db, QStringLiteral("A"), room1, 0, 0, QStringLiteral("MZ7")).ok());
    QVERIFY(insert(db, QStringLiteral("B"), room1, 1, 1, QStringLiteral("MZ8")).ok());
    Harness h;
    QVERIFY(h.open(fixture).ok());
    QSignalSpy opened(h.controller.get(), &TodayListController::openRecordRequested);
    h.form->findChild<QLineEdit *>(QStringLiteral("edt_QuickText"))->setText(QStringLiteral("MZ7"));
    // A quick search with a single match opens it without a message, and the marks move from B to
    // A.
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
    // The chooser counts its calls to show it is asked only when the user has the right.
    h.form->setExportFileChooser([&] {
        ++asked;
        return path;
    });

    // Without B_inAndOut, the export is refused before the chooser. One message with the rights
    // text and title is shown and no file is written.
    h.station.user().B_inAndOut = false;
    h.click("Btn_today_Export");
    QCOMPARE(asked, 0);
    QCOMPARE(h.messages.size(), 1);
    QCOMPARE(h.messages.at(0).text, QStringLiteral("    您没有权限来执行此操作！"));
    QCOMPARE(h.messages.at(0).title, QStringLiteral("权限管理"));
    QVERIFY(!QFile::exists(path));

    // With the right, the chooser is asked once, no new message appears, and a workbook is
    // written.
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

void tst_TodayListForm::openThroughLifecycle_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("leave");       // the user answers 否 then 确定 (else 取消)
    QTest::addColumn<QString>("marks");     // the listed record's marks afterwards
    QTest::addColumn<QString>("shownMarks"); // the shown record's marks afterwards
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        for (const char *command : {"double-click", "write", "capture and write", "quick search"}) {
            // Both capture and write and quick search give the opened record both marks; the other
            // commands give it only the writing mark.
            const bool capture = QByteArray(command) == "capture and write" || QByteArray(command) == "quick search";
            QTest::addRow("%s/%s threw away the edits", b.constData(), command)
                << backend << QString::fromLatin1(command) << false << QStringLiteral("00") << QStringLiteral("11");
            // Worked: cancelling leaves T at 00 and the shown record at 11. Leaving with capture
            // gives T 11 and the shown record 00, and leaving without capture gives T 01 and the
            // shown record 10, because it keeps its capture mark.
            QTest::addRow("%s/%s opens after asking", b.constData(), command)
                << backend << QString::fromLatin1(command) << true << (capture ? QStringLiteral("11") : QStringLiteral("01"))
                << (capture ? QStringLiteral("00") : QStringLiteral("10"));
        }
    }
}

void tst_TodayListForm::openThroughLifecycle()
{
    QFETCH(QString, command);
    QFETCH(bool, leave);
    QFETCH(QString, marks);
    QFETCH(QString, shownMarks);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(insert(db, QStringLiteral("T"), room1, 0, 0, QStringLiteral("MZ7")).ok());
    // T gets an outpatient source, another doctor as examining doctor, and an image path. The
    // checks after opening rely on these values.
    SqlStatement listed(db, QStringLiteral("listed"),
                        QStringLiteral("UPDATE patient SET patientsource = '门诊', jianchadoc = '李医生', imagepath = '\\cs\\T' WHERE csid = 'T'"));
    QVERIFY(listed.exec().ok());
    Harness h;
    QVERIFY(h.open(fixture).ok());
    // The station folder holds reportformat/a4.fr3, the format the save checks for.

    // The station's record lifecycle, with the form as a value and the marks through
    // the list's own room-mark service.
    RunLog log;
    TLoginQX &user = h.station.user();
    user.name = QStringLiteral("张医生");
    user.number = QStringLiteral("7");
    user.B_DengJi = user.B_EditReport = true;
    ExaminationNumbers numbers(h.station.settings(), db);
    QVERIFY(numbers.LoadNumberRule().ok());
    CurrentExamination examination;
    RecordContext context;
    context.main = &db;
    context.log = &log;
    context.user = &user;
    context.numbers = &numbers;
    context.roomName = room1;
    context.stationFolder = h.station.folder();
    context.roots.localImagePath = fixture.folder() + QStringLiteral("/images");
    RecordLifecycle lifecycle(context, examination);
    PatientRecord form;
    test::RecordHookPart part;
    lifecycle.addPart(&part);
    part.readForm = [&form] { return form; };
    part.showForm = [&form](const PatientRecord &shown) { form = shown; };
    part.reportFormat = [] { return QStringLiteral("a4.fr3"); };
    // The lifecycle's mark hooks go through the controller's own RoomMarks service, so the list
    // and the lifecycle move the same marks.
    lifecycle.hooks().SetCaptureMark = [&h](qlonglong, const QString &csid) { QVERIFY(h.controller->marks().SetCaptureMark(csid, true).ok()); };
    lifecycle.hooks().SetWritingMark = [&h](qlonglong, const QString &csid) { QVERIFY(h.controller->marks().SetWritingMark(csid, true).ok()); };
    // The controller opens records through lifecycle.OpenRecord and passes on whether it
    // succeeded.
    h.controller->setOpener([&lifecycle](qlonglong id, const QString &) { return lifecycle.OpenRecord(id).ok(); });
    QList<bool> editing;
    // Every editingAllowed emission is kept, and the last one shows the state after opening.
    connect(&lifecycle, &RecordLifecycle::editingAllowed, this, [&editing](bool allowed) { editing.append(allowed); });

    // CreateRecord makes the shown record and its marks. The name change and MarkEdited leave it
    // unsaved, so every command must ask first.
    Result<qlonglong> shown = lifecycle.CreateRecord();
    QVERIFY(shown.ok());
    const QString shownCsid = examination.csid();
    form.name = QStringLiteral("改过的名字");
    examination.MarkEdited();

    // Leaving answers 否 and then 确定, while staying answers 取消. After the scripted answers run out,
    // Ok is returned.
    QList<Messages::Button> answers = leave ? QList<Messages::Button>{Messages::No, Messages::Ok} : QList<Messages::Button>{Messages::Cancel};
    QStringList asked;
    Messages::setResponder([&](const Messages::Request &request) {
        asked.append(request.text);
        return answers.isEmpty() ? Messages::Ok : answers.takeFirst();
    });
    h.form->tabShown();
    const int row = h.rowOf(QStringLiteral("T"));
    QVERIFY(row >= 0);
    if (command == QLatin1String("double-click"))
        h.controller->openForWriting(row);
    else if (command == QLatin1String("write"))
        h.controller->writeOnly(row);
    else if (command == QLatin1String("capture and write"))
        h.controller->captureAndWrite(row);
    else
        QVERIFY(h.controller->QuickSearch(QuickSearchKind::Outpatient, QStringLiteral("MZ7")));

    QVERIFY(!asked.isEmpty());
    QVERIFY(asked.first().startsWith(QStringLiteral("  当前病例操作尚未保存")));
    QCOMPARE(marksOf(db, QStringLiteral("T")), marks);
    QCOMPARE(marksOf(db, shownCsid), shownMarks);
    // After 取消, the created record stays current with its edit and still unsaved, and T's marks
    // stay 00.
    if (!leave) {
        QCOMPARE(examination.id(), shown.value());
        QCOMPARE(form.name, QStringLiteral("改过的名字"));
        QVERIFY(examination.unsaved());
        return;
    }
    // Opened as the lifecycle opens any record: its number class and number, its
    // folder, the examining-doctor check (another doctor's record: editing off).
    QCOMPARE(form.csid, QStringLiteral("T"));
    // The number class and number come from T's outpatient source and its menzhennum MZ7.
    QCOMPARE(form.numberClass, QStringLiteral("门诊号"));
    QCOMPARE(form.number, QStringLiteral("MZ7"));
    QCOMPARE(examination.imageFolder(), fixture.folder() + QStringLiteral("/images/cs/T"));
    // The examining doctor is not the logged-in user, so editing is switched off and the mismatch
    // message is shown.
    QCOMPARE(editing.last(), false);
    QVERIFY(asked.contains(QStringLiteral("当前登录用户:张医生与检查医生：李医生不相符!无修改权限!")));
}

// A list longer than a page: the grid reads only the pages it shows, yet every row is in
// the list and in its count, newest first; a row far down is painted with its marks,
// double-clicking it opens that record, and the export holds every row.
void tst_TodayListForm::pagedListReachesEveryRow()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    constexpr int total = 45;
    for (int i = 0; i < total; ++i) {
        // csids are P00 to P44, padded to two digits. P03 gets the capture mark and P07 the
        // writing mark.
        const QString csid = QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0'));
        QVERIFY(insert(db, csid, room1, i == 3 ? 1 : 0, i == 7 ? 1 : 0).ok());
    }
    // X is in room 2 and must appear neither in the list nor in the export.
    QVERIFY(insert(db, QStringLiteral("X"), room2, 0, 0).ok());
    Harness h;
    QVERIFY(h.open(fixture).ok());
    // Pages of 10 rows, so 45 rows need several pages.
    h.controller->setPageRows(10);
    h.form->tabShown();
    const TodayListModel &model = h.controller->model();
    QCOMPARE(model.rowCount(), total);
    QCOMPARE(h.form->findChild<QLabel *>(QStringLiteral("lbl_TodayCount"))->text(), QStringLiteral("共检索到 45 例"));
    (void)h.grid()->viewport()->grab();
    QVERIFY2(model.readRowCount() < total, qPrintable(QString::number(model.readRowCount())));

    // Newest first: P44 on top, P03 (capture mark) and P07 (writing mark) far down.
    auto colourOfRow = [&](int row) {
        const QModelIndex index = model.index(row, model.nameColumn());
        h.grid()->scrollTo(index);
        const QRect cell = h.grid()->visualRect(index);
        return h.grid()->viewport()->grab().toImage().pixelColor(cell.left() + 1, cell.center().y());
    };
    // Newest first puts Pi at row 44 − i: P03 is at row 41 and painted blue, P07 at row 37 is red,
    // and P05 at row 39 is unmarked.
    QCOMPARE(colourOfRow(total - 1 - 3).rgb(), QColor(0, 0, 255).rgb());
    QCOMPARE(colourOfRow(total - 1 - 7).rgb(), QColor(255, 0, 0).rgb());
    QCOMPARE(colourOfRow(total - 1 - 5).rgb(), QColor(0xF4, 0xF0, 0x97).rgb());
    h.grid()->scrollToBottom();
    const QModelIndex last = model.index(total - 1, 0);
    QVERIFY(h.grid()->viewport()->rect().intersects(h.grid()->visualRect(last)));
    QCOMPARE(model.data(last).toString(), QStringLiteral("P00"));

    // Double-click on a row of a later page opens that record.
    QSignalSpy opened(h.controller.get(), &TodayListController::openRecordRequested);
    SqlStatement idOf(db, QStringLiteral("id"), QStringLiteral("SELECT id FROM patient WHERE csid = 'P11'"));
    QVERIFY(idOf.exec().ok() && idOf.next());
    // Row 44 − 11 = 33 holds P11. Double-clicking it opens P11 with its database id and gives it
    // the writing mark.
    h.form->DBGrid_TodayDblClick(model.index(total - 1 - 11, 2));
    QCOMPARE(opened.count(), 1);
    QCOMPARE(opened.at(0).at(0).toLongLong(), idOf.integer64(QStringLiteral("id")));
    QCOMPARE(opened.at(0).at(1).toString(), QStringLiteral("P11"));
    QCOMPARE(marksOf(db, QStringLiteral("P11")), QStringLiteral("01"));

    // The list was searched again by the double-click; the export reads the rows not shown.
    QVERIFY(model.readRowCount() < total);
    h.station.user().B_inAndOut = true;
    const QString path = fixture.folder() + QStringLiteral("/list.xlsx");
    h.form->setExportFileChooser([&] { return path; });
    h.click("Btn_today_Export");
    QVERIFY(h.messages.isEmpty());
    const QString sheet = QString::fromUtf8(zipEntry(path, QStringLiteral("xl/worksheets/sheet1.xml")));
    const QString strings = QString::fromUtf8(zipEntry(path, QStringLiteral("xl/sharedStrings.xml")));
    QVERIFY(!sheet.isEmpty());
    // The sheet has one row per record plus the title row, 46 in all, and every csid is among the
    // shared strings.
    QCOMPARE(sheet.count(QStringLiteral("<row ")), total + 1);
    for (int i = 0; i < total; ++i)
        QVERIFY(strings.contains(QStringLiteral(">P%1<").arg(i, 2, 10, QLatin1Char('0'))));
    QVERIFY(!strings.contains(QStringLiteral(">X<")));

    QStringList listed;
    for (int row = 0; row < model.rowCount(); ++row)
        listed.append(model.csid(row));
    QStringList expected;
    for (int i = total - 1; i >= 0; --i)
        expected.append(QStringLiteral("P%1").arg(i, 2, 10, QLatin1Char('0')));
    // The full listing runs from P44 down to P00.
    QCOMPARE(listed, expected);
}

QTEST_MAIN(tst_TodayListForm)
#include "tst_TodayListForm.moc"
