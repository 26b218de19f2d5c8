/*
 * Tests how the print set-up and the print image slots are wired into the main window.
 * PrintStation writes station files into a temporary folder, opens a Station, and builds Tmainform
 * with fake services and a synthetic capture backend. It then attaches PrintSetupWiring. The tests
 * check the title list shared by the menu and the status bar, and which of those title choices is
 * written to config.xml. They check that a record's stored report format is checked against the
 * reportformat folder, with refusals logged. They check that print slots are saved as rptN.jpg and
 * restored when the record is reopened.
 */
#include "app/DbConnection.h"
#include "app/Messages.h"
#include "app/Station.h"
#include "app/TSystemParams.h"
#include "window/FeatureList.h"
#include "window/CapturePage.h"
#include "window/features/capture/CaptureWiring.h"
#include "window/MainMenus.h"
#include "window/MainStatusBar.h"
#include "window/features/printsetup/PrintSetupWiring.h"
#include "window/features/records/RecordWiring.h"
#include "window/RightPanel.h"
#include "window/Tmainform.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureBackendRegistry.h"
#include "capture/PrintImageBox.h"
#include "capture/PrintImageSlots.h"
#include "capture/SyntheticCaptureSource.h"
#include "core/GbkCodec.h"
#include "records/CurrentExamination.h"
#include "records/ExaminationNumbers.h"
#include "records/RecordLifecycle.h"
#include "support/RecordHookPart.h"
#include "support/DatabaseFixture.h"
#include "support/FakePlatform.h"
#include "support/FakeSoundPlayer.h"
#include "support/MessageRecorder.h"
#include "support/RecordStationFiles.h"
#include "support/TestData.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// A station folder (config.xml with extra sections, reportformat/a4.fr3 and a5.fr3,
// optionally RptTitle.lst) and the main window on it, with the print set-up wired.
struct PrintStation
{
    QTemporaryDir dir;
    Station station;
    // The features' settings, declared as the station's assembly declares them.
    bool declared = (declareFeatureSettings(station.declarations()), true);
    test::FakeIpcHub hub;
    test::FakeHelperSupervisor supervisor;
    test::FakeDesktopOpener desktop;
    test::FakeShareMounter mounter;
    test::FakeSoundPlayer sound;
    // Returns an empty folder until a test replaces it. The lambda set in open() calls it through
    // this, so a later replacement takes effect.
    std::function<QString()> examinationFolder = [] { return QString(); };
    CaptureBackendRegistry backends; // none: the capture here is synthetic and silent
    std::unique_ptr<CaptureWiring> capture; // joined to the window's steps
    std::unique_ptr<Tmainform> window;
    PrintSetupWiring *printSetup = nullptr;

    // The window is destroyed first, while the message log still points at the station's log. The
    // global pointer is then cleared so it does not outlive the station.
    ~PrintStation()
    {
        window.reset();
        Messages::setLog(nullptr);
    }

    // Overwrites config.xml with the given sections and adds a5.fr3. RptTitle.lst is written only
    // when titles are given. Returns false at the first failing step.
    bool open(const QString &sections, const QByteArray &titles = {})
    {
        TSystemParams scratch;
        if (!test::writeRecordStationFiles(dir.path(), scratch).ok())
            return false;
        if (!test::writeFile(dir.filePath(QStringLiteral("config.xml")),
                       (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>") + sections
                        + QStringLiteral("</config>\n"))
                           .toUtf8())
            || !test::writeFile(dir.filePath(QStringLiteral("reportformat/a5.fr3")), "<TfrxReport/>"))
            return false;
        if (!titles.isEmpty() && !test::writeFile(dir.filePath(QStringLiteral("RptTitle.lst")), titles))
            return false;
        if (!station.open(dir.path()))
            return false;
        Messages::setLog(&station.log());
        MainformServices services;
        services.ipcHub = &hub;
        services.supervisor = &supervisor;
        services.desktop = &desktop;
        services.shareMounter = &mounter;
        services.capture.sound = &sound;
        services.capture.examinationFolder = [this]() -> Result<QString> { return examinationFolder(); };
        services.capture.createBackend = [] {
            return std::unique_ptr<CaptureBackend>(std::make_unique<SyntheticCaptureSource>(QSize(320, 240), 10));
        };
        // Joins capture to services.phases before the window is built from services, so the window
        // receives the capture steps.
        CaptureWiring::joinWindow(services.phases, station, backends, services.capture, &desktop, capture);
        window = std::make_unique<Tmainform>(station, services);
        if (!window->create())
            return false;
        // Created only after create() succeeds, because it attaches to the built window.
        printSetup = new PrintSetupWiring(*window, station, &desktop);
        return true;
    }

