#pragma once

#include "app/SettingDeclarations.h"

namespace sd {

// Background capture's switches, as stations store them. Both read the other way round
// from their names: "UseHouTaiCap" true hides the tool-bar item "缓冲区图像", and
// "B_useTitleOpenHouTaiCap" true shows the check box "启用后台采集" and the tab
// "后台图像".
struct BackgroundCaptureKeys : SettingGroup
{
    BackgroundCaptureKeys() : SettingGroup("bgcapture", "后台采集") {}

    BoolSetting hideCacheButton{*this, "/config/Capture", "UseHouTaiCap", false, "隐藏“缓冲区图像”按钮", StartUp};
    BoolSetting showBackgroundCapture{*this, "/config/RightTab", "B_useTitleOpenHouTaiCap", true,
                                      "显示“启用后台采集”和后台图像页", StartUp};
};

const BackgroundCaptureKeys &backgroundCaptureKeys();

} // namespace sd
