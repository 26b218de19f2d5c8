#pragma once

#include "output/ReportBand.h"
#include "output/ReportExpression.h"
#include "output/ReportPage.h"

#include <vector>

namespace sd {

// One printed instance of a band: its items with x on the page and y from the band's top.
struct LaidBand
{
    double height = 0.0;
    std::vector<ReportItem> items;
};

// Lays out one instance of a band: expands texts, makes rich-text documents, arranges
// the print pictures, grows stretching objects to their content and moves the objects
// below them (or up, when the picture area collapses), and sizes the band to match.
class BandLayout
{
public:
    static LaidBand layout(const ReportBand &band, double left, double width,
                           const ReportExpressionContext &context);

    // The lowest line boundary of a rich-text item at or above pageY (both in the band's
    // coordinates), or the item's top when no line fits above it.
    static double richTextBreak(const ReportItem &item, double y);

    // Splits a band at y: what lies above stays in first, what lies below moves into the
    // returned remainder (shifted up by y); rich text crossing y is sliced and lines are cut.
    static LaidBand splitAt(LaidBand &first, double y);
};

} // namespace sd
