#pragma once

#include <QDateTime>
#include <QString>

namespace sd {

// Date and time texts in the format language the stored settings use (the examination
// number rule, report display formats): tokens yyyy yy m mm d dd h hh n nn s ss z zzz,
// letters without case; m/mm right after an h/hh token means minutes, otherwise the
// month; nn is always minutes; text in single or double quotes and every other
// character is copied as it stands.
namespace LegacyDateFormat {

QString format(const QDateTime &when, const QString &pattern);

// The fixed "yyyy-mm-dd hh:nn:ss" text every date is stored and bound as.
QString storageText(const QDateTime &when);

} // namespace LegacyDateFormat

} // namespace sd
