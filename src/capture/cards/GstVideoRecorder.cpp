#include "capture/cards/GstVideoRecorder.h"

#include <QFile>
#include <QFileInfo>

#include <gst/gst.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace sd {

namespace {

constexpr const char *branchKey = "sd-recording-branch";
constexpr int pollMs = 40;

struct ErrorFree
{
    void operator()(GError *error) const { g_error_free(error); }
};

} // namespace

// Shared with the GStreamer threads (pad probes, bus): only atomics and the mutex.
struct GstVideoRecorder::Branch
{
    GstElement *pipeline = nullptr; // ref held
    GstElement *tee = nullptr;      // ref held
    GstElement *bin = nullptr;      // ref held
    GstPad *teePad = nullptr;       // request pad, released at tear-down
    GstPad *binPad = nullptr;       // the bin's ghost sink pad, ref held

    std::atomic<bool> paused{false};
    std::atomic<bool> firstFrame{false};
    std::atomic<bool> unlinked{false};
    std::atomic<bool> failed{false};

    std::mutex mutex;
    std::condition_variable ended;
    bool eos = false;
    QString error;
    // Streaming thread only.
    GstClockTime base = GST_CLOCK_TIME_NONE;
    GstClockTime pausedAt = GST_CLOCK_TIME_NONE;
    GstClockTime pausedTotal = 0;

    void fail(const QString &text)
    {
        // From here the tee's pad takes no frame: the branch's error is never returned
        // to the tee, which would stop the live source.
        failed.store(true);
        {
            std::lock_guard<std::mutex> lock(mutex);
            if (error.isEmpty())
                error = text;
        }
        ended.notify_all();
    }
    bool waitEnd(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return ended.wait_for(lock, std::chrono::milliseconds(timeoutMs), [this] { return eos || !error.isEmpty(); });
    }
};

QString GstVideoRecorder::branchDescription(const QString &fileName, const RecordingOptions &options)
{
    // The queue drops the oldest frames when the encoder falls behind: the live preview
    // never waits for the disk or the encoder.
    const QString encoder = encoderDescription(fileName, options);
    if (encoder.isEmpty())
        return {};
    return QStringLiteral("queue name=sd_rec_queue leaky=downstream max-size-buffers=120 max-size-bytes=0 "
                          "max-size-time=0 ! ")
           + encoder;
}

quint64 GstVideoRecorder::repeatedFrames(GstElement *bin)
{
    GstElement *rate = gst_bin_get_by_name(GST_BIN(bin), "sd_rec_rate");
    if (!rate)
        return 0;
    guint64 repeated = 0;
    g_object_get(rate, "duplicate", &repeated, nullptr);
    gst_object_unref(rate);
    return repeated;
}

QString GstVideoRecorder::encoderDescription(const QString &fileName, const RecordingOptions &options)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // AVI and ASF play frame after frame: frames lost before the encoder (it fell
    // behind) are made up by repeating the last one, so the file plays as long as the
    // recording ran.
    const QString head = QStringLiteral("videorate name=sd_rec_rate ! videoconvert ! video/x-raw,format=I420 ! ");
    const QString tail = QStringLiteral(" ! filesink name=sd_rec_file async=false sync=false");
    const int bitrate = qBound(100, options.bitrateKbps, 100000) * 1000;
    if (suffix == QLatin1String("avi"))
        return head + QStringLiteral("avenc_mpeg4 bitrate=%1 ! avimux").arg(bitrate) + tail;
    if (suffix == QLatin1String("wmv"))
        return head + QStringLiteral("avenc_wmv2 bitrate=%1 ! asfmux").arg(bitrate) + tail;
    return {};
}

