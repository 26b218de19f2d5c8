/*
 * Converts between millimetres and 96-per-inch pixels, and derives a page's paper and printable
 * area from them.
 */
#include "output/ReportPageTemplate.h"

#include <QRectF>

namespace sd {

double mmToPixels(double mm)
{
    // 25.4 mm is one inch, so 210 mm gives about 793.7 pixels.
    return mm * 96.0 / 25.4;
}

double pixelsToMm(double pixels)
{
    return pixels * 25.4 / 96.0;
}

QSizeF ReportPageTemplate::paperPixels() const
{
    return {mmToPixels(paperMm.width()), mmToPixels(paperMm.height())};
}

QRectF ReportPageTemplate::contentPixels() const
{
    const QSizeF paper = paperPixels();
    const double left = mmToPixels(marginsMm.left());
    const double top = mmToPixels(marginsMm.top());
    const double right = mmToPixels(marginsMm.right());
    const double bottom = mmToPixels(marginsMm.bottom());
    // Margins wider than the paper give an empty area, not a negative one.
    return {left, top, qMax(0.0, paper.width() - left - right), qMax(0.0, paper.height() - top - bottom)};
}

} // namespace sd
