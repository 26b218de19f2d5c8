/*
 * Expands the bracketed expressions of memo texts and formats single values the way a memo shows
 * them. expand walks the text from one bracket pair to the next and hands the inner text to
 * evaluate. evaluate resolves Date, Time, Page# and TotalPages# from the context, and data-set
 * fields through context.data and formatValue. It reports whether it understood the token, so
 * expand can keep unknown or not-yet-known tokens exactly as written. formatValue sends date types
 * to the legacy date formatter, numbers under the numeric kind to formatNumber, and other text
 * that parses as a date back to the date formatter.
 */
#include "output/ReportExpression.h"

#include "core/LegacyDateFormat.h"
#include "output/ReportData.h"

#include <QLocale>
#include <QRegularExpression>

namespace sd {

namespace {

const QString defaultDateFormat = QStringLiteral("yyyy-mm-dd");
const QString defaultTimeFormat = QStringLiteral("hh:nn:ss");
const QString defaultDateTimeFormat = QStringLiteral("yyyy-mm-dd hh:nn:ss");

// Only the exact kind "fkNumeric" counts as numeric. Any other kind, including an empty one, lets
// a display format be read as a date format.
bool isNumericKind(const QString &kind)
{
    return kind == QLatin1String("fkNumeric");
}

// A date stored as text (SQLite keeps "yyyy-MM-dd HH:mm:ss").
QDateTime dateFromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    // A cheap early exit: text shorter than 10 characters, or without '-' at index 4, is never
    // parsed as a date, so a value like "12345" stays plain text.
    if (trimmed.size() < 10 || trimmed.at(4) != QLatin1Char('-'))
        return {};
    // The formats are tried in order and the first valid parse wins; ISO with milliseconds is the
    // last attempt.
    for (const QString &format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-ddTHH:mm:ss"),
                                  QStringLiteral("yyyy-MM-dd HH:mm"), QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime when = QDateTime::fromString(trimmed, format);
        if (when.isValid())
            return when;
    }
    return QDateTime::fromString(trimmed, Qt::ISODateWithMs);
}

// Formats a number with a printf-like format of the template ("%2.2f", "%d"). Only one
// conversion with width and precision is accepted: the format comes from a file.
QString formatNumber(double number, const QString &format)
{
    // Allows an optional prefix, one '%', up to two width digits, an optional '.' with one or two
    // precision digits, one of d/f/g/e/n, and a suffix with no further '%'. For example, "%2.2f"
    // with 3.14159 gives width 2, precision 2 and the result "3.14".
    static const QRegularExpression pattern(QStringLiteral("^([^%]*)%(\\d{0,2})(?:\\.(\\d{1,2}))?([dfgen])([^%]*)$"));
    const QRegularExpressionMatch match = pattern.match(format);
    if (!match.hasMatch())
        return QString::number(number);
    const int width = match.captured(2).toInt();
    const QString precisionText = match.captured(3);
    const QChar conversion = match.captured(4).at(0);
    QString body;
    if (conversion == QLatin1Char('d')) {
        // 'd' rounds rather than truncates: 2.6 with "%5d" gives "3", which is padded to "    3".
        body = QString::number(qRound64(number));
    } else if (conversion == QLatin1Char('n')) {
        // 'n' is fixed notation in the C locale, so the decimal point is '.' whatever the system
        // locale; its precision defaults to 2.
        body = QLocale::c().toString(number, 'f', precisionText.isEmpty() ? 2 : precisionText.toInt());
    } else {
        // f, g and e default to six digits of precision, as in printf.
        const int precision = precisionText.isEmpty() ? 6 : precisionText.toInt();
        body = QString::number(number, conversion.toLatin1(), precision);
    }
    // rightJustified only pads on the left and never cuts, so a body wider than the width is kept
    // whole; a width of 0 adds nothing.
    return match.captured(1) + body.rightJustified(width, QLatin1Char(' ')) + match.captured(5);
}

// understood turns false for an unknown token, for a field when no data is set, and for a page
// number that is still 0. expand then keeps the original bracketed text.
QString evaluate(const QString &expression, const ReportExpressionContext &context, const QString &displayKind,
                 const QString &displayFormat, bool *understood)
{
    *understood = true;
    const QString name = expression.trimmed();
    // A display format applies to Date and Time only when the kind is not numeric; otherwise the
    // default legacy formats are used.
    const bool dateFormatGiven = !displayFormat.isEmpty() && !isNumericKind(displayKind);
    if (name.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
        return LegacyDateFormat::format(context.now, dateFormatGiven ? displayFormat : defaultDateFormat);
    if (name.compare(QLatin1String("Time"), Qt::CaseInsensitive) == 0)
        return LegacyDateFormat::format(context.now, dateFormatGiven ? displayFormat : defaultTimeFormat);
    // Page 0 means pages are not laid out yet; "[Page#]" is then kept, so a later pass with known
    // pages can fill it in.
    if (name.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0) {
        *understood = context.page > 0;
        return QString::number(context.page);
    }
    if (name.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0) {
        *understood = context.totalPages > 0;
        return QString::number(context.totalPages);
    }
    // Matches a data-set name (no dot, quote or whitespace), a dot, and a column that is either
    // quoted (any characters but '"', so spaces or ']' are allowed) or bare. For example,
    // db."Patient Name" gives data set db and column Patient Name.
    static const QRegularExpression field(QStringLiteral("^([^.\"\\s]+)\\.(?:\"([^\"]*)\"|([^.\"\\s]+))$"));
    const QRegularExpressionMatch match = field.match(name);
    if (match.hasMatch() && context.data) {
        const QString dataSet = match.captured(1);
        const QString column = match.captured(2).isEmpty() ? match.captured(3) : match.captured(2);
        // Only the band's own data set reads the current row; any other data set is read at row 0.
        const int row = dataSet.compare(context.dataSet, Qt::CaseInsensitive) == 0 ? context.row : 0;
        return ReportExpression::formatValue(context.data->value(dataSet, row, column), displayKind, displayFormat);
    }
    *understood = false;
    return {};
}

} // namespace

QString ReportExpression::formatValue(const QVariant &value, const QString &displayKind, const QString &displayFormat)
{
    // A missing or null value prints as nothing rather than as "0" or a placeholder.
    if (!value.isValid() || value.isNull())
        return {};
    const bool numeric = isNumericKind(displayKind);
    switch (value.metaType().id()) {
    case QMetaType::QDateTime:
        return LegacyDateFormat::format(value.toDateTime(),
                                        !displayFormat.isEmpty() && !numeric ? displayFormat : defaultDateTimeFormat);
    case QMetaType::QDate:
        return LegacyDateFormat::format(value.toDate().startOfDay(),
                                        !displayFormat.isEmpty() && !numeric ? displayFormat : defaultDateFormat);
    case QMetaType::QTime:
        // A QTime is put on a fixed day only so that the formatter receives a QDateTime; only its
        // time tokens are meaningful.
        return LegacyDateFormat::format(QDateTime(QDate(2000, 1, 1), value.toTime()),
                                        !displayFormat.isEmpty() && !numeric ? displayFormat : defaultTimeFormat);
    default:
        break;
    }
    // Without a display format, the QVariant's own text is shown.
    if (displayFormat.isEmpty())
        return value.toString();
    if (numeric) {
        bool ok = false;
        const double number = value.toDouble(&ok);
        // A value that does not convert to a number is shown as text rather than as 0.
        return ok ? formatNumber(number, displayFormat) : value.toString();
    }
    const QString text = value.toString();
    const QDateTime when = dateFromText(text);
    // Text that parses as a date (for example from SQLite) takes the display format; any other
    // text is returned unchanged.
    return when.isValid() ? LegacyDateFormat::format(when, displayFormat) : text;
}

QString ReportExpression::expand(const QString &text, const ReportExpressionContext &context,
                                 const QString &displayKind, const QString &displayFormat)
{
    // Fast path: text without '[' is returned as is, with no copy built.
    if (!text.contains(QLatin1Char('[')))
        return text;
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype open = text.indexOf(QLatin1Char('['), i);
        if (open < 0) {
            out += QStringView(text).mid(i);
            break;
        }
        out += QStringView(text).mid(i, open - i);
        // A quoted column name may hold a closing bracket.
        qsizetype close = open + 1;
        bool quoted = false;
        while (close < text.size() && (quoted || text.at(close) != QLatin1Char(']'))) {
            if (text.at(close) == QLatin1Char('"'))
                quoted = !quoted;
            ++close;
        }
        // A '[' that is never closed is copied through verbatim with the rest of the text.
        if (close >= text.size()) {
            out += QStringView(text).mid(open);
            break;
        }
        bool understood = false;
        const QString value = evaluate(text.mid(open + 1, close - open - 1), context, displayKind, displayFormat,
                                       &understood);
        out += understood ? value : text.mid(open, close - open + 1);
        // Scanning resumes after the ']'; a '[' inside a token is simply part of that token's
        // text.
        i = close + 1;
    }
    return out;
}

bool ReportExpression::hasPageTokens(const QString &text)
{
    return text.contains(QLatin1String("[Page#]"), Qt::CaseInsensitive)
        || text.contains(QLatin1String("[TotalPages#]"), Qt::CaseInsensitive);
}

} // namespace sd
