/*
 * Keeps the last clicked field and its order, and rebuilds a title list with one arrow. Clicking
 * field A gives ascending, A again descending, then field B starts ascending again.
 */
#include "window/features/reportstates/ConfirmationSort.h"

namespace sd {

bool ConfirmationSort::click(const QString &field)
{
    m_ascending = field == m_field ? !m_ascending : true;
    m_field = field;
    return m_ascending;
}

QString ConfirmationSort::sortText() const
{
    return m_field + QStringLiteral("   ") + (m_ascending ? QStringLiteral("ASC ") : QStringLiteral("DESC "));
}

QString ConfirmationSort::plainTitle(const QString &title)
{
    QString plain = title;
    plain.remove(QStringLiteral("↑")).remove(QStringLiteral("↓"));
    return plain.trimmed();
}

QStringList ConfirmationSort::titles(const QStringList &current, int clicked, bool ascending)
{
    QStringList result;
    result.reserve(current.size());
    for (const QString &title : current)
        result.append(plainTitle(title));
    // A clicked index out of range returns the titles with every arrow removed.
    if (clicked >= 0 && clicked < result.size())
        result[clicked] += ascending ? QStringLiteral("↑") : QStringLiteral("↓");
    return result;
}

} // namespace sd
