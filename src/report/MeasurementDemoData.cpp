/*
 * Seeds the measurement table with fixed demonstration items and switches the measurement tab on
 * in the settings. items() lists the rows. install() adds them through MeasurementCatalogue::add,
 * so each group added to an empty table gets order numbers 1, 2, 3 ... in list order. showTab()
 * writes one setting and saves the settings.
 */
#include "report/MeasurementDemoData.h"

#include "app/TSystemParams.h"
#include "report/MeasurementCatalogue.h"
#include "report/MeasurementKeys.h"

namespace sd {

QList<MeasurementDemoData::Item> MeasurementDemoData::items()
{
    const QString heart = QStringLiteral("心脏");
    const QString obstetric = QStringLiteral("产科");
    const QString liver = QStringLiteral("肝胆");
    return {
        {heart, QStringLiteral("左室内径{mm}"), QStringLiteral("45;50;55")},
        {heart, QStringLiteral("右室内径{mm}"), QStringLiteral("20;25")},
        {heart, QStringLiteral("室间隔厚度{mm}"), QStringLiteral("9;10;11")},
        {heart, QStringLiteral("左室后壁厚度{mm}"), QStringLiteral("9;10")},
        {heart, QStringLiteral("射血分数{%}"), QStringLiteral("60;65;70")},
        {obstetric, QStringLiteral("双顶径{mm}"), QString()},
        {obstetric, QStringLiteral("头围{mm}"), QString()},
        {obstetric, QStringLiteral("腹围{mm}"), QString()},
        {obstetric, QStringLiteral("股骨长{mm}"), QString()},
        {obstetric, QStringLiteral("胎心率{次/分}"), QStringLiteral("140;150")},
        {obstetric, QStringLiteral("羊水指数{cm}"), QString()},
        {liver, QStringLiteral("肝右叶斜径{mm}"), QStringLiteral("120;130")},
        {liver, QStringLiteral("门静脉内径{mm}"), QStringLiteral("10;11;12")},
        {liver, QStringLiteral("胆总管内径{mm}"), QStringLiteral("4;5;6")},
        {liver, QStringLiteral("脾厚{mm}"), QStringLiteral("35;40")},
    };
}

Result<int> MeasurementDemoData::install(DbConnection &connection)
{
    MeasurementCatalogue catalogue(connection);
    // Groups are read once, before adding: a group already in the table is skipped whole even if
    // it lacks some of these items, while a group absent at the start gets all of its items.
    const Result<QStringList> present = catalogue.groups();
    if (!present)
        return present.error();
    int added = 0;
    for (const Item &item : items()) {
        if (present.value().contains(item.group))
            continue;
        const Result<int> id = catalogue.add(item.group, item.name, item.values);
        // The first failed add stops the run and returns its error instead of a count; rows added
        // before it are not undone here.
        if (!id)
            return id.error();
        ++added;
    }
    return added;
}

Status MeasurementDemoData::showTab(TSystemParams &settings)
{
    // Save runs only after the write succeeded.
    if (Status written = settings.write(measurementKeys().useTab, true); !written)
        return written;
    return settings.Save();
}

} // namespace sd
