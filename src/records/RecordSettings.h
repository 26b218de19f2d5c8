#pragma once

#include <QString>

namespace sd {

class TSystemParams;

// The settings the record lifecycle works by, read once from the settings store.
struct RecordSettings
{
    bool forceAutoSave = false;              // "/config/Store" "ForceAutoSave"
    bool autoSave = false;                   // "/config/Store" "AutoSave"
    int autoSaveMinutes = 1;                 // "/config/Store" "autosavetime"
    bool showNumberOnCreate = true;          // "/config/超声号" "超声号自动加1"
    bool useOutImageDir = false;             // "/config/pacs" "B_UseOutImgDir"
    int reportEditTimeLimitMinutes = 120;    // "/config/Competence" "I_FenZhong_ReportEditTimeLimt"
    bool autoRememberClinicalDiagnosis = false; // "/config/LCZD" "B_AutoRemberLCZD"
    bool autoSaveWhenNameEdited = true;      // "/config/AutoSave" "B_AutoSaveWhenNameEdited"
    bool autoInsertClinicalHint = false;     // "/config/MainForm" "B_AutoInsertJieHeLinchuan"
    bool deleteEmptyRecords = false;         // "/config/Store" "DeleteEmptyBingLI"
    int numberClassIndex = 0;                // "/config/MainForm" "Port_Select_index"
    QString defaultDeviceModel;              // "/config/设备" "设备型号"

    // Integers that are not numbers keep their defaults (the start-up settings have
    // already refused them at start).
    static RecordSettings read(TSystemParams &settings);
};

} // namespace sd
