/*
 * Writes a SpreadsheetSource as a spreadsheet. With libxlsxwriter built in, an .xlsx is written
 * directly. An .xls is produced by writing an .xlsx in a temporary folder and converting it with a
 * headless LibreOffice process. formatOf picks the format from the path, rowsWritten caps the data
 * rows, and write chooses the route. The office program is looked up once and can be replaced with
 * setOfficeProgram.
 */
#include "records/SpreadsheetExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#ifdef SONODESK_HAVE_XLSXWRITER
#include <xlsxwriter.h>
#endif

namespace sd::SpreadsheetExport {

namespace {

// The first call searches the PATH for soffice and then libreoffice. Later calls, and
// setOfficeProgram, reuse or overwrite that one static value, and the search never runs again,
// even when it found nothing.
QString &programOverride()
{
    static QString program;
    static bool set = false;
    if (!set) {
        set = true;
        program = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (program.isEmpty())
            program = QStandardPaths::findExecutable(QStringLiteral("libreoffice"));
    }
    return program;
}

Error failed(const QString &detail)
{
    return makeError(ErrorCode::ExportFailed, detail);
}

// Only these integer and double types become numeric cells. Anything else, including a bool or a
// string of digits, is written as text.
bool isNumber(const QVariant &value)
{
    const int type = value.metaType().id();
    return type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double || type == QMetaType::UInt
           || type == QMetaType::ULongLong;
}

} // namespace

bool available()
{
#ifdef SONODESK_HAVE_XLSXWRITER
    return true;
#else
    return false;
#endif
}

QString officeProgram()
{
    return programOverride();
}

void setOfficeProgram(const QString &program)
{
    programOverride() = program;
}

// Both are needed: the library to write the intermediate workbook, and an executable office
// program to convert it.
bool canWriteXls()
{
    const QString program = officeProgram();
    return available() && !program.isEmpty() && QFileInfo(program).isExecutable();
}

// Only a ".xls" ending, in any case, gives Xls; ".xlsx", ".csv" or no extension all give Xlsx.
Format formatOf(const QString &path)
{
    return path.endsWith(QStringLiteral(".xls"), Qt::CaseInsensitive) ? Format::Xls : Format::Xlsx;
}

// A negative maxRows adds no cap of its own, and a negative row count gives 0. For example,
// maxRows 0 writes only the title row.
int rowsWritten(int rows, Format format, int maxRows)
{
    int limit = format == Format::Xls ? xlsDataRows : xlsxDataRows;
    if (maxRows >= 0)
        limit = qMin(limit, maxRows);
    return qBound(0, rows, limit);
}

// Compares against the format's own limit only; Options::maxRows is not considered.
bool exceedsFormat(int rows, Format format)
{
    return rows > (format == Format::Xls ? xlsDataRows : xlsxDataRows);
}

namespace {

// Row 0 holds the bold titles and data starts at row 1. The format only chooses the row limit; the
// file is always an xlsx workbook.
Status writeWorkbook(const SpreadsheetSource &source, const QString &path, const Options &options, Format format)
{
#ifdef SONODESK_HAVE_XLSXWRITER
    const QByteArray file = QFile::encodeName(path);
    lxw_workbook *workbook = workbook_new(file.constData());
    if (!workbook)
        return failed(QStringLiteral("cannot create %1").arg(path));
    const QByteArray sheetName = options.sheetName.toUtf8();
    lxw_worksheet *sheet = workbook_add_worksheet(workbook, sheetName.constData());
    lxw_format *bold = workbook_add_format(workbook);
    format_set_bold(bold);
    const int columns = source.columnCount();
    for (int column = 0; column < columns; ++column) {
        worksheet_write_string(sheet, 0, lxw_col_t(column), source.title(column).toUtf8().constData(), bold);
        const int chars = source.widthChars(column);
        // Widths use at least 4 characters plus 2: a width of 2 gives 6 and a width of 10 gives
        // 12. A width of 0 or less keeps the default.
        if (chars > 0)
            worksheet_set_column(sheet, lxw_col_t(column), lxw_col_t(column), qMax(chars, 4) + 2, nullptr);
    }
    const int rows = rowsWritten(source.rowCount(), format, options.maxRows);
    for (int row = 0; row < rows; ++row) {
        const lxw_row_t sheetRow = lxw_row_t(row + 1);
        for (int column = 0; column < columns; ++column) {
            const QVariant value = source.value(row, column);
            // A null value leaves the cell empty rather than writing "" or 0.
            if (value.isNull())
                continue;
            if (isNumber(value))
                worksheet_write_number(sheet, sheetRow, lxw_col_t(column), value.toDouble(), nullptr);
            else
                worksheet_write_string(sheet, sheetRow, lxw_col_t(column), value.toString().toUtf8().constData(), nullptr);
        }
        // Progress is reported after each row as (done, total). Returning false closes the
        // workbook, deletes the partial file and reports Cancelled.
        if (options.progress && !options.progress(row + 1, rows)) {
            workbook_close(workbook);
            QFile::remove(path);
            return makeError(ErrorCode::Cancelled, QStringLiteral("%1: export cancelled").arg(path));
        }
    }
    // The file is written on close, so errors that only appear on disk show up here, with the
    // library's message.
    const lxw_error closed = workbook_close(workbook);
    if (closed != LXW_NO_ERROR)
        return failed(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(lxw_strerror(closed))));
    return {};
#else
    Q_UNUSED(source);
    Q_UNUSED(options);
    Q_UNUSED(format);
    return failed(QStringLiteral("%1: built without libxlsxwriter").arg(path));
#endif
}

} // namespace

