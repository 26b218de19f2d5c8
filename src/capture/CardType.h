#pragma once

#include "core/Result.h"

#include <QList>
#include <QString>

#include <functional>

namespace sd {

class TSystemParams;

// The capture back end, "/config/VideoCard" "type", chosen once per start.
enum class CardType : int {
    VT220 = 0,        // VT-220/230/330 card
    OkSeries = 1,     // OK series card
    Sdk3000 = 2,      // SDK3000 / 7130 / 7134 card
    DirectShow = 3,   // any video device; here GStreamer (v4l2src or a source description)
    HdDgc133 = 4,     // HD card DGC133
    VT133 = 5,        // VT-133 HD card
};

// One card item of the video window's pop-up menu.
struct CardMenuItem
{
    CardType type;
    QString objectName; // "Check_VT220", ...
    QString text;       // "使用VT-220/230/330采集卡", ...
};

namespace CardTypes {

// The six card items in menu order (type 0 .. 5).
const QList<CardMenuItem> &menuItems();
// The seventh item "使用vt_330高清hdmi采集卡" (objectName "Check_vt330"): shown, no action.
CardMenuItem vt330Item();

// "全屏" is offered for card types 0, 2 and 3.
bool fullScreenOffered(CardType type);

// The menu item choice: with permission, stores type, saves the settings and answers
// with the text "    你选择的视频采集卡设置成功，\r\n但要重新启动软件才会生效！" (the
// running back end is not changed); without it, nothing changes and the answer is the
// rights message. The caller shows the answer (title in CardChoice::title).
struct CardChoice
{
    bool changed = false;
    QString title;
    QString text;
    Status saved; // a failed save of config.xml
};
CardChoice choose(CardType type, TSystemParams &settings, const std::function<bool()> &hasSystemSetupRight);

} // namespace CardTypes

} // namespace sd
