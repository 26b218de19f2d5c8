#pragma once

#include "core/Result.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace sd {

// A table as the spreadsheet export reads it: the columns to write (already without the
// hidden ones), their titles and widths, and the cell values by row.
class SpreadsheetSource
{
public:
    virtual ~SpreadsheetSource() = default;
    virtual int columnCount() const = 0;
    virtual QString title(int column) const = 0;
    // Width in characters; 0 keeps the sheet's default.
    virtual int widthChars(int column) const
    {
        (void)column;
        return 0;
    }
    virtual int rowCount() const = 0;
    // Numbers stay numbers, a null leaves its cell empty, everything else is text.
    virtual QVariant value(int row, int column) const = 0;
};

// The one spreadsheet writer of the station (today's list, the record search): an Office
// Open XML workbook written with libxlsxwriter, titles in a bold first row and one row
// per record from the second. The classic binary format (.xls) is that workbook
// converted by LibreOffice without a window, with a private profile, and judged by the
// file it leaves. ExportFailed ("无法调用Excel！") when the library is not part of the
// build, LibreOffice is missing or the file cannot be written.
namespace SpreadsheetExport {

// Data rows a sheet holds below its title row.
constexpr int xlsDataRows = 65535;
constexpr int xlsxDataRows = 1048575;

enum class Format { Xlsx, Xls };

struct Options
{
    QString sheetName = QStringLiteral("Sheet1");
    // Rows written at most (below the title row); -1: the format's own limit.
    int maxRows = -1;
    // Called after each written row with (rows written, rows to write); false cancels.
    std::function<bool(int, int)> progress;
};

bool available();
// Whether a LibreOffice for the .xls conversion is installed.
bool canWriteXls();
// .xls when the name ends in it (without case), else .xlsx.
Format formatOf(const QString &path);
// The rows that would be written: min(rows, limit of format or maxRows).
int rowsWritten(int rows, Format format, int maxRows = -1);
// Whether rows exceed what the format holds (the question before an .xls export).
bool exceedsFormat(int rows, Format format);

Status writeXlsx(const SpreadsheetSource &source, const QString &path, const Options &options = {});
// The format follows the file name (formatOf).
Status write(const SpreadsheetSource &source, const QString &path, const Options &options = {});

// The LibreOffice program used for .xls (empty when none); tests may point it elsewhere.
QString officeProgram();
void setOfficeProgram(const QString &program);

} // namespace SpreadsheetExport

} // namespace sd
