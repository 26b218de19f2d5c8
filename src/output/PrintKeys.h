/*
 * Declares the printing settings as members of one setting group. Each member registers itself
 * with the group through *this and carries its section, key, default and caption, and printKeys
 * hands out the shared instance.
 */
#pragma once

#include "app/SettingDeclarations.h"

namespace sd {

// Report printing: how a report is printed, the default format and title, the report's
// font size, and the custom fields the report shows.
struct PrintKeys : SettingGroup
{
    PrintKeys() : SettingGroup("printing", "报告打印") {}

    // The defaults given here are what PrintOptions uses as its field initialisers, through
    // fallback().
    BoolSetting wordPrint{*this, "/config/Print", "WordPrint", false, "使用Word打印", StartUp};
    BoolSetting wysiwyg{*this, "/config/Print", "Wysiwyg", false, "所见即所得", StartUp};
    BoolSetting showPrintDialog{*this, "/config/Print", "showprintdialog", false, "打印时显示打印对话框", StartUp};
    BoolSetting fontUsed{*this, "/config/Print", "font_used", true, "强制字符集"};
    TextSetting fontCharset{*this, "/config/Print", "font_charset", "DEFAULT_CHARSET", "字符集"};
    TextSetting fontName{*this, "/config/Print", "font_fontname", "宋体", "字体"};
    BoolSetting fontChange{*this, "/config/Print", "font_fontChange", true, "更换字体"};
    TextSetting defaultFormat{*this, "/config/Print", "DefaultRptFmt", "a4.fr3", "默认报告格式", StartUp};
    BoolSetting showDirectPrintButton{*this, "/config/MainFrom", "B_ShowDirectPrintButton", false, "显示直接打印按钮",
                                      StartUp};
    // The section is spelled so in every station's config.xml.
    IntSetting reportFontSize{*this, "/config/招告编辑器", "ReportFontSize", 12, "报告字号", StartUp};
    BoolSetting forcePositiveFlag{*this, "/config/YinYangXing", "B_ForceYinYanXing", false, "强制选择阴阳性",
                                  StartUp};
    BoolSetting newRecordAfterPrint{*this, "/config/patient", "CreateNewPatientArterPrinted", true,
                                    "打印后新建病例", StartUp};
    // The index and the text of the report title live in the same section; the title's key is the
    // Chinese caption itself.
    IntSetting titleIndex{*this, "/config/ReportTitle", "title_num", 0, "报告标题序号"};
    TextSetting title{*this, "/config/ReportTitle", "报告标题", "超声检查报告单", "报告标题"};
    // Two pairs of switch and caption; the indices in the keys start at 0, and those in the
    // captions start at 1.
    BoolSetting useExtraField0{*this, "/config/CustomUI", "B_useExFieldBit0", false, "使用扩展字段1"};
    TextSetting extraFieldCaption0{*this, "/config/CustomUI", "ExFieldBit0", "", "扩展字段1标题"};
    BoolSetting useExtraField1{*this, "/config/CustomUI", "B_useExFieldBit1", false, "使用扩展字段2"};
    TextSetting extraFieldCaption1{*this, "/config/CustomUI", "ExFieldBit1", "", "扩展字段2标题"};
};

const PrintKeys &printKeys();

} // namespace sd
