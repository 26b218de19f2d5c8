/*
 * Turns an age and its unit into a birth date relative to now, with one case for each unit.
 */
#include "flow/BirthDate.h"

namespace sd {

QDate birthDateFromAge(const QString &age, const QString &unit, const QDateTime &now)
{
    bool ok = false;
    const int count = age.trimmed().toInt(&ok);
    if (!ok || count < 0 || !now.isValid())
        return {};
    const QString kind = unit.trimmed();
    const QDate today = now.date();
    if (kind == QStringLiteral("月")) {
        // An age of 2 in "月" on any day of March gives 1 January of the same year.
        const QDate month = QDate(today.year(), today.month(), 1).addMonths(-count);
        return month;
    }
    if (kind == QStringLiteral("天"))
        return today.addDays(-count);
    if (kind == QStringLiteral("小时"))
        return now.addSecs(-qint64(count) * 3600).date();
    return QDate(today.year() - count, 1, 1);
}

} // namespace sd
