/*
 * Turns decimal text into a count of ten-thousandths. It reads the whole digits, up to four
 * fraction digits and one more that only decides rounding. The count is printed back through
 * division and remainder by 10000. fromValue sends doubles through fixed four-decimal text so they
 * take the same path.
 */
#include "core/Money.h"

#include <algorithm>

namespace sd {

std::optional<Money> Money::parse(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    qsizetype at = 0;
    bool negative = false;
    if (trimmed.at(0) == QLatin1Char('-') || trimmed.at(0) == QLatin1Char('+')) {
        negative = trimmed.at(0) == QLatin1Char('-');
        ++at;
    }
    qint64 whole = 0;
    int wholeDigits = 0;
    for (; at < trimmed.size() && trimmed.at(at).isDigit(); ++at) {
        // Fourteen digits times 10000 stays below the qint64 limit.
        if (++wholeDigits > 14)
            return std::nullopt; // beyond numeric(19,4)
        whole = whole * 10 + trimmed.at(at).digitValue();
    }
    qint64 fraction = 0;
    int fractionDigits = 0;
    bool roundUp = false;
    if (at < trimmed.size() && trimmed.at(at) == QLatin1Char('.')) {
        ++at;
        for (; at < trimmed.size() && trimmed.at(at).isDigit(); ++at) {
            if (fractionDigits < 4) {
                fraction = fraction * 10 + trimmed.at(at).digitValue();
                ++fractionDigits;
            } else if (fractionDigits == 4) {
                // Only the fifth decimal decides rounding; later ones are read past and ignored.
                roundUp = trimmed.at(at).digitValue() >= 5;
                ++fractionDigits;
            }
        }
    }
    // Both ".5" and "5." pass; a lone sign or "." has no digits and is refused.
    if (at != trimmed.size() || (wholeDigits == 0 && fractionDigits == 0))
        return std::nullopt;
    for (int digits = std::min(fractionDigits, 4); digits < 4; ++digits)
        fraction *= 10;
    // Example: "-1.23456" gives fraction 2345, rounds up on the 6 to 12346 units, then negated to
    // -12346.
    qint64 units = whole * 10000 + fraction + (roundUp ? 1 : 0);
    return Money(negative ? -units : units);
}

Money Money::fromValue(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return {};
    QString text;
    // A double such as 0.1 + 0.2 prints as "0.3000" and parses to 3000 units; text like "1e5"
    // fails parsing and becomes zero.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        text = QString::number(value.toDouble(), 'f', 4);
    else
        text = value.toString();
    return parse(text).value_or(Money());
}

QString Money::toDecimalText() const
{
    const qint64 magnitude = m_units < 0 ? -m_units : m_units;
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    // All trailing zeros go: 125000 units give "12.5", and 120000 give "12" with no point.
    while (fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString text = QString::number(magnitude / 10000);
    if (!fraction.isEmpty())
        text += QLatin1Char('.') + fraction;
    return m_units < 0 ? QLatin1Char('-') + text : text;
}

QString Money::toText() const
{
    const qint64 magnitude = m_units < 0 ? -m_units : m_units;
    QString fraction = QStringLiteral("%1").arg(magnitude % 10000, 4, 10, QLatin1Char('0'));
    // At least two decimals stay: 125000 gives "12.50", 1250 gives "0.125", zero gives "0.00".
    while (fraction.size() > 2 && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    const QString text = QString::number(magnitude / 10000) + QLatin1Char('.') + fraction;
    return m_units < 0 ? QLatin1Char('-') + text : text;
}

} // namespace sd