    // Reads config.xml again from disk, so it shows what was written, not what is in memory.
    // Distinct sentinels separate an unreadable file from a missing key.
    QString stored(const QString &section, const QString &key) const
    {
        TSystemParams again;
        if (!again.LoadFromFile(dir.filePath(QStringLiteral("config.xml"))))
            return QStringLiteral("<unreadable>");
        return again.ReadString(section, key, QStringLiteral("<absent>"));
    }
    // Scans the station log for an entry with this exact title whose description contains the
    // given part.
    bool logHas(const QString &title, const QString &part) const
    {
        for (const RunLog::Entry &entry : const_cast<Station &>(station).log().entries()) {
            if (entry.title == title && entry.description.contains(part))
                return true;
        }
        return false;
    }
};

// Three titles, GBK-encoded with CRLF line ends.
const QByteArray threeTitles = GbkCodec::encode(QStringLiteral("彩色多普勒超声报告\r\n妇科超声报告\r\n心脏超声报告\r\n"));

QImage picture(Qt::GlobalColor colour, const QSize &size = QSize(640, 480))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

} // namespace

class tst_PrintSetupWiring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void titleListsInMenuAndStatusBar();
    void menuChoiceStoredStatusBarChoiceNot();
    void recordFormat_data();
    void recordFormat();
    void printSlotsFollowTheRecord_data() { DatabaseFixture::addBackendRows(); }
    void printSlotsFollowTheRecord();
};

void tst_PrintSetupWiring::titleListsInMenuAndStatusBar()
{
    PrintStation fixture;
    // title_num 5 lies past the four entries. The checked entry is the appended 超声检查报告单, and the
    // menu and the status bar list the same four titles.
    QVERIFY(fixture.open(QStringLiteral("<ReportTitle title_num=\"5\"/>"), threeTitles));
    const QStringList expected = {QStringLiteral("彩色多普勒超声报告"), QStringLiteral("妇科超声报告"),
                                  QStringLiteral("心脏超声报告"), QStringLiteral("超声检查报告单")};
    QStringList menu;
    QString checked;
    for (QAction *action : fixture.printSetup->titleMenu()->actions()) {
        menu.append(action->text());
        if (action->isChecked())
            checked = action->text();
    }
    QCOMPARE(menu, expected);
    QCOMPARE(checked, QStringLiteral("超声检查报告单"));
    QComboBox *picker = fixture.window->statusPanes()->reportTitle;
    QStringList bar;
    for (int index = 0; index < picker->count(); ++index)
        bar.append(picker->itemText(index));
    QCOMPARE(bar, expected);
    QCOMPARE(picker->currentText(), QStringLiteral("超声检查报告单"));
    QCOMPARE(fixture.printSetup->currentTitle(), QStringLiteral("超声检查报告单"));
    QCOMPARE(fixture.printSetup->titleMenu()->title(), QStringLiteral("报告标题"));
    QVERIFY(fixture.window->menus()->auxiliaryMenu->actions().contains(fixture.printSetup->titleMenu()->menuAction()));
}

void tst_PrintSetupWiring::menuChoiceStoredStatusBarChoiceNot()
{
    PrintStation fixture;
    QVERIFY(fixture.open(QStringLiteral("<ReportTitle title_num=\"0\"/>"), threeTitles));
    // A title chosen from the menu is written to config.xml as its index (1).
    fixture.printSetup->titleMenu()->actions().at(1)->trigger();
    QCOMPARE(fixture.printSetup->currentTitle(), QStringLiteral("妇科超声报告"));
    QCOMPARE(fixture.stored(QStringLiteral("/config/ReportTitle"), QStringLiteral("title_num")), QStringLiteral("1"));

    QComboBox *picker = fixture.window->statusPanes()->reportTitle;
    picker->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, so the test emits it as a user's choice
    // would. The current title changes but the stored index stays 1.
    Q_EMIT picker->activated(2);
    QCOMPARE(fixture.printSetup->currentTitle(), QStringLiteral("心脏超声报告"));
    QCOMPARE(fixture.stored(QStringLiteral("/config/ReportTitle"), QStringLiteral("title_num")), QStringLiteral("1"));

    // "设置当前报告单标题为默认" takes the menu's entry.
    fixture.printSetup->titleAsDefaultAction->trigger();
    // The default is stored from the menu's entry (妇科超声报告), not the status bar's later choice.
    QCOMPARE(fixture.stored(QStringLiteral("/config/ReportTitle"), QStringLiteral("报告标题")), QStringLiteral("妇科超声报告"));
}

