// Capture path figures: trigger -> JPEG written -> thumbnail ready against the JPEG
// encoding alone, the thumbnail strip rebuilt for 200 full-HD captures, and (with
// GStreamer) a 60 s full-HD preview: frames delivered and dropped, CPU and memory.
#include "app/Messages.h"
#include "app/RunLog.h"
#include "capture/CaptureBuffer.h"
#include "capture/CaptureController.h"
#include "capture/FrameSlotBackend.h"
#include "capture/JpegCodec.h"
#include "capture/StillImageWriter.h"
#include "capture/SyntheticCaptureSource.h"
#include "capture/ThumbnailStrip.h"
#include "capture/VideoPreviewWidget.h"
#ifdef SONODESK_HAVE_GST
#include "capture/cards/GstCaptureSource.h"

#include <gst/gst.h>
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <cstdio>
#include <map>
#include <string>
#include <sys/resource.h>

using namespace sd;

namespace {

QSize sizeOf(const benchmark::State &state)
{
    return QSize(int(state.range(0)), int(state.range(1)));
}

// The frame is built once outside the timed loop, so only JpegCodec::encode at quality 90 is
// measured; main divides the other capture timings by this one.
void BM_EncodeOnly(benchmark::State &state)
{
    const QImage frame = SyntheticCaptureSource::makeFrame(sizeOf(state), 1);
    for (auto _ : state) {
        Result<QByteArray> data = JpegCodec::encode(frame, 90);
        benchmark::DoNotOptimize(data);
    }
}

// The work after the frame is in hand: crop, encode, claim a unique name, write,
// thumbnail from the encoded data.
void BM_StillImageWriter(benchmark::State &state)
{
    const QImage frame = SyntheticCaptureSource::makeFrame(sizeOf(state), 1);
    QTemporaryDir folder;
    int random = 0;
    for (auto _ : state) {
        // The number source returns 0, 1, 2, … modulo 9999, so each call offers the unique-name
        // claim a different value. The fixed QTime(12, 0, 0) keeps the time part of every name the
        // same across iterations.
        Result<FiledImage> filed = writeStillImage(frame, frame.rect(), folder.path(), QTime(12, 0, 0),
                                                   [&random] { return random++ % 9999; });
        if (!filed.ok())
            state.SkipWithError("write failed");
        // Deleting the written file is kept out of the timing. It also stops the folder from
        // growing by one JPEG per iteration.
        state.PauseTiming();
        QFile::remove(filed.value().fileName);
        state.ResumeTiming();
    }
}

// A source that hands out one prepared frame every millisecond, so the trigger's wait
// for a frame newer than itself stays under a millisecond and making frames costs
// nothing: what is timed is the capture path.
class PreparedFrameSource final : public FrameSlotBackend
{
public:
    // The frame is made here once; the publishing thread only hands the same QImage out again.
    explicit PreparedFrameSource(QSize size) : m_frame(SyntheticCaptureSource::makeFrame(size, 1)) {}
    // Stops before the members are destroyed, because a std::thread destroyed while still joinable
    // ends the program through std::terminate.
    ~PreparedFrameSource() override { stop(); }
    QString name() const override { return QStringLiteral("prepared"); }

protected:
    Status startSource() override
    {
        // Reset here so that a start after an earlier stop runs the publishing loop again.
        m_quit = false;
        m_thread = std::thread([this] {
            // Publishes about once per millisecond until stopSource sets m_quit. The sleep keeps
            // the loop from spinning a core that the capture path would then compete with.
            while (!m_quit) {
                publishFrame(m_frame);
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        return {};
    }
    void stopSource() override
    {
        // m_quit is atomic because the publishing thread reads it while this thread writes it. The
        // join then waits at most about one 1 ms sleep plus one publish.
        m_quit = true;
        // Without this guard, a second stop or a stop with no started thread would call join on a
        // non-joinable thread, which throws.
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    QImage m_frame;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

// The whole trigger: controller, grab of the next frame, worker, buffer.
void BM_TriggerToThumbnail(benchmark::State &state)
{
    PreparedFrameSource source(sizeOf(state));
    QTemporaryDir folder;
    CaptureSettings settings;
    // 1 << 20 is 1,048,576, a capacity far above the number of iterations a run makes.
    settings.capacity = 1 << 20;
    settings.debounceMs = 0; // back-to-back triggers measure the path, not the debounce
    CaptureBuffer buffer(settings.capacity);
    RunLog log;
    CaptureController controller(settings, &buffer, nullptr, &log);
    controller.setBackend(&source);
    controller.setImageFolder(folder.path());
    // Started only after the backend and the image folder are set on the controller, so the first
    // published frames already reach a wired controller.
    source.initialise();
    for (auto _ : state) {
        controller.captureToBuffer();
        // One iteration covers one trigger through to the worker's result. The loop keeps
        // delivering the controller's events on this thread, at most 5 ms per call, until it is no
        // longer busy.
        while (controller.isBusy())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
    state.counters["filed"] = buffer.count();
    source.stop();
}

struct StripFolder
{
    QTemporaryDir dir;
    StripFolder()
    {
        // One 1920x1080 JPEG is encoded once and written under 200 names. Each rebuild therefore
        // reads identical bytes and the encoding is never timed.
        const QByteArray jpeg = JpegCodec::encode(SyntheticCaptureSource::makeFrame(QSize(1920, 1080), 3)).value();
        for (int i = 0; i < 200; ++i) {
            // arg(i) appends i without padding: i = 5 gives c1200005.jpg and i = 42 gives
            // c12000042.jpg, so every name is distinct.
            QFile file(dir.filePath(QStringLiteral("c120000%1.jpg").arg(i)));
            file.open(QIODevice::WriteOnly);
            file.write(jpeg);
        }
    }
};

void BM_RebuildStrip200FullHd(benchmark::State &state)
{
    // Static, so the 200 files are written once, before the first timed loop, and reused by every
    // iteration and repetition.
    static StripFolder folder;
    CaptureBuffer buffer(40);
    ThumbnailStrip strip(&buffer);
    strip.resize(600, 800);
    strip.show();
    for (auto _ : state) {
        // Each iteration rebuilds from the folder. processEvents then lets the shown strip handle
        // what the rebuild posted, so its repaint falls inside the timing.
        buffer.reload(folder.dir.path());
        QCoreApplication::processEvents();
    }
    state.counters["thumbnails"] = buffer.count();
}

BENCHMARK(BM_EncodeOnly)->Args({768, 576})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StillImageWriter)->Args({768, 576})->Args({1920, 1080})->Unit(benchmark::kMillisecond);
// UseRealTime because the work runs on other threads and in the event loop, where the main
// thread's CPU time would miss it.
BENCHMARK(BM_TriggerToThumbnail)->Args({768, 576})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RebuildStrip200FullHd)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// Keeps the mean real time of each run for the ratios printed at the end.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    std::map<std::string, double> times;
    void ReportRuns(const std::vector<Run> &runs) override
    {
        // With UseRealTime the name carries a "/real_time" suffix, e.g.
        // "BM_TriggerToThumbnail/1920/1080/real_time", which main's look-up has to match. The time
        // is in the benchmark's unit, milliseconds here.
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // User plus system CPU of the whole process, GStreamer's and the preview's threads included,
    // in seconds. For example, 2 s + 300000 µs user and 0 s + 900000 µs system gives 3.2.
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

QString residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    status.open(QIODevice::ReadOnly);
    QString rss, peak;
    // VmRSS is the current resident size and VmHWM its peak. mid(6) skips the six-character key
    // and leaves the value with its unit as the kernel writes it.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            rss = QString::fromLatin1(line.mid(6).trimmed());
        if (line.startsWith("VmHWM:"))
            peak = QString::fromLatin1(line.mid(6).trimmed());
    }
    return QStringLiteral("resident %1 (peak %2)").arg(rss, peak);
}

void runEventLoop(int milliseconds)
{
    QEventLoop loop;
    // The GUI thread sleeps in a real event loop until the single-shot timer quits it, so idle
    // waiting is not counted as CPU.
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

#ifdef SONODESK_HAVE_GST
// The same test source and conversion without the station (fakesink): what making the
// frames costs, so that the preview's own share can be told from the test pattern's.
double sourceOnlyCpuPercent(const QString &source, int seconds)
{
    // -1 means "no baseline", and previewFullHd prints nothing for it.
    if (!GstCaptureSource::ensureGstreamer().ok())
        return -1;
    const QByteArray description =
        (source + QStringLiteral(" ! videoconvert ! video/x-raw,format=BGRx ! fakesink sync=false")).toUtf8();
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    if (error || !pipeline) {
        if (error)
            g_error_free(error);
        return -1;
    }
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    // One second of settling keeps pipeline start-up out of the figure. msleep only blocks this
    // thread; the pipeline runs on its own threads.
    QThread::msleep(1000);
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    QThread::msleep(quint64(seconds) * 1000);
    // Percent of one core: for example, 6 CPU seconds over 20 s of wall time gives 30 %.
    const double percent = 100.0 * (cpuSeconds() - cpuBefore) / (clock.elapsed() / 1000.0);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return percent;
}

void previewFullHd(int seconds)
{
    GstSourceSettings settings;
    settings.sourceDescription = QStringLiteral("videotestsrc is-live=true pattern=smpte ! video/x-raw,width=1920,height=1080,framerate=30/1");
    GstCaptureSource source(settings, nullptr);
    VideoPreviewWidget preview;
    preview.resize(640, 360);
    preview.setBackend(&source);
    preview.show();
    if (!source.initialise().ok()) {
        std::printf("preview: GStreamer source did not start\n");
        return;
    }
    // Settle, then measure. The GUI thread waits in an event loop as the station's
    // does (a processEvents() polling loop would spin and be counted as preview CPU).
    runEventLoop(1000);
    // The counters are read after settling, and the differences below count only the measured
    // window.
    const quint64 publishedBefore = source.framesPublished();
    const quint64 droppedBefore = source.framesDropped();
    const quint64 shownBefore = preview.framesShown();
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    runEventLoop(seconds * 1000);
    const double wall = clock.elapsed() / 1000.0;
    const double cpu = cpuSeconds() - cpuBefore;
    const quint64 published = source.framesPublished() - publishedBefore;
    const quint64 dropped = source.framesDropped() - droppedBefore;
    const quint64 shown = preview.framesShown() - shownBefore;
    // 30 frames per second of wall time: a 60.0 s window expects 1800 frames.
    const double expected = wall * 30.0;
    std::printf("preview 1920x1080@30 for %.1f s: expected %.0f frames, delivered %llu, painted %llu, "
                "replaced unread %llu, missing at the source %.0f (%.2f per minute lost); CPU %.1f %% of a core; %s\n",
                wall, expected, (unsigned long long)published, (unsigned long long)shown, (unsigned long long)dropped,
                qMax(0.0, expected - double(published)), (qMax(0.0, expected - double(shown))) * 60.0 / wall,
                100.0 * cpu / wall, qPrintable(residentMb()));
    source.stop();
    // The baseline runs for the preview's length, capped at 20 s.
    const double baseline = sourceOnlyCpuPercent(settings.sourceDescription, qMin(seconds, 20));
    if (baseline >= 0)
        std::printf("the test source alone (videotestsrc + conversion to fakesink): CPU %.1f %% of a core; "
                    "the preview's own share is the difference\n",
                    baseline);
}
#endif

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Messages::setResponder([](const Messages::Request &request) {
        std::printf("message: %s\n", qPrintable(request.text));
        return Messages::Ok;
    });
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The sizes are written as they appear in the benchmark run names.
    for (const char *size : {"768/576", "1920/1080"}) {
        const double encode = reporter.times[std::string("BM_EncodeOnly/") + size];
        const double writer = reporter.times[std::string("BM_StillImageWriter/") + size];
        const double trigger = reporter.times[std::string("BM_TriggerToThumbnail/") + size + "/real_time"];
        // operator[] yields 0 for a benchmark that was filtered out, and such a size is not
        // printed.
        if (encode > 0)
            std::printf("%s: encode alone %.2f ms, frame-in-hand to thumbnail %.2f ms (ratio %.2f), "
                        "trigger to thumbnail %.2f ms (ratio %.2f)\n",
                        size, encode, writer, writer / encode, trigger, trigger / encode);
    }
#ifdef SONODESK_HAVE_GST
    // 0 or a negative value skips the preview measurement; unset means 60 s.
    const int seconds = qEnvironmentVariableIsSet("SONODESK_BENCH_PREVIEW_SECONDS")
                            ? qEnvironmentVariableIntValue("SONODESK_BENCH_PREVIEW_SECONDS")
                            : 60;
    if (seconds > 0)
        previewFullHd(seconds);
#endif
    benchmark::Shutdown();
    return 0;
}
