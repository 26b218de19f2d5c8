#pragma once

#include "output/ReportPage.h"

#include <QRectF>

class QPainter;

namespace sd {

// Draws laid-out pages with QPainter on any paint device: the preview, a printer, a PDF
// writer or an image. GUI thread (text drawing).
class ReportRenderer
{
public:
    struct Options
    {
        bool paintBackground = true; // white paper; off for printers and PDF
        // Resolution pictures are reduced to before drawing, in dots per inch of the page;
        // 0 uses the device's own resolution. Large camera pictures are reduced so that
        // drawing and PDF embedding do not handle more pixels than the output shows.
        double pictureDpi = 0.0;
    };

    // Draws the page scaled into target (device coordinates of the painter).
    static void render(QPainter &painter, const ReportPage &page, const QRectF &target, const Options &options);
    static void render(QPainter &painter, const ReportPage &page, const QRectF &target)
    {
        render(painter, page, target, Options{});
    }

    // Draws the page in its own pixels; the painter's transform maps them to the device.
    static void drawPage(QPainter &painter, const ReportPage &page, const Options &options);
};

} // namespace sd