void tst_PrintSetupWiring::recordFormat_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<bool>("logged");

    QTest::newRow("a5.fr3 ok") << QStringLiteral("a5.fr3") << QStringLiteral("a5.fr3") << false;
    QTest::newRow("new record takes the default") << QString() << QStringLiteral("a4.fr3") << false;
    // Paths that leave reportformat, absolute paths, subfolders and missing files all fall back to
    // a4.fr3 and log a refusal. An empty value falls back silently.
    QTest::newRow("../x.fr3 -> default") << QStringLiteral("../x.fr3") << QStringLiteral("a4.fr3") << true;
    QTest::newRow("/etc/passwd -> default") << QStringLiteral("/etc/passwd") << QStringLiteral("a4.fr3") << true;
    QTest::newRow("sub/a4.fr3 -> default") << QStringLiteral("sub/a4.fr3") << QStringLiteral("a4.fr3") << true;
    QTest::newRow("missing file -> default") << QStringLiteral("b5.fr3") << QStringLiteral("a4.fr3") << true;
}

void tst_PrintSetupWiring::recordFormat()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QFETCH(bool, logged);
    PrintStation fixture;
    QVERIFY(fixture.open(QString()));
    // x.fr3 and sub/a4.fr3 really exist, so their refusal cannot come from a missing file.
    QVERIFY(test::writeFile(fixture.dir.filePath(QStringLiteral("x.fr3")), "<TfrxReport/>"));
    QVERIFY(test::writeFile(fixture.dir.filePath(QStringLiteral("reportformat/sub/a4.fr3")), "<TfrxReport/>"));
    // Shows a5.fr3 first, so a fallback must visibly replace the previous record's format.
    fixture.printSetup->showRecordFormat(QStringLiteral("a5.fr3")); // the previous record's
    fixture.printSetup->showRecordFormat(stored);
    QCOMPARE(fixture.printSetup->currentFormat(), shown);
    QCOMPARE(fixture.window->statusPanes()->reportFormat->currentText(), shown);
    QCOMPARE(fixture.logHas(QStringLiteral("报告格式"), QStringLiteral("refused")), logged);
    QVERIFY(fixture.printSetup->formatPath(shown).ok());
}

