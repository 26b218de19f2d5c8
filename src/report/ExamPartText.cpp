/*
 * Splits part text at "|", "," or "，", trims each piece and keeps only non-empty ones, in order.
 */
#include "report/ExamPartText.h"

#include <QRegularExpression>

namespace sd {

QStringList splitExamParts(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[|,\uFF0C]"));
    QStringList parts;
    for (const QString &piece : text.split(separators)) {
        const QString part = piece.trimmed();
        if (!part.isEmpty())
            parts.append(part);
    }
    return parts;
}

} // namespace sd
