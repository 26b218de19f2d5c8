#include "app/Messages.h"
#include "app/RunLog.h"
#include "capture/CaptureBuffer.h"
#include "capture/CaptureController.h"
#include "capture/JpegCodec.h"
#include "capture/cards/GstCaptureSource.h"
#include "support/FakeSoundPlayer.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

namespace {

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

VideoDeviceInfo device(const QString &name, const QString &path)
{
    return VideoDeviceInfo{name, path, {QSize(720, 576), QSize(1920, 1080)}, {}, {}};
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
    void captureFilesBars();
    void stoppedSourceCapturesNothing();
    void grabIsNewerThanRequest();
    void endOfStreamReachesGui();
    void badDescriptionFailsInitialise();

private:
    QStringList m_messages;
};

void tst_GstCaptureSource::initTestCase()
{
    const Result<bool> ready = GstCaptureSource::ensureGstreamer();
    if (!ready.ok())
        QSKIP("GStreamer cannot start here");
}

void tst_GstCaptureSource::init()
{
    m_messages.clear();
    Messages::setResponder([this](const Messages::Request &request) {
        m_messages.append(request.text);
        return Messages::Ok;
    });
}

void tst_GstCaptureSource::cleanup()
{
    Messages::setResponder(nullptr);
}

void tst_GstCaptureSource::deviceChoice_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("sizeIndex");
    QTest::addColumn<QString>("expectedSource");
    QTest::addColumn<int>("corrections");
    QTest::newRow("index as stored") << 1 << QString() << 1 << QStringLiteral("v4l2src device=\"/dev/video2\" ! video/x-raw,width=1920,height=1080") << 0;
    QTest::newRow("stored name wins after the order changed") << 0 << QStringLiteral("Grabber B") << 0
                                                             << QStringLiteral("v4l2src device=\"/dev/video2\" ! video/x-raw,width=720,height=576") << 1;
    QTest::newRow("unknown name falls back to the index") << 0 << QStringLiteral("Gone") << 0
                                                         << QStringLiteral("v4l2src device=\"/dev/video0\"") << 0;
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
    QVERIFY2(description.value().contains(expectedSource), qPrintable(description.value()));
    QCOMPARE(notes.size(), corrections);

    QVERIFY(!settings.pipeline({}, &notes).ok());
    QCOMPARE(settings.pipeline({}, &notes).error().code, ErrorCode::CaptureDeviceMissing);
    // A path that could carry pipeline syntax is refused.
    QVERIFY(!settings.pipeline({device(QStringLiteral("x"), QStringLiteral("/dev/video0 ! filesink location=/tmp/x"))}, &notes).ok());
}

void tst_GstCaptureSource::captureFilesBars()
{
    GstSourceSettings settings;
    settings.sourceDescription = QStringLiteral("videotestsrc is-live=true pattern=smpte ! video/x-raw,width=768,height=576,framerate=25/1");
    settings.deinterlacing = 2;
    FakeDeviceEnumerator devices;
    GstCaptureSource source(settings, &devices);
    QVERIFY2(source.initialise().ok(), qPrintable(source.pipelineDescription()));
    QCOMPARE(devices.calls, 0);

    QTemporaryDir folder;
    CaptureSettings captureSettings;
    CaptureBuffer buffer(captureSettings.capacity);
    test::FakeSoundPlayer sound;
    RunLog log;
    CaptureController controller(captureSettings, &buffer, &sound, &log);
    controller.setBackend(&source);
    controller.setImageFolder(folder.path());
    QSignalSpy filed(&controller, &CaptureController::imageFiled);
    controller.captureToBuffer();
    QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy(); }, 10000));
    QVERIFY2(m_messages.isEmpty(), qPrintable(m_messages.join(QLatin1Char('|'))));
    QCOMPARE(filed.count(), 1);

    const Result<QImage> image = JpegCodec::decodeFile(filed.at(0).at(0).toString());
    QVERIFY(image.ok());
    QCOMPARE(image.value().size(), QSize(768, 576));
    // The colour bars: light grey, yellow, cyan, green ... left to right in the upper part.
    const QColor grey = image.value().pixelColor(50, 100);
    const QColor yellow = image.value().pixelColor(768 / 7 + 50, 100);
    const QColor cyan = image.value().pixelColor(2 * 768 / 7 + 50, 100);
    QVERIFY2(grey.red() > 170 && grey.green() > 170 && grey.blue() > 170, qPrintable(grey.name()));
    QVERIFY2(yellow.red() > 150 && yellow.green() > 150 && yellow.blue() < 60, qPrintable(yellow.name()));
    QVERIFY2(cyan.red() < 60 && cyan.green() > 150 && cyan.blue() > 150, qPrintable(cyan.name()));
    source.stop();
    source.stop();
}

void tst_GstCaptureSource::stoppedSourceCapturesNothing()
{
    GstSourceSettings settings;
    settings.sourceDescription = QStringLiteral("videotestsrc is-live=true");
    GstCaptureSource source(settings, nullptr);
    QVERIFY(source.initialise().ok());
    QVERIFY(QTest::qWaitFor([&] { return !source.latestFrame().isNull(); }, 5000));
    source.stop();
    QVERIFY(source.latestFrame().isNull());

    QTemporaryDir folder;
    CaptureSettings captureSettings;
    CaptureBuffer buffer(captureSettings.capacity);
    RunLog log;
    CaptureController controller(captureSettings, &buffer, nullptr, &log);
    controller.setBackend(&source);
    controller.setImageFolder(folder.path());
    controller.captureToBuffer();
    QVERIFY(QTest::qWaitFor([&] { return !controller.isBusy(); }, 5000));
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
    QVERIFY(QTest::qWaitFor([&] { return source.latestFrame().sequence >= 2; }, 5000));
    const quint64 before = source.latestFrame().sequence;
    std::optional<Result<CaptureFrame>> got;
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
    settings.sourceDescription = QStringLiteral("videotestsrc is-live=true num-buffers=3");
    GstCaptureSource source(settings, nullptr);
    QSignalSpy errors(&source, &CaptureBackend::sourceError);
    QVERIFY(source.initialise().ok());
    QVERIFY(errors.wait(5000));
    QVERIFY(!source.isRunning());
    std::optional<Result<CaptureFrame>> got;
    source.grab(500, [&](Result<CaptureFrame> frame) { got = std::move(frame); });
    QVERIFY(QTest::qWaitFor([&] { return got.has_value(); }, 2000));
    QVERIFY(!got->ok());
    QCOMPARE(got->error().code, ErrorCode::CaptureNotReady);
}

void tst_GstCaptureSource::badDescriptionFailsInitialise()
{
    GstSourceSettings settings;
    settings.sourceDescription = QStringLiteral("nosuchelement123");
    GstCaptureSource source(settings, nullptr);
    const Status started = source.initialise();
    QVERIFY(!started.ok());
    QCOMPARE(started.error().code, ErrorCode::CaptureSourceError);
    QVERIFY(!source.isRunning());
    source.stop();
}

QTEST_GUILESS_MAIN(tst_GstCaptureSource)
#include "tst_GstCaptureSource.moc"
