/*
 * Builds the one measurement settings group and reads or writes a grid template's crop rectangle
 * through it. measurementKeys() returns a function-local static, so every caller shares the same
 * setting declarations. Both crop functions take the section from the template name with ".tab"
 * stripped. They visit left, top, width and height in that fixed order, and the first failing read
 * or write ends the call.
 */
#include "report/MeasurementKeys.h"

#include "app/TSystemParams.h"

namespace sd {

MeasurementKeys::MeasurementKeys()
    : SettingGroup("measurements", "测量")
{
    // The "maintenance" use gets its own defaults for top, width and height here; cropLeft gets
    // none.
    cropTop.defaultFor(QStringLiteral("maintenance"), 0);
    cropWidth.defaultFor(QStringLiteral("maintenance"), 20);
    cropHeight.defaultFor(QStringLiteral("maintenance"), 20);
}

const MeasurementKeys &measurementKeys()
{
    static const MeasurementKeys keys;
    return keys;
}

namespace {

// The pattern section is "/config/<name>.tab": the name without its suffix.
QString sectionName(const QString &templateName)
{
    const QString name = templateName.trimmed();
    // The suffix match ignores case, so "心脏.TAB" and "心脏.tab" both give "心脏"; a name without the
    // suffix is only trimmed.
    return name.endsWith(QStringLiteral(".tab"), Qt::CaseInsensitive) ? name.chopped(4) : name;
}

} // namespace

Result<QRect> readMeasurementCrop(TSystemParams &settings, const QString &templateName, const QString &use)
{
    const MeasurementKeys &keys = measurementKeys();
    const QString name = sectionName(templateName);
    int values[4] = {};
    const IntSetting *settingsOf[4] = {&keys.cropLeft, &keys.cropTop, &keys.cropWidth, &keys.cropHeight};
    for (int i = 0; i < 4; ++i) {
        const Result<int> value = settings.readAt(*settingsOf[i], name, use);
        if (!value)
            return value.error();
        values[i] = value.value();
    }
    return QRect(values[0], values[1], values[2], values[3]);
}

Status writeMeasurementCrop(TSystemParams &settings, const QString &templateName, const QRect &crop)
{
    const MeasurementKeys &keys = measurementKeys();
    const QString name = sectionName(templateName);
    const std::pair<const IntSetting *, int> values[] = {
        {&keys.cropLeft, crop.left()}, {&keys.cropTop, crop.top()}, {&keys.cropWidth, crop.width()}, {&keys.cropHeight, crop.height()}};
    for (const auto &[setting, value] : values) {
        if (Status written = settings.write(*setting, value, name); !written)
            return written;
    }
    // The file is saved only after all four writes succeeded.
    return settings.Save();
}

} // namespace sd
