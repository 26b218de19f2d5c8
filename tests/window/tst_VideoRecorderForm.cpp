/*
 * Runs VideoRecorderForm against live capture back ends and checks the buttons, the status and
 * elapsed texts, the files written and how long they play. RecorderFixture supplies the form's
 * Context as lambdas over its own members, so a test changes the card type, folder or clock just
 * by assigning the field. The clock stays fixed, which makes every file name predictable. A test
 * starts recording, polls for the recording status, waits, stops, and waits on the finished signal
 * before measuring the file with test::playedDurationMs. Only refusedStartsSayWhyAndLeaveNothing
 * runs without GStreamer.
 */
#include "app/Messages.h"
#include "app/RunLog.h"
#include "capture/CaptureBackendRegistry.h"
#include "capture/DemoCaptureSource.h"
#include "capture/SyntheticCaptureSource.h"
#include "capture/cards/CaptureCards.h"
#include "support/MessageRecorder.h"
#include "window/features/recording/VideoRecorderForm.h"

#ifdef SONODESK_HAVE_GST
#include "capture/cards/GstCaptureSource.h"
#include "capture/cards/GstVideoPlayer.h"
#include <gst/gst.h>
#endif

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace sd;

#ifdef SONODESK_HAVE_GST
#include "support/PlayedDuration.h"
#endif

namespace {

#ifdef SONODESK_HAVE_GST
std::unique_ptr<CaptureBackend> livePattern()
{
    GstSourceSettings settings;
    // A live test pattern at 320 by 240 and 25 frames per second, so recording time follows the
    // wall clock.
    settings.sourceDescription =
        QStringLiteral("videotestsrc is-live=true ! video/x-raw,width=320,height=240,framerate=25/1");
    return std::make_unique<GstCaptureSource>(settings, nullptr);
}

using test::playedDurationMs;
#endif

// The live video of a kind of back end: a GStreamer pipeline records on its own branch,
// a frame-slot back end (the boards without a pipeline) from its frames.
enum class SourceKind { Pipeline, Frames };

std::unique_ptr<CaptureBackend> liveSource(SourceKind kind)
{
#ifdef SONODESK_HAVE_GST
    // Without GStreamer both kinds give the synthetic frame source, and Q_UNUSED keeps the
    // parameter quiet in that build.
    if (kind == SourceKind::Pipeline)
        return livePattern();
#endif
    Q_UNUSED(kind);
    return std::make_unique<SyntheticCaptureSource>(QSize(320, 240), 40);
}

// The back ends and recorders of the build.
const CaptureBackendRegistry &buildCards()
{
    // One registry shared by every fixture; the static bool's initialiser registers the cards
    // once, on the first call.
    static CaptureBackendRegistry registry;
    static const bool filled = [] {
        registerCaptureCards(registry);
        return true;
    }();
    Q_UNUSED(filled);
    return registry;
}

qint64 labelMs(const QString &text)
{
    const QTime time = QTime::fromString(text, QStringLiteral("hh:mm:ss"));
    // Returns -1 for text that is not hh:mm:ss; no whole-second length equals -1, so a bad label
    // fails the comparisons.
    return time.isValid() ? time.msecsSinceStartOfDay() : -1;
}

// The recorder on a back end, with a recording folder and a fixed clock.
struct RecorderFixture
{
    QTemporaryDir dir;
    QString folder = dir.filePath(QStringLiteral("video/20260105/0001"));
    std::unique_ptr<CaptureBackend> backend;
    // Card type 3 records .avi and type 0 records .wmv, as the data rows of the first test show.
    int cardType = 3;
    // 09:05:07: every recording started on this clock is named 090507 plus the card's extension.
    QTime now{9, 5, 7};
    // Counts calls of recordEdited, that is, how often the form changed the record.
    int edits = 0;
    RunLog log;
    std::unique_ptr<VideoRecorderForm> form;

    explicit RecorderFixture(std::unique_ptr<CaptureBackend> source)
        : backend(std::move(source))
    {
        QDir().mkpath(folder);
        VideoRecorderForm::Context context;
        // Each lambda reads its member at call time, so setting cardType after construction, as
        // recordingPlaysAsLongAsTheLabelSays does, still takes effect.
        context.backend = [this] { return backend.get(); };
        context.folder = [this] { return folder; };
        context.cardType = [this] { return cardType; };
        context.clock = [this] { return now; };
        context.recordEdited = [this] { ++edits; };
        context.backends = &buildCards();
        context.log = &log;
        form = std::make_unique<VideoRecorderForm>(std::move(context));
    }
    // Only files, sorted by name; '.' sorts before '_', so 090507.avi lists before 090507_1.avi.
    QStringList files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
};

} // namespace

