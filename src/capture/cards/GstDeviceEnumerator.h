#pragma once

#include "capture/cards/VideoDeviceChoice.h"

namespace sd {

// The video capture devices GStreamer's device monitor finds ("Video/Source"), in the
// order it reports them. GUI thread.
class GstDeviceEnumerator final : public VideoDeviceEnumerator
{
public:
    QList<VideoDeviceInfo> devices() override;
};

} // namespace sd
