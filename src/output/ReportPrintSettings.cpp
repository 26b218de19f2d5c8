#include "output/ReportPrintSettings.h"

#include "app/TSystemParams.h"

namespace sd {

const QString &ReportPrintSettings::fontSizeSection()
{
    // The section name is spelled so in every station's config.xml.
    static const QString section = QStringLiteral("/config/招告编辑器");
    return section;
}

const QString &ReportPrintSettings::fontSizeKey()
{
    static const QString key = QStringLiteral("ReportFontSize");
    return key;
}

ReportPrintSettings ReportPrintSettings::read(TSystemParams &settings)
{
    ReportPrintSettings s;
    const QString hospital = QStringLiteral("/config/医院");
    const QString custom = QStringLiteral("/config/CustomUI");
    s.hospitalName = settings.ReadString(hospital, QStringLiteral("医院名称"), s.hospitalName);
    s.logoFile = settings.ReadString(hospital, QStringLiteral("院标"), {});
    s.reportFontSize = settings.ReadInteger(fontSizeSection(), fontSizeKey(), s.reportFontSize).valueOr(s.reportFontSize);
    s.print = PrintOptions::read(settings);
    s.forcePositiveFlag = settings.ReadBool(QStringLiteral("/config/YinYangXing"), QStringLiteral("B_ForceYinYanXing"),
                                            s.forcePositiveFlag);
    s.newRecordAfterPrint = settings.ReadBool(QStringLiteral("/config/patient"),
                                              QStringLiteral("CreateNewPatientArterPrinted"), s.newRecordAfterPrint);
    s.useOutImageDir = settings.ReadBool(QStringLiteral("/config/pacs"), QStringLiteral("B_UseOutImgDir"), s.useOutImageDir);
    s.useFtp = settings.ReadBool(QStringLiteral("/config/FileTran"), QStringLiteral("B_userFtp"), s.useFtp);
    s.feeCheck = settings.ReadBool(QStringLiteral("/config/HIS"), QStringLiteral("FangLouFei_System"), s.feeCheck);
    s.forceAutoSave = settings.ReadBool(QStringLiteral("/config/Store"), QStringLiteral("ForceAutoSave"), s.forceAutoSave);
    for (int i = 0; i < 2; ++i) {
        s.useExtraField[i] = settings.ReadBool(custom, QStringLiteral("B_useExFieldBit%1").arg(i), false);
        s.extraFieldCaption[i] = settings.ReadString(custom, QStringLiteral("ExFieldBit%1").arg(i), {});
    }
    return s;
}

Status ReportPrintSettings::storeReportFontSize(TSystemParams &settings, int size)
{
    settings.WriteInteger(fontSizeSection(), fontSizeKey(), size);
    if (settings.fileName().isEmpty())
        return {};
    return settings.Save();
}

} // namespace sd
