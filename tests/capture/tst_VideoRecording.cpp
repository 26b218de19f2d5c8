/*
 * Tests video recording on a GStreamer capture source fed by a live test pattern.
 * RecordingFiles::claim picks and creates the output file from the time of day and the card type.
 * startRecording on a running source returns a shared VideoRecording that signals writing once
 * data flows, and finished with a Status when the file is closed. The tests cover the extension
 * per card type, name clashes within one second and a missing folder. They also cover complete AVI
 * and WMV files whose played length matches the time recorded, pausing, stopping the source
 * mid-recording, and write failures that must end the recording without stopping the live picture.
 */
#include "capture/VideoRecording.h"
#include "capture/cards/GstCaptureSource.h"
#include "capture/cards/GstVideoRecorder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gst/gst.h>

#include "support/PlayedDuration.h"

using namespace sd;

namespace {

// A live test pattern: frames come at 25 per second as from a camera.
GstSourceSettings testPattern()
{
    GstSourceSettings settings;
    settings.sourceDescription =
        QStringLiteral("videotestsrc is-live=true ! video/x-raw,width=320,height=240,framerate=25/1");
    return settings;
}

using test::playedDurationMs;

// Keeps the GUI loop running for ms (the recorder reads its progress there).
void run(int ms)
{
    QTest::qWait(ms);
}

} // namespace

class tst_VideoRecording : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void extensionFollowsCardType_data();
    void extensionFollowsCardType();
    void sameSecondKeepsEveryFile();
    void noFolderNoRecording_data();
    void noFolderNoRecording();
    void recordedFileIsCompleteAndPlays_data();
    void recordedFileIsCompleteAndPlays();
    void pauseLeavesNoGapAndDropsFrames();
    void previewGoesOnWhileAndAfterRecording();
    void stoppingTheSourceCompletesTheFile();
    void unwritableFileFailsTheRecordingOnly_data();
    void unwritableFileFailsTheRecordingOnly();
};

void tst_VideoRecording::initTestCase()
{
    // Skipping here skips every test in the class.
    const Result<bool> ready = GstCaptureSource::ensureGstreamer();
    if (!ready.ok())
        QSKIP("GStreamer cannot start here");
    // Encoders and muxers for both containers, the ASF demuxer for reading WMV files back, and the
    // test source.
    for (const char *element : {"avenc_mpeg4", "avimux", "avenc_wmv2", "asfmux", "asfdemux", "videotestsrc"}) {
        GstElementFactory *factory = gst_element_factory_find(element);
        if (!factory)
            QFAIL(qPrintable(QStringLiteral("GStreamer element %1 missing (gstreamer1.0-libav, -plugins-bad, -plugins-ugly)")
                                 .arg(QLatin1String(element))));
        // gst_element_factory_find returns a reference that has to be released.
        gst_object_unref(factory);
    }
}

void tst_VideoRecording::extensionFollowsCardType_data()
{
    QTest::addColumn<int>("cardType");
    QTest::addColumn<QString>("name");
    // Card types 0, 4 and 5 give .wmv, types 1 to 3 give .avi; the name is the time as hhmmss, so
    // 09:05:07 gives 090507.
    QTest::newRow("VT-220") << 0 << "090507.wmv";
    QTest::newRow("OK") << 1 << "090507.avi";
    QTest::newRow("SDK3000") << 2 << "090507.avi";
    QTest::newRow("GStreamer") << 3 << "090507.avi";
    QTest::newRow("HD card") << 4 << "090507.wmv";
    QTest::newRow("VT-133") << 5 << "090507.wmv";
}

void tst_VideoRecording::extensionFollowsCardType()
{
    QFETCH(int, cardType);
    QFETCH(QString, name);
    QTemporaryDir folder;
    const Result<QString> claimed = RecordingFiles::claim(folder.path(), QTime(9, 5, 7), cardType);
    QVERIFY2(claimed.ok(), qPrintable(claimed.ok() ? QString() : claimed.error().logText()));
    QCOMPARE(claimed.value(), QDir(folder.path()).filePath(name));
    // claim creates the file, not just its name, so a later claim in the same second sees that
    // name as taken.
    QVERIFY(QFileInfo::exists(claimed.value()));
}

void tst_VideoRecording::sameSecondKeepsEveryFile()
{
    QTemporaryDir folder;
    const QString first = QDir(folder.path()).filePath(QStringLiteral("090507.avi"));
    {
        QFile earlier(first);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier recording");
    }
    QStringList names;
    for (int i = 0; i < 2; ++i) {
        // Both claims use the same second and type 3, so each must avoid 090507.avi and the name
        // the previous claim created.
        const Result<QString> claimed = RecordingFiles::claim(folder.path(), QTime(9, 5, 7), 3);
        QVERIFY(claimed.ok());
        names.append(QFileInfo(claimed.value()).fileName());
    }
    QCOMPARE(names, (QStringList{QStringLiteral("090507_1.avi"), QStringLiteral("090507_2.avi")}));
    QFile earlier(first);
    QVERIFY(earlier.open(QIODevice::ReadOnly));
    QCOMPARE(earlier.readAll(), QByteArray("earlier recording"));
}