Result<std::shared_ptr<GstVideoRecorder>> GstVideoRecorder::start(GstElement *pipeline, const QString &fileName,
                                                                  const RecordingOptions &options)
{
    const QString description = branchDescription(fileName, options);
    if (description.isEmpty())
        return makeError(ErrorCode::FileWriteFailed, QStringLiteral("no recording format for ") + fileName);
    // A file that cannot be written is refused before the branch joins the running
    // pipeline (a sink failing to start there would disturb the live picture).
    {
        QFile probe(fileName);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Append))
            return makeError(ErrorCode::FileWriteFailed, fileName + QStringLiteral(": ") + probe.errorString());
    }
    GstElement *tee = gst_bin_get_by_name(GST_BIN(pipeline), "sd_tee");
    if (!tee)
        return makeError(ErrorCode::NotImplemented, QStringLiteral("the live pipeline has no recording tee"));

    GError *rawError = nullptr;
    GstElement *bin = gst_parse_bin_from_description(description.toUtf8().constData(), TRUE, &rawError);
    std::unique_ptr<GError, ErrorFree> parseError(rawError);
    if (!bin || parseError) {
        if (bin)
            gst_object_unref(bin);
        gst_object_unref(tee);
        return makeError(ErrorCode::FileWriteFailed,
                         QStringLiteral("%1: %2").arg(description, parseError ? QString::fromUtf8(parseError->message)
                                                                                  : QStringLiteral("not a pipeline")));
    }
    gst_object_ref_sink(bin);
    GstElement *file = gst_bin_get_by_name(GST_BIN(bin), "sd_rec_file");
    // The location is a property, never part of a description: a folder name cannot add
    // elements.
    g_object_set(file, "location", QFile::encodeName(fileName).constData(), nullptr);

    auto branch = std::make_shared<Branch>();
    branch->pipeline = GST_ELEMENT(gst_object_ref(pipeline));
    branch->tee = tee;
    branch->bin = bin;
    branch->binPad = gst_element_get_static_pad(bin, "sink");
    // The bin finds its branch for bus messages from inside it.
    g_object_set_data_full(G_OBJECT(bin), branchKey, new std::weak_ptr<Branch>(branch),
                           [](gpointer data) { delete static_cast<std::weak_ptr<Branch> *>(data); });

    // End-of-stream at the file: the muxer has written everything.
    GstPad *filePad = gst_element_get_static_pad(file, "sink");
    gst_pad_add_probe(
        filePad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM,
        [](GstPad *, GstPadProbeInfo *info, gpointer data) -> GstPadProbeReturn {
            if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(info)) == GST_EVENT_EOS) {
                auto *shared = static_cast<std::weak_ptr<Branch> *>(data);
                if (std::shared_ptr<Branch> b = shared->lock()) {
                    {
                        std::lock_guard<std::mutex> lock(b->mutex);
                        b->eos = true;
                    }
                    b->ended.notify_all();
                }
            }
            return GST_PAD_PROBE_OK;
        },
        new std::weak_ptr<Branch>(branch), [](gpointer data) { delete static_cast<std::weak_ptr<Branch> *>(data); });
    gst_object_unref(filePad);
    gst_object_unref(file);

    gst_bin_add(GST_BIN(pipeline), bin); // the pipeline takes its own reference
    branch->teePad = gst_element_request_pad_simple(tee, "src_%u");
    if (!branch->teePad) {
        // The branch's references go with it.
        GstVideoRecorder(branch).tearDown(makeError(ErrorCode::FileWriteFailed, QStringLiteral("no tee pad")));
        return makeError(ErrorCode::FileWriteFailed, QStringLiteral("no tee pad"));
    }
    // Times start at 0 and a pause leaves no gap; paused frames are dropped.
    gst_pad_add_probe(
        branch->teePad, GST_PAD_PROBE_TYPE_BUFFER,
        [](GstPad *, GstPadProbeInfo *info, gpointer data) -> GstPadProbeReturn {
            auto *shared = static_cast<std::weak_ptr<Branch> *>(data);
            std::shared_ptr<Branch> b = shared->lock();
            if (!b || b->failed.load())
                return GST_PAD_PROBE_DROP;
            GstBuffer *buffer = GST_PAD_PROBE_INFO_BUFFER(info);
            const GstClockTime pts = GST_BUFFER_PTS(buffer);
            if (b->paused.load()) {
                if (!GST_CLOCK_TIME_IS_VALID(b->pausedAt))
                    b->pausedAt = pts;
                return GST_PAD_PROBE_DROP;
            }
            if (GST_CLOCK_TIME_IS_VALID(b->pausedAt) && GST_CLOCK_TIME_IS_VALID(pts)) {
                b->pausedTotal += pts - b->pausedAt;
                b->pausedAt = GST_CLOCK_TIME_NONE;
            }
            if (!GST_CLOCK_TIME_IS_VALID(b->base))
                b->base = pts;
            buffer = gst_buffer_make_writable(buffer);
            if (GST_CLOCK_TIME_IS_VALID(pts) && GST_CLOCK_TIME_IS_VALID(b->base) && pts >= b->base + b->pausedTotal)
                GST_BUFFER_PTS(buffer) = pts - b->base - b->pausedTotal;
            GST_BUFFER_DTS(buffer) = GST_CLOCK_TIME_NONE;
            GST_PAD_PROBE_INFO_DATA(info) = buffer;
            b->firstFrame.store(true);
            return GST_PAD_PROBE_OK;
        },
        new std::weak_ptr<Branch>(branch), [](gpointer data) { delete static_cast<std::weak_ptr<Branch> *>(data); });

    if (!gst_element_sync_state_with_parent(bin) || gst_pad_link(branch->teePad, branch->binPad) != GST_PAD_LINK_OK) {
        auto failed = std::shared_ptr<GstVideoRecorder>(new GstVideoRecorder(branch));
        failed->tearDown(makeError(ErrorCode::FileWriteFailed, QStringLiteral("cannot link the recording branch")));
        return makeError(ErrorCode::FileWriteFailed, QStringLiteral("cannot start recording into ") + fileName);
    }
    auto recorder = std::shared_ptr<GstVideoRecorder>(new GstVideoRecorder(branch));
    recorder->setFileName(fileName);
    return recorder;
}

GstVideoRecorder::GstVideoRecorder(std::shared_ptr<Branch> branch)
    : m_branch(std::move(branch))
{
    m_poll.setInterval(pollMs);
    connect(&m_poll, &QTimer::timeout, this, &GstVideoRecorder::poll);
    m_poll.start();
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        tearDown(makeError(ErrorCode::FileWriteFailed, QStringLiteral("the file was not finished in time: ") + fileName()));
    });
}

