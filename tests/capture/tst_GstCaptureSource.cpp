/*
 * Tests GstCaptureSource and the GstSourceSettings that build its pipeline. The pure tests give
 * pipeline() hand-made device lists and check several things: which device is chosen by stored
 * path, name or index, how out-of-range indexes are clamped with one note each, and which caps and
 * decoder a size gets. The live tests run real videotestsrc pipelines through initialise,
 * latestFrame, grab and stop, some of them behind a CaptureController that files into a temporary
 * folder. Each test runs with a Messages responder, installed by init and removed by cleanup, that
 * records every text so user-facing messages can be asserted.
 */
#include "app/Messages.h"
#include "app/RunLog.h"
#include "capture/CaptureBuffer.h"
#include "capture/CaptureController.h"
#include "capture/JpegCodec.h"
#include "app/TSystemParams.h"
#include "capture/cards/GstCaptureSource.h"
#include "support/FakeSoundPlayer.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

namespace {

// Returns a fixed list and counts how often it was asked, so captureFilesBars can show that a
// source with its own description never enumerates devices.
class FakeDeviceEnumerator final : public VideoDeviceEnumerator
{
public:
    QList<VideoDeviceInfo> list;
    int calls = 0;
    QList<VideoDeviceInfo> devices() override
    {
        ++calls;
        return list;
    }
};

// Every field of the settings, in declaration order, for one comparison.
QString fields(const GstSourceSettings &settings)
{
    // The bar separator keeps empty strings visible as nothing between bars: default settings give
    // "|0|||0|0|0|0|0".
    return QStringList{settings.sourceDescription, QString::number(settings.deviceIndex), settings.deviceName,
                       settings.devicePath, QString::number(settings.inputIndex), QString::number(settings.sizeIndex),
                       QString::number(settings.standardIndex), QString::number(settings.compressorIndex),
                       QString::number(settings.deinterlacing)}
        .join(QLatin1Char('|'));
}

VideoDeviceInfo device(const QString &name, const QString &path)
{
    // Size index 0 is 720x576 and index 1 is 1920x1080, so the "index as stored" row, with
    // sizeIndex 1, expects width=1920,height=1080; the last three members stay empty.
    return VideoDeviceInfo{name, path, {QSize(720, 576), QSize(1920, 1080)}, {}, {}, {}};
}

} // namespace

class tst_GstCaptureSource : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void deviceChoice_data();
    void deviceChoice();
    void capsFollowTheChosenSize_data();
    void capsFollowTheChosenSize();
    void identicalGrabbersAreToldApartByPath_data();
    void identicalGrabbersAreToldApartByPath();
    void storedSettingsAreRead_data();
    void storedSettingsAreRead();
    void mjpegBranchDecodesWholeFrames();
    void captureFilesBars();
    void stoppedSourceCapturesNothing();
    void grabIsNewerThanRequest();
    void endOfStreamReachesGui();
    void badDescriptionFailsInitialise();

private:
    // Texts of every message request raised during the current test; init clears it.
    QStringList m_messages;
};

void tst_GstCaptureSource::initTestCase()
{
    // Skipping here skips every test of the class, since the live ones cannot run without
    // GStreamer.
    const Result<bool> ready = GstCaptureSource::ensureGstreamer();
    if (!ready.ok())
        QSKIP("GStreamer cannot start here");
}

void tst_GstCaptureSource::init()
{
    m_messages.clear();
    // Answers Ok without showing anything, so code that waits for the user carries on, while each
    // text is kept for the asserts.
    Messages::setResponder([this](const Messages::Request &request) {
        m_messages.append(request.text);
        return Messages::Ok;
    });
}

void tst_GstCaptureSource::cleanup()
{
    // Removed after each test so no later code reaches a lambda that captures this test object.
    Messages::setResponder(nullptr);
}

void tst_GstCaptureSource::deviceChoice_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("sizeIndex");
    QTest::addColumn<QString>("expectedSource");
    QTest::addColumn<int>("corrections");
    // The devices are Grabber A at /dev/video0 and Grabber B at /dev/video2; "corrections" counts
    // the notes pipeline() appends. Here index 1 with no name picks B, and size 1 gives 1920x1080,
    // with no note.
    QTest::newRow("index as stored") << 1 << QString() << 1 << QStringLiteral("v4l2src device=\"/dev/video2\" ! video/x-raw,width=1920,height=1080") << 0;
    QTest::newRow("stored name wins after the order changed") << 0 << QStringLiteral("Grabber B") << 0
                                                             << QStringLiteral("v4l2src device=\"/dev/video2\" ! video/x-raw,width=720,height=576") << 1;
    // No device is called "Gone", so index 0 stands and picks /dev/video0 without a note.
    QTest::newRow("unknown name falls back to the index") << 0 << QStringLiteral("Gone") << 0
                                                         << QStringLiteral("v4l2src device=\"/dev/video0\"") << 0;
    // Index 5 past two devices is clamped to the last one, /dev/video2, and the clamp is noted
    // once; the next row clamps size -3 to 0, giving 720x576.
    QTest::newRow("device index out of range is clamped") << 5 << QString() << 0 << QStringLiteral("v4l2src device=\"/dev/video2\"") << 1;
    QTest::newRow("negative size index is clamped") << 0 << QString() << -3 << QStringLiteral("width=720,height=576") << 1;
}

