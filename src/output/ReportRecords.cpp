/*
 * Keeps query rows for each data set, lower-casing data set and column names on the way in and on
 * each lookup, so any mix of cases finds the same value.
 */
#include "output/ReportRecords.h"

#include <QTextDocument>

namespace sd {

void ReportRecords::setRows(const QString &dataSet, const QList<QVariantMap> &rows)
{
    QList<QHash<QString, QVariant>> folded;
    folded.reserve(rows.size());
    for (const QVariantMap &row : rows) {
        QHash<QString, QVariant> columns;
        for (auto it = row.cbegin(); it != row.cend(); ++it)
            columns.insert(it.key().toLower(), it.value());
        folded.append(columns);
    }
    // A second call for the same data set replaces its earlier rows.
    m_dataSets.insert(dataSet.toLower(), folded);
}

int ReportRecords::rowCount(const QString &dataSet) const
{
    const auto it = m_dataSets.constFind(dataSet.toLower());
    return it == m_dataSets.cend() ? 0 : int(it->size());
}

QVariant ReportRecords::value(const QString &dataSet, int row, const QString &column) const
{
    const auto it = m_dataSets.constFind(dataSet.toLower());
    // An unknown data set or an out-of-range row gives an invalid QVariant, as does an unknown
    // column.
    if (it == m_dataSets.cend() || row < 0 || row >= it->size())
        return {};
    return it->at(row).value(column.toLower());
}

std::unique_ptr<QTextDocument> ReportRecords::richTextFromRtf(const QString &rtf) const
{
    // With no converter set, the result is null.
    return m_rtfConverter ? m_rtfConverter(rtf) : nullptr;
}

} // namespace sd