class tst_VideoRecorderForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void recordingPlaysAsLongAsTheLabelSays_data();
    void recordingPlaysAsLongAsTheLabelSays();
    void lostFramesDoNotShortenTheFile();
    void twoStartsInOneSecondKeepBoth();
    void pauseStopsTheClockAndTheFile_data();
    void pauseStopsTheClockAndTheFile();
    void sourceStoppingEndsTheFile_data();
    void sourceStoppingEndsTheFile();
    void refusedStartsSayWhyAndLeaveNothing_data();
    void refusedStartsSayWhyAndLeaveNothing();
    void finishNowCompletesTheFile();
};

void tst_VideoRecorderForm::initTestCase()
{
#ifdef SONODESK_HAVE_GST
    // A QSKIP here skips every test of the class, including the one that needs no GStreamer.
    if (!GstCaptureSource::ensureGstreamer().ok())
        QSKIP("GStreamer cannot start here");
#endif
}

void tst_VideoRecorderForm::recordingPlaysAsLongAsTheLabelSays_data()
{
    QTest::addColumn<int>("cardType");
    QTest::addColumn<QString>("name");
    QTest::newRow("type 3") << 3 << "090507.avi";
    QTest::newRow("type 0") << 0 << "090507.wmv";
}

void tst_VideoRecorderForm::recordingPlaysAsLongAsTheLabelSays()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    QFETCH(int, cardType);
    QFETCH(QString, name);
    RecorderFixture fixture(livePattern());
    QVERIFY(fixture.backend->initialise().ok());
    fixture.cardType = cardType;
    VideoRecorderForm &form = *fixture.form;
    form.show();
    // Before recording only start can be pressed.
    QVERIFY(form.startButton->isEnabled());
    QVERIFY(!form.pauseButton->isEnabled());
    QVERIFY(!form.stopButton->isEnabled());

    QTest::mouseClick(form.startButton, Qt::LeftButton);
    QVERIFY(form.isRecording());
    QCOMPARE(fixture.edits, 1); // the save stores the recording path
    QVERIFY(!form.startButton->isEnabled());
    QVERIFY(form.stopButton->isEnabled());
    // The status is polled because it changes after the start returns.
    QTRY_COMPARE_WITH_TIMEOUT(form.statusText(), QStringLiteral("正在录像"), 5000);
    // About 2.6 s of recording, so the label is well past 00:00:00.
    QTest::qWait(2600);
    QSignalSpy finished(&form, &VideoRecorderForm::finished);
    QTest::mouseClick(form.stopButton, Qt::LeftButton);
    QVERIFY(!form.stopButton->isEnabled()); // until the file is complete
    // Completing the file takes time after the click; the finished signal marks the file complete.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 6000);
    QCOMPARE(form.statusText(), QStringLiteral("已停止"));
    QVERIFY(form.startButton->isEnabled());
    QVERIFY(!form.pauseButton->isEnabled());

    QCOMPARE(fixture.files(), QStringList{name});
    // The label shows the recorded time in whole seconds.
    QCOMPARE(labelMs(form.elapsedText()), form.elapsedMs() / 1000 * 1000);
    const qint64 played = playedDurationMs(QDir(fixture.folder).filePath(name));
    // The file must play within a second of the time the form counted.
    QVERIFY2(qAbs(played - form.elapsedMs()) < 1000,
             qPrintable(QStringLiteral("played %1 ms, recorded %2 ms").arg(played).arg(form.elapsedMs())));
    // The station's own player, fresh, plays it as long as the label said.
    GstVideoPlayer player(true);
    const Status opened = player.open(QDir(fixture.folder).filePath(name));
    QVERIFY2(opened.ok(), qPrintable(opened ? QString() : opened.error().logText()));
    // The fresh player's duration is held against the label, which trails elapsedMs by up to one
    // second of truncation.
    QVERIFY2(qAbs(player.durationMs() - labelMs(form.elapsedText())) < 1000,
             qPrintable(QStringLiteral("player %1 ms, label %2").arg(player.durationMs()).arg(form.elapsedText())));
#endif
}