void tst_GstCaptureSource::deviceChoice()
{
    QFETCH(int, index);
    QFETCH(QString, name);
    QFETCH(int, sizeIndex);
    QFETCH(QString, expectedSource);
    QFETCH(int, corrections);
    GstSourceSettings settings;
    settings.deviceIndex = index;
    settings.deviceName = name;
    settings.sizeIndex = sizeIndex;
    QStringList notes;
    const Result<QString> description =
        settings.pipeline({device(QStringLiteral("Grabber A"), QStringLiteral("/dev/video0")),
                           device(QStringLiteral("Grabber B"), QStringLiteral("/dev/video2"))},
                          &notes);
    QVERIFY(description.ok());
    // Only the relevant part is pinned by contains(); the whole description is printed on failure.
    QVERIFY2(description.value().contains(expectedSource), qPrintable(description.value()));
    QCOMPARE(notes.size(), corrections);

    // The same settings with no device at all give CaptureDeviceMissing instead of a description.
    QVERIFY(!settings.pipeline({}, &notes).ok());
    QCOMPARE(settings.pipeline({}, &notes).error().code, ErrorCode::CaptureDeviceMissing);
    // A path that could carry pipeline syntax is refused.
    QVERIFY(!settings.pipeline({device(QStringLiteral("x"), QStringLiteral("/dev/video0 ! filesink location=/tmp/x"))}, &notes).ok());
}

void tst_GstCaptureSource::capsFollowTheChosenSize_data()
{
    QTest::addColumn<int>("sizeIndex");
    QTest::addColumn<QString>("expectedCaps");
    // Whether jpegdec must appear in the description for that size.
    QTest::addColumn<bool>("decoded");
    // A USB HDMI grabber: 1080p only as MJPEG, 720p raw and MJPEG, VGA raw. The pipeline
    // asked every size as raw video, so 1080p failed to negotiate.
    QTest::newRow("1080p offered only as MJPEG: decoded") << 0 << QStringLiteral("image/jpeg,width=1920,height=1080 ! jpegdec") << true;
    // 720p is offered both raw and as MJPEG; raw is taken, so no decoder is added.
    QTest::newRow("720p offered both ways: raw") << 1 << QStringLiteral("video/x-raw,width=1280,height=720") << false;
    QTest::newRow("VGA raw") << 2 << QStringLiteral("video/x-raw,width=640,height=480") << false;
}

void tst_GstCaptureSource::capsFollowTheChosenSize()
{
    QFETCH(int, sizeIndex);
    QFETCH(QString, expectedCaps);
    QFETCH(bool, decoded);
    // The device as the enumerator describes it from its caps, in the device's order.
    VideoDeviceInfo grabber;
    grabber.name = QStringLiteral("USB3 HDMI Capture");
    grabber.path = QStringLiteral("/dev/video0");
    // addSize keeps each size once, in first-seen order: 1280x720 given twice appears once, and
    // the H.264 size is not listed, as the comparison below checks. Indexes then are 0 for 1080p
    // (JPEG only), 1 for 720p and 2 for VGA.
    grabber.addSize(QSize(1920, 1080), VideoDeviceInfo::jpegFormat());
    grabber.addSize(QSize(1280, 720), VideoDeviceInfo::jpegFormat());
    grabber.addSize(QSize(1280, 720), VideoDeviceInfo::rawFormat());
    grabber.addSize(QSize(640, 480), VideoDeviceInfo::rawFormat());
    grabber.addSize(QSize(3840, 2160), QStringLiteral("video/x-h264")); // not decodable here: not offered
    QCOMPARE(grabber.sizes, (QList<QSize>{QSize(1920, 1080), QSize(1280, 720), QSize(640, 480)}));

    GstSourceSettings settings;
    settings.sizeIndex = sizeIndex;
    QStringList notes;
    const Result<QString> description = settings.pipeline({grabber}, &notes);
    QVERIFY(description.ok());
    // startsWith makes the caps follow the source element directly, with nothing in between.
    QVERIFY2(description.value().startsWith(QStringLiteral("v4l2src device=\"/dev/video0\" ! ") + expectedCaps),
             qPrintable(description.value()));
    QCOMPARE(description.value().contains(QStringLiteral("jpegdec")), decoded);
    // Every index is in range, so no correction is noted.
    QVERIFY(notes.isEmpty());
}

