/*
 * Tests CaptureController. On a trigger it refuses a press within the debounce, a full buffer or a
 * disk short of space; otherwise it has its back end grab a frame (or takes a given image), crops
 * it to the configured cut and writes a JPEG. It adds the picture with a thumbnail to the
 * CaptureBuffer and emits signals for the window. The Rig fixture wires a SyntheticCaptureSource,
 * buffer, fake sound player and run log into the controller, with fixed name parts and a
 * controllable clock. init replaces the message responder so every message to the user is recorded
 * instead of shown. Captures finish asynchronously, so each test triggers, waits until isBusy
 * clears, then checks files, buffer, signals, sounds and log.
 */
#include "app/Messages.h"
#include "app/RunLog.h"
#include "capture/CaptureBuffer.h"
#include "capture/CaptureController.h"
#include "capture/DemoCaptureSource.h"
#include "capture/JpegCodec.h"
#include "capture/SyntheticCaptureSource.h"
#include "support/FakeSoundPlayer.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace sd;

namespace {

// Lists files only, sorted by name, so subfolders don't count and a missing folder gives an empty
// list.
QStringList capturedFiles(const QString &folder)
{
    return QDir(folder).entryList({QStringLiteral("*")}, QDir::Files, QDir::Name);
}

} // namespace

class tst_CaptureController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void captureFilesCroppedJpegAndThumbnail();
    void secondTriggerWhileRunningIsIgnored();
    void failedGrabFilesNothing_data();
    void failedGrabFilesNothing();
    void bufferFullRefuses();
    void firstCapturesFillPrintSlots();
    void howABufferCaptureEnds_data();
    void howABufferCaptureEnds();
    void readyOnceIdleAndPastTheDebounce();
    void captureSound_data();
    void captureSound();
    void directoryCaptureLeavesBufferAlone();
    void frozenSourceFilesFrozenFrame();
    void triggersWithinTheDebounceGiveOnePicture_data();
    void triggersWithinTheDebounceGiveOnePicture();
    void fullDiskSaysSoAndFilesNothing();
    void givenFrameIsFiledAsAGrabbedOne_data();
    void givenFrameIsFiledAsAGrabbedOne();

private:
    // Members are built in declaration order, so the temporary folder, source, buffer, sound
    // player and log all exist before the controller is handed pointers to them, and the
    // controller is destroyed first.
    struct Rig
    {
        // frameSize and intervalMs go to the synthetic source; the buffer's capacity comes from
        // the settings, as in the application.
        Rig(const CaptureSettings &settings, QSize frameSize = QSize(640, 480), int intervalMs = 10)
            : source(frameSize, intervalMs)
            , buffer(settings.capacity)
            , controller(settings, &buffer, &sound, &log)
        {
            controller.setBackend(&source);
            controller.setImageFolder(folder.path());
            // The time is fixed at 15:30:12 and the number counts up from 4711, so the first
            // picture is filed as c1530124711.jpg, as several tests expect. The clock set below
            // moves on 1000 ms at every read.
            controller.setNameSource({[] { return QTime(15, 30, 12); }, [this] { return 4711 + draws++; }});
            // Triggers a second apart unless a test spaces them itself.
            controller.setClock([this] { return clockMs += 1000; });
            // The buffer reads the same folder the controller files into, so it starts from that
            // folder's (empty) contents.
            buffer.reload(folder.path());
        }
        QTemporaryDir folder;
        SyntheticCaptureSource source;
        CaptureBuffer buffer;
        test::FakeSoundPlayer sound;
        RunLog log;
        CaptureController controller;
        int draws = 0;
        qint64 clockMs = 0;
    };

    // Spins the event loop until the controller is idle. After 5 s it returns false, so a capture
    // that never ends fails the QVERIFY instead of hanging the run.
    bool waitIdle(CaptureController &controller)
    {
        return QTest::qWaitFor([&] { return !controller.isBusy(); }, 5000);
    }

    // The text of every message the controller raised during the current test, in order.
    QStringList m_messages;
};

