/*
 * Drives CaptureWiring inside a real Tmainform built by CaptureFixture. The fixture writes
 * config.xml (and optionally backimage/boad.gif) into a temporary station folder and supplies fake
 * platform services. It uses a 320x240 synthetic source unless synthetic is cleared, and its
 * capture callbacks read folder, shownNumber, target and targetError at the time of each call.
 * Tests usually call startPreview, set folder and call onRecordChanged to open or leave a record,
 * then trigger commands or menu actions. They then check the frame buffer, files on disk, status
 * panes, print boxes, the sound journal, the Messages requests caught by init and the station log.
 */
#include "app/Messages.h"
#include "app/Station.h"
#include "window/FeatureList.h"
#include "window/CommandRegistry.h"
#include "window/CapturePage.h"
#include "window/features/capture/CaptureWiring.h"
#include "window/MainMenus.h"
#include "window/MainStatusBar.h"
#include "window/MainToolBar.h"
#include "window/Tmainform.h"
#include "capture/CaptureKeys.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureBackendRegistry.h"
#include "capture/CaptureBuffer.h"
#include "capture/CaptureController.h"
#include "capture/PrintImageBox.h"
#include "capture/PrintImageSlots.h"
#include "capture/SyntheticCaptureSource.h"
#include "capture/ThumbnailStrip.h"
#include "capture/VideoPreviewWidget.h"
#include "capture/cards/CaptureCards.h"
#include "support/FakePlatform.h"

#ifdef SONODESK_HAVE_GST
#include "capture/cards/GstCaptureSource.h"
#endif
#include "support/FakeSoundPlayer.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

using namespace sd;

namespace {

// Counts .jpg files in folder and all its subfolders; a missing folder counts 0.
int filesBelow(const QString &folder)
{
    int count = 0;
    QDirIterator it(folder, {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++count;
    }
    return count;
}

// A station folder with config.xml and an image root; the record lifecycle is played
// by `folder` (empty: no record open) and the room marks by `target`.
struct CaptureFixture
{
    // The station folder; it is deleted together with the fixture.
    QTemporaryDir dir;
    Station station;
    // The features' settings, declared as the station's assembly declares them.
    bool declared = (declareFeatureSettings(station.declarations()), true);
    test::FakeIpcHub hub;
    test::FakeHelperSupervisor supervisor;
    test::FakeDesktopOpener desktop;
    test::FakeShareMounter mounter;
    test::FakeSoundPlayer sound;
    // The build's back ends, as the capture feature registers them.
    CaptureBackendRegistry backends{&station.declarations()};
    // Read at the time of each call: an empty value means no record is open.
    QString folder;
    QString shownNumber = QStringLiteral("cs-1");
    // targetError wins when set; when neither is set the read fails with DbNotFound "no mark".
    std::optional<CaptureTarget> target;
    std::optional<Error> targetError;
    // When false, createWindow leaves createBackend unset, so the registry chooses the back end
    // from config.xml.
    bool synthetic = true;
    // The capture of the window, as the capture feature joins it to the window's steps.
    std::unique_ptr<CaptureWiring> capture;

    // sections is placed inside the config root element; the identity file is written only when
    // identity is non-empty.
    explicit CaptureFixture(const QString &sections, const QByteArray &identity = {})
    {
        registerCaptureCards(backends);
        QFile config(dir.filePath(QStringLiteral("config.xml")));
        if (config.open(QIODevice::WriteOnly))
            config.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>") + sections
                          + QStringLiteral("</config>\n"))
                             .toUtf8());
        config.close();
        if (!identity.isEmpty()) {
            QDir(dir.path()).mkpath(QStringLiteral("backimage"));
            QFile file(dir.filePath(QStringLiteral("backimage/boad.gif")));
            if (file.open(QIODevice::WriteOnly))
                file.write(identity);
        }
    }
    // Clears the Messages log that createWindow pointed at this station's log.
    ~CaptureFixture() { Messages::setLog(nullptr); }

    QString imageRoot() const { return dir.filePath(QStringLiteral("images")); }
    QString examFolder(const QString &sub) const { return QDir(imageRoot()).filePath(sub); }

