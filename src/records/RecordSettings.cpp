#include "records/RecordSettings.h"

#include "app/TSystemParams.h"

namespace sd {

RecordSettings RecordSettings::read(TSystemParams &settings)
{
    RecordSettings s;
    const QString store = QStringLiteral("/config/Store");
    s.forceAutoSave = settings.ReadBool(store, QStringLiteral("ForceAutoSave"), s.forceAutoSave);
    s.autoSave = settings.ReadBool(store, QStringLiteral("AutoSave"), s.autoSave);
    s.autoSaveMinutes = settings.ReadInteger(store, QStringLiteral("autosavetime"), s.autoSaveMinutes).valueOr(s.autoSaveMinutes);
    if (s.autoSaveMinutes < 1)
        s.autoSaveMinutes = 1;
    s.deleteEmptyRecords = settings.ReadBool(store, QStringLiteral("DeleteEmptyBingLI"), s.deleteEmptyRecords);
    s.showNumberOnCreate = settings.ReadBool(QStringLiteral("/config/超声号"), QStringLiteral("超声号自动加1"), s.showNumberOnCreate);
    s.useOutImageDir = settings.ReadBool(QStringLiteral("/config/pacs"), QStringLiteral("B_UseOutImgDir"), s.useOutImageDir);
    s.reportEditTimeLimitMinutes = settings
                                       .ReadInteger(QStringLiteral("/config/Competence"),
                                                    QStringLiteral("I_FenZhong_ReportEditTimeLimt"), s.reportEditTimeLimitMinutes)
                                       .valueOr(s.reportEditTimeLimitMinutes);
    s.autoRememberClinicalDiagnosis = settings.ReadBool(QStringLiteral("/config/LCZD"), QStringLiteral("B_AutoRemberLCZD"),
                                                        s.autoRememberClinicalDiagnosis);
    s.autoSaveWhenNameEdited = settings.ReadBool(QStringLiteral("/config/AutoSave"), QStringLiteral("B_AutoSaveWhenNameEdited"),
                                                 s.autoSaveWhenNameEdited);
    s.autoInsertClinicalHint = settings.ReadBool(QStringLiteral("/config/MainForm"),
                                                 QStringLiteral("B_AutoInsertJieHeLinchuan"), s.autoInsertClinicalHint);
    s.numberClassIndex = settings.ReadInteger(QStringLiteral("/config/MainForm"), QStringLiteral("Port_Select_index"), 0).valueOr(0);
    s.defaultDeviceModel = settings.ReadString(QStringLiteral("/config/设备"), QStringLiteral("设备型号"), QString());
    return s;
}

} // namespace sd
