/*
 * Renders a date and time through a pattern in one left-to-right scan. Quoted spans are copied
 * without their quotes; every other run of one letter, case ignored, becomes one token whose field
 * is printed, and unknown characters are copied. lastWasHour is the only state carried between
 * tokens and decides whether an m run means minutes.
 */
#include "core/LegacyDateFormat.h"

namespace sd::LegacyDateFormat {

namespace {

QString padded(int value, int width)
{
    // rightJustified pads but never cuts: padded(5, 2) is "05", padded(123, 2) stays "123".
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

} // namespace

QString format(const QDateTime &when, const QString &pattern)
{
    const QDate date = when.date();
    const QTime time = when.time();
    QString out;
    out.reserve(pattern.size() + 8);
    bool lastWasHour = false;
    qsizetype i = 0;
    const qsizetype n = pattern.size();
    while (i < n) {
        const QChar c = pattern.at(i);
        const QChar lower = c.toLower();
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = pattern.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? n : end;
            out += pattern.mid(i + 1, stop - i - 1);
            // An unclosed quote copies the rest of the pattern.
            i = end < 0 ? n : end + 1;
            continue;
        }
        qsizetype run = 1;
        // "mmm" or "mM" is a single run of 3 or 2, so extra repeated letters still give one field.
        while (i + run < n && pattern.at(i + run).toLower() == lower)
            ++run;
        switch (lower.unicode()) {
        case 'y':
            // Runs of 1 or 2 give the year's last two digits, longer runs all four.
            out += run <= 2 ? padded(date.year() % 100, 2) : padded(date.year(), 4);
            lastWasHour = false;
            break;
        case 'm':
            if (lastWasHour)
                out += run == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
            else
                out += run == 1 ? QString::number(date.month()) : padded(date.month(), 2);
            lastWasHour = false;
            break;
        case 'd':
            out += run == 1 ? QString::number(date.day()) : padded(date.day(), 2);
            lastWasHour = false;
            break;
        case 'h':
            out += run == 1 ? QString::number(time.hour()) : padded(time.hour(), 2);
            lastWasHour = true;
            break;
        case 'n':
            out += run == 1 ? QString::number(time.minute()) : padded(time.minute(), 2);
            lastWasHour = false;
            break;
        case 's':
            out += run == 1 ? QString::number(time.second()) : padded(time.second(), 2);
            lastWasHour = false;
            break;
        case 'z':
            out += run < 3 ? QString::number(time.msec()) : padded(time.msec(), 3);
            lastWasHour = false;
            break;
        default:
            // Other characters leave lastWasHour as it is, so in "hh:mm" the ':' does not stop mm
            // from meaning minutes.
            out += pattern.mid(i, run);
            break;
        }
        i += run;
    }
    return out;
}

QString storageText(const QDateTime &when)
{
    // This is Qt's own pattern language, where MM is the month and mm the minutes.
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace sd::LegacyDateFormat
