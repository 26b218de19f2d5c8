#pragma once

#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace sd {

// A video capture device as the enumerator reports it.
struct VideoDeviceInfo
{
    QString name;          // display name, stored to find the device again
    QString path;          // "/dev/video0"
    QList<QSize> sizes;    // frame sizes it offers, in its order
    QStringList inputs;    // video inputs (empty: one implicit input)
    QStringList standards; // analog standards (empty: none offered)
};

// Lists the capture devices. Threads: GUI thread. The real one asks GStreamer's device
// monitor; tests use a fake with a fixed list.
class VideoDeviceEnumerator
{
public:
    virtual ~VideoDeviceEnumerator() = default;
    virtual QList<VideoDeviceInfo> devices() = 0;
    // The video compressors the recorder can use ("/config/video" "ds_videocompressIndex"
    // indexes this list), in a fixed order.
    virtual QStringList compressors() { return {}; }
};

// The stored choices ("/config/video" indexes, "/config/VideoGrabber" "VideoSourceName")
// applied to the devices present.
struct VideoDeviceChoice
{
    int device = -1; // index into the list; -1: no device
    QSize size;      // invalid: the device's own default
    int input = 0;
    int standard = -1;
    // One line per correction made (index out of range, device found by name at
    // another place), for the log and the message to the user.
    QStringList corrections;

    // The stored name wins over the stored index when a device of that name is
    // present (the order of devices changes when one is plugged in or out); an index
    // out of range is clamped to the nearest valid one, and said so.
    static VideoDeviceChoice resolve(const QList<VideoDeviceInfo> &devices, int deviceIndex,
                                     const QString &deviceName, int sizeIndex, int inputIndex,
                                     int standardIndex);
};

} // namespace sd
