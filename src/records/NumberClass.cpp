/*
 * Maps between the form's number class and the stored patient source and number columns, in both
 * directions. columnsFor picks the source and the one column a class writes on save.
 * classForSource and numberForClass read them back when a record opens.
 */
#include "records/NumberClass.h"

namespace sd::NumberClass {

QString outPatient() { return QStringLiteral("门诊号"); }
QString inPatient() { return QStringLiteral("住院号"); }
QString checkUp() { return QStringLiteral("体检号"); }
QString visitCard() { return QStringLiteral("就诊卡"); }
QString greenChannel() { return QStringLiteral("绿色通道"); }

Columns columnsFor(const QString &numberClass, const QString &number, const QString &shownSource)
{
    Columns columns;
    const QString space = QStringLiteral(" ");
    QString *target = nullptr;
    // The visit card shares the out-patient source and column.
    if (numberClass == outPatient() || numberClass == visitCard()) {
        columns.patientsource = QStringLiteral("门诊");
        target = &columns.menzhennum;
    } else if (numberClass == inPatient()) {
        columns.patientsource = QStringLiteral("住院");
        target = &columns.zhuyuannum;
    } else if (numberClass == checkUp()) {
        columns.patientsource = QStringLiteral("体检");
        target = &columns.tiJianNum;
    } else if (numberClass == greenChannel()) {
        columns.patientsource = greenChannel();
    } else {
        columns.patientsource = shownSource.trimmed();
    }
    // A blank number, or a class with no column, leaves writeNumbers false and all three columns
    // empty. Example: ("住院号", "A12") gives source "住院", zhuyuannum "A12" and the other two " ".
    // The number is stored untrimmed.
    if (target && !number.trimmed().isEmpty()) {
        columns.writeNumbers = true;
        columns.menzhennum = space;
        columns.zhuyuannum = space;
        columns.tiJianNum = space;
        *target = number;
    }
    return columns;
}

QString classForSource(const QString &patientsource)
{
    const QString source = patientsource.trimmed();
    if (source.isEmpty())
        return {};
    if (source == greenChannel())
        return source;
    // "就诊卡" is never returned here, so a visit-card record reopens as "门诊号".
    const QString numberClass = source + QStringLiteral("号");
    for (const QString &known : {outPatient(), inPatient(), checkUp()}) {
        if (numberClass == known)
            return numberClass;
    }
    return {};
}

QString numberForClass(const QString &numberClass, const QString &menzhennum, const QString &zhuyuannum,
                       const QString &tiJianNum)
{
    const QString *column = nullptr;
    if (numberClass == outPatient() || numberClass == visitCard())
        column = &menzhennum;
    else if (numberClass == inPatient())
        column = &zhuyuannum;
    else if (numberClass == checkUp())
        column = &tiJianNum;
    // Green channel and unknown classes have no column and give an empty number.
    if (!column || column->trimmed().isEmpty())
        return {};
    return column->trimmed();
}

} // namespace sd::NumberClass
