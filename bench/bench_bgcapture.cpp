// Opening a folder of 500 pictures in the background-capture windows: how long the GUI
// thread is held by the call that opens it, the longest pause of the event loop while
// the thumbnails fill in (what the user feels as a frozen window), and the time until
// every thumbnail is shown; against the strip's blocking rebuild of the same folder.
#include "app/DbConnection.h"
#include "app/Messages.h"
#include "capture/CaptureBuffer.h"
#include "capture/JpegCodec.h"
#include "capture/SyntheticCaptureSource.h"
#include "capture/ThumbnailLoader.h"
#include "window/features/bgcapture/BackgroundCapture.h"
#include "window/features/bgcapture/CacheImagesWindow.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGroupBox>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace sd;

namespace {

constexpr int pictureCount = 500;

struct PictureFolder
{
    QTemporaryDir dir;
    QString cache() const { return dir.filePath(QStringLiteral("houtaiCap")); }
    PictureFolder()
    {
        QDir().mkpath(cache());
        const QByteArray jpeg = JpegCodec::encode(SyntheticCaptureSource::makeFrame(QSize(1024, 768), 3)).value();
        for (int i = 0; i < pictureCount; ++i) {
            QFile file(QDir(cache()).filePath(QStringLiteral("c%1.jpg").arg(100000 + i)));
            file.open(QIODevice::WriteOnly);
            file.write(jpeg);
        }
    }
};

PictureFolder &folder()
{
    static PictureFolder instance;
    return instance;
}

void BM_CacheWindowOpen500(benchmark::State &state)
{
    DbConnection unused;
    BackgroundCapture::Context context;
    context.connection = &unused;
    context.cacheFolder = folder().cache();
    BackgroundCapture capture(context);
    double heldMs = 0;
    double longestPauseMs = 0;
    for (auto _ : state) {
        CacheImagesWindow window(capture);
        window.resize(900, 640);
        window.show();
        QElapsedTimer held;
        held.start();
        window.reload();
        heldMs = double(held.nsecsElapsed()) / 1e6;
        // The event loop's pauses while the thumbnails come in.
        QElapsedTimer tick;
        tick.start();
        qint64 longest = 0;
        QTimer pulse;
        pulse.setInterval(0);
        QObject::connect(&pulse, &QTimer::timeout, [&] {
            longest = qMax(longest, tick.nsecsElapsed());
            tick.restart();
        });
        pulse.start();
        bool done = false;
        QObject::connect(window.findChild<ThumbnailLoader *>(), &ThumbnailLoader::finished, [&done] { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        pulse.stop();
        longestPauseMs = double(longest) / 1e6;
    }
    state.counters["pictures"] = pictureCount;
    state.counters["gui_held_ms"] = heldMs;
    state.counters["longest_pause_ms"] = longestPauseMs;
}

// The strip's rebuild decodes every thumbnail before it returns.
void BM_BlockingReload500(benchmark::State &state)
{
    for (auto _ : state) {
        CaptureBuffer buffer(40);
        buffer.reload(folder().cache());
        benchmark::DoNotOptimize(buffer.count());
    }
}

BENCHMARK(BM_CacheWindowOpen500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BlockingReload500)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Messages::setResponder([](const Messages::Request &request) {
        std::printf("message: %s\n", qPrintable(request.text));
        return Messages::Ok;
    });
    folder();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
