#pragma once

namespace sd {

class CaptureBackendRegistry;

// Card type 3 ("使用Dshow(支持所有采集卡)") through GStreamer: GstCaptureSource with
// the device monitor, its settings (GstSourceSettingGroup), "DS视频设置"
// (DsVideoSettingsDialog) for "视频设置", and GstSoundPlayer for the capture sound.
void registerGstCaptureCard(CaptureBackendRegistry &registry);

} // namespace sd
