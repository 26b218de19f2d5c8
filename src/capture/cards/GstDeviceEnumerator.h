#pragma once

#include "capture/cards/VideoDeviceChoice.h"

namespace sd {

// The video capture devices GStreamer's device monitor finds ("Video/Source"), ordered
// by device node, with their sizes in raw or MJPEG form and the inputs and analog
// standards asked of V4L2. GUI thread.
class GstDeviceEnumerator final : public VideoDeviceEnumerator
{
public:
    QList<VideoDeviceInfo> devices() override;
    // The encoders of this GStreamer installation among x264, VP8, Theora and JPEG.
    QStringList compressors() override;
};

} // namespace sd
