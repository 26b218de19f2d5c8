#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <gst/gst.h>

namespace sd::test {

// The duration of a media file as a fresh player sees it, in ms; -1 when it does not
// open.
inline qint64 playedDurationMs(const QString &fileName)
{
    GstElement *player = gst_element_factory_make("playbin", nullptr);
    if (!player)
        return -1;
    const QByteArray uri = QUrl::fromLocalFile(fileName).toEncoded();
    g_object_set(player, "uri", uri.constData(), "video-sink", gst_element_factory_make("fakesink", nullptr),
                 "audio-sink", gst_element_factory_make("fakesink", nullptr), nullptr);
    gst_element_set_state(player, GST_STATE_PAUSED);
    qint64 result = -1;
    if (gst_element_get_state(player, nullptr, nullptr, 10 * GST_SECOND) == GST_STATE_CHANGE_SUCCESS) {
        gint64 duration = -1;
        if (gst_element_query_duration(player, GST_FORMAT_TIME, &duration))
            result = duration / GST_MSECOND;
    }
    gst_element_set_state(player, GST_STATE_NULL);
    gst_object_unref(player);
    return result;
}

} // namespace sd::test
