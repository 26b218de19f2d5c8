#pragma once

#include "core/Result.h"

#include <QList>
#include <QString>

namespace sd {

// What a picture control of the capture device reports: whether the device has it,
// whether it has an automatic mode and is in it, its range and current value.
struct VideoControlState
{
    bool supported = false;
    bool autoSupported = false; // the device offers an automatic mode for it
    bool automatic = false;
    int minimum = 0;
    int maximum = 1;
    int step = 0;
    int value = 1;
    int defaultValue = 0;
};

// The picture controls of the capture device (brightness, contrast, ...), addressed by
// the property numbers the settings dialog "视频质量设置" stores in its rows:
// 0 brightness, 1 contrast, 2 hue, 3 saturation, 4 sharpness, 5 gamma, 7 white
// balance, 9 gain. Threads: GUI thread. Ownership: whoever opens it owns it; it keeps
// the device open while it lives and closes it in its destructor.
class VideoControls
{
public:
    enum Property : int {
        Brightness = 0,
        Contrast = 1,
        Hue = 2,
        Saturation = 3,
        Sharpness = 4,
        Gamma = 5,
        WhiteBalance = 7,
        Gain = 9,
    };

    struct Row
    {
        int property;
        QString caption;
    };
    // The dialog's rows in their order ("亮度", "对比度", "色度", "饱和度", "锐化",
    // "伽马", "白平衡", "增益").
    static const QList<Row> &rows();

    virtual ~VideoControls() = default;

    // The control's state as the device reports it now; unsupported for a property the
    // device does not have (or an unknown number).
    virtual VideoControlState query(int property) = 0;
    // Sets the automatic mode (when the control has one) and, when not automatic, the
    // value; resetToDefault sets the device's default value instead of value. A value
    // outside the range is clamped.
    virtual Status set(int property, bool automatic, int value, bool resetToDefault) = 0;
};

// A source without picture controls (a test pattern, a file, no device).
class NoVideoControls final : public VideoControls
{
public:
    VideoControlState query(int) override { return {}; }
    Status set(int, bool, int, bool) override
    {
        return makeError(ErrorCode::NotImplemented, QStringLiteral("the video source has no picture controls"));
    }
};

} // namespace sd
