// Recording figures: full-HD video at 30 frames a second recorded for 60 s (or
// SONODESK_BENCH_RECORD_SECONDS) while the preview runs, as a station records an
// examination: CPU of the process, frames lost between the source and the file, file
// size per minute, and the length a player finds. Once through a GStreamer source's
// recording branch (card type 3), once through the frame recorder of back ends without
// a pipeline. Prints figures; never fails.
#include "app/Messages.h"
#include "capture/CaptureBackendRegistry.h"
#include "capture/SyntheticCaptureSource.h"
#include "capture/VideoPreviewWidget.h"
#include "capture/cards/CaptureCards.h"
#ifdef SONODESK_HAVE_GST
#include "capture/cards/GstCaptureSource.h"
#include "capture/cards/GstVideoPlayer.h"

#include <gst/gst.h>
#endif

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <sys/resource.h>

using namespace sd;

namespace {

// User plus system CPU time of this whole process, in seconds. For example, 2 s user with 300000
// µs and 1 s system with 200000 µs give 3.5.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs a nested event loop for the given time instead of sleeping, so the preview, timers and
// queued work keep running.
void runEventLoop(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

#ifdef SONODESK_HAVE_GST
// The frames in the file, counted by demuxing it (no decoding); -1 when it does not
// read.
qint64 framesInFile(const QString &fileName)
{
    // Files ending in .wmv are demuxed as ASF, and every other file as AVI.
    const QString demuxer = fileName.endsWith(QLatin1String(".wmv")) ? QStringLiteral("asfdemux") : QStringLiteral("avidemux");
    // The identity element named count gets a buffer probe on its source pad. fakesink with
    // sync=false lets the file play through as fast as it can be read.
    const QString description = QStringLiteral("filesrc name=in ! %1 ! identity name=count ! fakesink sync=false").arg(demuxer);
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error || !pipeline) {
        if (error)
            g_error_free(error);
        return -1;
    }
    GstElement *in = gst_bin_get_by_name(GST_BIN(pipeline), "in");
    g_object_set(in, "location", QFile::encodeName(fileName).constData(), nullptr);
    gst_object_unref(in);
    GstElement *count = gst_bin_get_by_name(GST_BIN(pipeline), "count");
    GstPad *pad = gst_element_get_static_pad(count, "src");
    qint64 frames = 0;
    // The probe adds one to frames for every buffer that passes. frames stays valid because the
    // pipeline is stopped before this function returns.
    gst_pad_add_probe(
        pad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad *, GstPadProbeInfo *, gpointer data) -> GstPadProbeReturn {
            ++*static_cast<qint64 *>(data);
            return GST_PAD_PROBE_OK;
        },
        &frames, nullptr);
    gst_object_unref(pad);
    gst_object_unref(count);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    // Waits up to 120 s for end-of-stream or an error. A timeout yields no message and so gives
    // -1.
    GstMessage *message =
        gst_bus_timed_pop_filtered(bus, 120 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ended ? frames : -1;
}

// Shows a 640×360 preview of the source while it records, as a station does. All results are
// printed, and every failure only prints a line and returns.
void record(const char *what, CaptureBackend &source, const CaptureBackendRegistry &cards, int seconds, int framesPerSecond,
            const QString &fileName)
{
    VideoPreviewWidget preview;
    preview.resize(640, 360);
    preview.setBackend(&source);
    preview.show();
    if (!source.initialise().ok()) {
        std::printf("%s: the source did not start\n", what);
        return;
    }
    // Lets the source run for one second before recording begins.
    runEventLoop(1000);
    // Creates the file or truncates it to empty before the recording starts. The temporary QFile
    // closes it again at once.
    QFile(fileName).open(QIODevice::WriteOnly);
    RecordingOptions options;
    Result<std::shared_ptr<VideoRecording>> started = cards.startRecording(source, fileName, options);
    if (!started) {
        std::printf("%s: recording did not start: %s\n", what, qPrintable(started.error().logText()));
        return;
    }
    std::shared_ptr<VideoRecording> recording = started.value();
    // CPU is taken from the start of recording until finishNow returns, so it includes the preview
    // and closing the file.
    const double cpuBefore = cpuSeconds();
    QElapsedTimer clock;
    clock.start();
    runEventLoop(seconds * 1000);
    const double wall = clock.elapsed() / 1000.0;
    // finishNow is given 10000 as its limit, and its status decides whether the file is examined.
    const Status finished = recording->finishNow(10000);
    const double cpu = cpuSeconds() - cpuBefore; // with the end of the file

    source.stop();
    if (!finished.ok()) {
        std::printf("%s: the file was not finished: %s\n", what, qPrintable(finished.error().logText()));
        return;
    }
    const qint64 bytes = QFileInfo(fileName).size();
    const qint64 frames = framesInFile(fileName);
    GstVideoPlayer player(true);
    const qint64 played = player.open(fileName).ok() ? player.durationMs() : -1;
    // Frames the elapsed time should have produced. For example, 60.2 s at 30/s gives 1806.
    const double expected = wall * framesPerSecond;
    // Frames the recording reports as repeated are counted as lost.
    const double lost = double(recording->framesRepeated());
    // Loss is relative to frames found in the file, with a floor of 1 so 0 or -1 never divides. MB
    // per minute is bytes / 1048576 × 60 / wall. CPU can pass 100 % when several cores work.
    std::printf("%s: %.1f s recorded at %d/s (bitrate %d kbps): %lld frames in the file of %.0f expected, "
                "%.0f of them lost before the encoder and repeated (%.2f %%); %.1f MB per minute; a player finds "
                "%.2f s; CPU %.1f %% of a core\n",
                what, wall, framesPerSecond, options.bitrateKbps, (long long)frames, expected, lost,
                100.0 * lost / qMax(1.0, double(frames)), bytes / 1048576.0 * 60.0 / wall, played / 1000.0,
                100.0 * cpu / wall);
}
#endif

} // namespace