void tst_GstCaptureSource::identicalGrabbersAreToldApartByPath_data()
{
    QTest::addColumn<QStringList>("monitorOrder");
    QTest::addColumn<QString>("storedPath");
    QTest::addColumn<int>("storedIndex");
    QTest::addColumn<QString>("expectedPath");
    // The order a device monitor might report, deliberately not sorted; sortByPath below puts it
    // in node order.
    const QStringList byMonitor = {QStringLiteral("/dev/video10"), QStringLiteral("/dev/video2"), QStringLiteral("/dev/video0")};
    QTest::newRow("second of two identical grabbers, found by its path") << byMonitor << QStringLiteral("/dev/video2") << 0
                                                                        << QStringLiteral("/dev/video2");
    QTest::newRow("found by path whatever the monitor's order")
        << QStringList{QStringLiteral("/dev/video2"), QStringLiteral("/dev/video0"), QStringLiteral("/dev/video10")}
        << QStringLiteral("/dev/video10") << 0 << QStringLiteral("/dev/video10");
    QTest::newRow("no stored path: the index in node order") << byMonitor << QString() << 1 << QStringLiteral("/dev/video2");
    // /dev/video4 is not present, so stored index 2 in node order picks /dev/video10.
    QTest::newRow("stored path gone: the stored index of that name") << byMonitor << QStringLiteral("/dev/video4") << 2
                                                                     << QStringLiteral("/dev/video10");
}

void tst_GstCaptureSource::identicalGrabbersAreToldApartByPath()
{
    QFETCH(QStringList, monitorOrder);
    QFETCH(QString, storedPath);
    QFETCH(int, storedIndex);
    QFETCH(QString, expectedPath);
    QList<VideoDeviceInfo> devices;
    for (const QString &path : monitorOrder)
        devices.append(device(QStringLiteral("USB Video"), path));
    // sortByPath orders by path with numbers compared as numbers, which is what the stored index
    // refers to.
    sortByPath(devices);
    QStringList paths;
    for (const VideoDeviceInfo &info : devices)
        paths.append(info.path);
    // Numbers compare as numbers: video10 after video2.
    QCOMPARE(paths, (QStringList{QStringLiteral("/dev/video0"), QStringLiteral("/dev/video2"), QStringLiteral("/dev/video10")}));

    GstSourceSettings settings;
    settings.deviceIndex = storedIndex;
    settings.deviceName = QStringLiteral("USB Video");
    settings.devicePath = storedPath;
    // Notes may be left out by passing a null list.
    const Result<QString> description = settings.pipeline(devices, nullptr);
    QVERIFY(description.ok());
    QVERIFY2(description.value().startsWith(QStringLiteral("v4l2src device=\"%1\"").arg(expectedPath)), qPrintable(description.value()));

    // The choice is stored with its path.
    TSystemParams stored;
    // An empty config root, so only what rememberDevice writes is read back.
    QVERIFY(stored.LoadFromText(QStringLiteral("<config/>")).ok());
    // rememberDevice stores index, name and path together; read returns all three unchanged.
    GstSourceSettings::rememberDevice(stored, 1, QStringLiteral("USB Video"), QStringLiteral("/dev/video2"));
    const GstSourceSettings reread = GstSourceSettings::read(stored);
    QCOMPARE(reread.devicePath, QStringLiteral("/dev/video2"));
    QCOMPARE(reread.deviceName, QStringLiteral("USB Video"));
    QCOMPARE(reread.deviceIndex, 1);
}