void tst_VideoRecording::noFolderNoRecording_data()
{
    QTest::addColumn<QString>("folder");
    QTest::newRow("no recording folder") << QString();
    QTest::newRow("folder gone") << QStringLiteral("/nonexistent/sonodesk/video");
}

void tst_VideoRecording::noFolderNoRecording()
{
    QFETCH(QString, folder);
    const Result<QString> claimed = RecordingFiles::claim(folder, QTime(9, 5, 7), 3);
    QVERIFY(!claimed.ok());
    // An empty folder path and a missing folder fail the same way.
    QCOMPARE(claimed.error().code, ErrorCode::FileNotFound);
}

void tst_VideoRecording::recordedFileIsCompleteAndPlays_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QByteArray>("magic");
    // AVI files start with the RIFF tag.
    QTest::newRow("MPEG-4 in AVI") << "090507.avi" << QByteArray("RIFF");
    // The ASF header object's GUID.
    QTest::newRow("WMV2 in ASF") << "090507.wmv" << QByteArray::fromHex("3026b2758e66cf11");
}

void tst_VideoRecording::recordedFileIsCompleteAndPlays()
{
    QFETCH(QString, fileName);
    QFETCH(QByteArray, magic);
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(fileName);
    GstCaptureSource source(testPattern(), nullptr);
    QVERIFY(source.initialise().ok());
    Result<std::shared_ptr<VideoRecording>> started = source.startRecording(file, RecordingOptions{});
    QVERIFY2(started.ok(), qPrintable(started.ok() ? QString() : started.error().logText()));
    std::shared_ptr<VideoRecording> recording = started.value();
    QSignalSpy writing(recording.get(), &VideoRecording::writing);
    QSignalSpy finished(recording.get(), &VideoRecording::finished);
    // Timing starts only once writing is signalled, so encoder start-up is not counted against the
    // file.
    QVERIFY(writing.wait(5000));
    QElapsedTimer recorded;
    recorded.start();
    run(2000);
    const qint64 recordedMs = recorded.elapsed();
    // finish asks for the file to close within 5000 ms and returns at once; completion is reported
    // through finished.
    recording->finish(5000);
    QVERIFY(!recording->isFinished()); // the window is not held while the file ends
    // Waits up to 6000 ms, longer than the 5000 ms given to finish.
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 6000);
    const Status status = finished.first().first().value<Status>();
    QVERIFY2(status.ok(), qPrintable(status.ok() ? QString() : status.error().logText()));
    QFile written(file);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // Only the container's leading bytes are compared, which is enough to tell the format.
    QCOMPARE(written.read(magic.size()), magic);
    const qint64 duration = playedDurationMs(file);
    // The played length may differ from the wall-clock time by less than a second.
    QVERIFY2(qAbs(duration - recordedMs) < 1000, qPrintable(QStringLiteral("%1 / %2").arg(duration).arg(recordedMs)));
    // Finishing the recording leaves the source running.
    QVERIFY(source.isRunning());
}

void tst_VideoRecording::pauseLeavesNoGapAndDropsFrames()
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("090507.avi"));
    GstCaptureSource source(testPattern(), nullptr);
    QVERIFY(source.initialise().ok());
    std::shared_ptr<VideoRecording> recording = source.startRecording(file, RecordingOptions{}).value();
    QSignalSpy writing(recording.get(), &VideoRecording::writing);
    QVERIFY(writing.wait(5000));
    QElapsedTimer part;
    part.start();
    run(1000);
    qint64 recordedMs = part.elapsed();
    recording->setPaused(true);
    QVERIFY(recording->isPaused());
    // 2.5 s of pause between two 1 s parts: the file should play about 2000 ms, not 4500.
    run(2500);
    recording->setPaused(false);
    part.restart();
    run(1000);
    recordedMs += part.elapsed();
    // finishNow blocks until the file is closed and returns its status, unlike finish.
    QVERIFY(recording->finishNow(5000).ok());
    // What was recorded before and after the pause; the pause itself is not in the file.
    const qint64 duration = playedDurationMs(file);
    QVERIFY2(qAbs(duration - recordedMs) < 1000, qPrintable(QStringLiteral("%1 / %2").arg(duration).arg(recordedMs)));
}

