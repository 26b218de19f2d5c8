/*
 * Builds one RecordSettings value from the settings store. Three fields (forceAutoSave,
 * useOutImageDir, defaultDeviceModel) come from the station keys and the rest from the record
 * keys.
 */
#include "records/RecordSettings.h"

#include "app/StationKeys.h"
#include "app/TSystemParams.h"
#include "records/RecordKeys.h"

#include <algorithm>

namespace sd {

RecordSettings RecordSettings::read(TSystemParams &settings)
{
    const RecordKeys &keys = recordKeys();
    RecordSettings s;
    s.forceAutoSave = settings.read(stationKeys().forceAutoSave);
    s.autoSave = settings.read(keys.autoSave);
    // The stored value or the key's fallback is raised to at least 1, so a stored 0 or -5 becomes
    // 1 minute.
    s.autoSaveMinutes = std::max(1, settings.read(keys.autoSaveMinutes).valueOr(keys.autoSaveMinutes.fallback()));
    s.deleteEmptyRecords = settings.read(keys.deleteEmptyRecords);
    s.showNumberOnCreate = settings.read(keys.showNumberOnCreate);
    s.useOutImageDir = settings.read(stationKeys().useOutImageDir);
    s.reportEditTimeLimitMinutes =
        settings.read(keys.reportEditTimeLimitMinutes).valueOr(keys.reportEditTimeLimitMinutes.fallback());
    s.autoRememberClinicalDiagnosis = settings.read(keys.autoRememberClinicalDiagnosis);
    s.autoSaveWhenNameEdited = settings.read(keys.autoSaveWhenNameEdited);
    s.autoInsertClinicalHint = settings.read(keys.autoInsertClinicalHint);
    // Unlike autoSaveMinutes, this value and the edit time limit are taken as stored, with no
    // lower bound.
    s.numberClassIndex = settings.read(keys.numberClassIndex).valueOr(keys.numberClassIndex.fallback());
    s.defaultDeviceModel = settings.read(stationKeys().defaultDeviceModel);
    return s;
}

} // namespace sd
