/*
 * Records a back end that has no pipeline of its own by feeding its newest frame into an appsrc at
 * a fixed rate. start() checks the source and the file, builds an appsrc, a leaky queue and the
 * encoder description, sets the location, and goes to PLAYING. A 10 ms timer then drives tick(),
 * which reads the bus and pushes as many copies of the latest frame as the pause-free clock makes
 * due. finish() sends end-of-stream and waits for it on the timer, while finishNow() waits on the
 * bus. Every ending goes through tearDown(), which stops the timers, sets the pipeline to NULL and
 * reports the status.
 */
#include "capture/cards/GstFrameRecorder.h"

#include "capture/CaptureBackend.h"
#include "capture/cards/GstCaptureSource.h"
#include "capture/cards/GstVideoRecorder.h"

#include <QFile>

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstring>

namespace sd {

namespace {

constexpr int tickMs = 10;
// At 25 frames a second, each buffer lasts 40 ms of stream time.
constexpr GstClockTime frameDuration = GST_SECOND / GstFrameRecorder::framesPerSecond;

struct ErrorFree
{
    void operator()(GError *error) const { g_error_free(error); }
};

QString errorOf(GstMessage *message)
{
    GError *raw = nullptr;
    gst_message_parse_error(message, &raw, nullptr);
    // Owning the GError frees it on every return path.
    std::unique_ptr<GError, ErrorFree> error(raw);
    return QStringLiteral("%1: %2").arg(QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))),
                                        error ? QString::fromUtf8(error->message) : QString());
}

} // namespace

Result<std::shared_ptr<GstFrameRecorder>> GstFrameRecorder::start(CaptureBackend &source, const QString &fileName,
                                                                  const RecordingOptions &options)
{
    if (!source.isRunning())
        return makeError(ErrorCode::CaptureNotReady, source.name());
    const Result<bool> ready = GstCaptureSource::ensureGstreamer();
    if (!ready)
        return ready.error();
    const QString encoder = GstVideoRecorder::encoderDescription(fileName, options);
    if (encoder.isEmpty())
        return makeError(ErrorCode::FileWriteFailed, QStringLiteral("no recording format for ") + fileName);
    {
        // Opening for append checks that the file can be written, without truncating an existing
        // one, before any pipeline is built.
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
            return makeError(ErrorCode::FileWriteFailed, fileName + QStringLiteral(": ") + probe.errorString());
    }
    // The queue drops frames the encoder cannot keep up with: the window never waits
    // for the encoder or the disk.
    const QString description =
        QStringLiteral("appsrc name=sd_rec_frames format=time is-live=true do-timestamp=false ! "
                       "queue name=sd_rec_queue leaky=downstream max-size-buffers=%1 max-size-bytes=0 max-size-time=0 ! ")
            .arg(framesPerSecond)
        + encoder;
    GError *rawError = nullptr;
    // gst_parse_launch can return a pipeline together with an error. Both cases count as failure,
    // and any pipeline returned is released.
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &rawError);
    std::unique_ptr<GError, ErrorFree> parseError(rawError);
    if (!pipeline || parseError) {
        if (pipeline)
            gst_object_unref(pipeline);
        return makeError(ErrorCode::FileWriteFailed,
                         QStringLiteral("%1: %2").arg(description, parseError ? QString::fromUtf8(parseError->message)
                                                                                  : QStringLiteral("not a pipeline")));
    }
    // The element named sd_rec_file comes from the encoder description. gst_bin_get_by_name
    // returns a new reference, which is dropped once the location is set.
    GstElement *file = gst_bin_get_by_name(GST_BIN(pipeline), "sd_rec_file");
    // The location is a property, never part of a description.
    g_object_set(file, "location", QFile::encodeName(fileName).constData(), nullptr);
    gst_object_unref(file);
    // The constructor is private, so std::make_shared cannot reach it.
    auto recorder = std::shared_ptr<GstFrameRecorder>(new GstFrameRecorder(source, pipeline));
    recorder->setFileName(fileName);
    // On a failed state change, tearDown() marks the recorder finished, so the destructor does not
    // try to finish it again.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        recorder->tearDown(makeError(ErrorCode::FileWriteFailed, QStringLiteral("cannot start recording into ") + fileName));
        return makeError(ErrorCode::FileWriteFailed, QStringLiteral("cannot start recording into ") + fileName);
    }
    // The clock and the tick start only after PLAYING, so frame 0 is due at elapsed 0.
    recorder->m_clock.start();
    recorder->m_tick.start();
    return recorder;
}