void tst_CaptureController::init()
{
    m_messages.clear();
    // Answers Ok at once, so no message waits for a user and each text is recorded.
    Messages::setResponder([this](const Messages::Request &request) {
        m_messages.append(request.text);
        return Messages::Ok;
    });
}

void tst_CaptureController::cleanup()
{
    // The responder captures this object, so it is removed after every test function.
    Messages::setResponder(nullptr);
}

void tst_CaptureController::captureFilesCroppedJpegAndThumbnail()
{
    CaptureSettings settings;
    // The cut reaches past the 640 x 480 frame: output pixel (650, 100) reads source (670, 110),
    // beyond the frame's width, so it must come out black.
    settings.imageCut.stored = QRect(20, 10, 700, 500);
    Rig rig(settings);
    QVERIFY(rig.source.initialise().ok());
    QSignalSpy filed(&rig.controller, &CaptureController::imageFiled);
    QSignalSpy counts(&rig.controller, &CaptureController::countTextChanged);

    rig.controller.captureToBuffer();
    // Busy right after the trigger, since the grab completes later through the event loop.
    QVERIFY(rig.controller.isBusy());
    QVERIFY(waitIdle(rig.controller));

    QCOMPARE(filed.count(), 1);
    const QString fileName = filed.at(0).at(0).toString();
    QCOMPARE(QFileInfo(fileName).fileName(), QStringLiteral("c1530124711.jpg"));
    // The second argument is the picture's place in the buffer; a capture to a directory reports
    // -1 instead.
    QCOMPARE(filed.at(0).at(1).toInt(), 0);
    QCOMPARE(rig.buffer.count(), 1);
    QCOMPARE(rig.buffer.at(0).fileName, fileName);
    // The thumbnail is 120 x 90 here even though the picture is 700 x 500.
    QCOMPARE(rig.buffer.at(0).thumbnail.size(), QSize(120, 90));
    // The last countTextChanged carries the buffer's count text after the picture was added.
    QCOMPARE(counts.last().at(0).toString(), QStringLiteral("共 1 幅"));

    const Result<QImage> image = JpegCodec::decodeFile(fileName);
    QVERIFY(image.ok());
    QCOMPARE(image.value().size(), QSize(700, 500));
    // Black right of x = 620 and below y = 470 (the frame is 640 x 480 from 20, 10).
    for (QPoint black : {QPoint(650, 100), QPoint(100, 485), QPoint(690, 490)})
        QVERIFY2(image.value().pixelColor(black).value() < 20, qPrintable(image.value().pixelColor(black).name()));
    // Inside the frame the synthetic ramp shows: bright near the frame's bottom.
    QVERIFY(image.value().pixelColor(300, 460).value() > 200);
    // A successful capture raises no message.
    QVERIFY(m_messages.isEmpty());
}

void tst_CaptureController::secondTriggerWhileRunningIsIgnored()
{
    Rig rig(CaptureSettings{});
    QVERIFY(rig.source.initialise().ok());
    QSignalSpy filed(&rig.controller, &CaptureController::imageFiled);

    rig.controller.captureToBuffer();
    // The second press arrives while the first capture is still running (a timer 10 ms
    // later could fire after the first one ended on a loaded machine).
    QVERIFY(rig.controller.isBusy());
    // Must be refused while the first capture runs: no second grab, no second file.
    rig.controller.captureToBuffer();
    QVERIFY(waitIdle(rig.controller));
    // The extra wait gives a wrongly started second capture time to file something before the
    // counts are taken.
    QTest::qWait(100);

    QCOMPARE(filed.count(), 1);
    QCOMPARE(capturedFiles(rig.folder.path()).size(), 1);
    // The synthetic source journals each grab call, so this counts how many grabs were really
    // started.
    QCOMPARE(rig.source.journal().filter(QStringLiteral("grab")).size(), 1);
    // The refusal must leave a run-log entry whose description contains "ignored".
    bool logged = false;
    for (const RunLog::Entry &entry : rig.log.entries())
        logged = logged || entry.description.contains(QStringLiteral("ignored"));
    QVERIFY(logged);
}

