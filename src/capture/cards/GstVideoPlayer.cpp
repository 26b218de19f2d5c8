/*
 * Plays a local media file through a GStreamer playbin whose video sink is an appsink that takes
 * BGRx frames. Shared holds the playbin and the newest frame, and is used both by the
 * streaming-thread callbacks and by the GUI thread. open loads the file paused, waits a bounded
 * time for it to settle, then starts a timer that drains the bus. play, pause, seekTo and setRate
 * drive the pipeline, and release tears it down. m_heldPositionMs keeps the position asked for
 * while paused, so positionMs reports it without querying the pipeline.
 */
#include "capture/cards/GstVideoPlayer.h"

#include "capture/cards/GstCaptureSource.h"

#include <QFileInfo>
#include <QUrl>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <cstring>
#include <mutex>

namespace sd {

namespace {

// Bus poll period: an error or end of stream is noticed up to about this long after it is posted.
constexpr int busPollMs = 50;
// Loading a local file and settling after a seek take far less; the bound only keeps a
// broken file from holding the window.
constexpr GstClockTime settleTimeout = 10 * GST_SECOND;

struct ErrorFree
{
    void operator()(GError *error) const { g_error_free(error); }
};

// Takes the GError out of an error message (freed by the unique_ptr) and prefixes the name of the
// posting element, giving "origin: message"; the text is "error" when there is no GError.
QString errorText(GstMessage *message)
{
    GError *raw = nullptr;
    gst_message_parse_error(message, &raw, nullptr);
    std::unique_ptr<GError, ErrorFree> error(raw);
    const QString origin = GST_MESSAGE_SRC(message) ? QString::fromUtf8(GST_OBJECT_NAME(GST_MESSAGE_SRC(message))) : QString();
    return QStringLiteral("%1: %2").arg(origin, error ? QString::fromUtf8(error->message) : QStringLiteral("error"));
}

} // namespace

// Shared with the streaming threads: the newest frame under the mutex.
struct GstVideoPlayer::Shared
{
    GstVideoPlayer *owner = nullptr;
    GstElement *playbin = nullptr; // owned
    std::mutex mutex;
    QImage frame;
    std::atomic<bool> announced{false};