// A source that loses frames (a busy machine, a weak signal): the file still plays as
// long as the recording ran, not as long as its frames would at the frame rate.
void tst_VideoRecorderForm::lostFramesDoNotShortenTheFile()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    GstSourceSettings settings;
    settings.sourceDescription = QStringLiteral(
        "videotestsrc is-live=true ! video/x-raw,width=320,height=240,framerate=25/1 ! identity drop-probability=0.5");
    RecorderFixture fixture(std::make_unique<GstCaptureSource>(settings, nullptr));
    QVERIFY(fixture.backend->initialise().ok());
    VideoRecorderForm &form = *fixture.form;
    form.startRecording();
    QTRY_COMPARE_WITH_TIMEOUT(form.statusText(), QStringLiteral("正在录像"), 5000);
    QTest::qWait(3000);
    QSignalSpy finished(&form, &VideoRecorderForm::finished);
    form.stopRecording();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 6000);
    const qint64 played = playedDurationMs(QDir(fixture.folder).filePath(QStringLiteral("090507.avi")));
    // After 3 s about 75 frames are sent and about 37 kept; timed by frame count at 25 per second
    // they would play only about 1.5 s, yet the file must stay within a second of elapsedMs.
    QVERIFY2(qAbs(played - form.elapsedMs()) < 1000,
             qPrintable(QStringLiteral("played %1 ms, recorded %2 ms").arg(played).arg(form.elapsedMs())));
#endif
}

void tst_VideoRecorderForm::twoStartsInOneSecondKeepBoth()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    RecorderFixture fixture(livePattern());
    QVERIFY(fixture.backend->initialise().ok());
    VideoRecorderForm &form = *fixture.form;
    // Both starts fall within the same fixed second on the clock.
    for (int i = 0; i < 2; ++i) {
        form.startRecording();
        QVERIFY(form.isRecording());
        QTRY_COMPARE_WITH_TIMEOUT(form.statusText(), QStringLiteral("正在录像"), 5000);
        QSignalSpy finished(&form, &VideoRecorderForm::finished);
        form.stopRecording();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 6000);
        // The second argument of finished is the Status of the ended recording.
        QVERIFY(finished.first().at(1).value<Status>().ok());
    }
    // The name clash is resolved by the suffix _1, so both files remain.
    QCOMPARE(fixture.files(), (QStringList{QStringLiteral("090507.avi"), QStringLiteral("090507_1.avi")}));
    for (const QString &name : fixture.files())
        QVERIFY2(playedDurationMs(QDir(fixture.folder).filePath(name)) >= 0, qPrintable(name));
#endif
}

void tst_VideoRecorderForm::pauseStopsTheClockAndTheFile_data()
{
    QTest::addColumn<int>("kind");
    // Each test fed by these rows runs on the GStreamer pipeline and on the synthetic frame
    // source.
    QTest::newRow("pipeline") << int(SourceKind::Pipeline);
    QTest::newRow("frames") << int(SourceKind::Frames);
}

void tst_VideoRecorderForm::pauseStopsTheClockAndTheFile()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    QFETCH(int, kind);
    RecorderFixture fixture(liveSource(SourceKind(kind)));
    QVERIFY(fixture.backend->initialise().ok());
    VideoRecorderForm &form = *fixture.form;
    form.startRecording();
    QTRY_COMPARE_WITH_TIMEOUT(form.statusText(), QStringLiteral("正在录像"), 5000);
    QTest::qWait(1200);
    QTest::mouseClick(form.pauseButton, Qt::LeftButton);
    // The button text switches while paused and switches back on resume.
    QCOMPARE(form.pauseButton->text(), QStringLiteral("继续录象"));
    QCOMPARE(form.statusText(), QStringLiteral("已暂停"));
    const qint64 atPause = form.elapsedMs();
    QTest::qWait(1500);
    // Across 1500 ms of pause the elapsed time does not move.
    QCOMPARE(form.elapsedMs(), atPause);
    QTest::mouseClick(form.pauseButton, Qt::LeftButton);
    QCOMPARE(form.pauseButton->text(), QStringLiteral("暂停录象"));
    QCOMPARE(form.statusText(), QStringLiteral("正在录像"));
    QTest::qWait(1200);
    QSignalSpy finished(&form, &VideoRecorderForm::finished);
    form.stopRecording();
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 6000);
    const qint64 played = playedDurationMs(QDir(fixture.folder).filePath(QStringLiteral("090507.avi")));
    // About 2.4 s were recorded against 3.9 s of wall time; the file must follow the 2.4, not the
    // 3.9.
    QVERIFY2(qAbs(played - form.elapsedMs()) < 1000,
             qPrintable(QStringLiteral("played %1 ms, recorded %2 ms").arg(played).arg(form.elapsedMs())));
#endif
}

void tst_VideoRecorderForm::sourceStoppingEndsTheFile_data()
{
    // The same two back-end kinds as the pause test.
    pauseStopsTheClockAndTheFile_data();
}