void tst_CaptureController::failedGrabFilesNothing_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("stalled source times out") << QStringLiteral("stall");
    QTest::newRow("source never started") << QStringLiteral("stopped");
    QTest::newRow("source stops during the grab") << QStringLiteral("stop during grab");
    QTest::newRow("source error during the grab") << QStringLiteral("error during grab");
    QTest::newRow("demonstration picture is not filed") << QStringLiteral("demo");
    QTest::newRow("no examination folder") << QStringLiteral("no folder");
}

void tst_CaptureController::failedGrabFilesNothing()
{
    QFETCH(QString, fault);
    CaptureSettings settings;
    // A 300 ms capture delay leaves a span in which the stop or error injected right after the
    // trigger can arrive.
    settings.captureDelayMs = 300;
    Rig rig(settings);
    DemoCaptureSource demo;
    // In the "stopped" case the source is never initialised.
    if (fault != QLatin1String("stopped"))
        QVERIFY(rig.source.initialise().ok());
    if (fault == QLatin1String("stall")) {
        // The stall starts only once a frame exists, so this case differs from a source that never
        // produced one.
        QVERIFY(QTest::qWaitFor([&] { return !rig.source.latestFrame().isNull(); }));
        rig.source.setStalled(true);
    }
    if (fault == QLatin1String("demo")) {
        QVERIFY(demo.initialise().ok());
        rig.controller.setBackend(&demo);
    }
    if (fault == QLatin1String("no folder"))
        rig.controller.setImageFolder(QString());
    QSignalSpy filed(&rig.controller, &CaptureController::imageFiled);
    QSignalSpy failed(&rig.controller, &CaptureController::captureFailed);

    rig.controller.captureToBuffer();
    if (fault == QLatin1String("stop during grab"))
        rig.source.stop();
    if (fault == QLatin1String("error during grab")) {
        // Stalling first means no fresh frame can rescue the grab; the failure must come from the
        // injected error.
        rig.source.setStalled(true);
        rig.source.injectSourceError(makeError(ErrorCode::CaptureSourceError, QStringLiteral("unplugged")));
    }
    QVERIFY(waitIdle(rig.controller));

    QCOMPARE(filed.count(), 0);
    QCOMPARE(failed.count(), 1);
    QCOMPARE(rig.buffer.count(), 0);
    QVERIFY(capturedFiles(rig.folder.path()).isEmpty());
    // Every kind of fault gives exactly this one message, neither silence nor a second one.
    QCOMPARE(m_messages, QStringList{QStringLiteral("采集图像失败!")});
    // A failed capture plays no sound.
    QVERIFY(rig.sound.journal.isEmpty());
}

void tst_CaptureController::bufferFullRefuses()
{
    CaptureSettings settings;
    settings.capacity = 2;
    Rig rig(settings);
    QVERIFY(rig.source.initialise().ok());
    for (int i = 0; i < 2; ++i) {
        rig.controller.captureToBuffer();
        QVERIFY(waitIdle(rig.controller));
    }
    QCOMPARE(rig.buffer.count(), 2);
    QVERIFY(m_messages.isEmpty());

    rig.controller.captureToBuffer();
    // The full buffer is refused at once: the controller is not busy after the trigger and no
    // third grab starts.
    QVERIFY(!rig.controller.isBusy());
    QCOMPARE(m_messages, QStringList{QStringLiteral("采集缓冲区已满!")});
    QCOMPARE(capturedFiles(rig.folder.path()).size(), 2);
    QCOMPARE(rig.source.journal().filter(QStringLiteral("grab")).size(), 2);
}

