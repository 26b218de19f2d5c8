#include "report/MeasurementKeys.h"

namespace sd {

MeasurementKeys::MeasurementKeys()
    : SettingGroup("measurements", "测量")
{
    cropTop.defaultFor(QStringLiteral("maintenance"), 0);
    cropWidth.defaultFor(QStringLiteral("maintenance"), 20);
    cropHeight.defaultFor(QStringLiteral("maintenance"), 20);
}

const MeasurementKeys &measurementKeys()
{
    static const MeasurementKeys keys;
    return keys;
}

} // namespace sd