void tst_GstCaptureSource::storedSettingsAreRead_data()
{
    QTest::addColumn<QString>("sections");
    QTest::addColumn<QString>("expected");
    // With no sections each field takes its default: empty strings and zero numbers.
    QTest::newRow("nothing stored") << QString() << QStringLiteral("|0|||0|0|0|0|0");
    // The source description is read trimmed ("  videotestsrc  " becomes "videotestsrc"), and keys
    // from both sections fill the one settings object.
    QTest::newRow("every key")
        << QStringLiteral("<video ds_VideoSourceIndex=\"1\" ds_VideoInputIndex=\"2\" ds_VideoSizeIndex=\"3\" "
                          "ds_videoStandardIndex=\"4\" ds_videocompressIndex=\"5\" dvsg_video_deinterlacing=\"3\"/>"
                          "<VideoGrabber S_GstSource=\"  videotestsrc  \" VideoSourceName=\"USB Video\" "
                          "VideoSourcePath=\"/dev/video2\"/>")
        << QStringLiteral("videotestsrc|1|USB Video|/dev/video2|2|3|4|5|3");
    // Section and key names are case-sensitive in config.xml.
    QTest::newRow("other spellings are other settings")
        << QStringLiteral("<Video ds_VideoSourceIndex=\"1\"/><video ds_videosizeindex=\"3\"/>"
                          "<videograbber S_GstSource=\"videotestsrc\"/>")
        << QStringLiteral("|0|||0|0|0|0|0");
    // A size index that does not parse reads as 0, while the input index in the same section is
    // still read as 1.
    QTest::newRow("an index that is no number") << QStringLiteral("<video ds_VideoSizeIndex=\"big\" ds_VideoInputIndex=\"1\"/>")
                                                << QStringLiteral("|0|||1|0|0|0|0");
}

void tst_GstCaptureSource::storedSettingsAreRead()
{
    QFETCH(QString, sections);
    TSystemParams stored;
    QVERIFY(stored.LoadFromText(QStringLiteral("<config>") + sections + QStringLiteral("</config>")).ok());
    // QTEST compares the joined fields with the row's "expected" column.
    QTEST(fields(GstSourceSettings::read(stored)), "expected");
}

void tst_GstCaptureSource::mjpegBranchDecodesWholeFrames()
{
    // The MJPEG caps and decoder the pipeline puts after a grabber, fed by an encoder in
    // place of the device: the station gets whole decoded frames.
    GstSourceSettings settings;
    // Encoding and then decoding the test pattern checks the MJPEG branch without a real grabber.
    settings.sourceDescription = QStringLiteral("videotestsrc is-live=true ! video/x-raw,width=1920,height=1080,framerate=10/1 ! jpegenc"
                                                " ! image/jpeg,width=1920,height=1080 ! jpegdec");
    GstCaptureSource source(settings, nullptr);
    const Status started = source.initialise();
    // Missing plugins skip the test rather than fail it.
    if (!started.ok())
        QSKIP(qPrintable(QStringLiteral("jpegenc/jpegdec not usable here: ") + started.error().logText()));
    // Up to 10 s for the first decoded frame to arrive.
    QVERIFY(QTest::qWaitFor([&] { return !source.latestFrame().image.isNull(); }, 10000));
    QCOMPARE(source.latestFrame().image.size(), QSize(1920, 1080));
    source.stop();
}

void tst_GstCaptureSource::captureFilesBars()
{
    GstSourceSettings settings;
    // Standard colour bars at 768x576 give known colours to check in the filed picture.
    settings.sourceDescription = QStringLiteral("videotestsrc is-live=true pattern=smpte ! video/x-raw,width=768,height=576,framerate=25/1");
    settings.deinterlacing = 2;
    FakeDeviceEnumerator devices;
    GstCaptureSource source(settings, &devices);
    QVERIFY2(source.initialise().ok(), qPrintable(source.pipelineDescription()));
    // A source given its own description never asks the enumerator for devices.
    QCOMPARE(devices.calls, 0);

    QTemporaryDir folder;
    CaptureSettings captureSettings;
    // The buffer takes the default capacity from the capture settings.
    CaptureBuffer buffer(captureSettings.capacity);
    test::FakeSoundPlayer sound;
    RunLog log;
    CaptureController controller(captureSettings, &buffer, &sound, &log);
    controller.setBackend(&source);
    controller.setImageFolder(folder.path());
    QSignalSpy filed(&controller, &CaptureController::imageFiled);
    // The capture finishes asynchronously; isBusy turning false marks its end.
    controller.captureToBuffer();
    QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy(); }, 10000));
    // A good capture raises no message at all.
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('|'))));
    QCOMPARE(filed.count(), 1);

    // The first argument of imageFiled is the path of the file written.
    const Result<QImage> image = JpegCodec::decodeFile(filed.at(0).at(0).toString());
    QVERIFY(image.ok());
    QCOMPARE(image.value().size(), QSize(768, 576));
    // The colour bars: light grey, yellow, cyan, green ... left to right in the upper part.
    const QColor grey = image.value().pixelColor(50, 100);
    // Each of the seven bars is 768 / 7 = 109 pixels wide, so x = 50, 159 and 269 sit inside the
    // first three bars at row 100; the colour limits are loose to allow for JPEG loss.
    const QColor yellow = image.value().pixelColor(768 / 7 + 50, 100);
    const QColor cyan = image.value().pixelColor(2 * 768 / 7 + 50, 100);
    QVERIFY2(grey.red() > 170 && grey.green() > 170 && grey.blue() > 170, qPrintable(grey.name()));
    QVERIFY2(yellow.red() > 150 && yellow.green() > 150 && yellow.blue() < 60, qPrintable(yellow.name()));
    QVERIFY2(cyan.red() < 60 && cyan.green() > 150 && cyan.blue() > 150, qPrintable(cyan.name()));
    source.stop();
    // A second stop must be harmless.
    source.stop();
}