void tst_CaptureController::firstCapturesFillPrintSlots()
{
    CaptureSettings settings;
    // autoCut is switched on too; the slot requests below must still come as they do without it.
    settings.useFirstImagesForPrintSlots = true;
    settings.autoCut = true;
    Rig rig(settings);
    QVERIFY(rig.source.initialise().ok());
    QSignalSpy slotRequests(&rig.controller, &CaptureController::printSlotRequested);
    for (int i = 0; i < 7; ++i) {
        rig.controller.captureToBuffer();
        QVERIFY(waitIdle(rig.controller));
    }
    QCOMPARE(rig.buffer.count(), 7);
    // Seven captures give six requests: the slots are numbered 1 to 6 in capture order, and the
    // seventh capture asks for none.
    QCOMPARE(slotRequests.count(), 6);
    for (int i = 0; i < 6; ++i) {
        QCOMPARE(slotRequests.at(i).at(0).toInt(), i + 1);
        QCOMPARE(slotRequests.at(i).at(1).toString(), rig.buffer.at(i).fileName);
        QCOMPARE(slotRequests.at(i).at(2).toBool(), true);
    }
}

// The hand controller's capture always brings "已采图像" to the front and never fills a
// print-image box; the capture button's follows the two settings.
void tst_CaptureController::howABufferCaptureEnds_data()
{
    QTest::addColumn<bool>("reduced");
    QTest::addColumn<bool>("showCapturedTab");
    QTest::addColumn<int>("tabRequests");
    QTest::addColumn<int>("slotRequests");

    QTest::newRow("full, tab setting off") << false << false << 0 << 1;
    QTest::newRow("full, tab setting on") << false << true << 1 << 1;
    QTest::newRow("reduced, tab setting off") << true << false << 1 << 0;
    QTest::newRow("reduced, tab setting on") << true << true << 1 << 0;
}

void tst_CaptureController::howABufferCaptureEnds()
{
    QFETCH(bool, reduced);
    QFETCH(bool, showCapturedTab);
    QFETCH(int, tabRequests);
    QFETCH(int, slotRequests);

    CaptureSettings settings;
    settings.useFirstImagesForPrintSlots = true;
    settings.showCapturedTab = showCapturedTab;
    Rig rig(settings);
    QVERIFY(rig.source.initialise().ok());
    QSignalSpy tabSpy(&rig.controller, &CaptureController::capturedTabRequested);
    QSignalSpy slotSpy(&rig.controller, &CaptureController::printSlotRequested);
    // Reduced is the hand controller's way of ending a capture, Full the capture button's, as in
    // the rows above.
    rig.controller.captureToBuffer(reduced ? CaptureController::Finish::Reduced : CaptureController::Finish::Full);
    QVERIFY(waitIdle(rig.controller));
    QCOMPARE(rig.buffer.count(), 1);
    QCOMPARE(tabSpy.count(), tabRequests);
    QCOMPARE(slotSpy.count(), slotRequests);
}

void tst_CaptureController::readyOnceIdleAndPastTheDebounce()
{
    CaptureSettings settings;
    settings.debounceMs = 300;
    Rig rig(settings);
    // The clock now stays fixed until the test moves it, so the debounce is measured against exact
    // times.
    qint64 now = 10000;
    rig.controller.setClock([&now] { return now; });
    QVERIFY(rig.source.initialise().ok());
    QVERIFY(rig.controller.isReady());
    rig.controller.captureToBuffer();
    QVERIFY(!rig.controller.isReady()); // grabbing
    QVERIFY(waitIdle(rig.controller));
    QVERIFY(!rig.controller.isReady()); // idle, but within the debounce
    // 10000 + 300 = 10300: a press exactly debounceMs after the accepted one is already allowed.
    now += 300;
    QVERIFY(rig.controller.isReady());
}