// The video goes away while recording (unplugged, the card is changed): the file keeps
// what was recorded and is complete; the window says "已停止".
void tst_VideoRecorderForm::sourceStoppingEndsTheFile()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    QFETCH(int, kind);
    RecorderFixture fixture(liveSource(SourceKind(kind)));
    QVERIFY(fixture.backend->initialise().ok());
    VideoRecorderForm &form = *fixture.form;
    QSignalSpy finished(&form, &VideoRecorderForm::finished);
    form.startRecording();
    QTRY_COMPARE_WITH_TIMEOUT(form.statusText(), QStringLiteral("正在录像"), 5000);
    QTest::qWait(1200);
    // The back end is stopped, not the form, so the recording must end from the source side.
    fixture.backend->stop();
    // The spy was made before the start, since the end comes from the back end rather than a form
    // call.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 6000);
    QVERIFY(finished.first().at(1).value<Status>().ok());
    QVERIFY(!form.isRecording());
    QCOMPARE(form.statusText(), QStringLiteral("已停止"));
    QVERIFY(form.startButton->isEnabled());
    const qint64 played = playedDurationMs(QDir(fixture.folder).filePath(QStringLiteral("090507.avi")));
    // Of about 1200 ms recorded, at least 700 must be in the file.
    QVERIFY2(played >= 700, qPrintable(QString::number(played)));
#endif
}

void tst_VideoRecorderForm::refusedStartsSayWhyAndLeaveNothing_data()
{
    QTest::addColumn<bool>("withFolder");
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("demo");
    QTest::addColumn<QString>("message");
    // Three refusals: the folder removed, a demonstration source although initialised, and a
    // source never initialised.
    QTest::newRow("no recording folder") << false << true << false << "没有录像目录,无法录像";
    QTest::newRow("demonstration picture") << true << true << true << "演示模式没有实时视频,不能录像";
    QTest::newRow("no live video") << true << false << false << "录像失败";
}

void tst_VideoRecorderForm::refusedStartsSayWhyAndLeaveNothing()
{
    QFETCH(bool, withFolder);
    QFETCH(bool, running);
    QFETCH(bool, demo);
    QFETCH(QString, message);
    // Both branches are converted to the base pointer so the conditional has one type.
    RecorderFixture fixture(demo ? std::unique_ptr<CaptureBackend>(std::make_unique<DemoCaptureSource>())
                                 : std::unique_ptr<CaptureBackend>(std::make_unique<SyntheticCaptureSource>()));
    if (running)
        QVERIFY(fixture.backend->initialise().ok());
    if (!withFolder)
        QVERIFY(QDir(fixture.folder).removeRecursively());
    // The recorder is made after the setup steps, so only messages from startRecording are
    // counted.
    test::MessageRecorder messages;
    VideoRecorderForm &form = *fixture.form;
    form.startRecording();
    QCOMPARE(messages.texts, QStringList{message});
    QCOMPARE(messages.requests.first().title, QStringLiteral("录像控制"));
    QVERIFY(!form.isRecording());
    QCOMPARE(form.statusText(), QStringLiteral("已停止"));
    QVERIFY(form.startButton->isEnabled());
    // A refused start does not touch the record.
    QCOMPARE(fixture.edits, 0);
    if (withFolder)
        QCOMPARE(fixture.files(), QStringList{});
    // Nothing named 090507.avi is written in the temporary directory itself either.
    QVERIFY(!QFileInfo::exists(fixture.dir.filePath(QStringLiteral("090507.avi"))));
}

void tst_VideoRecorderForm::finishNowCompletesTheFile()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    RecorderFixture fixture(livePattern());
    QVERIFY(fixture.backend->initialise().ok());
    VideoRecorderForm &form = *fixture.form;
    // recordingChanged carries a bool; the checks below expect it false at the end.
    QSignalSpy changed(&form, &VideoRecorderForm::recordingChanged);
    form.startRecording();
    QTRY_COMPARE_WITH_TIMEOUT(form.statusText(), QStringLiteral("正在录像"), 5000);
    QTest::qWait(1000);
    form.finishNow(); // another record is shown
    // finishNow returns with the recording already over, with no wait on a finished signal.
    QVERIFY(!form.isRecording());
    // Two changes: one for the start and a final false one for finishNow.
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last().first().toBool(), false);
    // The file is complete at once and holds at least 500 of the roughly 1000 ms recorded.
    QVERIFY(playedDurationMs(QDir(fixture.folder).filePath(QStringLiteral("090507.avi"))) >= 500);
    // Only the recording ends; the back end keeps running.
    QVERIFY(fixture.backend->isRunning());
#endif
}

QTEST_MAIN(tst_VideoRecorderForm)
#include "tst_VideoRecorderForm.moc"
