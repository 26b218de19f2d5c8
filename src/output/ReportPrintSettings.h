#pragma once

#include "core/Result.h"
#include "output/PrintOptions.h"

#include <QString>

namespace sd {

class TSystemParams;

// The settings report printing works by, read from the settings store when a preview
// is made (the settings dialog may change them between previews).
struct ReportPrintSettings
{
    QString hospitalName = QStringLiteral("xx人民医院");          // "/config/医院" "医院名称"
    QString logoFile;                                            // "/config/医院" "院标"
    int reportFontSize = 12;                                     // "/config/招告编辑器" "ReportFontSize"
    PrintOptions print;                                          // "/config/Print"
    bool forcePositiveFlag = false;                              // "/config/YinYangXing" "B_ForceYinYanXing"
    bool newRecordAfterPrint = true;                             // "/config/patient" "CreateNewPatientArterPrinted"
    bool useOutImageDir = false;                                 // "/config/pacs" "B_UseOutImgDir"
    bool useFtp = false;                                         // "/config/FileTran" "B_userFtp"
    bool feeCheck = false;                                       // "/config/HIS" "FangLouFei_System"
    bool forceAutoSave = false;                                  // "/config/Store" "ForceAutoSave"
    bool useExtraField[2] = {false, false};                      // "/config/CustomUI" "B_useExFieldBit0/1"
    QString extraFieldCaption[2];                                // "/config/CustomUI" "ExFieldBit0/1"

    // Integers that are not numbers keep their defaults.
    static ReportPrintSettings read(TSystemParams &settings);
    // The preview's "字号": written and config.xml saved at once.
    static Status storeReportFontSize(TSystemParams &settings, int size);

    static const QString &fontSizeSection();
    static const QString &fontSizeKey();
};

} // namespace sd
