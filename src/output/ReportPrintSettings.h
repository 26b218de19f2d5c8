#pragma once

#include "core/Result.h"
#include "output/PrintOptions.h"

#include <QString>

namespace sd {

class TSystemParams;

// The settings report printing works by (declared in PrintKeys and the station's
// groups), read from the settings store when a preview
// is made (the settings dialog may change them between previews).
struct ReportPrintSettings
{
    QString hospitalName;
    QString logoFile;
    int reportFontSize = printKeys().reportFontSize.fallback();
    PrintOptions print;
    bool forcePositiveFlag = false;
    bool newRecordAfterPrint = true;
    bool useOutImageDir = false;
    bool useFtp = false;
    bool feeCheck = false;
    bool forceAutoSave = false;
    bool useExtraField[2] = {false, false};
    QString extraFieldCaption[2];

    // Integers that are not numbers keep their defaults.
    static ReportPrintSettings read(TSystemParams &settings);
    // The preview's "字号": written and config.xml saved at once.
    static Status storeReportFontSize(TSystemParams &settings, int size);
};

} // namespace sd
