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
    // Per size, the media type the device delivers it in: "video/x-raw" or, for sizes
    // offered only compressed (USB HDMI grabbers give 1080p so), "image/jpeg". A size
    // without an entry is raw.
    QStringList sizeFormats;

    static QString rawFormat() { return QStringLiteral("video/x-raw"); }
    static QString jpegFormat() { return QStringLiteral("image/jpeg"); }
    QString formatOf(int sizeIndex) const
    {
        return sizeIndex >= 0 && sizeIndex < sizeFormats.size() && !sizeFormats.at(sizeIndex).isEmpty() ? sizeFormats.at(sizeIndex)
                                                                                                         : rawFormat();
    }
    // Adds a size in format; a size offered raw as well as compressed is taken raw.
    // Other formats are not offered (the pipeline decodes only these two).
    void addSize(QSize size, const QString &format);
};

// Orders devices by their node ("/dev/video2" before "/dev/video10"), so that the list
// and the stored index do not depend on the order the monitor finds them in.
void sortByPath(QList<VideoDeviceInfo> &devices);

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
    QString format;  // the size's media type (VideoDeviceInfo::sizeFormats)
    int input = 0;
    int standard = -1;
    // One line per correction made (index out of range, device found by name at
    // another place), for the log and the message to the user.
    QStringList corrections;

    // The device at the stored path wins when it carries the stored name (two identical
    // grabbers share a name: the path tells them apart); then the device at the stored
    // index when it has the stored name, else the first device of that name (the order
    // of devices changes when one is plugged in or out); then the stored index. An index out of range is clamped to the nearest valid one, and
    // said so.
    static VideoDeviceChoice resolve(const QList<VideoDeviceInfo> &devices, int deviceIndex,
                                     const QString &deviceName, const QString &devicePath, int sizeIndex,
                                     int inputIndex, int standardIndex);
};

} // namespace sd