// Holds its own reference to the appsrc, released in tearDown(). The single-shot deadline bounds
// an asynchronous finish.
GstFrameRecorder::GstFrameRecorder(CaptureBackend &source, GstElement *pipeline)
    : m_source(&source)
    , m_pipeline(pipeline)
    , m_appsrc(gst_bin_get_by_name(GST_BIN(pipeline), "sd_rec_frames"))
{
    m_tick.setInterval(tickMs);
    connect(&m_tick, &QTimer::timeout, this, &GstFrameRecorder::tick);
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        tearDown(makeError(ErrorCode::FileWriteFailed, QStringLiteral("the file was not finished in time: ") + fileName()));
    });
    // Frames past the queue reach the encoder; the others were dropped there.
    if (GstElement *queue = gst_bin_get_by_name(GST_BIN(pipeline), "sd_rec_queue")) {
        GstPad *out = gst_element_get_static_pad(queue, "src");
        // The probe data holds its own shared_ptr copy of the counter, so the streaming thread can
        // still count after the recorder is gone. GStreamer deletes that copy through the destroy
        // callback when the probe goes away.
        gst_pad_add_probe(
            out, GST_PAD_PROBE_TYPE_BUFFER,
            [](GstPad *, GstPadProbeInfo *, gpointer data) -> GstPadProbeReturn {
                (*static_cast<std::shared_ptr<std::atomic<quint64>> *>(data))->fetch_add(1);
                return GST_PAD_PROBE_OK;
            },
            new std::shared_ptr<std::atomic<quint64>>(m_encoded),
            [](gpointer data) { delete static_cast<std::shared_ptr<std::atomic<quint64>> *>(data); });
        gst_object_unref(out);
        gst_object_unref(queue);
    }
}

GstFrameRecorder::~GstFrameRecorder()
{
    // Only a recording that is unfinished and still has a pipeline is ended here, waiting at most
    // 3 s on the calling thread.
    if (!isFinished() && m_pipeline)
        (void)finishNow(3000);
}

quint64 GstFrameRecorder::framesDropped() const
{
    // Before the end some frames still wait in the queue.
    const quint64 encoded = m_encoded->load();
    // Frames pushed but never counted past the queue were dropped there. While the recording runs,
    // the difference also includes frames still in flight, so 0 is returned until the end.
    return isFinished() && m_pushed > encoded ? m_pushed - encoded : 0;
}

void GstFrameRecorder::setPaused(bool paused)
{
    // Ignored before start(), while the clock is invalid, and when the value does not change.
    if (paused == m_paused || !m_clock.isValid())
        return;
    m_paused = paused;
    if (paused) {
        // Pauses are kept as an offset: paused at 4000 ms and resumed at 6500 ms adds 2500 ms to
        // m_pausedMs.
        m_pausedSince = m_clock.elapsed();
    } else if (m_pausedSince >= 0) {
        m_pausedMs += m_clock.elapsed() - m_pausedSince;
        m_pausedSince = -1;
    }
}

