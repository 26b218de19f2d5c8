#pragma once

#include "output/ReportBand.h"

#include <QMarginsF>
#include <QSizeF>
#include <QString>

#include <vector>

namespace sd {

// One report page of a template: paper in millimetres (as oriented: a landscape page is
// wider than high), margins in millimetres and the bands.
struct ReportPageTemplate
{
    QString name;
    QSizeF paperMm{210.0, 297.0};
    bool landscape = false;
    QMarginsF marginsMm{10.0, 10.0, 10.0, 10.0};
    std::vector<ReportBand> bands;

    // Paper and printable area in the template's pixels (96 per inch).
    QSizeF paperPixels() const;
    QRectF contentPixels() const;
};

// Millimetres to the template's pixels and back.
double mmToPixels(double mm);
double pixelsToMm(double pixels);

} // namespace sd