void tst_CaptureController::captureSound_data()
{
    QTest::addColumn<bool>("beep");
    QTest::addColumn<bool>("speaker");
    QTest::addColumn<bool>("wavPresent");
    QTest::addColumn<QString>("expected");
    QTest::newRow("off") << false << true << true << QString();
    // Without the speaker a tone is played, and beep.wav is not needed.
    QTest::newRow("tone") << true << false << false << QStringLiteral("tone 2080 250");
    QTest::newRow("speaker with beep.wav") << true << true << true << QStringLiteral("file beep.wav 1250");
    // With the speaker chosen but no beep.wav, nothing is played and there is no fallback to the
    // tone.
    QTest::newRow("speaker without beep.wav is silent") << true << true << false << QString();
}

void tst_CaptureController::captureSound()
{
    QFETCH(bool, beep);
    QFETCH(bool, speaker);
    QFETCH(bool, wavPresent);
    QFETCH(QString, expected);
    CaptureSettings settings;
    settings.captureBeep = beep;
    settings.beepUseSpeaker = speaker;
    Rig rig(settings);
    QTemporaryDir station;
    if (wavPresent) {
        QFile wav(station.filePath(QStringLiteral("beep.wav")));
        // An empty file is enough here; only its presence is varied.
        QVERIFY(wav.open(QIODevice::WriteOnly));
    }
    rig.controller.setStationFolder(station.path());
    rig.controller.PlayCaptureSound();
    // The station folder's path is cut out of the journal so the expected text doesn't depend on
    // the temporary folder's name.
    QCOMPARE(rig.sound.journal.join(QLatin1Char('|')).replace(station.path() + QLatin1Char('/'), QString()), expected);
}

void tst_CaptureController::directoryCaptureLeavesBufferAlone()
{
    Rig rig(CaptureSettings{});
    QVERIFY(rig.source.initialise().ok());
    QTemporaryDir other;
    // This nested target doesn't exist yet; the capture must create it, since a file is found
    // inside it afterwards.
    const QString target = other.filePath(QStringLiteral("cs/2024/03/05/0931224711"));
    QSignalSpy filed(&rig.controller, &CaptureController::imageFiled);
    rig.controller.captureToDirectory(target);
    QVERIFY(waitIdle(rig.controller));
    QCOMPARE(filed.count(), 1);
    // -1 marks a picture that didn't go into the buffer, which stays empty below.
    QCOMPARE(filed.at(0).at(1).toInt(), -1);
    QCOMPARE(capturedFiles(target), QStringList{QStringLiteral("c1530124711.jpg")});
    QCOMPARE(rig.buffer.count(), 0);
}

void tst_CaptureController::frozenSourceFilesFrozenFrame()
{
    Rig rig(CaptureSettings{}, QSize(320, 240));
    QVERIFY(rig.source.initialise().ok());
    // Waiting for a few frames makes the frozen frame differ from the source's first picture.
    QVERIFY(QTest::qWaitFor([&] { return rig.source.latestFrame().sequence >= 3; }));
    rig.source.setFrozen(true);
    // sequenceOf reads the frame's sequence number from the image itself.
    const quint64 frozen = SyntheticCaptureSource::sequenceOf(rig.source.latestFrame().image);
    QVERIFY(frozen >= 3);
    // With a 10 ms frame interval, a source that kept running would have moved on several frames
    // during this wait.
    QTest::qWait(50);
    QSignalSpy filed(&rig.controller, &CaptureController::imageFiled);
    rig.controller.captureToBuffer();
    QVERIFY(waitIdle(rig.controller));
    QCOMPARE(filed.count(), 1);
    // The filed picture is the frozen frame, not a newer one: find the synthetic
    // frame's moving bar (JPEG keeps it red enough) and compare its place.
    const QImage image = JpegCodec::decodeFile(filed.at(0).at(0).toString()).value();
    int barLeft = -1;
    // Scans the middle row of the 240-line picture for the first strongly red pixel, the left edge
    // of the moving bar.
    for (int x = 0; x < image.width() && barLeft < 0; ++x) {
        const QColor pixel = image.pixelColor(x, 120);
        if (pixel.red() > 200 && pixel.green() < 120 && pixel.blue() < 60)
            barLeft = x;
    }
    // The test expects the bar at 16 pixels per frame, wrapping at the 320-pixel width: frame 25
    // gives 400 % 320 = 80. A 2-pixel tolerance allows for JPEG smearing.
    const int expected = int((frozen * 16) % 320);
    QVERIFY2(qAbs(barLeft - expected) <= 2, qPrintable(QStringLiteral("bar at %1, frozen frame has it at %2").arg(barLeft).arg(expected)));
}

