/*
 * Stores raised or lowered text twice: as half-points in a property of its own, and as a Qt
 * baseline shift. It also cleans font family names for the font table.
 */
#include "report/rtf/RtfFormat.h"

#include <QtMath>

namespace sd::RtfFormat {

void setVerticalOffset(QTextCharFormat &format, int halfPoints, qreal pointSize)
{
    // Zero removes both properties rather than storing a zero shift.
    if (halfPoints == 0) {
        format.clearProperty(VerticalOffset);
        format.clearProperty(QTextFormat::TextBaselineOffset);
        return;
    }
    // Example: 6 half-points at 12 pt give 6 / 2 / 12 * 100 = 25 percent. When neither the format
    // nor the caller gives a size, 12 pt is assumed.
    qreal size = format.fontPointSize() > 0 ? format.fontPointSize() : pointSize;
    if (size <= 0)
        size = 12;
    format.setProperty(VerticalOffset, halfPoints);
    // The baseline offset is a percentage of the font's height.
    format.setBaselineOffset(halfPoints / 2.0 / size * 100.0);
}

int verticalOffset(const QTextCharFormat &format)
{
    // The stored half-points win. Otherwise the shift is rebuilt from the percentage, so 25
    // percent at 12 pt gives 25 / 100 * 12 * 2 = 6.
    if (format.hasProperty(VerticalOffset))
        return format.intProperty(VerticalOffset);
    const qreal offset = format.baselineOffset();
    if (offset == 0 || format.fontPointSize() <= 0)
        return 0;
    return qRound(offset / 100.0 * format.fontPointSize() * 2);
}

QString fontTableName(const QString &family)
{
    QString name;
    name.reserve(family.size());
    for (const QChar c : family) {
        if (c.unicode() >= 0x20 && c != QLatin1Char(';'))
            name.append(c);
    }
    return name.trimmed();
}

} // namespace sd::RtfFormat
