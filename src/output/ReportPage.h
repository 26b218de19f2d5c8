#pragma once

#include "output/ReportObject.h"

#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

class QTextDocument;

namespace sd {

// One positioned object of a laid-out page, in the page's pixels (96 per inch, origin at
// the paper's top left corner).
struct ReportItem
{
    ReportObject object; // style and content; object.rect is the design rectangle
    QRectF rect;
    QString text; // memo text with expressions expanded

    // Memo text that waits for the page numbers ([Page#], [TotalPages#]), with the data
    // row it reads; expanded into text once the pages are counted.
    QString pageText;
    QString dataSet;
    int row = 0;

    // Rich text: the slice [documentTop, documentBottom) of the document shown here (a
    // long text continues on the next page). Shared by the slices of one document.
    std::shared_ptr<QTextDocument> document;
    double documentTop = 0.0;
    double documentBottom = 0.0;
};

struct ReportPage
{
    QSizeF paperMm;
    bool landscape = false;
    std::vector<ReportItem> items;

    QSizeF sizePixels() const;
};

} // namespace sd
