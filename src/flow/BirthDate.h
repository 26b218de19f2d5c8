#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace sd {

// The birth date an examination's age stands for, as the worklist registers it: for
// "岁" (and an empty or unknown unit) 1 January of the year `age` years before now's;
// for "月" the first of the month `age` months before now's; for "天" the day `age`
// days before now; for "小时" the day of the moment `age` hours before now. An age that
// is not a whole number from 0 up (blank, "3.5", "-1") gives an invalid date: the birth
// date is then not known.
QDate birthDateFromAge(const QString &age, const QString &unit, const QDateTime &now);

} // namespace sd
