/*
 * Runs the whole station end to end, with a live GStreamer test source in place of a capture card.
 * Each test builds a new station in a fixture database and starts the assembly with fake services
 * and an armed login answer. It waits for the shown examination to open, then drives commands
 * looked up by name in the window's registry. The first test records through the toolbar and
 * foot-switch actions, saves, changes record and exits, checking folders, stored paths and the
 * sound journal. The second plays a finished recording back and grabs stills into the examination.
 * Both skip when the build has no GStreamer or it cannot start.
 */
#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "app/TSystemParams.h"
#include "capture/CaptureKeys.h"
#include "records/CurrentExamination.h"
#include "support/StationLogin.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"
#include "window/CommandRegistry.h"
#include "window/StationAssembly.h"
#include "window/Tmainform.h"
#include "capture/CaptureBuffer.h"
#include "capture/CaptureController.h"
#include "window/features/capture/CaptureWiring.h"
#include "window/features/recording/VideoPlaybackPanel.h"
#include "window/features/recording/VideoRecorderForm.h"
#include "window/features/records/RecordWiring.h"

#ifdef SONODESK_HAVE_GST
#include "capture/cards/GstCaptureSource.h"
#include <gst/gst.h>
#endif

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

using namespace sd;
using sd::test::answerLogin;
using sd::test::DatabaseFixture;

#ifdef SONODESK_HAVE_GST
#include "support/PlayedDuration.h"
#endif

namespace {


#ifdef SONODESK_HAVE_GST
using test::playedDurationMs;
#endif

// Normalises a path for comparison by turning backslashes into slashes and chopping every trailing
// slash, so "C:\v\1\" and "C:/v/1" both become "C:/v/1"; an empty path stays empty and "/" becomes
// "".
QString slashes(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace

// Recording in the whole station: "视频录像" opens the recorder, the foot switch's start
// action records the shown examination into its recording folder with its tones, the
// save stores the recording path, and showing another record ends the file first.
class tst_RecordingEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PasswordHash::useMinimumCostForTests(); }
    // Resets the global Messages responder and log to null after every test, so no handler from
    // one test answers messages in the next.
    void cleanup()
    {
        Messages::setResponder(nullptr);
        Messages::setLog(nullptr);
    }
    // Each data function adds one row per database backend the fixture offers, so each test runs
    // once per backend.
    void recordThenNextPatient_data() { DatabaseFixture::addBackendRows(); }
    void recordThenNextPatient();
    void playbackStillGoesIntoTheExamination_data() { DatabaseFixture::addBackendRows(); }
    void playbackStillGoesIntoTheExamination();
};