    // Returns null when the station folder cannot be opened or the window cannot be created. The
    // callbacks capture this, so the fixture must outlive the returned window, as it does when the
    // window is declared after it.
    std::unique_ptr<Tmainform> createWindow()
    {
        if (!station.open(dir.path()))
            return {};
        Messages::setLog(&station.log());
        MainformServices services;
        services.ipcHub = &hub;
        services.supervisor = &supervisor;
        services.desktop = &desktop;
        services.shareMounter = &mounter;
        services.capture.sound = &sound;
        // Returns the folder as a success even when it is empty; the empty value is what means "no
        // record".
        services.capture.examinationFolder = [this]() -> Result<QString> { return folder; };
        services.capture.shownExaminationNumber = [this] { return shownNumber; };
        services.capture.readCaptureTarget = [this]() -> Result<CaptureTarget> {
            if (targetError)
                return *targetError;
            if (!target)
                return makeError(ErrorCode::DbNotFound, QStringLiteral("no mark"));
            return *target;
        };
        if (synthetic) {
            services.capture.createBackend = [] {
                return std::unique_ptr<CaptureBackend>(std::make_unique<SyntheticCaptureSource>(QSize(320, 240), 10));
            };
        }
        // Fills capture before the window is built, so tests reach the wiring through
        // fixture.capture.
        CaptureWiring::joinWindow(services.phases, station, backends, services.capture, &desktop, capture);
        auto window = std::make_unique<Tmainform>(station, services);
        if (!window->create())
            return {};
        return window;
    }

    // A linear scan of every log entry for an exact title match.
    bool logHasTitle(const QString &title) const
    {
        for (const RunLog::Entry &entry : const_cast<Station &>(station).log().entries()) {
            if (entry.title == title)
                return true;
        }
        return false;
    }
};

// Card type 3, a crop over the whole 320x240 frame, and a capture delay of 2000 ms, which later
// shows up as captureDelayMs 2000.
const QString baseSections = QStringLiteral("<VideoCard type=\"3\"/><ImageCut top=\"0\" left=\"0\" width=\"320\" height=\"240\"/>"
                                            "<video ds_iCapDelay=\"2000\"/>");

} // namespace

class tst_CaptureWiring : public QObject
{
    Q_OBJECT

private:
    // The whole request is kept, so tests can check both the title and the text.
    QList<Messages::Request> m_asked;

private Q_SLOTS:
    void init()
    {
        m_asked.clear();
        // Answers every message with Ok, so no dialog blocks the test.
        Messages::setResponder([this](const Messages::Request &request) {
            m_asked.append(request);
            return Messages::Ok;
        });
    }
    void cleanup() { Messages::setResponder(nullptr); }

    // The print-box option lets the first capture fill box 1, Cap_Beep enables the tone, and a
    // debounce of 0 keeps back-to-back presses from being merged.
    void captureFilesAJpegIntoTheRecordAndShowsIt()
    {
        CaptureFixture fixture(baseSections + QStringLiteral("<report B_useFirstImgToPrintBox=\"True\"/>"
                                                             "<Capture Cap_Beep=\"True\" I_CapDebounce=\"0\"/>"));
        auto window = fixture.createWindow();
        QVERIFY(window);
        CaptureWiring *capture = fixture.capture.get();
        QVERIFY(capture);
        capture->startPreview();
        QVERIFY(capture->backend()->isRunning());
        // No record yet: every capture command waits.
        capture->onRecordChanged();
        QVERIFY(!window->commands().action(QStringLiteral("TB_CapImage"))->isEnabled());
        QVERIFY(!capture->captureImageAction->isEnabled());

        fixture.folder = fixture.examFolder(QStringLiteral("cs/2024/03/05/0931224711"));
        capture->onRecordChanged();
        QVERIFY(window->commands().action(QStringLiteral("TB_CapImage"))->isEnabled());
        QVERIFY(capture->captureImageAction->isEnabled());
        QVERIFY(capture->freezeAction->isEnabled());
        QCOMPARE(window->statusPanes()->imageCount->text(), QStringLiteral("共 0幅"));

        // A capture is an edit of the shown record.
        QSignalSpy edited(capture, &CaptureWiring::recordEdited);
        window->commands().action(QStringLiteral("TB_CapImage"))->trigger();
        QTRY_COMPARE(capture->buffer()->count(), 1);
        const QStringList files = QDir(fixture.folder).entryList({QStringLiteral("c*.jpg")}, QDir::Files);
        QCOMPARE(files.size(), 1);
        const QString filed = QDir(fixture.folder).filePath(files.first());
        // The filed picture has the crop's size, 320x240.
        QCOMPARE(QImage(filed).size(), QSize(320, 240));
        QCOMPARE(capture->buffer()->at(0).fileName, filed);
        QTRY_VERIFY(capture->strip()->findChild<QLabel *>(QStringLiteral("Tmyimage1")));
        QCOMPARE(window->statusPanes()->imageCount->text(), QStringLiteral("共 1幅"));
        // The first capture fills print-image box 1.
        QCOMPARE(capture->printSlotFile(1), filed);
        QVERIFY(!window->capturePage()->printImages[0]->pixmap().isNull());
        QCOMPARE(edited.count(), 1);
        // Exactly one tone entry for one capture.
        QCOMPARE(fixture.sound.journal, QStringList{QStringLiteral("tone 2080 250")});

        // "采集图像" from the menu is the same command.
        capture->captureImageAction->trigger();
        QTRY_COMPARE(capture->buffer()->count(), 2);
        QCOMPARE(window->statusPanes()->imageCount->text(), QStringLiteral("共 2幅"));
        // The second capture goes into print box 2.
        QCOMPARE(capture->printSlotFile(2), capture->buffer()->at(1).fileName);
        QVERIFY(m_asked.isEmpty());
        // A crop area written to the settings applies from the very next capture.
        QVERIFY(fixture.station.settings().write(captureKeys().cutWidth, 100).ok());
        QVERIFY(fixture.station.settings().write(captureKeys().cutLeft, 10).ok());
        capture->captureImageAction->trigger();
        QTRY_COMPARE(capture->buffer()->count(), 3);
        QCOMPARE(QImage(capture->buffer()->at(2).fileName).size(), QSize(100, 240));
        // The strip's captions follow the boxes: moved from box 1 to 4, box 2 cleared.
        QCOMPARE(capture->buffer()->printCaption(0), QStringLiteral("打印[1]"));
        // After box 1 is moved to 4 and box 2 cleared, the first image's caption reads "打印[4]" and
        // the second image's reads "未打印".
        QVERIFY(window->capturePage()->printSlots->move(1, 4));
        window->capturePage()->printSlots->clear(2);
        QCOMPARE(capture->buffer()->printCaption(0), QStringLiteral("打印[4]"));
        QCOMPARE(capture->buffer()->printCaption(1), QStringLiteral("未打印"));

        // Another record: the strip shows its images only.
        fixture.folder = fixture.examFolder(QStringLiteral("cs/2024/03/05/1000000001"));
        // Changing records reloads the buffer from the new folder, clears the print boxes and
        // resets the count pane.
        capture->onRecordChanged();
        QCOMPARE(capture->buffer()->count(), 0);
        QCOMPARE(window->statusPanes()->imageCount->text(), QStringLiteral("共 0幅"));
        QVERIFY(capture->printSlotFile(1).isEmpty());
    }

