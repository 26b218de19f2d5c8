#pragma once

#include "app/SettingDeclarations.h"

namespace sd {

// The GStreamer back end's settings in config.xml, spelled as the stations store them
// ("/config/video" for the device dialog's indexes, "/config/VideoGrabber" for the
// device's name and node and the source description). Every default is empty or 0: the
// first device, its first input, size and standard, no deinterlacing.
class GstSourceSettingGroup : public SettingGroup
{
public:
    // The one group of the build.
    static const GstSourceSettingGroup &instance();

    // A GStreamer source description used instead of a device; empty: the chosen device.
    TextSetting sourceDescription{*this, "/config/VideoGrabber", "S_GstSource", "", "测试信号"};
    IntSetting deviceIndex{*this, "/config/video", "ds_VideoSourceIndex", 0, "视频设备"};
    TextSetting deviceName{*this, "/config/VideoGrabber", "VideoSourceName", "", "视频设备名称"};
    TextSetting devicePath{*this, "/config/VideoGrabber", "VideoSourcePath", "", "视频设备节点"};
    IntSetting inputIndex{*this, "/config/video", "ds_VideoInputIndex", 0, "视频输入"};
    IntSetting sizeIndex{*this, "/config/video", "ds_VideoSizeIndex", 0, "视频尺寸"};
    IntSetting standardIndex{*this, "/config/video", "ds_videoStandardIndex", 0, "视频制式"};
    // The recorder's compressor, an index into VideoDeviceEnumerator::compressors().
    IntSetting compressorIndex{*this, "/config/video", "ds_videocompressIndex", 0, "视频压缩"};
    // 0..5, see GstSourceSettings::deinterlacingCaptions(); another number is off.
    IntSetting deinterlacing{*this, "/config/video", "dvsg_video_deinterlacing", 0, "隔行处理"};

private:
    GstSourceSettingGroup();
};

} // namespace sd