    // The sample is turned into an image before locking, so the mutex is held only for the move.
    // Samples that give a null image leave the previous frame in place.
    void deliver(GstSample *sample)
    {
        QImage image = imageFromSample(sample);
        if (image.isNull())
            return;
        {
            std::lock_guard<std::mutex> lock(mutex);
            frame = std::move(image);
        }
        // One queued call at a time; the player's destructor joins these threads first,
        // and a call still queued then goes with the object.
        if (!announced.exchange(true)) {
            GstVideoPlayer *player = owner;
            QMetaObject::invokeMethod(
                player,
                [player] {
                    // Cleared before the emit, so a frame arriving while slots run queues a fresh
                    // call instead of being lost.
                    player->m_shared->announced.store(false);
                    Q_EMIT player->frameChanged();
                },
                Qt::QueuedConnection);
        }
    }
};

// The raw Shared pointer is handed to the appsink callbacks in open; m_shared outlives the
// pipeline because release runs in the destructor.
GstVideoPlayer::GstVideoPlayer(bool silent, QObject *parent)
    : VideoPlayer(parent)
    , m_silent(silent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
    m_bus.setInterval(busPollMs);
    connect(&m_bus, &QTimer::timeout, this, &GstVideoPlayer::readBus);
}

GstVideoPlayer::~GstVideoPlayer()
{
    release();
}

// Safe to call repeatedly; m_durationMs and m_fileName are kept, only the pipeline and held
// position go.
void GstVideoPlayer::release()
{
    m_bus.stop();
    if (!m_shared->playbin)
        return;
    // NULL joins the streaming threads: no frame callback after this.
    gst_element_set_state(m_shared->playbin, GST_STATE_NULL);
    gst_object_unref(m_shared->playbin);
    m_shared->playbin = nullptr;
    m_heldPositionMs = -1;
}

void GstVideoPlayer::setState(State state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged(state);
}

// The previous pipeline is released first, so a failed open leaves the player Stopped with nothing
// loaded.
Status GstVideoPlayer::open(const QString &fileName)
{
    release();
    setState(State::Stopped);
    if (!QFileInfo(fileName).isFile())
        return makeError(ErrorCode::FileNotFound, fileName);
    const Result<bool> ready = GstCaptureSource::ensureGstreamer();
    if (!ready)
        return ready.error();

    GstElement *playbin = gst_element_factory_make("playbin", nullptr);
    GstElement *sink = gst_element_factory_make("appsink", nullptr);
    // Whichever element was made is dropped; the floating appsink is sunk first so the unref
    // disposes of it.
    if (!playbin || !sink) {
        if (playbin)
            gst_object_unref(playbin);
        if (sink)
            gst_object_unref(gst_object_ref_sink(sink));
        return makeError(ErrorCode::FileReadFailed, QStringLiteral("GStreamer has no playbin or appsink"));
    }
    // Sinks the floating reference, which is the one release later drops.
    gst_object_ref_sink(playbin);
    GstCaps *caps = gst_caps_from_string("video/x-raw,format=BGRx");
    // sync paces frames by the pipeline clock; at most two frames wait in the appsink.
    g_object_set(sink, "caps", caps, "sync", TRUE, "max-buffers", 2u, "enable-last-sample", FALSE, nullptr);
    gst_caps_unref(caps);
    GstAppSinkCallbacks callbacks;
    std::memset(&callbacks, 0, sizeof callbacks);
    // Preroll samples arrive while paused, so opening and paused seeks also show a picture.
    callbacks.new_preroll = [](GstAppSink *appsink, gpointer data) -> GstFlowReturn {
        GstSample *sample = gst_app_sink_pull_preroll(appsink);
        static_cast<Shared *>(data)->deliver(sample);
        if (sample)
            gst_sample_unref(sample);
        return GST_FLOW_OK;
    };
    callbacks.new_sample = [](GstAppSink *appsink, gpointer data) -> GstFlowReturn {
        GstSample *sample = gst_app_sink_pull_sample(appsink);
        static_cast<Shared *>(data)->deliver(sample);
        if (sample)
            gst_sample_unref(sample);
        return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, m_shared.get(), nullptr);
    // The file's name is a property, never part of a description.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toEncoded();
    // The stored volume is applied here, so a setVolume before open still takes effect.
    g_object_set(playbin, "uri", uri.constData(), "video-sink", sink, "volume", m_volume, nullptr);
    if (m_silent)
        g_object_set(playbin, "audio-sink", gst_element_factory_make("fakesink", nullptr), nullptr);
    {
        // Clears the last file's picture so currentFrame shows nothing old.
        std::lock_guard<std::mutex> lock(m_shared->mutex);
        m_shared->frame = QImage();
    }
    m_shared->playbin = playbin;

    gst_element_set_state(playbin, GST_STATE_PAUSED);
    // ASYNC means prerolling did not finish within settleTimeout; any other result means the file
    // cannot be played. An error popped from the bus replaces either reason with a more exact one.
    const GstStateChangeReturn loaded = gst_element_get_state(playbin, nullptr, nullptr, settleTimeout);
    if (loaded != GST_STATE_CHANGE_SUCCESS) {
        QString reason = loaded == GST_STATE_CHANGE_ASYNC ? QStringLiteral("not loaded in time") : QStringLiteral("cannot be played");
        GstBus *bus = gst_element_get_bus(playbin);
        if (GstMessage *message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
            reason = errorText(message);
            gst_message_unref(message);
        }
        gst_object_unref(bus);
        release();
        return makeError(ErrorCode::FileReadFailed, QStringLiteral("%1: %2").arg(fileName, reason));
    }
    gint64 duration = 0;
    // Nanoseconds to milliseconds, e.g. 90 500 000 000 ns gives 90500 ms; 0 when unknown, updated
    // later by DURATION_CHANGED in readBus.
    m_durationMs = gst_element_query_duration(playbin, GST_FORMAT_TIME, &duration) ? duration / GST_MSECOND : 0;
    m_fileName = fileName;
    m_heldPositionMs = 0;
    m_bus.start();
    setState(State::Paused);
    // The pipeline starts at rate 1; a rate chosen earlier only takes effect through a seek, here
    // to the start.
    if (!qFuzzyCompare(m_rate, 1.0))
        (void)seekTo(0);
    return {};
}

void GstVideoPlayer::play()
{
    if (m_state == State::Stopped || !m_shared->playbin)
        return;
    // While playing, positionMs must query the pipeline rather than report a held value.
    m_heldPositionMs = -1;
    gst_element_set_state(m_shared->playbin, GST_STATE_PLAYING);
    setState(State::Playing);
}

void GstVideoPlayer::pause()
{
    if (m_state != State::Playing || !m_shared->playbin)
        return;
    gst_element_set_state(m_shared->playbin, GST_STATE_PAUSED);
    // Waiting for the pause to settle makes the queried position the frame shown; -1 when the
    // query fails makes positionMs fall back to querying.
    gst_element_get_state(m_shared->playbin, nullptr, nullptr, settleTimeout);
    gint64 position = 0;
    m_heldPositionMs = gst_element_query_position(m_shared->playbin, GST_FORMAT_TIME, &position) ? position / GST_MSECOND : -1;
    setState(State::Paused);
}

void GstVideoPlayer::stop()
{
    release();
    setState(State::Stopped);
}

qint64 GstVideoPlayer::positionMs() const
{
    if (m_state == State::Stopped || !m_shared->playbin)
        return 0;
    // Held value wins while paused, because the pipeline reports the shown frame's segment start
    // rather than the requested position.
    if (m_state == State::Paused && m_heldPositionMs >= 0)
        return m_heldPositionMs;
    gint64 position = 0;
    if (!gst_element_query_position(m_shared->playbin, GST_FORMAT_TIME, &position) || position < 0)
        return 0;
    const qint64 ms = position / GST_MSECOND;
    // Clamped so a position reported past the end never exceeds the duration.
    return m_durationMs > 0 ? qMin(ms, m_durationMs) : ms;
}

Status GstVideoPlayer::seekTo(qint64 positionMs)
{
    if (!m_shared->playbin)
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("no file loaded"));
    // With a 60000 ms duration, 75000 becomes 60000 and -5 becomes 0; with an unknown duration
    // only the lower bound 0 applies.
    const qint64 target = qBound(qint64(0), positionMs, m_durationMs > 0 ? m_durationMs : qMax(qint64(0), positionMs));
    // Flushing, accurate seek at m_rate; a stop type of NONE leaves the end of the segment open.
    const bool sent = gst_element_seek(m_shared->playbin, m_rate, GST_FORMAT_TIME,
                                       GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), GST_SEEK_TYPE_SET,
                                       target * GST_MSECOND, GST_SEEK_TYPE_NONE, GST_CLOCK_TIME_NONE);
    if (!sent)
        return makeError(ErrorCode::FileReadFailed, QStringLiteral("%1: cannot move to %2 ms").arg(m_fileName).arg(target));
    // Waits for the flushed pipeline to preroll at the target so a following positionMs or frame
    // read matches it.
    gst_element_get_state(m_shared->playbin, nullptr, nullptr, settleTimeout);
    if (m_state == State::Paused)
        m_heldPositionMs = target;
    return {};
}