void tst_GstCaptureSource::stoppedSourceCapturesNothing()
{
    GstSourceSettings settings;
    settings.sourceDescription = QStringLiteral("videotestsrc is-live=true");
    GstCaptureSource source(settings, nullptr);
    QVERIFY(source.initialise().ok());
    // Waits for a frame first, so the null check after stop shows that stop dropped it.
    QVERIFY(QTest::qWaitFor([&] { return !source.latestFrame().isNull(); }, 5000));
    source.stop();
    QVERIFY(source.latestFrame().isNull());

    QTemporaryDir folder;
    CaptureSettings captureSettings;
    CaptureBuffer buffer(captureSettings.capacity);
    RunLog log;
    // No sound player is given here.
    CaptureController controller(captureSettings, &buffer, nullptr, &log);
    controller.setBackend(&source);
    controller.setImageFolder(folder.path());
    controller.captureToBuffer();
    QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy(); }, 5000));
    // A stopped source gives exactly one message and neither a file nor a buffered picture.
    QCOMPARE(m_messages, QStringList{QStringLiteral("采集图像失败!")});
    QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    QCOMPARE(buffer.count(), 0);
}

void tst_GstCaptureSource::grabIsNewerThanRequest()
{
    GstSourceSettings settings;
    settings.sourceDescription = QStringLiteral("videotestsrc is-live=true ! video/x-raw,width=320,height=240,framerate=30/1");
    GstCaptureSource source(settings, nullptr);
    QVERIFY(source.initialise().ok());
    // Waits until a couple of frames have gone by, so there is a sequence number for the grabbed
    // frame to exceed.
    QVERIFY(QTest::qWaitFor([&] { return source.latestFrame().sequence >= 2; }, 5000));
    const quint64 before = source.latestFrame().sequence;
    std::optional<Result<CaptureFrame>> got;
    // The callback comes later, never from within grab itself, as the next line checks; the frame
    // it gets is newer than any seen before the request.
    source.grab(2000, [&](Result<CaptureFrame> frame) { got = std::move(frame); });
    QVERIFY(!got.has_value());
    QVERIFY(QTest::qWaitFor([&] { return got.has_value(); }, 5000));
    QVERIFY(got->ok());
    QVERIFY(got->value().sequence > before);
    QCOMPARE(got->value().image.size(), QSize(320, 240));
}

void tst_GstCaptureSource::endOfStreamReachesGui()
{
    GstSourceSettings settings;
    // num-buffers=3 ends the stream after three buffers; the end is reported through sourceError,
    // and the source stops running.
    settings.sourceDescription = QStringLiteral("videotestsrc is-live=true num-buffers=3");
    GstCaptureSource source(settings, nullptr);
    QSignalSpy errors(&source, &CaptureBackend::sourceError);
    QVERIFY(source.initialise().ok());
    QVERIFY(errors.wait(5000));
    QVERIFY(!source.isRunning());
    std::optional<Result<CaptureFrame>> got;
    // Grabbing from a stream that has ended fails with CaptureNotReady instead of waiting for a
    // frame.
    source.grab(500, [&](Result<CaptureFrame> frame) { got = std::move(frame); });
    QVERIFY(QTest::qWaitFor([&] { return got.has_value(); }, 2000));
    QVERIFY(!got->ok());
    QCOMPARE(got->error().code, ErrorCode::CaptureNotReady);
}

void tst_GstCaptureSource::badDescriptionFailsInitialise()
{
    GstSourceSettings settings;
    // An unknown element makes initialise fail with CaptureSourceError; stop after the failure
    // must still be harmless.
    settings.sourceDescription = QStringLiteral("nosuchelement123");
    GstCaptureSource source(settings, nullptr);
    const Status started = source.initialise();
    QVERIFY(!started.ok());
    QCOMPARE(started.error().code, ErrorCode::CaptureSourceError);
    QVERIFY(!source.isRunning());
    source.stop();
}

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(tst_GstCaptureSource)
#include "tst_GstCaptureSource.moc"
