/*
 * Adapts TodayListModel to SpreadsheetSource so that SpreadsheetExport can write the grid. The
 * sheet lists only the columns that are not hidden, maps each sheet column to its model column,
 * and passes numbers through as numbers and everything else as the model's display text. writeXlsx
 * first makes the model read every page and then writes one sheet.
 */
#include "records/TodayListExport.h"

#include "records/SpreadsheetExport.h"
#include "records/TodayListModel.h"

#include <QList>

namespace sd::TodayListExport {

namespace {

// The shown columns of the grid, in grid order.
class TodayListSheet : public SpreadsheetSource
{
public:
    // The visible columns are fixed here. With model columns 0 to 4 and column 1 hidden, sheet
    // column 1 reads model column 2.
    explicit TodayListSheet(const TodayListModel &model) : m_model(model)
    {
        for (int column = 0; column < model.columnCount(); ++column) {
            if (!model.isHiddenColumn(column))
                m_columns.append(column);
        }
    }
    int columnCount() const override { return int(m_columns.size()); }
    QString title(int column) const override
    {
        return m_model.headerData(m_columns.at(column), Qt::Horizontal).toString();
    }
    int widthChars(int column) const override { return m_model.widthChars(m_columns.at(column)); }
    int rowCount() const override { return m_model.rowCount(); }
    QVariant value(int row, int column) const override
    {
        // Null and the integer and double types pass through; strings, dates and other types
        // become the cell's display text.
        const QVariant value = m_model.value(row, m_columns.at(column));
        const int type = value.metaType().id();
        if (value.isNull() || type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double
            || type == QMetaType::UInt || type == QMetaType::ULongLong)
            return value;
        return m_model.text(row, m_columns.at(column));
    }

private:
    const TodayListModel &m_model;
    QList<int> m_columns;
};

} // namespace

bool available()
{
    return SpreadsheetExport::available();
}

// readAll is tried only when the writer is present, so a build without it skips the read and goes
// straight to the writer.
Status writeXlsx(const TodayListModel &model, const QString &path)
{
    // Every row, also those the grid has not shown yet.
    if (SpreadsheetExport::available() && !model.readAll())
        return makeError(ErrorCode::ExportFailed, QStringLiteral("%1: the list could not be read").arg(path));
    SpreadsheetExport::Options options;
    options.sheetName = QStringLiteral("当日列表");
    return SpreadsheetExport::writeXlsx(TodayListSheet(model), path, options);
}

} // namespace sd::TodayListExport