// QApplication is needed for the preview widget. The responder prints every message and answers
// Ok, so no dialog waits for a user.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Messages::setResponder([](const Messages::Request &request) {
        std::printf("message: %s\n", qPrintable(request.text));
        return Messages::Ok;
    });
#ifdef SONODESK_HAVE_GST
    // Returns 0 even when GStreamer cannot start, so the program never fails.
    if (!GstCaptureSource::ensureGstreamer().ok()) {
        std::printf("GStreamer cannot start here\n");
        return 0;
    }
    // A non-numeric value of SONODESK_BENCH_RECORD_SECONDS gives 0 seconds.
    const int seconds = qEnvironmentVariableIsSet("SONODESK_BENCH_RECORD_SECONDS")
                            ? qEnvironmentVariableIntValue("SONODESK_BENCH_RECORD_SECONDS")
                            : 60;
    CaptureBackendRegistry cards;
    registerCaptureCards(cards);
    QTemporaryDir dir;
    {
        GstSourceSettings settings;
        // A live test pattern at 1920×1080 and 30 frames a second stands in for a capture card.
        settings.sourceDescription =
            QStringLiteral("videotestsrc is-live=true pattern=ball ! video/x-raw,width=1920,height=1080,framerate=30/1");
        GstCaptureSource source(settings, nullptr);
        record("recording branch, videotestsrc 1920x1080@30 (.avi)", source, cards, seconds, 30,
               dir.filePath(QStringLiteral("090507.avi")));
    }
    {
        // Frames of a back end without a pipeline: the file runs at the recorder's 25/s.
        SyntheticCaptureSource source(QSize(1920, 1080), 33);
        // 25 is passed as the expected rate, matching the recorder's file rate given above.
        record("frame recorder, synthetic 1920x1080 (.avi)", source, cards, seconds, 25,
               dir.filePath(QStringLiteral("090508.avi")));
    }
#else
    std::printf("no GStreamer in this build: nothing to record\n");
#endif
    return 0;
}
