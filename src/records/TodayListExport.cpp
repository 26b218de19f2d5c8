#include "records/TodayListExport.h"

#include "records/TodayListModel.h"

#include <QFile>

#ifdef SONODESK_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace sd::TodayListExport {

bool available()
{
#ifdef SONODESK_HAVE_XLSXWRITER
    return true;
#else
    return false;
#endif
}

Status writeXlsx(const TodayListModel &model, const QString &path)
{
#ifdef SONODESK_HAVE_XLSXWRITER
    // Every row, also those the grid has not shown yet.
    if (!model.readAll())
        return makeError(ErrorCode::ExportFailed, QStringLiteral("%1: the list could not be read").arg(path));
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new(file.constData());
    if (!workbook)
        return makeError(ErrorCode::ExportFailed, QStringLiteral("cannot create %1").arg(path));
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, "当日列表");
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    lxw_col_t out = 0;
    for (int column = 0; column < model.columnCount(); ++column) {
        if (model.isHiddenColumn(column))
            continue;
        worksheet_write_string(sheet, 0, out, model.headerData(column, Qt::Horizontal).toString().toUtf8().constData(), bold);
        const int chars = model.widthChars(column);
        if (chars > 0)
            worksheet_set_column(sheet, out, out, qMax(chars, 4) + 2, nullptr);
        for (int row = 0; row < model.rowCount(); ++row) {
            const QVariant value = model.value(row, column);
            const lxw_row_t sheetRow = lxw_row_t(row + 1);
            bool number = false;
            const int type = value.metaType().id();
            if (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::UInt
                || type == QMetaType::ULongLong) {
                number = true;
                worksheet_write_number(sheet, sheetRow, out, value.toDouble(), nullptr);
            }
            if (!number && !value.isNull())
                worksheet_write_string(sheet, sheetRow, out, model.text(row, column).toUtf8().constData(), nullptr);
        }
        ++out;
    }
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
        return makeError(ErrorCode::ExportFailed, QStringLiteral("%1: %2").arg(path, QString::fromUtf8(lxw_strerror(closed))));
    return {};
#else
    Q_UNUSED(model);
    return makeError(ErrorCode::ExportFailed, QStringLiteral("%1: built without libxlsxwriter").arg(path));
#endif
}

} // namespace sd::TodayListExport
