/*
 * Renders a ReportLayout to PDF, JPEG, a QImage or a printer, all through ReportRenderer::render,
 * one page at a time. exportPdf() and exportJpeg() write through QSaveFile, so a failed export
 * leaves the file at the path as it was. writePdf() draws into any open device, which
 * ReportArchive uses for its claimed file, and print() drives a QPrinter. Each page gets its own
 * page layout from pageLayoutOf(), so paper sizes and orientations can mix within one PDF or print
 * job.
 */
#include "output/ReportExporter.h"

#include "output/ReportLayout.h"
#include "output/ReportRenderer.h"

#include <QImageWriter>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

namespace sd {

namespace {

QPageLayout pageLayoutOf(const ReportPage &page)
{
    // QPageSize takes portrait dimensions and the orientation carries landscape: 297 × 210 mm
    // becomes 210 × 297 mm, Landscape; a square page stays Portrait.
    const QSizeF portrait(qMin(page.paperMm.width(), page.paperMm.height()),
                          qMax(page.paperMm.width(), page.paperMm.height()));
    const bool landscape = page.paperMm.width() > page.paperMm.height();
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape
                                                                              : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

// The pictures' resolution in PDF files: enough for any office printer.
constexpr double pdfPictureDpi = 300.0;

} // namespace

Status ReportExporter::exportPdf(const ReportLayout &layout, const QString &filePath)
{
    if (layout.pageCount() == 0)
        return makeError(ErrorCode::ReportEmpty, filePath);
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(ErrorCode::ReportExportFailed, QStringLiteral("%1: %2").arg(filePath, file.errorString()));
    if (Status written = writePdf(layout, file, filePath); !written) {
        file.cancelWriting();
        return written;
    }
    if (!file.commit())
        return makeError(ErrorCode::ReportExportFailed, QStringLiteral("%1: %2").arg(filePath, file.errorString()));
    return {};
}

Status ReportExporter::writePdf(const ReportLayout &layout, QIODevice &device, const QString &name)
{
    if (layout.pageCount() == 0)
        return makeError(ErrorCode::ReportEmpty, name);
    {
        // The inner scope destroys the writer before returning, so the caller can flush and close
        // the device afterwards, as ReportArchive does.
        QPdfWriter writer(&device);
        writer.setCreator(QStringLiteral("sonodesk"));
        // Page coordinates are the template's pixels.
        writer.setResolution(96);
        writer.setPageLayout(pageLayoutOf(layout.page(0)));
        QPainter painter;
        // Bytes may already be in the device at this point; exportPdf cancels its save file and
        // ReportArchive removes its file.
        if (!painter.begin(&writer))
            return makeError(ErrorCode::ReportExportFailed, QStringLiteral("%1: PDF painter").arg(name));
        ReportRenderer::Options options;
        options.paintBackground = false;
        options.pictureDpi = pdfPictureDpi;
        for (int i = 0; i < layout.pageCount(); ++i) {
            // Page 0's layout is set before begin(); each later page sets its layout before
            // newPage(), so the new page takes it.
            if (i > 0) {
                writer.setPageLayout(pageLayoutOf(layout.page(i)));
                writer.newPage();
            }
            // With zero margins the paint rectangle is the whole page: 210 mm at 96 dpi gives
            // about 794 pixels.
            const QRect paint = writer.pageLayout().paintRectPixels(writer.resolution());
            ReportRenderer::render(painter, layout.page(i), QRectF(QPointF(0, 0), QSizeF(paint.size())), options);
        }
        painter.end();
    }
    return {};
}

Result<QImage> ReportExporter::renderImage(const ReportLayout &layout, int pageIndex, double dpi)
{
    if (pageIndex < 0 || pageIndex >= layout.pageCount() || dpi <= 0.0)
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("page %1 at %2 dpi").arg(pageIndex).arg(dpi));
    const ReportPage &page = layout.page(pageIndex);
    // Pixels come from millimetres: 210 mm at 150 dpi is 210 / 25.4 × 150 ≈ 1240.2, rounded to
    // 1240.
    const QSize size(qRound(page.paperMm.width() / 25.4 * dpi), qRound(page.paperMm.height() / 25.4 * dpi));
    QImage image(size, QImage::Format_RGB32);
    // A size too large to allocate leaves the image null rather than throwing.
    if (image.isNull())
        return makeError(ErrorCode::ReportExportFailed, QStringLiteral("no memory for a %1x%2 page image")
                                                            .arg(size.width())
                                                            .arg(size.height()));
    // Storing the resolution records the dpi in the image: 300 dpi is 300 / 0.0254 ≈ 11811 dots
    // per metre.
    const int dotsPerMeter = qRound(dpi / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // A new RGB32 image has undefined pixels, so the paper is made white first.
    image.fill(Qt::white);
    QPainter painter(&image);
    ReportRenderer::render(painter, page, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

Status ReportExporter::exportJpeg(const ReportLayout &layout, int pageIndex, const QString &filePath, double dpi,
                                  int quality)
{
    Result<QImage> image = renderImage(layout, pageIndex, dpi);
    if (!image.ok())
        return image.error();
    // QSaveFile writes to a temporary file; a failure cancels it and leaves any existing file at
    // filePath untouched.
    QSaveFile file(filePath);
    if (!file.open(QIODevice::WriteOnly))
        return makeError(ErrorCode::ReportExportFailed, QStringLiteral("%1: %2").arg(filePath, file.errorString()));
    QImageWriter writer(&file, "jpeg");
    writer.setQuality(quality);
    if (!writer.write(image.value())) {
        file.cancelWriting();
        return makeError(ErrorCode::ReportExportFailed, QStringLiteral("%1: %2").arg(filePath, writer.errorString()));
    }
    if (!file.commit())
        return makeError(ErrorCode::ReportExportFailed, QStringLiteral("%1: %2").arg(filePath, file.errorString()));
    return {};
}

Status ReportExporter::print(const ReportLayout &layout, QPrinter &printer)
{
    if (layout.pageCount() == 0)
        return makeError(ErrorCode::ReportEmpty, printer.printerName());
    // Full page makes painting start at the paper's corner rather than the printable area's,
    // matching the zero-margin layouts.
    printer.setFullPage(true);
    printer.setPageLayout(pageLayoutOf(layout.page(0)));
    QPainter painter;
    if (!painter.begin(&printer)) {
        return makeError(ErrorCode::ReportPrintFailed,
                         QStringLiteral("printer \"%1\" could not start").arg(printer.printerName()));
    }
    ReportRenderer::Options options;
    options.paintBackground = false;
    for (int i = 0; i < layout.pageCount(); ++i) {
        if (i > 0) {
            printer.setPageLayout(pageLayoutOf(layout.page(i)));
            if (!printer.newPage()) {
                painter.end();
                return makeError(ErrorCode::ReportPrintFailed,
                                 QStringLiteral("printer \"%1\": page %2").arg(printer.printerName()).arg(i + 1));
            }
        }
        // The page is rendered into the whole paper in the printer's own device pixels.
        const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
        ReportRenderer::render(painter, layout.page(i), QRectF(QPointF(0, 0), paper.size()), options);
    }
    // end() can fail, or the printer can report Error after the last page; either fails the print.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        return makeError(ErrorCode::ReportPrintFailed, QStringLiteral("printer \"%1\"").arg(printer.printerName()));
    return {};
}

} // namespace sd
