#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>

namespace sd {

class ReportData;

// What the bracketed expressions of a text are evaluated against.
struct ReportExpressionContext
{
    const ReportData *data = nullptr;
    QString dataSet; // data set of the band being printed; its fields read the current row
    int row = 0;
    QDateTime now;
    int page = 0;       // 1-based; 0 while pages are not yet known
    int totalPages = 0; // 0 while pages are not yet known
};

// Expands the expressions of memo texts: [db."column"] (or [db.column]), [Date], [Time],
// [Page#] and [TotalPages#]. Dates are shown in the display format, written in the legacy
// date tokens (yyyy-mm-dd hh:nn:ss). Expressions that are not understood are kept as
// written so a template author sees them; page numbers are kept until they are known.
class ReportExpression
{
public:
    static QString expand(const QString &text, const ReportExpressionContext &context,
                          const QString &displayKind = {}, const QString &displayFormat = {});

    static bool hasPageTokens(const QString &text);

    // One value as a memo shows it.
    static QString formatValue(const QVariant &value, const QString &displayKind, const QString &displayFormat);
};

} // namespace sd