    void demoStationSourceFilesFramesOfTheTestPattern()
    {
#ifdef SONODESK_HAVE_GST
        // The demonstration station's source: GStreamer's test pattern through the real
        // pipeline, preview and capture path.
        CaptureFixture fixture(QStringLiteral("<VideoCard type=\"3\"/><ImageCut top=\"0\" left=\"0\" width=\"320\" height=\"240\"/>"
                                              "<VideoGrabber S_GstSource=\"videotestsrc is-live=true pattern=smpte horizontal-speed=2 ! "
                                              "video/x-raw,width=320,height=240,framerate=25/1\"/>"));
        // With synthetic off, the registry builds a GstCaptureSource from S_GstSource.
        fixture.synthetic = false;
        fixture.folder = fixture.examFolder(QStringLiteral("cs/2024/03/05/0931224711"));
        auto window = fixture.createWindow();
        QVERIFY(window);
        CaptureWiring *capture = fixture.capture.get();
        QVERIFY(qobject_cast<GstCaptureSource *>(capture->backend()));
        capture->startPreview();
        // Skipped rather than failed when the pipeline cannot start in this environment.
        if (!capture->backend()->isRunning())
            QSKIP("GStreamer's videotestsrc is not usable here");
        // Waits until more than two frames have reached the preview before capturing.
        QTRY_VERIFY_WITH_TIMEOUT(capture->preview()->framesShown() > 2, 5000);
        capture->onRecordChanged();
        capture->TB_CapImageClick();
        QTRY_COMPARE_WITH_TIMEOUT(capture->buffer()->count(), 1, 5000);
        QCOMPARE(QImage(capture->buffer()->at(0).fileName).size(), QSize(320, 240));
        QVERIFY(m_asked.isEmpty());
        window.reset(); // stops the pipeline
        // The card's log entry, titled "采集卡", is present after the window is destroyed.
        QVERIFY(fixture.logHasTitle(QStringLiteral("采集卡")));
#else
        QSKIP("built without GStreamer");
#endif
    }

    void previewMarksTestSources_data()
    {
        QTest::addColumn<QString>("sections");
        QTest::addColumn<bool>("synthetic");
        QTest::addColumn<bool>("marked");
        // "marked" is the expected showsTestSignal(): the synthetic source and the videotestsrc
        // and filesrc descriptions are marked, while a chosen device without a description is not.
        QTest::newRow("synthetic frames") << QString() << true << true;
#ifdef SONODESK_HAVE_GST
        QTest::newRow("test pattern description") << QStringLiteral("<VideoGrabber S_GstSource=\"videotestsrc is-live=true\"/>") << false << true;
        QTest::newRow("file source description") << QStringLiteral("<VideoGrabber S_GstSource=\"filesrc location=/nonexistent.mp4 ! decodebin\"/>")
                                                 << false << true;
        QTest::newRow("chosen device") << QString() << false << false;
#endif
    }
    void previewMarksTestSources()
    {
        QFETCH(QString, sections);
        QFETCH(bool, synthetic);
        CaptureFixture fixture(QStringLiteral("<VideoCard type=\"3\"/>") + sections);
        fixture.synthetic = synthetic;
        auto window = fixture.createWindow();
        QVERIFY(window);
        fixture.capture.get()->startPreview();
        QTEST(fixture.capture.get()->preview()->showsTestSignal(), "marked");
        // The label exists and has the same text in every row; only showsTestSignal differs.
        auto *mark = fixture.capture.get()->preview()->findChild<QLabel *>(QStringLiteral("LblTestSignal"));
        QVERIFY(mark);
        QCOMPARE(mark->text(), QStringLiteral("测试信号"));
    }

