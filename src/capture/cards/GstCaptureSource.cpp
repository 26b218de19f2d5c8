/*
 * Runs the live video as a GStreamer pipeline parsed from a text description. Each sample from the
 * appsink named "sd_frames" is converted to a QImage and handed to publishFrame. startSource
 * initialises GStreamer once, builds the description, selects the V4L2 input and standard, then
 * parses and plays the pipeline. stopSource finishes any recording, sets the pipeline to NULL and
 * detaches its handlers. A bus sync handler turns errors and end-of-stream into reportSourceError,
 * except recording-branch messages, which go to GstVideoRecorder. m_recording weakly tracks at
 * most one unfinished recording.
 */
#include "capture/cards/GstCaptureSource.h"

#include "capture/V4l2Device.h"
#include "capture/cards/GstVideoRecorder.h"

#include <QImage>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>
#include <mutex>

namespace sd {

namespace {

// These deleters let unique_ptr release GStreamer and GLib objects on every early return.
struct ElementUnref
{
    void operator()(GstElement *element) const { gst_object_unref(element); }
};
using ElementPtr = std::unique_ptr<GstElement, ElementUnref>;

struct ErrorFree
{
    void operator()(GError *error) const { g_error_free(error); }
};

struct CharFree
{
    void operator()(gchar *text) const { g_free(text); }
};

} // namespace

// Owns one reference to each element: gst_bin_get_by_name adds its own reference to the sink, so
// both are unreffed exactly once.
struct GstCaptureSource::Pipeline
{
    ElementPtr pipeline;
    ElementPtr sink;
};

// gst_init_check runs once per process and its outcome is cached. A failed init therefore fails
// every later start with the same message.
Result<bool> GstCaptureSource::ensureGstreamer()
{
    static std::once_flag once;
    static bool ready = false;
    static QString failure;
    std::call_once(once, [] {
        GError *raw = nullptr;
        ready = gst_init_check(nullptr, nullptr, &raw);
        std::unique_ptr<GError, ErrorFree> error(raw);
        if (!ready)
            failure = error ? QString::fromUtf8(error->message) : QStringLiteral("gst_init_check failed");
    });
    if (!ready)
        return makeError(ErrorCode::CaptureSourceError, failure);
    return true;
}

GstCaptureSource::GstCaptureSource(const GstSourceSettings &settings, VideoDeviceEnumerator *devices, QObject *parent)
    : FrameSlotBackend(parent)
    , m_settings(settings)
    , m_devices(devices)
{
}

GstCaptureSource::~GstCaptureSource()
{
    stop();
}

Status GstCaptureSource::startSource()
{
    const Result<bool> ready = ensureGstreamer();
    if (!ready.ok())
        return ready.error();
    // Filled anew on each start; pipeline() and the V4L2 selections below append to it.
    m_corrections.clear();
    // Devices are listed only for a device source; a test description gets an empty list.
    const QList<VideoDeviceInfo> devices =
        (m_settings.sourceDescription.isEmpty() && m_devices) ? m_devices->devices() : QList<VideoDeviceInfo>{};
    const Result<QString> description = m_settings.pipeline(devices, &m_corrections);
    if (!description.ok())
        return description.error();
    m_description = description.value();
    m_devicePath.clear();
    if (m_settings.sourceDescription.isEmpty()) {
        // v4l2src keeps the device's input and standard: they are chosen on the node
        // before the pipeline opens it.
        const VideoDeviceChoice choice = VideoDeviceChoice::resolve(devices, m_settings.deviceIndex, m_settings.deviceName,
                                                                    m_settings.devicePath, m_settings.sizeIndex, m_settings.inputIndex,
                                                                    m_settings.standardIndex);
        if (choice.device >= 0) {
            m_devicePath = devices.at(choice.device).path;
            // A refused input or standard does not stop the start; it is recorded as a correction.
            for (const Status &selected : {V4l2Device::selectInput(m_devicePath, choice.input),
                                           V4l2Device::selectStandard(m_devicePath, choice.standard)}) {
                if (!selected.ok())
                    m_corrections.append(selected.error().detail);
            }
        }
    }

    GError *rawError = nullptr;
    ElementPtr pipeline(gst_parse_launch(m_description.toUtf8().constData(), &rawError));
    std::unique_ptr<GError, ErrorFree> parseError(rawError);
    // rawError can be set even when a pipeline came back; both cases refuse the start.
    if (!pipeline || parseError) {
        // A parse error with a pipeline is a missing element or property: refused too,
        // a half-built pipeline would not deliver what the station expects.
        return makeError(ErrorCode::CaptureSourceError,
                         QStringLiteral("%1: %2").arg(m_description,
                                                      parseError ? QString::fromUtf8(parseError->message) : QStringLiteral("not a pipeline")));
    }
    // The description must contain an appsink named "sd_frames", or there is no picture.
    ElementPtr sink(gst_bin_get_by_name(GST_BIN(pipeline.get()), "sd_frames"));
    if (!sink)
        return makeError(ErrorCode::CaptureSourceError, QStringLiteral("no frame branch in ") + m_description);

    g_object_set(sink.get(), "emit-signals", TRUE, nullptr);
    // new-sample is emitted on a streaming thread, so deliverSample runs off the GUI thread.
    g_signal_connect(sink.get(), "new-sample", G_CALLBACK(&GstCaptureSource::onNewSample), this);

    GstBus *bus = gst_element_get_bus(pipeline.get());
    // The sync handler runs on the thread that posts the message. DROP keeps branch messages off
    // the bus, and PASS lets the rest continue.
    gst_bus_set_sync_handler(
        bus,
        [](GstBus *, GstMessage *message, gpointer data) -> GstBusSyncReply {
            auto *self = static_cast<GstCaptureSource *>(data);
            // A recording's failure (disk full, encoder) ends the recording, not the
            // live picture.
            if (GstVideoRecorder::isBranchMessage(message)) {
                GstVideoRecorder::branchMessage(message);
                return GST_BUS_DROP;
            }
            if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR) {
                GError *raw = nullptr;
                gchar *rawDebug = nullptr;
                gst_message_parse_error(message, &raw, &rawDebug);
                std::unique_ptr<GError, ErrorFree> error(raw);
                std::unique_ptr<gchar, CharFree> debug(rawDebug);
                const QString origin = QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message)));
                self->reportSourceError(makeError(ErrorCode::CaptureSourceError,
                                                  QStringLiteral("%1: %2").arg(origin, error ? QString::fromUtf8(error->message) : QString())));
            } else if (GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS) {
                self->reportSourceError(makeError(ErrorCode::CaptureSourceError, QStringLiteral("the source ended")));
            }
            return GST_BUS_PASS;
        },
        this, nullptr);
    // The handler holds this without a destroy notify; stopSource clears it before the pipeline is
    // freed.
    gst_object_unref(bus);

    // Stored before PLAYING, so a failed state change still leaves the pipeline for stopSource to
    // tear down.
    m_pipeline = std::make_unique<Pipeline>(Pipeline{std::move(pipeline), std::move(sink)});
    if (gst_element_set_state(m_pipeline->pipeline.get(), GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return makeError(ErrorCode::CaptureSourceError, QStringLiteral("cannot start ") + m_description);
    return {};
}

// The recording is finished first, while its branch still flows, waiting up to 3000 ms; its status
// is ignored. After NULL, the signal and bus handlers are detached before the pipeline is
// released.
void GstCaptureSource::stopSource()
{
    if (!m_pipeline)
        return;
    // A recording in progress is completed while its branch still runs: the file keeps
    // what was recorded up to here.
    if (std::shared_ptr<VideoRecording> recording = m_recording.lock(); recording && !recording->isFinished())
        (void)recording->finishNow(3000);
    m_recording.reset();
    // NULL joins the streaming threads: no sample or bus callback after this.
    gst_element_set_state(m_pipeline->pipeline.get(), GST_STATE_NULL);
    g_signal_handlers_disconnect_by_data(m_pipeline->sink.get(), this);
    GstBus *bus = gst_element_get_bus(m_pipeline->pipeline.get());
    gst_bus_set_sync_handler(bus, nullptr, nullptr, nullptr);
    gst_object_unref(bus);
    m_pipeline.reset();
}

// Only one unfinished recording at a time; a finished one may be replaced. Without a running
// pipeline the error is CaptureNotReady, carrying the source's name.
Result<std::shared_ptr<VideoRecording>> GstCaptureSource::startRecording(const QString &fileName,
                                                                         const RecordingOptions &options)
{
    if (!m_pipeline || !isRunning())
        return makeError(ErrorCode::CaptureNotReady, name());
    if (std::shared_ptr<VideoRecording> running = m_recording.lock(); running && !running->isFinished())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("already recording into ") + running->fileName());
    Result<std::shared_ptr<GstVideoRecorder>> started = GstVideoRecorder::start(m_pipeline->pipeline.get(), fileName, options);
    if (!started)
        return started.error();
    std::shared_ptr<VideoRecording> recording = started.value();
    m_recording = recording;
    return recording;
}

