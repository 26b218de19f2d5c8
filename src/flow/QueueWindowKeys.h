#pragma once

#include "app/SettingDeclarations.h"

namespace sd {

// The work list window's own settings: its option boxes (written when clicked) and its
// geometry. The calling system's connection settings are the station's QueueKeys.
struct QueueWindowKeys : SettingGroup
{
    QueueWindowKeys() : SettingGroup("queuewindow", "工作列表") {}

    BoolSetting useUdp{*this, "/config/叫号系统", "Check_UseUdp", true, "使用UDP通讯"};
    BoolSetting notLimited{*this, "/config/叫号系统", "B_HuJiao_DuiLieNotLimit", false, "不限队列"};
    BoolSetting showHint{*this, "/config/叫号系统", "check_showHint", false, "实时显示提示"};
    BoolSetting snapScreenLeft{*this, "/config/叫号系统", "Check_SnapScreenLeft", false, "窗口可粘在屏左边缘"};
    IntSetting appointmentFilter{*this, "/config/叫号系统", "预约检索条件", 0, {0, 2}, "预约检索条件"};
    IntSetting left{*this, "/config/QueueFrom", "left", 0, "左"};
    IntSetting top{*this, "/config/QueueFrom", "top", 20, "上"};
    IntSetting width{*this, "/config/QueueFrom", "width", 1024, "宽"};
    IntSetting height{*this, "/config/QueueFrom", "height", 800, "高"};
    IntSetting splitter{*this, "/config/QueueFrom", "uMspliter", 250, "分隔位置"};
};

const QueueWindowKeys &queueWindowKeys();

} // namespace sd