    void lostSignalIsRetriedAndReported()
    {
        CaptureFixture fixture(baseSections);
        auto window = fixture.createWindow();
        QVERIFY(window);
        CaptureWiring *capture = fixture.capture.get();
        // A short retry interval keeps the repeated reconnection attempts quick.
        capture->setReconnectInterval(30);
        capture->startPreview();
        auto *source = qobject_cast<SyntheticCaptureSource *>(capture->backend());
        QVERIFY(source && source->isRunning());
        // Unplugged: the source fails and cannot start again for a while.
        source->failInitialise(makeError(ErrorCode::CaptureSourceError, QStringLiteral("no such device")));
        source->injectSourceError(makeError(ErrorCode::CaptureSourceError, QStringLiteral("device lost")));
        const QString lost = QStringLiteral("视频信号中断，正在重新连接…");
        QTRY_COMPARE(capture->preview()->statusText(), lost);
        QCOMPARE(window->statusPanes()->message->text(), lost);
        QVERIFY(capture->isReconnecting());
        // At least three initialise calls show that retries continue on their own while the device
        // stays missing.
        QTRY_VERIFY(source->journal().count(QStringLiteral("initialise")) >= 3); // retried by itself
        QVERIFY(!source->isRunning());
        QCOMPARE(capture->preview()->statusText(), lost);
        // Plugged in again: the next attempt brings the video back.
        source->failInitialise(std::nullopt);
        QTRY_VERIFY(source->isRunning());
        QVERIFY(!capture->isReconnecting());
        QVERIFY(capture->preview()->statusText().isEmpty());
        QCOMPARE(window->statusPanes()->message->text(), QStringLiteral("视频信号已恢复"));
        QVERIFY(m_asked.isEmpty());
    }

    void reconnectIsOfferedToEveryUser()
    {
        CaptureFixture fixture(baseSections);
        auto window = fixture.createWindow();
        QVERIFY(window);
        CaptureWiring *capture = fixture.capture.get();
        // The default user lacks B_SysSetup, yet reconnect is still enabled for them.
        QVERIFY(!fixture.station.user().B_SysSetup);
        capture->startPreview();
        auto *source = qobject_cast<SyntheticCaptureSource *>(capture->backend());
        QVERIFY(source);
        QMenu *menu = capture->videoMenu();
        QAction *reconnect = menu->findChild<QAction *>(QStringLiteral("N_ReconnectVideo"));
        QVERIFY(reconnect);
        QCOMPARE(reconnect->text(), QStringLiteral("重新连接视频"));
        QVERIFY(reconnect->isEnabled());
        QVERIFY(capture->reconnectMenuAction->isEnabled());
        const int starts = int(source->journal().count(QStringLiteral("initialise")));
        reconnect->trigger();
        QVERIFY(source->isRunning());
        // One trigger causes exactly one more initialise call and raises no message.
        QCOMPARE(int(source->journal().count(QStringLiteral("initialise"))), starts + 1);
        QVERIFY(m_asked.isEmpty()); // no rights message
    }

    void freezeCaptionFollowsARestartedVideo_data()
    {
        QTest::addColumn<bool>("byError");
        QTest::newRow("restarted after a source error") << true;
        QTest::newRow("restarted by the settings dialog") << false;
    }
    void freezeCaptionFollowsARestartedVideo()
    {
        QFETCH(bool, byError);
        CaptureFixture fixture(baseSections);
        auto window = fixture.createWindow();
        QVERIFY(window);
        CaptureWiring *capture = fixture.capture.get();
        // A short retry interval, so the error row restarts quickly.
        capture->setReconnectInterval(10);
        capture->startPreview();
        // Freezing first sets the caption to "解冻", so the checks below show that it is reset by
        // the restart.
        capture->N_freezClick();
        QCOMPARE(capture->freezeToggleAction->text(), QStringLiteral("解冻"));
        if (byError) {
            auto *source = qobject_cast<SyntheticCaptureSource *>(capture->backend());
            source->injectSourceError(makeError(ErrorCode::CaptureSourceError, QStringLiteral("lost")));
            // Stopped by the error, then started again by the retry.
            QTRY_VERIFY(source->journal().contains(QStringLiteral("stop")) && source->isRunning());
        } else {
            capture->backend()->stop();
            capture->startPreview();
        }
        // Either way of restarting leaves the source unfrozen, the caption "冻结" and the Tag
        // property 0.
        QVERIFY(!capture->backend()->isFrozen());
        QCOMPARE(capture->freezeToggleAction->text(), QStringLiteral("冻结"));
        QCOMPARE(capture->freezeToggleAction->property("Tag").toInt(), 0);
    }