void tst_VideoRecording::previewGoesOnWhileAndAfterRecording()
{
    QTemporaryDir folder;
    GstCaptureSource source(testPattern(), nullptr);
    QVERIFY(source.initialise().ok());
    std::shared_ptr<VideoRecording> recording =
        source.startRecording(QDir(folder.path()).filePath(QStringLiteral("a.avi")), RecordingOptions{}).value();
    // frameArrived carries the preview frames, separate from what the recording writes.
    QSignalSpy frames(&source, &CaptureBackend::frameArrived);
    QVERIFY(frames.wait(3000));
    QVERIFY(recording->finishNow(5000).ok());
    frames.clear();
    QVERIFY(frames.wait(3000)); // the live picture did not stop with the file
    // A second recording on the same source.
    std::shared_ptr<VideoRecording> again =
        source.startRecording(QDir(folder.path()).filePath(QStringLiteral("b.avi")), RecordingOptions{}).value();
    QSignalSpy writing(again.get(), &VideoRecording::writing);
    QVERIFY(writing.wait(5000));
    QVERIFY(again->finishNow(5000).ok());
    // A non-negative played length means the second file could be read back and played.
    QVERIFY(playedDurationMs(QDir(folder.path()).filePath(QStringLiteral("b.avi"))) >= 0);
}

void tst_VideoRecording::stoppingTheSourceCompletesTheFile()
{
    QTemporaryDir folder;
    const QString file = QDir(folder.path()).filePath(QStringLiteral("090507.avi"));
    GstCaptureSource source(testPattern(), nullptr);
    QVERIFY(source.initialise().ok());
    std::shared_ptr<VideoRecording> recording = source.startRecording(file, RecordingOptions{}).value();
    QSignalSpy finished(recording.get(), &VideoRecording::finished);
    QSignalSpy writing(recording.get(), &VideoRecording::writing);
    QVERIFY(writing.wait(5000));
    run(1000);
    source.stop(); // the exit, another card, a failed source
    // Checked right after stop with no wait: finished is emitted before stop returns.
    QCOMPARE(finished.size(), 1);
    QVERIFY(finished.first().first().value<Status>().ok());
    // About one second was recorded; 500 ms leaves room for timing slack.
    QVERIFY(playedDurationMs(file) >= 500);
}

void tst_VideoRecording::unwritableFileFailsTheRecordingOnly_data()
{
    QTest::addColumn<QString>("fileName"); // relative: in a temporary folder
    QTest::addColumn<bool>("refusedAtStart");
    // The gone subfolder does not exist in the fresh temporary folder, so the file cannot be
    // created at start.
    QTest::newRow("folder gone") << "gone/090507.avi" << true;
    // The file is /dev/full: every write fails with "no space left on the device".
    QTest::newRow("disk full") << "full.avi" << false;
}

void tst_VideoRecording::unwritableFileFailsTheRecordingOnly()
{
    QFETCH(QString, fileName);
    QFETCH(bool, refusedAtStart);
    QTemporaryDir folder;
    // For the disk-full row the file name is a symbolic link to /dev/full; where no link can be
    // made, the row is skipped.
    if (!refusedAtStart && !QFile::link(QStringLiteral("/dev/full"), QDir(folder.path()).filePath(fileName)))
        QSKIP("no /dev/full here");
    GstCaptureSource source(testPattern(), nullptr);
    QVERIFY(source.initialise().ok());
    QSignalSpy frames(&source, &CaptureBackend::frameArrived);
    // The live picture must already be flowing before the recording starts.
    QVERIFY(frames.wait(3000));
    QSignalSpy sourceErrors(&source, &CaptureBackend::sourceError);
    Result<std::shared_ptr<VideoRecording>> started =
        source.startRecording(QDir(folder.path()).filePath(fileName), RecordingOptions{});
    // Passes only when the start result matches the row: refused for the missing folder, accepted
    // for the full disk.
    QVERIFY2(started.ok() != refusedAtStart, qPrintable(started.ok() ? QString() : started.error().logText()));
    if (started.ok()) {
        std::shared_ptr<VideoRecording> recording = started.value();
        QSignalSpy finished(recording.get(), &VideoRecording::finished);
        QVERIFY(finished.wait(5000)); // ended by itself, without a stop
        QVERIFY(!finished.first().first().value<Status>().ok());
    } else {
        // A start that is refused reports FileWriteFailed.
        QCOMPARE(started.error().code, ErrorCode::FileWriteFailed);
    }
    // The live picture goes on, and a new recording can start.
    frames.clear();
    QVERIFY(frames.wait(3000));
    QVERIFY(source.isRunning());
    // A write failure stays with the recording and is not reported as a source error.
    QCOMPARE(sourceErrors.size(), 0);
    Result<std::shared_ptr<VideoRecording>> next =
        source.startRecording(QDir(folder.path()).filePath(QStringLiteral("next.avi")), RecordingOptions{});
    QVERIFY(next.ok());
    QVERIFY(next.value()->finishNow(5000).ok());
}

QTEST_MAIN(tst_VideoRecording)
#include "tst_VideoRecording.moc"
