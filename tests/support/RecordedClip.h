#pragma once

#include <QFile>
#include <QString>

#include <gst/gst.h>

namespace sd::test {

// Writes a clip of videotestsrc (320 x 240, 25 frames a second, `frames` frames) into
// fileName in the station's format for its extension: MPEG-4 Visual in AVI for ".avi",
// WMV2 in ASF for ".wmv". pattern: videotestsrc's ("ball" moves from frame to frame).
// False when it could not be written.
inline bool recordTestClip(const QString &fileName, int frames, const char *pattern = "smpte")
{
    const QString encoder = fileName.endsWith(QLatin1String(".wmv"), Qt::CaseInsensitive)
                                ? QStringLiteral("avenc_wmv2 bitrate=2000000 ! asfmux")
                                : QStringLiteral("avenc_mpeg4 bitrate=2000000 ! avimux");
    const QString description = QStringLiteral("videotestsrc num-buffers=%1 pattern=%3 ! "
                                               "video/x-raw,width=320,height=240,framerate=25/1 ! videoconvert ! "
                                               "video/x-raw,format=I420 ! %2 ! filesink name=file")
                                    .arg(frames)
                                    .arg(encoder, QString::fromLatin1(pattern));
    GError *error = nullptr;
    GstElement *pipeline = gst_parse_launch(description.toUtf8().constData(), &error);
    if (error) {
        g_error_free(error);
        if (pipeline)
            gst_object_unref(pipeline);
        return false;
    }
    GstElement *file = gst_bin_get_by_name(GST_BIN(pipeline), "file");
    g_object_set(file, "location", QFile::encodeName(fileName).constData(), nullptr);
    gst_object_unref(file);
    gst_element_set_state(pipeline, GST_STATE_PLAYING);
    GstBus *bus = gst_element_get_bus(pipeline);
    GstMessage *message =
        gst_bus_timed_pop_filtered(bus, 30 * GST_SECOND, GstMessageType(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    const bool ended = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (message)
        gst_message_unref(message);
    gst_object_unref(bus);
    gst_element_set_state(pipeline, GST_STATE_NULL);
    gst_object_unref(pipeline);
    return ended;
}

} // namespace sd::test
