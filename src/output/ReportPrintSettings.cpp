/*
 * Fills a ReportPrintSettings from the settings store, taking each value from its declared key in
 * the print, station, file-transfer and hospital-interface groups, and writes the report font size
 * back. Each call to read builds a fresh value, so a change made to the store shows only in the
 * next read.
 */
#include "output/ReportPrintSettings.h"

#include "app/StationKeys.h"
#include "app/TSystemParams.h"

namespace sd {

ReportPrintSettings ReportPrintSettings::read(TSystemParams &settings)
{
    const PrintKeys &keys = printKeys();
    const StationKeys &station = stationKeys();
    ReportPrintSettings s;
    s.hospitalName = settings.read(station.hospitalName);
    s.logoFile = settings.read(station.hospitalLogo);
    // When the stored value can't be read as a number, the key's own fallback is used.
    s.reportFontSize = settings.read(keys.reportFontSize).valueOr(keys.reportFontSize.fallback());
    s.print = PrintOptions::read(settings);
    s.forcePositiveFlag = settings.read(keys.forcePositiveFlag);
    s.newRecordAfterPrint = settings.read(keys.newRecordAfterPrint);
    s.useOutImageDir = settings.read(station.useOutImageDir);
    s.useFtp = settings.read(fileTransferKeys().useFtp);
    s.feeCheck = settings.read(hospitalInterfaceKeys().feeCheck);
    s.forceAutoSave = settings.read(station.forceAutoSave);
    s.useExtraField[0] = settings.read(keys.useExtraField0);
    s.extraFieldCaption[0] = settings.read(keys.extraFieldCaption0);
    s.useExtraField[1] = settings.read(keys.useExtraField1);
    s.extraFieldCaption[1] = settings.read(keys.extraFieldCaption1);
    return s;
}

Status ReportPrintSettings::storeReportFontSize(TSystemParams &settings, int size)
{
    if (Status written = settings.write(printKeys().reportFontSize, size); !written)
        return written;
    // A store with no file name has nothing to save to, so success is returned once the value is
    // written.
    if (settings.fileName().isEmpty())
        return {};
    return settings.Save();
}

} // namespace sd
