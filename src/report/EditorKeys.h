/*
 * Declares the report settings as two groups: one for the editors' default font, colours, width
 * and blank-line handling, and one for templates, the template window and examination parts. Each
 * member is built against its own group through *this, with a settings path, a key, a default
 * value and a label. Most of them carry the StartUp flag. The font and colour settings of
 * EditorKeys, and the template window's width and on-top flag, do not. The single instance of each
 * group comes from editorKeys() and templateKeys(), and declareReportSettings() adds both to a
 * registry.
 */
#pragma once

#include "app/SettingDeclarations.h"

namespace sd {

// The report editors: their default font and colours, their width and what a pasted
// text keeps.
struct EditorKeys : SettingGroup
{
    // The group id is "editors"; the second argument is its label.
    EditorKeys() : SettingGroup("editors", "报告编辑器") {}

    BoolSetting deleteEnter{*this, "/config/报告编辑器", "DeleteEnter", false, "删除多余空行", StartUp};
    // Defaults to 620 and is read with the StartUp flag.
    IntSetting richWidth{*this, "/config/报告编辑器", "RichWidth", 620, "编辑器宽度", StartUp};
    TextSetting fontName{*this, "/config/Font", "name", "宋体", "默认字体"};
    IntSetting fontSize{*this, "/config/Font", "Size", 14, "默认字号"};
    TextSetting fontColor{*this, "/config/Font", "color", "clWindowText", "字体颜色"};
    // The default is the two-character text "[]", not an empty string.
    TextSetting fontStyle{*this, "/config/Font", "style", "[]", "字体样式"};
    TextSetting findingsColor{*this, "/config/Richedit", "sj_color", "clWindow", "检查所见底色"};
    TextSetting impressionColor{*this, "/config/Richedit", "ts_color", "clWindow", "检查提示底色"};
};

// Returns the one instance kept in a function-local static in EditorKeys.cpp.
const EditorKeys &editorKeys();

// Report templates, the template window and examination parts.
struct TemplateKeys : SettingGroup
{
    TemplateKeys() : SettingGroup("templates", "报告模板") {}

    BoolSetting usePartWindow{*this, "/config/模板", "usePartWindow", false, "使用部位窗口", StartUp};
    BoolSetting commonTemplateAdded{*this, "/config/模板", "ChangYounModeAdded", false, "已加入常用模板", StartUp};
    BoolSetting autoSend{*this, "/config/模板", "ModAutoSend", false, "模板自动发送", StartUp};
    BoolSetting hintSelected{*this, "/config/模板", "ModSend_HintSelected", false, "发送时提示选中", StartUp};
    BoolSetting useCommonTemplates{*this, "/config/模板", "useChangYongMode", false, "使用常用模板", StartUp};
    BoolSetting useThirdTemplates{*this, "/config/模板", "UseThirdMode", false, "使用第三方模板", StartUp};
    BoolSetting addAdvice{*this, "/config/模板", "ModdAdd_JY", true, "模板加入建议", StartUp};
    TextSetting hlTemplatePath{*this, "/config/模板", "HLmodePath", "", "HL模板路径", StartUp};
    TextSetting thirdTemplateTag{*this, "/config/模板", "ThirdModeTag", "JY", "第三方模板标记", StartUp};
    BoolSetting insertAddToLast{*this, "/config/modform", "B_ModInsertAddToLast", false, "模板插入到末尾", StartUp};
    // This setting and windowOnTop are the only members of this group without the StartUp flag.
    IntSetting windowWidth{*this, "/config/modform", "modformwidth", 769, "模板窗口宽度"};
    BoolSetting windowOnTop{*this, "/config/modform", "ontop", true, "模板窗口置顶"};
    BoolSetting showTreeWindow{*this, "/config/mod", "B_ShowModTreeFrom", false, "显示模板树窗口", StartUp};
    BoolSetting autoSelectNotExamPart{*this, "/config/Part", "B_AutoSelect_NotExamPart", false, "自动选择非检查部位",
                                      StartUp};
};

// Returns the one instance kept in a function-local static in EditorKeys.cpp.
const TemplateKeys &templateKeys();

// Adds the EditorKeys group first, then the TemplateKeys group.
void declareReportSettings(SettingsRegistry &registry);

} // namespace sd
