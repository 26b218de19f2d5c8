/*
 * Declares the record settings as members of one SettingGroup, each with its config path, key,
 * default and label. recordKeys() hands out the single shared instance.
 */
#pragma once

#include "app/SettingDeclarations.h"

namespace sd {

// The examination record's settings: saving, the examination number, the writing rights'
// time limit, and what the lists and forms fill in by themselves.
struct RecordKeys : SettingGroup
{
    RecordKeys() : SettingGroup("records", "病例") {}

    BoolSetting autoSave{*this, "/config/Store", "AutoSave", false, "定时自动保存"};
    IntSetting autoSaveMinutes{*this, "/config/Store", "autosavetime", 1, "自动保存间隔(分钟)"};
    BoolSetting deleteEmptyRecords{*this, "/config/Store", "DeleteEmptyBingLI", false, "删除空病例", StartUp};
    BoolSetting autoSaveWhenNameEdited{*this, "/config/AutoSave", "B_AutoSaveWhenNameEdited", true,
                                       "修改姓名后自动保存", StartUp};
    BoolSetting openLastPatient{*this, "/config/Patient", "Default_OpenLastPatient", false, "启动时打开最后的病例",
                                StartUp};

    BoolSetting showNumberOnCreate{*this, "/config/超声号", "超声号自动加1", true, "新建时超声号自动加1"};
    // LoadNumberRule reads this into the rule's counter and SaveNumberRule writes it back. With
    // the default 0, the first number drawn ends in "-1" unless it clashes.
    IntSetting numberCounter{*this, "/config/超声号", "NO", 0, "超声号计数", StartUp};
    // Prefix, separator and date format join as prefix + separator + date + separator + counter.
    // With the defaults this gives "cs-" + the date text + "-" + the counter.
    TextSetting numberPrefix{*this, "/config/超声号", "前缀", "cs", "超声号前缀", StartUp};
    TextSetting numberSeparator{*this, "/config/超声号", "分隔符", "-", "超声号分隔符", StartUp};
    // Passed as it stands to LegacyDateFormat::format when a number is built.
    TextSetting numberDateFormat{*this, "/config/超声号", "日期格式", "yyyy-mm-dd", "超声号日期格式", StartUp};
    IntSetting numberClassIndex{*this, "/config/MainForm", "Port_Select_index", 0, "号码类别", StartUp};

    // The default of 120 minutes is two hours.
    IntSetting reportEditTimeLimitMinutes{*this, "/config/Competence", "I_FenZhong_ReportEditTimeLimt", 120,
                                          "报告可修改时间(分钟)", StartUp};
    BoolSetting autoRememberClinicalDiagnosis{*this, "/config/LCZD", "B_AutoRemberLCZD", false, "自动记住临床诊断",
                                              StartUp};
    BoolSetting autoInsertClinicalHint{*this, "/config/MainForm", "B_AutoInsertJieHeLinchuan", false,
                                       "自动插入结合临床", StartUp};
    BoolSetting todayListBeforeAndAfterDay{*this, "/config/TodayList", "B_useCurrentList_BeforeAndAfterOnday", false,
                                           "当天列表含前后一天", StartUp};
    IntSetting recordSearchDays{*this, "/config/BingLiSelect", "i_BingLiSelectDayNum", 30, "病例查询天数", StartUp};
};

const RecordKeys &recordKeys();

} // namespace sd
