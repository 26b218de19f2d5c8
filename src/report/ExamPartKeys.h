#pragma once

#include "app/SettingDeclarations.h"

namespace sd {

// The examination parts: the default examination category, method and route that the
// part dialog presets ("设为默认值" stores the shown one). Whether the item list takes
// items not examined yet (B_AutoSelect_NotExamPart) is a template setting
// (TemplateKeys); the simple HIS mode (B_UseEasyHisPort) a hospital-interface one.
struct ExamPartKeys : SettingGroup
{
    ExamPartKeys() : SettingGroup("examparts", "检查部位") {}

    TextSetting defaultCategory{*this, "/config/默认", "检查类别", "彩色超声", "默认检查类别"};
    TextSetting defaultMethod{*this, "/config/默认", "检查方法", "彩色多谱勒", "默认检查方法"};
    TextSetting defaultRoute{*this, "/config/默认", "检查途径", "经体表", "默认检查途径"};
};

const ExamPartKeys &examPartKeys();

} // namespace sd
