/*
 * Plays a capture sound through GStreamer on the GUI thread, either a file through playbin or a
 * sine tone. Every play call first stops the current sound, then builds a pipeline and hands it to
 * start(). start() sets PLAYING and arms two timers: a single-shot one that stops the sound after
 * the duration, and a 50 ms one that polls the bus. A failure of GStreamer, of the output or of
 * its sink calls degrade(), which turns later play calls into no-ops and warns only once.
 */
#include "capture/cards/GstSoundPlayer.h"

#include "capture/cards/GstCaptureSource.h"

#include <QFileInfo>
#include <QTimer>
#include <QUrl>

#include <gst/gst.h>

namespace sd {

namespace {

constexpr int busPollMs = 50;

} // namespace

GstSoundPlayer::GstSoundPlayer(std::function<void(const QString &)> warn, QObject *parent)
    : QObject(parent)
    , m_warn(std::move(warn))
    , m_end(new QTimer(this))
    , m_bus(new QTimer(this))
{
    m_end->setSingleShot(true);
    connect(m_end, &QTimer::timeout, this, &GstSoundPlayer::stop);
    m_bus->setInterval(busPollMs);
    connect(m_bus, &QTimer::timeout, this, &GstSoundPlayer::pollBus);
}

GstSoundPlayer::~GstSoundPlayer()
{
    stop();
}

void GstSoundPlayer::degrade(const QString &why)
{
    if (m_noOutput)
        return;
    // The flag is set before warning, so missing output is reported once for the player's
    // lifetime.
    m_noOutput = true;
    if (m_warn)
        m_warn(QStringLiteral("sound: no audio output, capture sound off (%1)").arg(why));
}

void GstSoundPlayer::playFile(const QString &fileName, int durationMs)
{
    stop();
    // Zero or negative durations and missing files play nothing, and m_noOutput keeps a station
    // without output silent.
    if (m_noOutput || durationMs <= 0 || !QFileInfo(fileName).isFile())
        return;
    if (!GstCaptureSource::ensureGstreamer().ok()) {
        degrade(QStringLiteral("GStreamer not usable"));
        return;
    }
    GstElement *playbin = gst_element_factory_make("playbin", nullptr);
    if (!playbin) {
        degrade(QStringLiteral("no playbin"));
        return;
    }
    // playbin takes a URI, so the absolute path is turned into an encoded file URL.
    const QByteArray uri = QUrl::fromLocalFile(QFileInfo(fileName).absoluteFilePath()).toEncoded();
    g_object_set(playbin, "uri", uri.constData(), nullptr);
    // Audio only: a file with pictures must not open a window.
    if (GstElement *fake = gst_element_factory_make("fakesink", nullptr))
        g_object_set(playbin, "video-sink", fake, nullptr);
    // A file is looped until the end timer fires. A tone is not looped, since its source keeps
    // producing sound by itself.
    start(playbin, durationMs, true);
}

void GstSoundPlayer::playTone(int frequencyHz, int durationMs)
{
    stop();
    if (m_noOutput || durationMs <= 0)
        return;
    if (!GstCaptureSource::ensureGstreamer().ok()) {
        degrade(QStringLiteral("GStreamer not usable"));
        return;
    }
    GError *error = nullptr;
    // Only a number is put into the description, so the frequency cannot add elements.
    const QByteArray description =
        QStringLiteral("audiotestsrc wave=sine freq=%1 volume=0.5 ! audioconvert ! audioresample ! autoaudiosink")
            .arg(frequencyHz)
            .toLatin1();
    GstElement *pipeline = gst_parse_launch(description.constData(), &error);
    // A parse error counts as no output even when a pipeline was also returned.
    if (error) {
        const QString why = QString::fromUtf8(error->message);
        g_error_free(error);
        if (pipeline)
            gst_object_unref(pipeline);
        degrade(why);
        return;
    }
    start(pipeline, durationMs, false);
}

void GstSoundPlayer::start(GstElement *pipeline, int durationMs, bool loop)
{
    // A failed state change is taken as no working sink. The pipeline, which start() owns from the
    // moment it is called, is taken down and released here.
    if (gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        gst_element_set_state(pipeline, GST_STATE_NULL);
        gst_object_unref(pipeline);
        degrade(QStringLiteral("the audio sink does not start"));
        return;
    }
    m_pipeline = pipeline;
    m_loop = loop;
    // The end timer stops the sound after durationMs, whether the file is shorter or the tone
    // endless.
    m_end->start(durationMs);
    m_bus->start();
}

void GstSoundPlayer::pollBus()
{
    if (!m_pipeline)
        return;
    GstBus *bus = gst_element_get_bus(m_pipeline);
    while (GstMessage *message = gst_bus_pop_filtered(bus, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR))) {
        const bool error = GST_MESSAGE_TYPE(message) == GST_MESSAGE_ERROR;
        // Only a failing sink means the station has no audio output; a file that does
        // not decode just stays silent.
        const bool sinkFailed = error && GST_MESSAGE_SRC(message)
                                && GST_OBJECT_FLAG_IS_SET(GST_MESSAGE_SRC(message), GST_ELEMENT_FLAG_SINK);
        QString why;
        if (error) {
            GError *raw = nullptr;
            gst_message_parse_error(message, &raw, nullptr);
            why = raw ? QString::fromUtf8(raw->message) : QStringLiteral("error");
            if (raw)
                g_error_free(raw);
        }
        gst_message_unref(message);
        if (error) {
            gst_object_unref(bus);
            // stop() releases the pipeline, so the bus reference is dropped first and the loop
            // ends here.
            stop();
            if (sinkFailed)
                degrade(why);
            return;
        }
        // For a looping file, an end-of-stream seeks back to 0 with a flush. Otherwise the sound
        // just waits for the end timer.
        if (m_loop)
            gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_KEY_UNIT), 0);
    }
    gst_object_unref(bus);
}

void GstSoundPlayer::stop()
{
    m_end->stop();
    m_bus->stop();
    // Repeated calls only stop the timers.
    if (!m_pipeline)
        return;
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    gst_object_unref(m_pipeline);
    m_pipeline = nullptr;
}

} // namespace sd