void tst_CaptureController::triggersWithinTheDebounceGiveOnePicture_data()
{
    QTest::addColumn<int>("debounceMs");
    QTest::addColumn<QList<int>>("pressesAtMs");
    QTest::addColumn<int>("expectedFiles");
    // Each press comes after the previous capture has ended: only the debounce can
    // refuse it.
    QTest::newRow("double press 10 ms apart: one picture (gave two)") << 300 << QList<int>{0, 10} << 1;
    QTest::newRow("five double presses: five pictures (gave seven)")
        << 300 << QList<int>{0, 10, 1000, 1010, 2000, 2010, 3000, 3010, 4000, 4010} << 5;
    QTest::newRow("bouncing pedal within 300 ms: one picture") << 300 << QList<int>{0, 40, 120, 290} << 1;
    QTest::newRow("deliberate presses 400 ms apart: each its picture") << 300 << QList<int>{0, 400, 800} << 3;
    // 0 is accepted, 200 is refused as within 300 ms of 0, and 350 is accepted because it is
    // measured from 0, not from the refused 200.
    QTest::newRow("debounce from the accepted press, not the bounce") << 300 << QList<int>{0, 200, 350} << 2;
    // A debounce of 0 refuses nothing, even 10 ms apart.
    QTest::newRow("debounce 0 takes every press") << 0 << QList<int>{0, 10, 20} << 3;
}

void tst_CaptureController::triggersWithinTheDebounceGiveOnePicture()
{
    QFETCH(int, debounceMs);
    QFETCH(QList<int>, pressesAtMs);
    QFETCH(int, expectedFiles);
    CaptureSettings settings;
    settings.debounceMs = debounceMs;
    Rig rig(settings, QSize(320, 240));
    // Each press sets the clock to its own time, and the clock doesn't move during the capture.
    qint64 now = 100000;
    rig.controller.setClock([&now] { return now; });
    QVERIFY(rig.source.initialise().ok());
    for (int at : pressesAtMs) {
        now = 100000 + at;
        rig.controller.captureToBuffer();
        QVERIFY(waitIdle(rig.controller));
    }
    QCOMPARE(capturedFiles(rig.folder.path()).size(), expectedFiles);
    QCOMPARE(rig.buffer.count(), expectedFiles);
    int ignored = 0;
    for (const RunLog::Entry &entry : rig.log.entries())
        ignored += entry.description.contains(QStringLiteral("debounce")) ? 1 : 0;
    // Each refused press leaves exactly one log entry mentioning "debounce", and accepted ones
    // leave none.
    QCOMPARE(ignored, int(pressesAtMs.size()) - expectedFiles);
    QVERIFY(m_messages.isEmpty());
}