// Plane 0 is read as 4 bytes per pixel. Rows are copied one by one to skip stride padding: width
// 640 with stride 2600 copies 2560 bytes a row and skips 40. The image owns its pixels, so it
// stays valid after unmap.
QImage imageFromSample(GstSample *sample)
{
    GstVideoInfo info;
    if (!sample || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample)))
        return {};
    GstBuffer *buffer = gst_sample_get_buffer(sample);
    GstVideoFrame frame;
    if (!buffer || !gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ))
        return {};
    const int width = GST_VIDEO_FRAME_WIDTH(&frame);
    const int height = GST_VIDEO_FRAME_HEIGHT(&frame);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    const auto *pixels = static_cast<const uchar *>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    // BGRx in memory is 0xffRRGGBB as a little-endian 32-bit word: QImage's RGB32.
    QImage image(width, height, QImage::Format_RGB32);
    if (!image.isNull()) {
        const size_t rowBytes = size_t(width) * 4;
        for (int y = 0; y < height; ++y)
            std::memcpy(image.scanLine(y), pixels + qsizetype(y) * stride, rowBytes);
    }
    gst_video_frame_unmap(&frame);
    return image;
}

// Always returns GST_FLOW_OK, so a sample that cannot be converted never stops streaming.
int GstCaptureSource::onNewSample(GstElement *sink, void *self)
{
    static_cast<GstCaptureSource *>(self)->deliverSample(sink);
    return GST_FLOW_OK;
}

// owned unrefs the sample on every return, and a frame that cannot be mapped is dropped.
void GstCaptureSource::deliverSample(GstElement *sink)
{
    GstSample *sample = gst_app_sink_pull_sample(GST_APP_SINK(sink));
    if (!sample)
        return;
    std::unique_ptr<GstSample, void (*)(GstSample *)> owned(sample, [](GstSample *s) { gst_sample_unref(s); });
    QImage image = imageFromSample(sample);
    if (image.isNull())
        return;
    publishFrame(std::move(image));
}

} // namespace sd
