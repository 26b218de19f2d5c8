#pragma once

#include <QImage>
#include <QtGlobal>

namespace sd {

// One video frame as a capture source hands it out: a deep copy that owns its pixels
// (never a view into a device or GStreamer buffer), the source's running sequence
// number (1 for the first frame after start, 0 for "no frame") and the monotonic
// arrival time in milliseconds.
struct CaptureFrame
{
    QImage image;
    quint64 sequence = 0;
    qint64 arrivedMs = 0;

    bool isNull() const { return sequence == 0 || image.isNull(); }
};

} // namespace sd
