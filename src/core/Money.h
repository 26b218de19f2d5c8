#pragma once

#include <QString>
#include <QVariant>

#include <optional>

namespace sd {

// An amount of money as an exact count of ten-thousandths (the scale of the databases'
// currency columns), so that fees add up without binary rounding (0.1 + 0.2 is 0.3).
class Money
{
public:
    Money() = default;
    static Money fromUnits(qint64 tenThousandths) { return Money(tenThousandths); }

    // "12", "12.5", "-3.25", " 7.0000 " (at most four decimals; a fifth and further are
    // rounded half away from zero). Empty text is no amount; anything else is refused.
    static std::optional<Money> parse(const QString &text);
    // A database value: text or number (SQLite may hand a REAL, read through its
    // shortest decimal text); NULL and unreadable values are zero.
    static Money fromValue(const QVariant &value);

    qint64 units() const { return m_units; }
    bool isZero() const { return m_units == 0; }
    double toDouble() const { return double(m_units) / 10000.0; }
    // Two decimals at least, more only as the amount needs ("12.50", "0.125").
    QString toText() const;
    // Exact decimal text for binding to a currency column ("12.5").
    QString toDecimalText() const;

    Money &operator+=(Money other)
    {
        m_units += other.m_units;
        return *this;
    }
    friend Money operator+(Money a, Money b) { return a += b; }
    friend bool operator==(Money a, Money b) { return a.m_units == b.m_units; }

private:
    explicit Money(qint64 units) : m_units(units) {}
    qint64 m_units = 0;
};

} // namespace sd
