#pragma once

#include "app/SettingDeclarations.h"

namespace sd {

// The confirmation view's own setting (its rooms and the station's room are the
// station's: StationKeys::roomFilter, StationKeys::workRoomName).
struct ReportStateKeys : SettingGroup
{
    ReportStateKeys() : SettingGroup("reportstates", "报告确认状态") {}

    IntSetting splitterPosition{*this, "/config/ReportQuerenStateSelectForm", "sspliter_postion", 500,
                                IntSetting::Range{0, 10000}, "报告确认状态查询分隔条位置"};
};

const ReportStateKeys &reportStateKeys();

} // namespace sd