void tst_PrintSetupWiring::printSlotsFollowTheRecord()
{
    DatabaseFixture database;
    SD_OPEN_DATABASE(database, true);
    PrintStation fixture;
    QVERIFY(fixture.open(QString()));
    test::MessageRecorder messages(Messages::Yes);

    DbConnection connection;
    QVERIFY(connection.open(database.link()).ok());
    ExaminationNumbers numbers(fixture.station.settings(), connection);
    QVERIFY(numbers.LoadNumberRule().ok());
    TLoginQX user;
    user.name = QStringLiteral("张医生");
    user.number = QStringLiteral("7");
    user.B_DengJi = true;
    user.B_EditReport = true;
    CurrentExamination examination;
    RecordContext context;
    context.main = &connection;
    context.log = &fixture.station.log();
    context.user = &user;
    context.numbers = &numbers;
    context.roomName = QStringLiteral("超声一室");
    context.stationFolder = fixture.dir.path();
    context.roots.localImagePath = fixture.dir.filePath(QStringLiteral("images"));
    context.roots.localVideoPath = fixture.dir.filePath(QStringLiteral("videos"));
    RecordLifecycle lifecycle(std::move(context), examination);
    PatientRecord form;
    test::RecordHookPart part;
    lifecycle.addPart(&part);
    part.readForm = [&form] { return form; };
    part.showForm = [&form](const PatientRecord &shown) { form = shown; };
    // The format is read from the print set-up at each save, so the status bar choice made below
    // is stored with the record.
    part.reportFormat = [&fixture] { return fixture.printSetup->currentFormat(); };
    fixture.printSetup->joinRecord(lifecycle);
    PrintImageSlots &slotState = *fixture.window->capturePage()->printSlots;
    RecordWiring::joinPrintSlots(lifecycle, slotState);
    // The capture's folder now follows the current examination's image folder.
    fixture.examinationFolder = [&examination] { return examination.imageFolder(); };
    CaptureWiring *capture = fixture.capture.get();
    QVERIFY(capture);
    // Edits reported by capture mark the examination edited; the slot drop below relies on this.
    QObject::connect(capture, &CaptureWiring::recordEdited, &examination, &CurrentExamination::MarkEdited);

    const Result<qlonglong> id = lifecycle.CreateRecord();
    QVERIFY2(id.ok(), id.ok() ? "" : qPrintable(id.error().logText()));
    capture->onRecordChanged();
    // A new record shows the default format a4.fr3.
    QCOMPARE(fixture.printSetup->currentFormat(), QStringLiteral("a4.fr3"));
    form.name = QStringLiteral("王五");
    const QDir folder(examination.imageFolder());
    // Two captures of the record in boxes 1 and 2, at their full size.
    const QString first = folder.filePath(QStringLiteral("c20240305093000101.jpg"));
    const QString second = folder.filePath(QStringLiteral("c20240305093001102.jpg"));
    QVERIFY(picture(Qt::red).save(first, "JPG", 90));
    QVERIFY(picture(Qt::blue).save(second, "JPG", 90));
    QVERIFY(slotState.setFile(1, first));
    QVERIFY(slotState.setFile(2, second));
    fixture.window->statusPanes()->reportFormat->setCurrentIndex(
        fixture.window->statusPanes()->reportFormat->findText(QStringLiteral("a5.fr3")));
    const Status saved = lifecycle.SaveRecord();
    QVERIFY2(saved.ok(), saved.ok() ? "" : qPrintable(saved.error().logText()));
    // Both slots are saved as rpt1.jpg and rpt2.jpg at the captures' full 640×480, and no rpt3.jpg
    // is written.
    QCOMPARE(QImage(folder.filePath(QStringLiteral("rpt1.jpg"))).size(), QSize(640, 480));
    QCOMPARE(QImage(folder.filePath(QStringLiteral("rpt2.jpg"))).size(), QSize(640, 480));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("rpt3.jpg"))));

    // Opened again: the boxes show the stored pictures, also after capture follows the record.
    slotState.clearAll();
    // After the slots are cleared, reopening the record refills boxes 1 and 2 and restores a5.fr3.
    QVERIFY(lifecycle.OpenRecord(id.value()).ok());
    capture->onRecordChanged();
    QVERIFY(slotState.isFilled(1));
    QVERIFY(slotState.isFilled(2));
    QVERIFY(!slotState.isFilled(3));
    QCOMPARE(fixture.printSetup->currentFormat(), QStringLiteral("a5.fr3"));

    // Box 2 dragged onto box 3 (a move) and box 1 cleared: an edit; the save follows.
    examination.setUnsaved(false);
    QMimeData move;
    move.setData(PrintImageBox::slotMimeType(), "2");
    // printImages is zero-based, so index 2 is box 3. The mime data "2" names box 2 as the source,
    // and the move empties box 2.
    QVERIFY(fixture.window->capturePage()->printImages[2]->dropData(&move));
    QVERIFY(examination.unsaved());
    QVERIFY(!slotState.isFilled(2));
    // Boxes 1..n must be filled: a gap is refused, nothing written.
    fixture.window->capturePage()->printImages[0]->menu()->findChild<QAction *>(QStringLiteral("N_ClearPrtImg"))->trigger();
    messages.texts.clear();
    // Box 1 is now empty while box 3 is filled. The save is refused and the earlier rpt1.jpg
    // stays.
    QVERIFY(!lifecycle.SaveRecord().ok());
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("rpt1.jpg"))));
    // Box 3 moved back to box 1: saved as rpt1, rpt2 and rpt3 removed.
    move.setData(PrintImageBox::slotMimeType(), "3");
    QVERIFY(fixture.window->capturePage()->printImages[0]->dropData(&move));
    // Box 3 (the blue picture) moved to box 1. The save writes rpt1.jpg only and removes rpt2.jpg
    // and rpt3.jpg; the pixel check confirms it is blue.
    QVERIFY(lifecycle.SaveRecord().ok());
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("rpt1.jpg"))));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("rpt2.jpg"))));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("rpt3.jpg"))));
    const QRgb kept = QImage(folder.filePath(QStringLiteral("rpt1.jpg"))).pixel(20, 20);
    QVERIFY(qBlue(kept) > 200 && qRed(kept) < 60);

    // A click marks the box and shows "已采图像".
    QTest::mouseClick(fixture.window->capturePage()->printImages[0], Qt::LeftButton);
    // A click marks only the clicked box.
    QVERIFY(fixture.window->capturePage()->printImages[0]->isMarked());
    QVERIFY(!fixture.window->capturePage()->printImages[1]->isMarked());
}

QTEST_MAIN(tst_PrintSetupWiring)
#include "tst_PrintSetupWiring.moc"