    void openFolderNeedsTheRight_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("without B_inAndOut: refused") << false;
        QTest::newRow("with B_inAndOut: opened through the desktop") << true;
    }
    void openFolderNeedsTheRight()
    {
        QFETCH(bool, right);
        CaptureFixture fixture(baseSections);
        fixture.folder = fixture.examFolder(QStringLiteral("cs/2024/03/05/0931224711"));
        auto window = fixture.createWindow();
        QVERIFY(window);
        CaptureWiring *capture = fixture.capture.get();
        // Disabled even though folder is set, since the action follows onRecordChanged and not the
        // folder callback.
        QVERIFY(!capture->openFolderAction->isEnabled()); // no record yet
        capture->onRecordChanged();
        QAction *open = window->menus()->fileMenu->findChild<QAction *>(QStringLiteral("N_OpenPatientFolder"));
        // When findChild cannot find the action under the file menu, the menu's own action list is
        // searched by object name.
        if (!open) {
            for (QAction *action : window->menus()->fileMenu->actions())
                if (action->objectName() == QLatin1String("N_OpenPatientFolder"))
                    open = action;
        }
        QVERIFY(open);
        QCOMPARE(open->text(), QStringLiteral("打开当前病人文件夹"));
        QVERIFY(open->isEnabled());
        // Set after the window is created and before the trigger, so the check happens when the
        // action runs.
        fixture.station.user().B_inAndOut = right;
        open->trigger();
        if (right) {
            QVERIFY(m_asked.isEmpty());
            // The desktop fake logs "file " followed by the folder it was asked to open.
            QCOMPARE(fixture.desktop.journal, QStringList{QStringLiteral("file ") + fixture.folder});
        } else {
            QCOMPARE(m_asked.size(), 1);
            QCOMPARE(m_asked.first().text, QStringLiteral("    您没有权限来执行此操作！"));
            QVERIFY(fixture.desktop.journal.isEmpty());
        }
    }

    void autoFilledImageSentToAnotherBoxShowsThatBox()
    {
        CaptureFixture fixture(baseSections + QStringLiteral("<report B_useFirstImgToPrintBox=\"True\"/>"));
        fixture.folder = fixture.examFolder(QStringLiteral("cs/2024/03/05/0931224711"));
        auto window = fixture.createWindow();
        QVERIFY(window);
        CaptureWiring *capture = fixture.capture.get();
        capture->startPreview();
        capture->onRecordChanged();
        capture->TB_CapImageClick();
        QTRY_COMPARE(capture->buffer()->count(), 1);
        QCOMPARE(capture->printSlotFile(1), capture->buffer()->at(0).fileName);
        QCOMPARE(capture->buffer()->printCaption(0), QStringLiteral("打印[1]"));
        // The menu of the thumbnail: "打印图片盒[&2]".
        QTRY_VERIFY(capture->strip()->findChild<QLabel *>(QStringLiteral("Tmyimage1")));
        QEvent enter(QEvent::Enter);
        // The Enter event is sent to thumbnail 1 before the menu is used, and the caption change
        // below shows that the menu then acts on that image.
        QApplication::sendEvent(capture->strip()->findChild<QLabel *>(QStringLiteral("Tmyimage1")), &enter);
        capture->strip()->menu()->findChild<QAction *>(QStringLiteral("N21"))->trigger();
        QCOMPARE(capture->printSlotFile(2), capture->buffer()->at(0).fileName);
        QCOMPARE(capture->buffer()->printCaption(0), QStringLiteral("打印[2]"));
        // The tooltip joins the picture number with its new print caption.
        QCOMPARE(capture->strip()->findChild<QLabel *>(QStringLiteral("Tmyimage1"))->toolTip(), QStringLiteral("第 1 幅,打印[2]"));
    }

    void freezeTogglesTheCaption()
    {
        CaptureFixture fixture(baseSections);
        auto window = fixture.createWindow();
        QVERIFY(window);
        CaptureWiring *capture = fixture.capture.get();
        capture->startPreview();
        capture->N_freezClick();
        QVERIFY(capture->backend()->isFrozen());
        QCOMPARE(capture->freezeToggleAction->text(), QStringLiteral("解冻"));
        // Tag mirrors the caption: 1 while frozen, 0 after unfreezing.
        QCOMPARE(capture->freezeToggleAction->property("Tag").toInt(), 1);
        // Enabled by hand so that the trigger is not ignored.
        capture->unfreezeAction->setEnabled(true);
        capture->unfreezeAction->trigger();
        QVERIFY(!capture->backend()->isFrozen());
        QCOMPARE(capture->freezeToggleAction->text(), QStringLiteral("冻结"));
        QCOMPARE(capture->freezeToggleAction->property("Tag").toInt(), 0);
    }

    void cardMenu_data()
    {
        QTest::addColumn<int>("cardType");
        QTest::addColumn<QByteArray>("identity");
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checked");
        // An identity file that switches off B_ShowOK and B_ShowVT330, which leaves Check_Ok and
        // Check_vt330 disabled and unchecked.
        const QByteArray noOk = "[VideoCard]\r\nB_ShowOK=0\r\nB_ShowVT330=0\r\n";
        // Per the rows: type 3 checks Check_DShow, type 5 checks check_vt133, and type 0 leaves
        // Check_vt330 enabled and unchecked.
        QTest::newRow("DirectShow running: checked") << 3 << QByteArray() << "Check_DShow" << true << true;
        QTest::newRow("VT-220 offered, not running") << 3 << QByteArray() << "Check_VT220" << true << false;
        QTest::newRow("OK switched off in identity") << 3 << noOk << "Check_Ok" << false << false;
        QTest::newRow("VT-330 switched off") << 3 << noOk << "Check_vt330" << false << false;
        QTest::newRow("VT-330 never checked") << 0 << QByteArray() << "Check_vt330" << true << false;
        // B_ShowDataPath=0 in the identity file disables the HD capture item.
        QTest::newRow("HD card follows B_ShowDataPath") << 3 << QByteArray("[VideoCard]\r\nB_ShowDataPath=0\r\n")
                                                       << "Check_HDcaptureDGC133" << false << false;
        QTest::newRow("VT-133 configured: checked") << 5 << QByteArray() << "check_vt133" << true << true;
    }
    void cardMenu()
    {
        QFETCH(int, cardType);
        QFETCH(QByteArray, identity);
        QFETCH(QString, item);
        CaptureFixture fixture(QStringLiteral("<VideoCard type=\"%1\"/>").arg(cardType), identity);
        auto window = fixture.createWindow();
        QVERIFY(window);
        QMenu *menu = fixture.capture.get()->videoMenu();
        QCOMPARE(menu->objectName(), QStringLiteral("videowindow_pop"));
        // Emitted by hand so the menu updates its items' states as it would just before opening.
        Q_EMIT menu->aboutToShow();
        auto action = menu->findChild<QAction *>(item);
        QVERIFY(action);
        QTEST(action->isEnabled(), "enabled");
        QTEST(action->isChecked(), "checked");
    }

    void cardChoiceNeedsTheSetupRight_data()
    {
        QTest::addColumn<bool>("right");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("storedType");
        QTest::newRow("without B_SysSetup: refused") << false << QStringLiteral("权限管理") << 3;
        // Without the right, one message titled "权限管理" appears and the stored type stays 3. With
        // it, a message titled "切换视频采集卡" appears and config.xml stores type 1 for the next start.
        QTest::newRow("with B_SysSetup: stored for the next start") << true << QStringLiteral("切换视频采集卡") << 1;
    }
    void cardChoiceNeedsTheSetupRight()
    {
        QFETCH(bool, right);
        CaptureFixture fixture(baseSections);
        auto window = fixture.createWindow();
        QVERIFY(window);
        fixture.station.user().B_SysSetup = right;
        QMenu *menu = fixture.capture.get()->videoMenu();
        menu->findChild<QAction *>(QStringLiteral("Check_Ok"))->trigger();
        QCOMPARE(m_asked.size(), 1);
        QTEST(m_asked.first().title, "title");
        TSystemParams reread;
        // The config is read back from disk, so the check covers what was written to the file, not
        // values held in memory.
        QVERIFY(reread.LoadFromFile(fixture.dir.filePath(QStringLiteral("config.xml"))).ok());
        QTEST(reread.ReadInteger(QStringLiteral("/config/VideoCard"), QStringLiteral("type"), -1).valueOr(-1), "storedType");
        // The running back end stays, and so does its check mark.
        QVERIFY(menu->findChild<QAction *>(QStringLiteral("Check_DShow"))->isChecked());
        QVERIFY(!menu->findChild<QAction *>(QStringLiteral("Check_Ok"))->isChecked());
    }

    void videoSettingsNeedTheSetupRight()
    {
        // The default user lacks B_SysSetup, so the settings action only raises the rights
        // message.
        CaptureFixture fixture(baseSections);
        auto window = fixture.createWindow();
        QVERIFY(window);
        fixture.capture.get()->videoSettingsMenuAction->trigger();
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().text, QStringLiteral("    您没有权限来执行此操作！"));
    }

    void videoSettingsOpenTheBackEndsDialog_data()
    {
        QTest::addColumn<QString>("sections");
        QTest::addColumn<bool>("synthetic");
        // With the synthetic source, its own settings are recorded as one "settings" journal entry
        // and the delay stays at the configured 2000 ms.
        QTest::addColumn<QString>("dialog"); // empty: the back end shows its own
        QTest::newRow("synthetic source: its own") << QString() << true << QString();
#ifdef SONODESK_HAVE_GST
        QTest::newRow("GStreamer source: DS视频设置")
            << QStringLiteral("<VideoGrabber S_GstSource=\"videotestsrc is-live=true\"/>") << false
            << QStringLiteral("TDSVideoSetForm");
#endif
    }
    void videoSettingsOpenTheBackEndsDialog()
    {
        QFETCH(QString, sections);
        QFETCH(bool, synthetic);
        QFETCH(QString, dialog);
        CaptureFixture fixture(baseSections + sections);
        fixture.synthetic = synthetic;
        auto window = fixture.createWindow();
        QVERIFY(window);
        CaptureWiring *capture = fixture.capture.get();
        fixture.station.user().B_SysSetup = true;
        // The dialog that opens takes a new capture delay and is accepted (the timer ends
        // with this test when no dialog opens).
        QString opened;
        // A zero-delay single shot fires inside the modal loop started by the trigger; when no
        // dialog is open it does nothing.
        QTimer answer;
        answer.setSingleShot(true);
        connect(&answer, &QTimer::timeout, this, [&opened] {
            QWidget *modal = QApplication::activeModalWidget();
            auto *form = qobject_cast<QDialog *>(modal);
            if (!form)
                return;
            opened = form->objectName();
            // Only a dialog with an EdtCapDelay field gets the new 1500 ms delay before it is
            // accepted.
            if (auto *delay = form->findChild<QLineEdit *>(QStringLiteral("EdtCapDelay")))
                delay->setText(QStringLiteral("1500"));
            form->accept();
        });
        answer.start(0);
        capture->videoSettingsMenuAction->trigger();
        QCOMPARE(opened, dialog);
        if (dialog.isEmpty()) {
            auto *source = qobject_cast<SyntheticCaptureSource *>(capture->backend());
            QVERIFY(source);
            QCOMPARE(source->journal().count(QStringLiteral("settings")), 1);
            QVERIFY(m_asked.isEmpty());
            QCOMPARE(capture->controller()->settings().captureDelayMs, 2000);
            return;
        }
        // The accepted delay is the one the next capture waits, and the source runs again.
        QVERIFY(m_asked.isEmpty());
        QCOMPARE(capture->settings().captureDelayMs, 1500);
        // The accepted delay reaches both the wiring's settings and the controller, and the source
        // is running again afterwards.
        QCOMPARE(capture->controller()->settings().captureDelayMs, 1500);
        QVERIFY(capture->backend()->isRunning());
    }

    // A feature that holds pictures elsewhere takes the button's presses while it is
    // active, with or without an open examination; the examination gets nothing.
    void redirectTakesThePresses()
    {
        CaptureFixture fixture(baseSections);
        auto window = fixture.createWindow();
        QVERIFY(window);
        CaptureWiring *capture = fixture.capture.get();
        capture->startPreview();
        capture->onRecordChanged();
        QAction *button = window->commands().action(QStringLiteral("TB_CapImage"));
        bool active = false;
        int taken = 0;
        // The first callback says whether the redirect is active, and the second takes each press
        // while it is.
        capture->setCaptureRedirect([&active] { return active; }, [&taken] { ++taken; });
        QVERIFY(!button->isEnabled());
        active = true;
        // The commands are refreshed by hand, since changing active alone does not re-evaluate the
        // button.
        window->commands().refresh();
        QVERIFY(button->isEnabled());
        button->trigger();
        QCOMPARE(taken, 1);

        fixture.folder = fixture.examFolder(QStringLiteral("cs/2024/03/05/0931224711"));
        capture->onRecordChanged();
        button->trigger();
        QCOMPARE(taken, 2);
        QTest::qWait(50);
        QVERIFY(!capture->controller()->isBusy());
        // Redirected presses start no capture and file no picture anywhere under the image root.
        QCOMPARE(filesBelow(fixture.imageRoot()), 0);

        // Inactive: the examination's capture again.
        active = false;
        window->commands().refresh();
        button->trigger();
        QTRY_COMPARE(capture->buffer()->count(), 1);
        QCOMPARE(taken, 2);
        // Without an examination the button waits again.
        fixture.folder.clear();
        // Waits for the normal capture to finish before leaving the record, so the button's state
        // is judged while the controller is idle.
        QTRY_VERIFY(!capture->controller()->isBusy());
        capture->onRecordChanged();
        QVERIFY(!button->isEnabled());
    }

    void splitCapture_data()
    {
        QTest::addColumn<bool>("marked");
        QTest::addColumn<QString>("subPath");
        QTest::addColumn<bool>("refused");
        // Rows: no mark, a mark with an empty sub-path whose folder would be the bare image root,
        // a valid other record, and a ".." path reported as UnsafePath.
        QTest::newRow("no capture target: refused") << false << QString() << true;
        QTest::newRow("target without sub-path: refused, not into the root") << true << QString() << true;
        QTest::newRow("target of another record: into its folder") << true << QStringLiteral("\\cs\\2024\\03\\05\\1111") << false;
        // The room marks refuse a stored path that leaves the image root; the capture
        // went into the bare root.
        QTest::newRow("unsafe stored path: refused, not into the root") << true << QStringLiteral("..\\..\\etc") << true;
    }
    void splitCapture()
    {
        QFETCH(bool, marked);
        QFETCH(QString, subPath);
        QFETCH(bool, refused);
        CaptureFixture fixture(baseSections + QStringLiteral("<WriteReport B_capRptStatusSplite=\"True\"/>"));
        fixture.folder = fixture.examFolder(QStringLiteral("cs/2024/03/05/0931224711"));
        // An empty sub-path points at the bare image root, which must receive nothing.
        const QString targetFolder = subPath.isEmpty() ? fixture.imageRoot() : fixture.examFolder(QStringLiteral("cs/2024/03/05/1111"));
        const bool unsafe = subPath.contains(QLatin1String(".."));
        if (marked && !unsafe)
            fixture.target = CaptureTarget{QStringLiteral("cs-2"), QStringLiteral("张三"), subPath, targetFolder, 0};
        if (unsafe)
            fixture.targetError = makeError(ErrorCode::UnsafePath, subPath);
        auto window = fixture.createWindow();
        QVERIFY(window);
        CaptureWiring *capture = fixture.capture.get();
        QSignalSpy counted(capture, &CaptureWiring::captureTargetCaptured);
        capture->startPreview();
        capture->onRecordChanged();
        capture->TB_CapImageClick();
        if (refused) {
            QCOMPARE(m_asked.size(), 1);
            // The unsafe row raises "图像路径出错"; both other refusals raise the "没有采集目标病例" message.
            QCOMPARE(m_asked.first().text, unsafe ? QStringLiteral("图像路径出错") : QStringLiteral("没有采集目标病例,请先设置采集状态!"));
            // The wait gives a wrongly started capture time to write a file before the count is
            // taken.
            QTest::qWait(50);
            QCOMPARE(filesBelow(fixture.imageRoot()), 0);
            QVERIFY(!capture->controller()->isBusy());
            return;
        }
        QTRY_COMPARE(counted.size(), 1);
        // The signal's CaptureTarget reports the new count of 1 for the marked record.
        const CaptureTarget target = counted.first().first().value<CaptureTarget>();
        QCOMPARE(target.imageCount, 1);
        QCOMPARE(QDir(targetFolder).entryList({QStringLiteral("c*.jpg")}, QDir::Files).size(), 1);
        QCOMPARE(capture->buffer()->count(), 0); // the shown record's buffer is untouched
        QVERIFY(fixture.logHasTitle(QStringLiteral("[多态采集]")));
    }

    void cardWithoutBackEndShowsTheDemoPicture()
    {
        // Card type 1 with synthetic off has no back end in this build, so creating the window
        // raises a single message calling the card unusable and logs a "采集卡" entry.
        CaptureFixture fixture(QStringLiteral("<VideoCard type=\"1\"/>"));
        fixture.synthetic = false;
        auto window = fixture.createWindow();
        QVERIFY(window);
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked.first().text.contains(QStringLiteral("使用ok系列采集卡")));
        QVERIFY(m_asked.first().text.contains(QStringLiteral("不可用")));
        QVERIFY(fixture.logHasTitle(QStringLiteral("采集卡")));
        // The demo panel only becomes visible once the window is shown.
        window->show();
        QVERIFY(window->capturePage()->demoPanel->isVisible());
        QVERIFY(!window->capturePage()->demoPanel->pixmap().isNull());
        // The still picture is never filed as a patient image.
        fixture.folder = fixture.examFolder(QStringLiteral("cs/x/1"));
        fixture.capture.get()->onRecordChanged();
        fixture.capture.get()->TB_CapImageClick();
        // Capturing with no back end fails with "采集图像失败!" and never files the demo picture.
        QTRY_COMPARE(m_asked.size(), 2);
        QCOMPARE(m_asked.last().text, QStringLiteral("采集图像失败!"));
        QCOMPARE(filesBelow(fixture.imageRoot()), 0);
    }
};

QTEST_MAIN(tst_CaptureWiring)
#include "tst_CaptureWiring.moc"
