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

    IntSetting deviceIndex{*this, "/config/video", "ds_VideoSourceIndex", 0, "视频设备", StartUp};
    TextSetting deviceName{*this, "/config/VideoGrabber", "VideoSourceName", "", "视频设备名称", StartUp};
    // The grabber's own index, read with the window; the device is found by the keys
    // around it.
    IntSetting grabberIndex{*this, "/config/VideoGrabber", "VideoSourceIndex", 0, "采集设备序号", StartUp};
    TextSetting devicePath{*this, "/config/VideoGrabber", "VideoSourcePath", "", "视频设备节点"};
    IntSetting inputIndex{*this, "/config/video", "ds_VideoInputIndex", 0, "视频输入", StartUp};
    IntSetting sizeIndex{*this, "/config/video", "ds_VideoSizeIndex", 0, "视频尺寸", StartUp};
    IntSetting standardIndex{*this, "/config/video", "ds_videoStandardIndex", 0, "视频制式", StartUp};
    // The recorder's compressor, an index into VideoDeviceEnumerator::compressors().
    IntSetting compressorIndex{*this, "/config/video", "ds_videocompressIndex", 0, "视频压缩", StartUp};
    // 0..5, see GstSourceSettings::deinterlacingCaptions(); another number is off.
    IntSetting deinterlacing{*this, "/config/video", "dvsg_video_deinterlacing", 0, "隔行处理", StartUp};

private:
    GstSourceSettingGroup();
};

} // namespace sd