Status writeXlsx(const SpreadsheetSource &source, const QString &path, const Options &options)
{
    return writeWorkbook(source, path, options, Format::Xlsx);
}

Status write(const SpreadsheetSource &source, const QString &path, const Options &options)
{
    if (formatOf(path) == Format::Xlsx)
        return writeXlsx(source, path, options);
    const QString program = officeProgram();
    if (!canWriteXls())
        return failed(QStringLiteral("%1: no LibreOffice for the .xls conversion").arg(path));
    QTemporaryDir work;
    if (!work.isValid())
        return failed(QStringLiteral("%1: no temporary folder").arg(path));
    const QString base = QStringLiteral("export");
    const QString xlsx = QDir(work.path()).filePath(base + QStringLiteral(".xlsx"));
    // The Xls format is passed so the .xls row limit applies, even though this intermediate file
    // is an .xlsx.
    if (Status written = writeWorkbook(source, xlsx, options, Format::Xls); !written)
        return written;
    // A profile of its own: a user's running office or a locked profile does not stop
    // the conversion, and nothing of it is left behind.
    const QString profile = QUrl::fromLocalFile(QDir(work.path()).filePath(QStringLiteral("profile"))).toString();
    const QString outDir = QDir(work.path()).filePath(QStringLiteral("out"));
    QDir().mkpath(outDir);
    QProcess office;
    office.setProgram(program);
    // The converter names its output after the input file, which is why the result is looked for
    // as export.xls in outDir.
    office.setArguments({QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"),
                         QStringLiteral("--norestore"), QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                         QStringLiteral("--outdir"), outDir, xlsx});
    office.setProcessChannelMode(QProcess::MergedChannels);
    office.start();
    // It waits 30 s for the program to start and 10 minutes for it to finish. A conversion that
    // times out is killed and given 5 s to exit.
    if (!office.waitForStarted(30000))
        return failed(QStringLiteral("%1: %2 did not start").arg(path, program));
    if (!office.waitForFinished(600000)) {
        office.kill();
        office.waitForFinished(5000);
        return failed(QStringLiteral("%1: the conversion did not finish").arg(path));
    }
    const QString converted = QDir(outDir).filePath(base + QStringLiteral(".xls"));
    // A missing or empty output fails, and the message includes up to 400 characters of the
    // converter's merged output.
    if (!QFileInfo(converted).isFile() || QFileInfo(converted).size() == 0)
        return failed(QStringLiteral("%1: the conversion wrote no file (%2)")
                          .arg(path, QString::fromLocal8Bit(office.readAll()).trimmed().left(400)));
    // QFile::copy does not overwrite an existing file, so the old one is removed first.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return failed(QStringLiteral("%1: the old file cannot be replaced").arg(path));
    // On every return, QTemporaryDir deletes the work folder with its profile, the intermediate
    // .xlsx and the converted file.
    if (!QFile::copy(converted, path))
        return failed(QStringLiteral("%1: cannot be written").arg(path));
    return {};
}

} // namespace sd::SpreadsheetExport
