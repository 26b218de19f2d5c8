/*
 * Writes a laid-out report into files of a chosen kind and returns the paths written. write
 * refuses an empty report, replaces the extension of the path with the kind's, and dispatches. PDF
 * goes to ReportExporter::exportPdf. JPEG, BMP and TIFF render each page at pictureDpi into
 * numbered files. HTML writes PNG page files plus a page that shows them. RTF embeds the page
 * pictures in a QTextDocument serialized by RtfWriter. Every file goes through QSaveFile, so a
 * target is replaced only when its write is committed.
 */
#include "output/ReportFileExport.h"

#include "core/Utilities.h"
#include "output/ReportExporter.h"
#include "output/ReportLayout.h"
#include "report/rtf/RtfWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFormat>
#include <QTextImageFormat>
#include <QUrl>

namespace sd {

namespace {

// completeBaseName drops only the last suffix: "dir/a.b.txt" with "pdf" gives "dir/a.b.pdf", and a
// name without a suffix just gains one.
QString withExtension(const QString &filePath, const QString &extension)
{
    const QFileInfo info(filePath);
    return QDir(info.path()).filePath(info.completeBaseName() + QLatin1Char('.') + extension);
}

// "dir/rep.jpg", page 2, "jpg" gives "dir/rep.2.jpg".
QString pageFile(const QString &filePath, int page, const QString &extension)
{
    const QFileInfo info(filePath);
    return QDir(info.path()).filePath(QStringLiteral("%1.%2.%3").arg(info.completeBaseName()).arg(page).arg(extension));
}

Status writeBytes(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // A short write counts as a failure; without commit, QSaveFile discards its temporary file and
    // the target is left untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return makeError(ErrorCode::ReportExportFailed, QStringLiteral("%1: %2").arg(path, file.errorString()));
    return {};
}

Status writeImage(const QImage &image, const QString &path, const char *format)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(ErrorCode::ReportExportFailed, QStringLiteral("%1: %2").arg(path, file.errorString()));
    QImageWriter writer(&file, format);
    // Only JPEG gets the exporter's quality setting; other formats use the writer's defaults.
    if (qstrcmp(format, "jpeg") == 0)
        writer.setQuality(ReportExporter::jpegQuality);
    if (!writer.write(image)) {
        // Discards the partial temporary file so that a failed encode leaves nothing under the
        // final name.
        file.cancelWriting();
        return makeError(ErrorCode::ReportExportFailed, QStringLiteral("%1: %2").arg(path, writer.errorString()));
    }
    if (!file.commit())
        return makeError(ErrorCode::ReportExportFailed, QStringLiteral("%1: %2").arg(path, file.errorString()));
    return {};
}

// Page files are numbered from 1. The first failing page stops the loop and returns only the
// error; files written for earlier pages stay on disk.
Result<QStringList> writePages(const ReportLayout &layout, const QString &filePath, const QString &extension,
                               const char *format)
{
    QStringList written;
    for (int page = 0; page < layout.pageCount(); ++page) {
        const Result<QImage> image = ReportExporter::renderImage(layout, page, ReportFileExport::pictureDpi);
        if (!image)
            return image.error();
        const QString path = pageFile(filePath, page + 1, extension);
        if (Status saved = writeImage(image.value(), path, format); !saved)
            return saved.error();
        written.append(path);
    }
    return written;
}

Result<QStringList> writeHtml(const ReportLayout &layout, const QString &filePath)
{
    // The pictures share the HTML file's base name: "r.html" yields "r.1.png", "r.2.png" and so
    // on, in the same folder.
    Result<QStringList> pages = writePages(layout, filePath, QStringLiteral("png"), "png");
    if (!pages)
        return pages.error();
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>%1</title></head>\n"
                                  "<body style=\"background:#808080;text-align:center\">\n")
                       .arg(QFileInfo(filePath).completeBaseName().toHtmlEscaped());
    for (const QString &page : pages.value()) {
        // Only the percent-encoded file name is used, so the page refers to its pictures relative
        // to its own folder; the title is HTML-escaped.
        const QString source = QString::fromLatin1(QUrl::toPercentEncoding(QFileInfo(page).fileName()));
        html += QStringLiteral("<p><img src=\"%1\" style=\"max-width:100%;background:#fff\"></p>\n").arg(source);
    }
    html += QStringLiteral("</body></html>\n");
    if (Status saved = writeBytes(filePath, html.toUtf8()); !saved)
        return saved.error();
    QStringList written = pages.value();
    // The returned list starts with the HTML file, followed by the pictures in page order.
    written.prepend(filePath);
    return written;
}