void tst_CaptureController::fullDiskSaysSoAndFilesNothing()
{
    Rig rig(CaptureSettings{});
    QVERIFY(rig.source.initialise().ok());
    // 1 MiB free is treated as too little; 10 GiB, set later, as enough.
    qint64 freeBytes = 1024 * 1024;
    QStringList probed;
    rig.controller.setFreeSpaceProbe([&](const QString &folder) {
        probed.append(folder);
        return freeBytes;
    });
    QSignalSpy failed(&rig.controller, &CaptureController::captureFailed);
    rig.controller.captureToBuffer();
    QVERIFY(waitIdle(rig.controller));
    // The message names the image folder in native separators on a line of its own after CR LF.
    QCOMPARE(m_messages, QStringList{QStringLiteral("磁盘空间不足!\r\n") + QDir::toNativeSeparators(rig.folder.path())});
    QCOMPARE(failed.count(), 1);
    QVERIFY(capturedFiles(rig.folder.path()).isEmpty());
    QCOMPARE(rig.buffer.count(), 0);
    // Space is checked before any grab, so a full disk starts none.
    QCOMPARE(rig.source.journal().filter(QStringLiteral("grab")).size(), 0);
    // The probe is asked about the image folder the picture would go into.
    QCOMPARE(probed.value(0), rig.folder.path());

    // Room again: the next capture files its picture.
    m_messages.clear();
    // The cast to qint64 comes first because 10 * 1024 * 1024 * 1024 = 10737418240 is past the int
    // maximum of 2147483647.
    freeBytes = qint64(10) * 1024 * 1024 * 1024;
    rig.controller.captureToBuffer();
    QVERIFY(waitIdle(rig.controller));
    QVERIFY(m_messages.isEmpty());
    QCOMPARE(capturedFiles(rig.folder.path()).size(), 1);
}

void tst_CaptureController::givenFrameIsFiledAsAGrabbedOne_data()
{
    QTest::addColumn<bool>("withFrame");
    QTest::newRow("a played frame") << true;
    QTest::newRow("no frame") << false;
}

// A still from a played recording: no grab from the live source (here not even
// running), the same crop, name, thumbnail and count as a grab.
void tst_CaptureController::givenFrameIsFiledAsAGrabbedOne()
{
    QFETCH(bool, withFrame);
    CaptureSettings settings;
    settings.imageCut.stored = QRect(20, 10, 700, 500);
    // With the beep on, the tone expected at the end shows that a given frame plays the capture
    // sound just as a grab does.
    settings.captureBeep = true;
    Rig rig(settings);
    QSignalSpy filed(&rig.controller, &CaptureController::imageFiled);
    QSignalSpy failed(&rig.controller, &CaptureController::captureFailed);
    QImage frame;
    if (withFrame) {
        // The same size as the synthetic frames, so the 700 x 500 cut is black past it, as in the
        // grabbed case.
        frame = QImage(640, 480, QImage::Format_RGB32);
        frame.fill(Qt::white);
    }
    rig.controller.captureImageToBuffer(frame);
    QVERIFY(waitIdle(rig.controller));
    // No grab is asked for, and the source was never even initialised.
    QVERIFY(rig.source.journal().filter(QStringLiteral("grab")).isEmpty());
    // A null image takes the same failure path as a failed grab: one message, no file, empty
    // buffer.
    if (!withFrame) {
        QCOMPARE(failed.size(), 1);
        QCOMPARE(m_messages, QStringList{QStringLiteral("采集图像失败!")});
        QVERIFY(capturedFiles(rig.folder.path()).isEmpty());
        QCOMPARE(rig.buffer.count(), 0);
        return;
    }
    QCOMPARE(filed.size(), 1);
    const QString fileName = filed.first().at(0).toString();
    QCOMPARE(QFileInfo(fileName).fileName(), QStringLiteral("c1530124711.jpg"));
    QCOMPARE(rig.buffer.count(), 1);
    QCOMPARE(rig.buffer.countText(), QStringLiteral("共 1 幅"));
    const Result<QImage> image = JpegCodec::decodeFile(fileName);
    QVERIFY(image.ok());
    QCOMPARE(image.value().size(), QSize(700, 500));
    QVERIFY(image.value().pixelColor(650, 100).value() < 20);
    // White inside the frame survives JPEG compression well above 235.
    QVERIFY(image.value().pixelColor(300, 300).value() > 235);
    QCOMPARE(rig.sound.journal, QStringList{QStringLiteral("tone 2080 250")});
    QVERIFY(m_messages.isEmpty());
}

QTEST_MAIN(tst_CaptureController)
#include "tst_CaptureController.moc"
