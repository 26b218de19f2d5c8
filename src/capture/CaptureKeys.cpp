/*
 * Hands out one shared instance of each capture setting group, built on first use as a
 * function-local static, and adds all three groups to a settings registry.
 */
#include "capture/CaptureKeys.h"

namespace sd {

const CaptureKeys &captureKeys()
{
    static const CaptureKeys keys;
    return keys;
}

const CaptureTriggerKeys &captureTriggerKeys()
{
    static const CaptureTriggerKeys keys;
    return keys;
}

const RecordingKeys &recordingKeys()
{
    static const RecordingKeys keys;
    return keys;
}

void declareCaptureSettings(SettingsRegistry &registry)
{
    registry.add(captureKeys());
    registry.add(captureTriggerKeys());
    registry.add(recordingKeys());
}

} // namespace sd
