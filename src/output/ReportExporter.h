#pragma once

#include "core/Result.h"

#include <QImage>
#include <QString>

class QIODevice;
class QPrinter;

namespace sd {

class ReportLayout;

// Writes a laid-out report to PDF, to a JPEG picture of one page, or to a printer.
// GUI thread. Files are written to a temporary name and renamed when complete, so a
// failed export never leaves a truncated file under the final name.
class ReportExporter
{
public:
    static constexpr double jpegDpi = 200.0;
    static constexpr int jpegQuality = 90;

    static Status exportPdf(const ReportLayout &layout, const QString &filePath);
    // Writes the PDF into an open device (a file the caller claimed); name is for errors.
    static Status writePdf(const ReportLayout &layout, QIODevice &device, const QString &name);

    // One page as an image of the paper at dpi (an A4 page at 200 dpi is 1654 x 2339).
    static Result<QImage> renderImage(const ReportLayout &layout, int pageIndex, double dpi);

    static Status exportJpeg(const ReportLayout &layout, int pageIndex, const QString &filePath,
                             double dpi = jpegDpi, int quality = jpegQuality);

    // Prints every page on the printer as it is set up (printer, copies, collation); each
    // page gets the paper size and orientation of its template page.
    static Status print(const ReportLayout &layout, QPrinter &printer);
};

} // namespace sd