void tst_RecordingEndToEnd::recordThenNextPatient()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    // A failed GStreamer start skips the test rather than failing it, as does a build without
    // GStreamer.
    if (!GstCaptureSource::ensureGstreamer().ok())
        QSKIP("GStreamer cannot start here");
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    test::NewStation setup;
    // The made value is what assembly.start receives; on failure the error's log text becomes the
    // failure message.
    const Result<QString> made = setup.make(db);
    QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().logText()));

    // messages.texts collects every message shown, and it is joined into the failure text of the
    // checks below.
    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    test::FakeStationServices fakes;
    MainformServices services = fakes.services();
    // The capture backend factory is replaced by a live 320x240, 25 frames per second
    // videotestsrc, so recording runs without a card; is-live makes the source produce frames at
    // real-time pace.
    services.capture.createBackend = [] {
        GstSourceSettings settings;
        settings.sourceDescription =
            QStringLiteral("videotestsrc is-live=true ! video/x-raw,width=320,height=240,framerate=25/1");
        return std::unique_ptr<CaptureBackend>(std::make_unique<GstCaptureSource>(settings, nullptr));
    };

    Station station;
    StationAssembly assembly(station, services);
    // Armed before start, so the login asked for during start gets the answer "m".
    answerLogin(this, QStringLiteral("m"));
    QVERIFY2(assembly.start(made.value()), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    Tmainform &window = *assembly.window();
    CurrentExamination &examination = *assembly.records().examination();
    // The examination opens asynchronously after start, so the check polls for up to 10 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(examination.isOpen(), 10000);
    const qlonglong id = examination.id();
    const QString videoFolder = examination.videoFolder();
    QVERIFY(!videoFolder.isEmpty());
    // The recording folder must be a different folder from the image folder once slashes and
    // trailing separators are normalised.
    QVERIFY(slashes(videoFolder) != slashes(examination.imageFolder()));

    CommandRegistry &commands = window.commands();
    QVERIFY(commands.action(QStringLiteral("TB_Record"))->isEnabled());
    commands.action(QStringLiteral("TB_Record"))->trigger();
    // The recorder is found by its object name; it is hidden straight away so that the visibility
    // check after the start action proves that the action shows it again.
    auto *form = window.findChild<VideoRecorderForm *>(QStringLiteral("TRecordForm"));
    QVERIFY(form);
    QVERIFY(form->isVisible());
    form->hide();

    // The foot switch's start: tones, the window at its place, recording.
    QTRY_VERIFY_WITH_TIMEOUT(commands.action(QStringLiteral("ActRecord_Start"))->isEnabled(), 5000);
    QVERIFY(!commands.action(QStringLiteral("ActRecord_Stop"))->isEnabled());
    // The sound journal is cleared here so that only the tones of this start are compared below.
    fakes.sound.journal.clear();
    commands.action(QStringLiteral("ActRecord_Start"))->trigger();
    QVERIFY(form->isRecording());
    QVERIFY(form->isVisible());
    // Starting places the recorder at the fixed point (1, 560) and marks the examination as having
    // unsaved edits.
    QCOMPARE(form->pos(), QPoint(1, 560));
    QVERIFY(!commands.action(QStringLiteral("ActRecord_Start"))->isEnabled());
    QVERIFY(commands.action(QStringLiteral("ActRecord_Stop"))->isEnabled());
    QVERIFY(examination.unsaved());
    // The three tone entries must appear in this exact order within 3 seconds.
    QTRY_COMPARE_WITH_TIMEOUT(fakes.sound.journal,
                              (QStringList{QStringLiteral("tone 900 400"), QStringLiteral("tone 900 100"),
                                           QStringLiteral("tone 900 100")}),
                              3000);
    QTRY_COMPARE_WITH_TIMEOUT(form->statusText(), QStringLiteral("正在录像"), 5000);
    // The 1.2 seconds of recording give the file enough content for the played duration check of
    // at least 500 ms further down.
    QTest::qWait(1200);

    // The save stores the recording path with the record.
    commands.action(QStringLiteral("TB_Save"))->trigger();
    QVERIFY2(!examination.unsaved(), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    {
        SqlStatement row(db.connection(), QStringLiteral("row"), QStringLiteral("SELECT RecordPath FROM patient WHERE id = :id"));
        row.bind(QStringLiteral("id"), id);
        QVERIFY(row.exec().ok());
        QVERIFY(row.next());
        const QString stored = slashes(row.text(QStringLiteral("RecordPath")));
        QVERIFY(!stored.isEmpty());
        // The stored path may be a tail of the folder rather than the whole of it, so only a
        // suffix match is required, after both sides are normalised.
        QVERIFY2(slashes(videoFolder).endsWith(stored), qPrintable(stored + QStringLiteral(" / ") + videoFolder));
    }
    // Saving the record does not stop a running recording.
    QVERIFY(form->isRecording());

    // Another record: the file ends first, complete, in the first record's folder.
    commands.action(QStringLiteral("TB_New"))->trigger();
    // A new record counts as shown once it is open with an id different from the first record's.
    QTRY_VERIFY_WITH_TIMEOUT(examination.isOpen() && examination.id() != id, 10000);
    QVERIFY(!form->isRecording());
    const QStringList files = QDir(videoFolder).entryList(QDir::Files);
    // Exactly one file is left in the first record's folder, and none in the new one, so the file
    // was closed before the record changed.
    QCOMPARE(files.size(), qsizetype(1));
    // The station's card type gives the extension.
    const int cardType = station.settings().read(captureKeys().cardType).valueOr(0);
    QVERIFY2(files.first().endsWith(RecordingFiles::extensionFor(cardType)), qPrintable(files.first()));
    QVERIFY(playedDurationMs(QDir(videoFolder).filePath(files.first())) >= 500);
    QVERIFY(QDir(examination.videoFolder()).entryList(QDir::Files).isEmpty());

    // The stop action with a new recording of the new record.
    commands.action(QStringLiteral("ActRecord_Start"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(form->statusText(), QStringLiteral("正在录像"), 5000);
    fakes.sound.journal.clear();
    // The spy is created before the stop is triggered, so the finished emission cannot be missed.
    QSignalSpy finished(form, &VideoRecorderForm::finished);
    commands.action(QStringLiteral("ActRecord_Stop"))->trigger();
    QVERIFY(!form->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 6000);
    // The second argument of finished carries the Status of the recording, which must be ok.
    QVERIFY(finished.first().at(1).value<Status>().ok());
    QTRY_COMPARE_WITH_TIMEOUT(fakes.sound.journal, QStringList(3, QStringLiteral("tone 900 100")), 3000);
    QCOMPARE(QDir(examination.videoFolder()).entryList(QDir::Files).size(), qsizetype(1));

    // A recording running at exit is finished with the station.
    commands.action(QStringLiteral("ActRecord_Start"))->trigger();
    QTRY_COMPARE_WITH_TIMEOUT(form->statusText(), QStringLiteral("正在录像"), 5000);
    // The file name is read before exit, because the window is closed afterwards.
    const QString lastFile = form->fileName();
    commands.action(QStringLiteral("TB_Exit"))->trigger();
    QTRY_VERIFY(!window.isVisible());
    // Closing the window ends the running recording; the file must then yield a played duration of
    // zero or more.
    assembly.closeWindow();
    QVERIFY(playedDurationMs(lastFile) >= 0);
#endif
}

// A recording of the shown examination played back in "录像控制": "采集图像" files the
// shown picture as the examination's still (file, thumbnail, count), and refuses while
// another station holds the record.
void tst_RecordingEndToEnd::playbackStillGoesIntoTheExamination()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    if (!GstCaptureSource::ensureGstreamer().ok())
        QSKIP("GStreamer cannot start here");
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    test::NewStation setup;
    const Result<QString> made = setup.make(db);
    QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().logText()));

    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    test::FakeStationServices fakes;
    MainformServices services = fakes.services();
    services.capture.createBackend = [] {
        GstSourceSettings settings;
        settings.sourceDescription =
            QStringLiteral("videotestsrc is-live=true pattern=ball ! video/x-raw,width=320,height=240,framerate=25/1");
        return std::unique_ptr<CaptureBackend>(std::make_unique<GstCaptureSource>(settings, nullptr));
    };
    Station station;
    StationAssembly assembly(station, services);
    answerLogin(this, QStringLiteral("m"));
    QVERIFY2(assembly.start(made.value()), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    Tmainform &window = *assembly.window();
    CurrentExamination &examination = *assembly.records().examination();
    QTRY_VERIFY_WITH_TIMEOUT(examination.isOpen(), 10000);
    // The capture wiring is looked up in the assembly; its buffer count and backend state drive
    // the checks below.
    CaptureWiring *capture = assembly.find<CaptureWiring>();
    QVERIFY(capture);
    // With debounce set to 0, grab clicks made close together are not held back.
    capture->controller()->settings().debounceMs = 0;

    window.commands().action(QStringLiteral("TB_Record"))->trigger();
    auto *form = window.findChild<VideoRecorderForm *>(QStringLiteral("TRecordForm"));
    QVERIFY(form);
    // Recording starts only once the backend reports running, otherwise there would be no frames
    // to record.
    QTRY_VERIFY_WITH_TIMEOUT(capture->backend() && capture->backend()->isRunning(), 5000);
    form->startRecording();
    QTRY_COMPARE_WITH_TIMEOUT(form->statusText(), QStringLiteral("正在录像"), 5000);
    QTest::qWait(1500);
    QSignalSpy finished(form, &VideoRecorderForm::finished);
    // The 1.5 seconds of recording before the stop leave enough frames for playback and a step
    // forward.
    form->stopRecording();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 6000);
    const QString recorded = form->fileName();

    // Menu "回放": the panel under the recorder.
    QVERIFY(form->playbackAction->isEnabled());
    form->playbackAction->trigger();
    QVERIFY(form->isPlaybackShown());
    VideoPlaybackPanel *panel = form->playbackPanel();
    QStringList offeredFolders;
    // The chooser stub replaces the file dialog: it records each folder offered and always returns
    // the file just recorded.
    panel->setFileChooser([&](const QString &folder) {
        offeredFolders.append(folder);
        return recorded;
    });
    QTest::mouseClick(panel->openButton, Qt::LeftButton);
    // The panel offers exactly the examination's recording folder, once.
    QCOMPARE(offeredFolders, QStringList{examination.videoFolder()});
    QCOMPARE(panel->stateText(), QStringLiteral(" 正在播放 "));
    // One step forward leaves the player with a current frame to grab.
    QTest::mouseClick(panel->stepForwardButton, Qt::LeftButton);

    const QString imageFolder = examination.imageFolder();
    // The still count before the grab is taken so the checks below are relative to it.
    const int before = capture->buffer()->count();
    messages.texts.clear();
    QTest::mouseClick(panel->grabButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(capture->buffer()->count(), before + 1, 5000);
    // Stills are matched by the c*.jpg pattern, and their number on disk must follow the buffer
    // count.
    const QStringList stills = QDir(imageFolder).entryList({QStringLiteral("c*.jpg")}, QDir::Files);
    QCOMPARE(stills.size(), qsizetype(before + 1));
    QVERIFY(CaptureBuffer::isCaptureFileName(stills.last()));
    // The filed still has the size of the player's current frame, here 320x240.
    QCOMPARE(QImage(QDir(imageFolder).filePath(stills.last())).size(), panel->player()->currentFrame().size());
    QVERIFY(examination.unsaved());
    // The grab shows no message and does not add anything to the recording folder.
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    // The recording folder keeps the recording alone.
    QCOMPARE(QDir(examination.videoFolder()).entryList(QDir::Files), QStringList{QFileInfo(recorded).fileName()});

    // Another station holds the record: nothing is filed.
    examination.setLock(RecordLock::ByOther, QStringLiteral("other"));
    QTest::mouseClick(panel->grabButton, Qt::LeftButton);
    QCOMPARE(messages.texts, QStringList{QStringLiteral("当前病人已被其它用户打开，当前编辑内容不允许被保存!")});
    // The short wait gives an asynchronous grab time to land, so the unchanged count proves that
    // nothing was filed.
    QTest::qWait(300);
    QCOMPARE(capture->buffer()->count(), before + 1);
    // The record lock is handed back to this station before the next patient is opened.
    examination.setLock(RecordLock::Own);

    // The next patient: the last one's video gives it no still.
    const qlonglong first = examination.id();
    window.commands().action(QStringLiteral("TB_New"))->trigger();
    QTRY_VERIFY_WITH_TIMEOUT(examination.isOpen() && examination.id() != first, 10000);
    // Changing record stops the player, so a grab for the new patient finds no frame and reports
    // "采集图像失败!" without filing a still.
    QCOMPARE(panel->player()->state(), VideoPlayer::State::Stopped);
    messages.texts.clear();
    QTest::mouseClick(panel->grabButton, Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(messages.texts, QStringList{QStringLiteral("采集图像失败!")}, 5000);
    QVERIFY(QDir(examination.imageFolder()).entryList({QStringLiteral("c*.jpg")}, QDir::Files).isEmpty());
#endif
}

// QTEST_MAIN supplies main, creating the application object the widgets need before running the
// test slots.
QTEST_MAIN(tst_RecordingEndToEnd)
#include "tst_RecordingEndToEnd.moc"