void GstFrameRecorder::tick()
{
    readBus();
    // While ending, tick() only reads the bus so that it catches the end-of-stream.
    if (isFinished() || m_ending)
        return;
    // A deleted source clears the QPointer and is handled like a stopped one.
    if (!m_source || !m_source->isRunning()) {
        // The file keeps what was recorded up to here.
        finish(3000);
        return;
    }
    if (m_paused)
        return;
    const CaptureFrame frame = m_source->latestFrame();
    if (frame.isNull())
        return;
    // Frames due by the clock without the pauses: the file's time is the recorded time.
    const qint64 recordedMs = m_clock.elapsed() - m_pausedMs;
    // The +1 makes frame 0 due at once: at 1000 recorded ms, 1000*25/1000+1 = 26 frames are due,
    // numbered 0 to 25. A late tick pushes the same image several times to catch up, and frames a
    // faster source delivers between ticks are never seen.
    const quint64 due = quint64(recordedMs) * framesPerSecond / 1000 + 1;
    if (m_pushed >= due)
        return;
    QImage image = frame.image;
    // The first frame fixes the file's size. Since the caps are set only once, later frames of
    // another size are stretched to it.
    if (m_size.isEmpty())
        m_size = image.size();
    else if (image.size() != m_size)
        image = image.scaled(m_size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Format_RGB32 gives 4 bytes per pixel, which the BGRx caps and the row copy in push() rely
    // on.
    image = image.convertToFormat(QImage::Format_RGB32);
    // push() can tear the recorder down in the middle of the loop, so isFinished() ends it.
    while (m_pushed < due && !isFinished())
        push(image);
}

void GstFrameRecorder::push(const QImage &image)
{
    // Caps are set only before the first buffer, from that frame's size.
    if (m_pushed == 0) {
        // QImage's RGB32 is BGRx in memory on a little-endian machine.
        GstCaps *caps = gst_caps_new_simple("video/x-raw", "format", G_TYPE_STRING, "BGRx", "width", G_TYPE_INT,
                                            image.width(), "height", G_TYPE_INT, image.height(), "framerate",
                                            GST_TYPE_FRACTION, framesPerSecond, 1, nullptr);
        gst_app_src_set_caps(GST_APP_SRC(m_appsrc), caps);
        gst_caps_unref(caps);
    }
    // Rows are copied one by one from constScanLine, so the buffer is packed at width*4 bytes per
    // row whatever the image's stride.
    const gsize rowBytes = gsize(image.width()) * 4;
    GstBuffer *buffer = gst_buffer_new_allocate(nullptr, rowBytes * gsize(image.height()), nullptr);
    GstMapInfo map;
    if (!buffer || !gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
        if (buffer)
            gst_buffer_unref(buffer);
        tearDown(makeError(ErrorCode::FileWriteFailed, QStringLiteral("no memory for a frame")));
        return;
    }
    for (int y = 0; y < image.height(); ++y)
        std::memcpy(map.data + gsize(y) * rowBytes, image.constScanLine(y), rowBytes);
    gst_buffer_unmap(buffer, &map);
    // Timestamps come from the frame count, not the wall clock. Frame n starts at n*40 ms, so the
    // file lasts pushed frames divided by 25 seconds.
    GST_BUFFER_PTS(buffer) = m_pushed * frameDuration;
    GST_BUFFER_DURATION(buffer) = frameDuration;
    // The appsrc takes the buffer.
    if (gst_app_src_push_buffer(GST_APP_SRC(m_appsrc), buffer) != GST_FLOW_OK) {
        readBus();
        tearDown(makeError(ErrorCode::FileWriteFailed, QStringLiteral("the recording stopped taking frames: ") + fileName()));
        return;
    }
    ++m_pushed;
    markWriting();
}

void GstFrameRecorder::readBus()
{
    if (!m_pipeline || isFinished())
        return;
    GstBus *bus = gst_element_get_bus(m_pipeline);
    QString error;
    bool eos = false;
    // Every queued message is drained, and only the first error is kept.
    while (GstMessage *message = gst_bus_pop(bus)) {
        if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR && error.isEmpty())
            error = errorOf(message);
        else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS)
            eos = true;
        gst_message_unref(message);
    }
    gst_object_unref(bus);
    // An end-of-stream closes the recording as a success only after endStream(); one that arrives
    // before that is ignored.
    if (!error.isEmpty())
        tearDown(makeError(ErrorCode::FileWriteFailed, error));
    else if (eos && m_ending)
        tearDown({});
}

void GstFrameRecorder::endStream()
{
    if (m_ending || !m_appsrc)
        return;
    m_ending = true;
    m_tick.start(); // the bus is read until the end arrives
    gst_app_src_end_of_stream(GST_APP_SRC(m_appsrc));
}

void GstFrameRecorder::finish(int timeoutMs)
{
    if (isFinished() || m_ending)
        return;
    endStream();
    // If the end-of-stream has not reached the bus within timeoutMs, the deadline timer tears the
    // recorder down with an error.
    m_deadline.start(timeoutMs);
}

Status GstFrameRecorder::finishNow(int timeoutMs)
{
    if (isFinished())
        return {};
    endStream();
    GstBus *bus = gst_element_get_bus(m_pipeline);
    // Blocks the calling thread for up to timeoutMs (3000 gives 3 s) waiting for an end or an
    // error. Other messages popped meanwhile are discarded.
    GstMessage *message = gst_bus_timed_pop_filtered(bus, GstClockTime(timeoutMs) * GST_MSECOND,
                                                     GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_object_unref(bus);
    Status status;
    // No message means the wait timed out. An end-of-stream leaves the status empty, which counts
    // as success.
    if (!message)
        status = makeError(ErrorCode::FileWriteFailed, QStringLiteral("the file was not finished in time: ") + fileName());
    else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR)
        status = makeError(ErrorCode::FileWriteFailed, errorOf(message));
    if (message)
        gst_message_unref(message);
    tearDown(status);
    return status;
}

void GstFrameRecorder::tearDown(const Status &status)
{
    m_tick.stop();
    m_deadline.stop();
    if (m_pipeline) {
        // The repeated-frame count is read before the pipeline is released.
        m_framesRepeated = GstVideoRecorder::repeatedFrames(m_pipeline);
        // NULL closes the file.
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        // Both references are dropped and both pointers nulled, so a second tearDown() only stops
        // the timers and marks finished.
        gst_object_unref(m_appsrc);
        gst_object_unref(m_pipeline);
        m_appsrc = nullptr;
        m_pipeline = nullptr;
    }
    markFinished(status);
}

} // namespace sd
