#pragma once

#include "output/ReportData.h"

#include <QHash>
#include <QList>
#include <QVariantMap>

#include <functional>

namespace sd {

// ReportData held in memory: data sets of rows, each row a map from column name to value
// (as read from a query). Data set and column names are compared without case because
// the database back ends return them in different cases.
class ReportRecords : public ReportData
{
public:
    using RtfConverter = std::function<std::unique_ptr<QTextDocument>(const QString &rtf)>;

    void setRows(const QString &dataSet, const QList<QVariantMap> &rows);
    void setRecord(const QString &dataSet, const QVariantMap &row) { setRows(dataSet, {row}); }
    void setRtfConverter(RtfConverter converter) { m_rtfConverter = std::move(converter); }

    int rowCount(const QString &dataSet) const override;
    QVariant value(const QString &dataSet, int row, const QString &column) const override;
    std::unique_ptr<QTextDocument> richTextFromRtf(const QString &rtf) const override;

private:
    // Keys lower-cased.
    QHash<QString, QList<QHash<QString, QVariant>>> m_dataSets;
    RtfConverter m_rtfConverter;
};

} // namespace sd
