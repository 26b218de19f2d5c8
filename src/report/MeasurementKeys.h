#pragma once

#include "app/SettingDeclarations.h"
#include "core/Result.h"

#include <QRect>

namespace sd {

// Measurements: which kind of table the examined parts choose, the printed grid
// picture's crop rectangle per grid template, and the crop switch.
struct MeasurementKeys : SettingGroup
{
    MeasurementKeys();

    BoolSetting useWordMeasurement{*this, "/config/CeLiang", "B_UseWordCeLiang", false, "启用Word测量表格", StartUp};
    // Off: "CeLiang.jpg" is the whole grid below its heading band, not the crop rectangle.
    BoolSetting useGridJpgCut{*this, "/config/测量表格", "B_useGridjpgCut", true, "保存或打印时自动裁剪测量表格", StartUp};
    // The right-hand tab "测量"; the measurements feature shows it.
    BoolSetting useTab{*this, "/config/RightTab", "B_UseTab_Celiang", false, "显示测量页", StartUp};
    BoolSetting examPartsUseGrid{*this, "/config/part", "B_JcBWuseGrid", false, "检查部位使用表格", StartUp};
    // The crop rectangle of grid template <name>.tab; the record's save reads it with the
    // defaults below, the maintenance window with its own ("maintenance").
    IntSetting cropLeft{*this, "/config/<name>.tab", "left", 0, "裁剪左"};
    IntSetting cropTop{*this, "/config/<name>.tab", "top", 20, "裁剪上"};
    IntSetting cropWidth{*this, "/config/<name>.tab", "width", 700, "裁剪宽度"};
    IntSetting cropHeight{*this, "/config/<name>.tab", "height", 300, "裁剪高度"};
};

const MeasurementKeys &measurementKeys();

class TSystemParams;

// The crop rectangle of grid template templateName ("心脏.tab": section "/config/心脏.tab"),
// with the save's defaults or, for use "maintenance", the maintenance window's. A value
// that is no number, or a name that makes no section, is the error.
Result<QRect> readMeasurementCrop(TSystemParams &settings, const QString &templateName, const QString &use = {});
// Writes the four values under the template's section and saves the settings file at
// once; a name that makes no section is ConfigBadName and nothing is written.
Status writeMeasurementCrop(TSystemParams &settings, const QString &templateName, const QRect &crop);

} // namespace sd