Status GstVideoPlayer::seek(qint64 positionMs)
{
    if (m_state == State::Stopped)
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("no file loaded"));
    return seekTo(positionMs);
}

Status GstVideoPlayer::setRate(double rate)
{
    // Written as a negation so NaN is rejected along with zero and negative rates.
    if (!(rate > 0))
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("rate %1").arg(rate));
    if (qFuzzyCompare(rate, m_rate))
        return {};
    m_rate = rate;
    if (m_state == State::Stopped)
        return {};
    // Reseeking at the current position is what applies the new rate to the pipeline.
    return seekTo(positionMs());
}

void GstVideoPlayer::setVolume(double volume)
{
    m_volume = qBound(0.0, volume, 1.0);
    if (m_shared->playbin)
        g_object_set(m_shared->playbin, "volume", m_volume, nullptr);
}

QImage GstVideoPlayer::currentFrame() const
{
    std::lock_guard<std::mutex> lock(m_shared->mutex);
    // Deep copy, so the caller's image is independent of the frame the streaming thread replaces.
    return m_shared->frame.copy();
}

void GstVideoPlayer::readBus()
{
    if (!m_shared->playbin)
        return;
    GstBus *bus = gst_element_get_bus(m_shared->playbin);
    // Drains every pending message on each timer tick.
    while (GstMessage *message = gst_bus_pop(bus)) {
        const GstMessageType type = GST_MESSAGE_TYPE(message);
        if (type == GST_MESSAGE_DURATION_CHANGED) {
            gint64 duration = 0;
            if (gst_element_query_duration(m_shared->playbin, GST_FORMAT_TIME, &duration))
                m_durationMs = duration / GST_MSECOND;
        } else if (type == GST_MESSAGE_ERROR || type == GST_MESSAGE_EOS) {
            // errorText never returns an empty string, so an empty text marks end of stream and
            // selects the signal below.
            const QString text = type == GST_MESSAGE_ERROR ? errorText(message) : QString();
            gst_message_unref(message);
            // The bus and pipeline are released and the state set before emitting, so a slot may
            // call open again; returning avoids touching the freed bus.
            gst_object_unref(bus);
            release();
            setState(State::Stopped);
            if (text.isEmpty())
                Q_EMIT endOfStream();
            else
                Q_EMIT failed(makeError(ErrorCode::FileReadFailed, m_fileName + QStringLiteral(": ") + text));
            return;
        }
        gst_message_unref(message);
    }
    gst_object_unref(bus);
}

} // namespace sd