GstVideoRecorder::~GstVideoRecorder()
{
    if (!isFinished() && m_branch && m_branch->bin)
        (void)finishNow(3000);
}

void GstVideoRecorder::setPaused(bool paused)
{
    if (m_branch)
        m_branch->paused.store(paused);
}

bool GstVideoRecorder::isPaused() const
{
    return m_branch && m_branch->paused.load();
}

void GstVideoRecorder::poll()
{
    if (!m_branch || isFinished())
        return;
    if (m_branch->firstFrame.load())
        markWriting();
    QString error;
    bool eos = false;
    {
        std::lock_guard<std::mutex> lock(m_branch->mutex);
        error = m_branch->error;
        eos = m_branch->eos;
    }
    if (!error.isEmpty())
        tearDown(makeError(ErrorCode::FileWriteFailed, error));
    else if (eos && m_ending)
        tearDown({});
}

void GstVideoRecorder::endStream()
{
    if (m_ending || !m_branch || !m_branch->teePad)
        return;
    m_ending = true;
    // Once no frame is passing the tee's pad it is unlinked and end-of-stream goes into
    // the branch only: the other branches of the tee go on. When the pad is idle the
    // probe runs here, else right after the frame passing now.
    gst_pad_add_probe(
        m_branch->teePad, GST_PAD_PROBE_TYPE_IDLE,
        [](GstPad *pad, GstPadProbeInfo *, gpointer data) -> GstPadProbeReturn {
            auto *shared = static_cast<std::weak_ptr<Branch> *>(data);
            std::shared_ptr<Branch> b = shared->lock();
            if (!b || b->unlinked.exchange(true))
                return GST_PAD_PROBE_REMOVE;
            gst_pad_unlink(pad, b->binPad);
            gst_pad_send_event(b->binPad, gst_event_new_eos());
            return GST_PAD_PROBE_REMOVE;
        },
        new std::weak_ptr<Branch>(m_branch), [](gpointer data) { delete static_cast<std::weak_ptr<Branch> *>(data); });
}

void GstVideoRecorder::finish(int timeoutMs)
{
    if (isFinished() || m_ending)
        return;
    endStream();
    // finished comes from the poll, never from inside this call.
    m_deadline.start(timeoutMs);
}

Status GstVideoRecorder::finishNow(int timeoutMs)
{
    if (isFinished())
        return {};
    endStream();
    const bool ended = m_branch->waitEnd(timeoutMs);
    if (m_branch->firstFrame.load())
        markWriting();
    QString error;
    {
        std::lock_guard<std::mutex> lock(m_branch->mutex);
        error = m_branch->error;
    }
    Status status;
    if (!error.isEmpty())
        status = makeError(ErrorCode::FileWriteFailed, error);
    else if (!ended)
        status = makeError(ErrorCode::FileWriteFailed, QStringLiteral("the file was not finished in time: ") + fileName());
    tearDown(status);
    return status;
}

void GstVideoRecorder::tearDown(const Status &status)
{
    m_poll.stop();
    m_deadline.stop();
    if (m_branch && m_branch->bin) {
        Branch &b = *m_branch;
        if (!b.unlinked.exchange(true) && b.teePad)
            gst_pad_unlink(b.teePad, b.binPad);
        m_framesRepeated = repeatedFrames(b.bin);
        // NULL closes the file.
        gst_element_set_state(b.bin, GST_STATE_NULL);
        gst_bin_remove(GST_BIN(b.pipeline), b.bin);
        if (b.teePad) {
            gst_element_release_request_pad(b.tee, b.teePad);
            gst_object_unref(b.teePad);
            b.teePad = nullptr;
        }
        gst_object_unref(b.binPad);
        gst_object_unref(b.bin);
        gst_object_unref(b.tee);
        gst_object_unref(b.pipeline);
        b.bin = nullptr;
    }
    markFinished(status);
}

bool GstVideoRecorder::isBranchMessage(GstMessage *message)
{
    for (GstObject *object = GST_MESSAGE_SRC(message); object; object = GST_OBJECT_PARENT(object)) {
        if (g_object_get_data(G_OBJECT(object), branchKey))
            return true;
    }
    return false;
}

void GstVideoRecorder::branchMessage(GstMessage *message)
{
    if (GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR)
        return;
    for (GstObject *object = GST_MESSAGE_SRC(message); object; object = GST_OBJECT_PARENT(object)) {
        auto *shared = static_cast<std::weak_ptr<Branch> *>(g_object_get_data(G_OBJECT(object), branchKey));
        if (!shared)
            continue;
        GError *raw = nullptr;
        gst_message_parse_error(message, &raw, nullptr);
        std::unique_ptr<GError, ErrorFree> error(raw);
        if (std::shared_ptr<Branch> b = shared->lock())
            b->fail(QStringLiteral("%1: %2").arg(QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))),
                                                 error ? QString::fromUtf8(error->message) : QString()));
        return;
    }
}

} // namespace sd
