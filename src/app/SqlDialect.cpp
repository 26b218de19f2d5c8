/*
 * Builds the SQL fragments and bound values that differ between SQLite and PostgreSQL; only now(),
 * likeCondition() and wholeNumber() depend on the provider held in the object, and the rest are
 * static. Dates go through storageFormat both when they are bound (dateText, dateValue, dayRange)
 * and when they are read back (toDateTime), so a stored value comes back as the same text on both
 * back ends.
 */
#include "app/SqlDialect.h"

namespace sd {

namespace {

// The one date format used for writing and for parsing; changing it changes the stored text and
// what toDateTime() accepts.
const QString storageFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

} // namespace

QString SqlDialect::now() const
{
    if (m_provider == DbProvider::PostgreSQL)
        return QStringLiteral("LOCALTIMESTAMP(0)");
    return QStringLiteral("datetime('now','localtime')");
}

QString SqlDialect::limit(int rows)
{
    // Negative counts are clamped: limit(-5) gives " LIMIT 0", never a negative limit.
    return QStringLiteral(" LIMIT %1").arg(qMax(0, rows));
}

QString SqlDialect::dayRangeCondition(const QString &column, const QString &placeholder)
{
    // For example, dayRangeCondition("created", "day") gives "created >= :dayFrom AND created <
    // :dayTo".
    return QStringLiteral("%1 >= :%2From AND %1 < :%2To").arg(column, placeholder);
}

QPair<QString, QString> SqlDialect::dayRange(const QDate &day)
{
    return dayRange(day, day);
}

QPair<QString, QString> SqlDialect::dayRange(const QDate &first, const QDate &last)
{
    // The range is half-open: the upper bound is the start of the day after last, so the whole of
    // last is included and a single day is first == last. Comparing these as text works because
    // the format is fixed-width with the largest field first.
    return {first.startOfDay().toString(storageFormat), last.addDays(1).startOfDay().toString(storageFormat)};
}

QString SqlDialect::likeCondition(const QString &column, const QString &placeholder) const
{
    // SQLite's LIKE ignores case (ASCII); PostgreSQL needs ILIKE.
    const QString op = m_provider == DbProvider::PostgreSQL ? QStringLiteral("ILIKE") : QStringLiteral("LIKE");
    // The C++ literal yields ESCAPE '\' in the SQL, the same backslash that likeEscape() puts
    // before special characters.
    return QStringLiteral("%1 %2 :%3 ESCAPE '\\'").arg(column, op, placeholder);
}

QString SqlDialect::wholeNumber(const QString &column) const
{
    // At most 18 digits: the value fits a 64-bit integer on both back ends.
    if (m_provider == DbProvider::PostgreSQL)
        return QStringLiteral("(CASE WHEN trim(%1) ~ '^[0-9]{1,18}$' THEN CAST(trim(%1) AS bigint) END)").arg(column);
    // GLOB '*[^0-9]*' matches any text holding a non-digit, so NOT GLOB together with the empty
    // and length tests keeps only 1 to 18 digits: ' 15 ' trims to '15' and becomes 15.
    return QStringLiteral("(CASE WHEN trim(%1) <> '' AND trim(%1) NOT GLOB '*[^0-9]*' AND length(trim(%1)) <= 18 "
                          "THEN CAST(trim(%1) AS INTEGER) END)")
        .arg(column);
}

QString SqlDialect::likeEscape(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // The backslash is escaped too, so that it stays literal: "50%_a" becomes "50\%\_a".
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('\\');
        out += c;
    }
    return out;
}

QString SqlDialect::trimmedEquals(const QString &column, const QString &placeholder)
{
    return QStringLiteral("rtrim(%1) = rtrim(:%2)").arg(column, placeholder);
}

QString SqlDialect::dateText(const QDateTime &when)
{
    return when.toString(storageFormat);
}

QVariant SqlDialect::dateValue(const QDateTime &when)
{
    // An invalid date binds a NULL that is typed as a string, the same as the other text binds.
    if (!when.isValid())
        return nullText();
    return dateText(when);
}

QVariant SqlDialect::nullText()
{
    // A QVariant with a QString type but no value is null, so the driver binds NULL while still
    // seeing a text type.
    return QVariant(QMetaType(QMetaType::QString));
}

QDateTime SqlDialect::toDateTime(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime();
    if (value.metaType().id() == QMetaType::QDate)
        return value.toDate().startOfDay();
    // PostgreSQL text and ISO text may use "T" and carry fractions or a zone, so the text is
    // normalised to a space and cut to the 19 characters of storageFormat.
    QString text = value.toString().trimmed();
    text.replace(QLatin1Char('T'), QLatin1Char(' '));
    if (text.size() > 19)
        text.truncate(19);
    QDateTime parsed = QDateTime::fromString(text, storageFormat);
    if (!parsed.isValid())
        parsed = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd"));
    return parsed;
}

} // namespace sd