Result<QStringList> writeRtf(const ReportLayout &layout, const QString &filePath)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    for (int page = 0; page < layout.pageCount(); ++page) {
        const Result<QImage> image = ReportExporter::renderImage(layout, page, ReportFileExport::pictureDpi);
        if (!image)
            return image.error();
        // The name exists only inside the document; it links each image format to the resource
        // added just above.
        const QString name = QStringLiteral("page%1.png").arg(page + 1);
        document.addResource(QTextDocument::ImageResource, QUrl(name), image.value());
        QTextImageFormat format;
        format.setName(name);
        // Shown at the paper's size: pixels at 96 per inch.
        format.setWidth(image.value().width() * 96.0 / ReportFileExport::pictureDpi);
        format.setHeight(image.value().height() * 96.0 / ReportFileExport::pictureDpi);
        // A page break goes before every page but the first, so each picture starts its own page.
        if (page > 0) {
            QTextBlockFormat breakBefore;
            breakBefore.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            cursor.insertBlock(breakBefore);
        }
        cursor.insertImage(format);
    }
    if (Status saved = writeBytes(filePath, RtfWriter::write(document)); !saved)
        return saved.error();
    return QStringList{filePath};
}

} // namespace

QList<ReportFileExport::Kind> ReportFileExport::kinds()
{
    return {Kind::Html, Kind::Jpeg, Kind::Bmp, Kind::Tiff, Kind::Rtf, Kind::Pdf};
}

QString ReportFileExport::caption(Kind kind)
{
    switch (kind) {
    case Kind::Html: return QStringLiteral("导出到html");
    case Kind::Jpeg: return QStringLiteral("导出到JPG");
    case Kind::Bmp: return QStringLiteral("导出到BMP");
    case Kind::Tiff: return QStringLiteral("导出到TIFF");
    case Kind::Rtf: return QStringLiteral("导出到World文档");
    case Kind::Pdf: return QStringLiteral("导出到PDF文档");
    }
    // Reached only for a value outside the enum; it gives an empty caption.
    return {};
}

QString ReportFileExport::extension(Kind kind)
{
    switch (kind) {
    case Kind::Html: return QStringLiteral("html");
    case Kind::Jpeg: return QStringLiteral("jpg");
    case Kind::Bmp: return QStringLiteral("bmp");
    case Kind::Tiff: return QStringLiteral("tif");
    case Kind::Rtf: return QStringLiteral("rtf");
    case Kind::Pdf: return QStringLiteral("pdf");
    }
    return {};
}

QString ReportFileExport::suggestedBaseName(const QDateTime &reportDate, const QString &patientName)
{
    // The date and the cleaned name are joined with no separator; when both are empty, the name
    // falls back to "report".
    const QString date = reportDate.isValid() ? reportDate.toString(QStringLiteral("yyyyMMddHHmmss")) : QString();
    const QString base = date + CleanFileNamePart(patientName);
    return base.isEmpty() ? QStringLiteral("report") : base;
}

Result<QStringList> ReportFileExport::write(const ReportLayout &layout, Kind kind, const QString &filePath)
{
    // An empty layout is refused before any path is computed or any file is touched.
    if (layout.pageCount() == 0)
        return makeError(ErrorCode::ReportEmpty, filePath);
    const QString path = withExtension(filePath, extension(kind));
    switch (kind) {
    case Kind::Pdf:
        if (Status saved = ReportExporter::exportPdf(layout, path); !saved)
            return saved.error();
        return QStringList{path};
    case Kind::Jpeg:
        return writePages(layout, path, extension(kind), "jpeg");
    case Kind::Bmp:
        return writePages(layout, path, extension(kind), "bmp");
    case Kind::Tiff:
        return writePages(layout, path, extension(kind), "tiff");
    case Kind::Html:
        return writeHtml(layout, path);
    case Kind::Rtf:
        return writeRtf(layout, path);
    }
    // Reached only for a Kind value outside the enum.
    return makeError(ErrorCode::InvalidArgument, path);
}

} // namespace sd
