#pragma once

#include "capture/VideoControls.h"
#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

// Direct V4L2 calls on a device node ("/dev/video0") for what GStreamer's device
// monitor does not report or set: video inputs, analog standards, their selection, and
// the picture controls. Each function opens the node for its call and closes it again.
// GUI thread.
namespace V4l2Device {

// The names of the device's video inputs (VIDIOC_ENUMINPUT), in index order.
QStringList inputs(const QString &path);
// The names of the analog standards of the current input (VIDIOC_ENUMSTD); empty when
// the device offers none (digital sources).
QStringList standards(const QString &path);
// Selects input and standard by index; a device without inputs or standards takes
// nothing (no error).
Status selectInput(const QString &path, int index);
Status selectStandard(const QString &path, int index);

} // namespace V4l2Device

// The picture controls of a V4L2 device through VIDIOC_QUERYCTRL, VIDIOC_G_CTRL and
// VIDIOC_S_CTRL. Property numbers map to the V4L2 controls (brightness, contrast, hue,
// saturation, sharpness, gamma, white-balance temperature, gain) and their automatic
// companions (auto brightness, auto hue, auto white balance, auto gain).
class V4l2VideoControls final : public VideoControls
{
public:
    // Opens path; a node that cannot be opened reports every control unsupported.
    explicit V4l2VideoControls(const QString &path);
    ~V4l2VideoControls() override;
    V4l2VideoControls(const V4l2VideoControls &) = delete;
    V4l2VideoControls &operator=(const V4l2VideoControls &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    VideoControlState query(int property) override;
    Status set(int property, bool automatic, int value, bool resetToDefault) override;

private:
    QString m_path;
    int m_fd = -1;
};

} // namespace sd
