/*
 * Lays out one instance of a report band. Each visible object is filled with expanded memo text, a
 * rich-text document or a decoded picture, measured for how far it grows, and turned into a Node.
 * shiftNodes then moves each node by the change of the nodes directly above it in the same
 * columns. Pictures taken by the PictureArrangement plan skip that path: they go into the plan's
 * rectangles and move with the picture area, a single full-width node. The band's height changes
 * by as much as its lowest bottom moved. For page breaks, richTextBreak finds a line boundary and
 * splitAt divides the laid items there, slicing rich text through documentTop and documentBottom.
 */
#include "output/BandLayout.h"

#include "output/PictureArrangement.h"
#include "output/ReportData.h"
#include "output/TemplateFonts.h"
#include "capture/JpegCodec.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QImageReader>
#include <QtMath>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <limits>

namespace sd {

namespace {

// Tolerance in template units, so edges that touch or almost touch count as neither overlapping
// nor crossing.
constexpr double epsilon = 0.5;

// An object (or the picture area) as the shifting sees it.
struct Node
{
    int object = -1; // index into the band's objects; -1 for the picture area
    double top = 0.0;
    double bottom = 0.0;
    double left = 0.0;
    double right = 0.0;
    // Height added beyond the design height; negative only for the picture area when the plan is
    // shorter than its design area.
    double grow = 0.0;
    ReportShiftMode mode = ReportShiftMode::Always;
    // Result of shiftNodes: the vertical move of the top.
    double shift = 0.0;
};

bool overlapsHorizontally(const Node &a, const Node &b)
{
    // Edges within epsilon do not overlap: a.right 100 and b.left 100.3 fail, because 100 > 100.8
    // is false.
    return a.left < b.right - epsilon && a.right > b.left + epsilon;
}

// Shifts each node by how much the nodes right above it moved their bottoms. A node is
// "right above" when no other node lies between it and this one in the same columns, so
// a change reaches the objects below through the chain of objects in between.
void shiftNodes(std::vector<Node> &nodes)
{
    // Sorting by top settles every node above a node before that node is reached; the stable sort
    // keeps band order among equal nodes.
    std::stable_sort(nodes.begin(), nodes.end(), [](const Node &a, const Node &b) {
        return a.top < b.top || (a.top == b.top && a.bottom < b.bottom);
    });
    std::vector<int> above;
    for (int i = 0; i < int(nodes.size()); ++i) {
        Node &node = nodes[i];
        above.clear();
        for (int j = 0; j < i; ++j) {
            // A node counts as above when its bottom is at or above this top, give or take
            // epsilon, and their columns overlap.
            if (nodes[j].bottom <= node.top + epsilon && overlapsHorizontally(nodes[j], node))
                above.push_back(j);
        }
        double moved = 0.0;
        double lowestBottom = -std::numeric_limits<double>::infinity();
        bool any = false;
        for (const int j : above) {
            // An object that does not shift does not pass changes on either.
            const bool covered = std::any_of(above.begin(), above.end(), [&](int k) {
                return k != j && nodes[k].mode != ReportShiftMode::DontShift
                    && nodes[k].top >= nodes[j].bottom - epsilon && overlapsHorizontally(nodes[k], nodes[j]);
            });
            if (covered)
                continue;
            const double delta = nodes[j].shift + nodes[j].grow;
            // moved starts from the first delta rather than 0, so a negative delta from a
            // shrinking picture area can move the node up.
            moved = any ? qMax(moved, delta) : delta;
            lowestBottom = qMax(lowestBottom, nodes[j].bottom + delta);
            any = true;
        }
        switch (node.mode) {
        case ReportShiftMode::Always:
            // Always follows the largest change above it, up or down.
            node.shift = any ? moved : 0.0;
            break;
        case ReportShiftMode::DontShift:
            node.shift = 0.0;
            break;
        case ReportShiftMode::WhenOverlapped:
            // WhenOverlapped only moves down, by how far the lowest moved bottom passes the top:
            // top 100 under a bottom of 90 grown by 15 gives 5.
            node.shift = any ? qMax(0.0, lowestBottom - node.top) : 0.0;
            break;
        }
    }
}

std::shared_ptr<QTextDocument> makeDocument(const ReportObject &object, const ReportExpressionContext &context)
{
    std::unique_ptr<QTextDocument> document;
    if (!object.dataField.isEmpty() && context.data) {
        // The context row applies only to the context's own data set; any other data set is read
        // at row 0.
        const int row = object.dataSet.compare(context.dataSet, Qt::CaseInsensitive) == 0 ? context.row : 0;
        document = context.data->richText(object.dataSet, row, object.dataField);
    } else if (!object.richText.isEmpty()) {
        // RTF needs the report data to convert it, so without context.data the object gets no
        // document; plain text is expanded as an expression.
        if (ReportData::looksLikeRtf(object.richText)) {
            if (context.data)
                document = context.data->richTextFromRtf(object.richText);
        } else {
            document = std::make_unique<QTextDocument>();
            document->setPlainText(ReportExpression::expand(object.richText, context));
        }
    }
    if (!document)
        return nullptr;
    // The document is measured on TemplateFonts' layout device, with the object's font, size and
    // style as the default.
    document->documentLayout()->setPaintDevice(TemplateFonts::layoutDevice());
    QFont font(TemplateFonts::drawingFamily(object.font.family));
    font.setPointSizeF(object.font.pointSize);
    font.setBold(object.font.style & FontBold);
    font.setItalic(object.font.style & FontItalic);
    font.setHintingPreference(QFont::PreferNoHinting);
    document->setDefaultFont(font);
    // For rich text, textPointSize overrides the size of every run in the document.
    if (object.kind == ReportObjectKind::RichText && object.textPointSize > 0) {
        QTextCursor all(document.get());
        all.select(QTextCursor::Document);
        QTextCharFormat size;
        size.setFontPointSize(object.textPointSize);
        all.mergeCharFormat(size);
    }
    document->setDocumentMargin(0);
    // The text width is the object's width less both gaps, at least 1: width 100 with gapX 2 gives
    // 96.
    document->setTextWidth(qMax(1.0, object.rect.width() - 2 * object.gapX));
    return std::shared_ptr<QTextDocument>(document.release());
}

// Print pictures are decoded for this resolution: enough for paper, and the PDF and the
// 200 dpi report image do not carry (or encode) more pixels than that.
constexpr double PicturePrintDpi = 300.0;

// A JPEG file decoded at the smallest scale that still covers what it prints at (its
// rectangle in template pixels, 96 per inch, less what keeping its aspect ratio leaves
// empty) at PicturePrintDpi. A picture drawn at its own size is decoded whole.
QImage printPicture(const ReportObject &object, const QSizeF &rect)
{
    const QString &file = object.pictureFile;
    QSizeF size = rect;
    // With aspect kept, the fitted size counts: a 400×300 file in a 200×200 rectangle prints at
    // 200×150.
    if (object.keepAspectRatio && object.pictureFileSize.isValid())
        size = QSizeF(object.pictureFileSize).scaled(rect, Qt::KeepAspectRatio);
    const double factor = PicturePrintDpi / 96.0;
    // Factor 300/96 = 3.125, so 200×150 asks for 625×469 pixels, rounded up and at least 1 each
    // way.
    const QSize target(qMax(1, qCeil(size.width() * factor)), qMax(1, qCeil(size.height() * factor)));
    // Only stretched pictures ask for a target size; others pass an empty size.
    Result<QImage> decoded = JpegCodec::decodeFile(file, object.stretched ? target : QSize());
    if (decoded)
        return decoded.value();
    // When JpegCodec fails, the file is read with its orientation applied; a failed read gives a
    // null image.
    QImageReader reader(file);
    reader.setAutoTransform(true);
    return reader.read();
}

QImage pictureOf(const ReportObject &object, const ReportExpressionContext &context, const QSizeF &printedSize)
{
    // Sources are tried in order: a set image, the picture file, the data field, then the file
    // link.
    if (!object.image.isNull())
        return object.image;
    if (!object.pictureFile.isEmpty())
        return printPicture(object, printedSize);
    if (!object.dataField.isEmpty() && context.data) {
        const int row = object.dataSet.compare(context.dataSet, Qt::CaseInsensitive) == 0 ? context.row : 0;
        const QVariant value = context.data->value(object.dataSet, row, object.dataField);
        // A data value may be an image, encoded bytes, or a path to read.
        if (value.metaType().id() == QMetaType::QImage)
            return value.value<QImage>();
        if (value.metaType().id() == QMetaType::QByteArray)
            return QImage::fromData(value.toByteArray());
        if (!value.toString().isEmpty()) {
            QImageReader reader(value.toString());
            reader.setAutoTransform(true);
            return reader.read();
        }
    }
    if (!object.fileLink.isEmpty()) {
        QImageReader reader(object.fileLink);
        reader.setAutoTransform(true);
        return reader.read();
    }
    return {};
}

// The height an object's content needs, or its design height when it does not stretch.
double contentHeight(const ReportObject &object, const ReportItem &item)
{
    if (object.stretchMode == ReportStretchMode::DontStretch)
        return object.rect.height();
    double needed = 0.0;
    if (object.kind == ReportObjectKind::Memo && !item.text.isEmpty()) {
        const QFontMetricsF metrics(TemplateFonts::font(object.font));
        // The box height of 1e6 leaves the text unlimited room, so only the wrapped height counts.
        const QRectF box(0, 0, qMax(1.0, object.rect.width() - 2 * object.gapX), 1e6);
        needed = metrics.boundingRect(box, TemplateFonts::textFlags(object), item.text).height() + 2 * object.gapY;
    } else if (object.kind == ReportObjectKind::RichText && item.document) {
        // The document is already laid out at the object's text width by makeDocument.
        needed = item.document->size().height() + 2 * object.gapY;
    }
    // Objects grow to their content and keep their design height when it is less.
    return qMax(object.rect.height(), needed);
}

} // namespace

LaidBand BandLayout::layout(const ReportBand &band, double left, double width, const ReportExpressionContext &context)
{
    LaidBand laid;
    const std::optional<PictureArrangement::Plan> plan = PictureArrangement::plan(band, width);
    std::vector<bool> arranged(band.objects.size(), false);
    std::vector<QRectF> arrangedRects(band.objects.size());
    if (plan) {
        for (size_t i = 0; i < plan->shown.size(); ++i) {
            // Shown and hidden plan pictures are marked so the main loop skips them; hidden ones
            // keep a null rectangle.
            arranged[plan->shown[i]] = true;
            arrangedRects[plan->shown[i]] = plan->rects[i];
        }
        for (const int hidden : plan->hidden)
            arranged[hidden] = true;
    }

    std::vector<ReportItem> items(band.objects.size());
    std::vector<Node> nodes;
    for (int i = 0; i < int(band.objects.size()); ++i) {
        const ReportObject &object = band.objects[i];
        ReportItem &item = items[i];
        // Every object gets an item, even invisible or arranged ones, so items stays indexed like
        // band.objects.
        item.object = object;
        item.dataSet = context.dataSet;
        item.row = context.row;
        if (!object.visible || arranged[i])
            continue;
        if (object.kind == ReportObjectKind::Memo) {
            if (object.literalText) {
                item.text = object.text;
            } else {
                item.text = ReportExpression::expand(object.text, context, object.displayKind, object.displayFormat);
                // The raw text is kept so page tokens can be filled once pages are known.
                if (ReportExpression::hasPageTokens(object.text))
                    item.pageText = object.text;
            }
        } else if (object.kind == ReportObjectKind::RichText) {
            item.document = makeDocument(object, context);
            if (item.document)
                item.documentBottom = item.document->size().height();
        } else if (object.kind == ReportObjectKind::Picture) {
            // Non-arranged pictures are decoded at their design size.
            item.object.image = pictureOf(object, context, object.rect.size());
        }
        Node node;
        node.object = i;
        node.top = object.rect.top();
        node.bottom = object.rect.bottom();
        node.left = object.rect.left();
        node.right = object.rect.right();
        // contentHeight is never below the design height, so an object's grow is zero or more.
        node.grow = contentHeight(object, item) - object.rect.height();
        node.mode = object.shiftMode;
        nodes.push_back(node);
    }
    if (plan) {
        Node area;
        area.top = plan->designArea.top();
        area.bottom = plan->designArea.bottom();
        // The area spans every column, so each object below it follows its change; it keeps the
        // default Always mode.
        area.left = -std::numeric_limits<double>::infinity();
        area.right = std::numeric_limits<double>::infinity();
        area.grow = plan->height - plan->designArea.height();
        nodes.push_back(area);
    }
    shiftNodes(nodes);

    double originalBottom = 0.0;
    double newBottom = 0.0;
    double areaShift = 0.0;
    for (const Node &node : nodes) {
        originalBottom = qMax(originalBottom, node.bottom);
        // newBottom includes each node's growth, so it is the band's lowest point after shifting.
        newBottom = qMax(newBottom, node.bottom + node.shift + node.grow);
        if (node.object < 0) {
            areaShift = node.shift;
            continue;
        }
        const ReportObject &object = band.objects[node.object];
        // x gets the band's left offset; y stays relative to the band's top.
        items[node.object].rect = QRectF(left + object.rect.left(), object.rect.top() + node.shift,
                                         object.rect.width(), object.rect.height() + node.grow);
    }
    for (const Node &node : nodes) {
        // MaxHeight objects are stretched to the new lowest bottom only after every shift is
        // known.
        if (node.object < 0 || band.objects[node.object].stretchMode != ReportStretchMode::MaxHeight)
            continue;
        QRectF &rect = items[node.object].rect;
        rect.setBottom(qMax(rect.bottom(), newBottom));
    }

    for (int i = 0; i < int(band.objects.size()); ++i) {
        if (!band.objects[i].visible)
            continue;
        if (arranged[i]) {
            if (arrangedRects[i].isNull())
                continue; // a print picture beyond the number shown
            // Arranged pictures move with the picture area and are decoded for their arranged
            // size.
            items[i].rect = arrangedRects[i].translated(left, areaShift);
            items[i].object.image = pictureOf(band.objects[i], context, arrangedRects[i].size());
        }
        // Invisible objects are dropped; the rest keep band order.
        laid.items.push_back(std::move(items[i]));
    }
    // The band grows by how far its lowest bottom moved: height 100 with bottom 80 moved to 110
    // gives 130, never below 0; with no nodes the design height stays.
    laid.height = nodes.empty() ? band.height : qMax(0.0, band.height + newBottom - originalBottom);
    return laid;
}

double BandLayout::richTextBreak(const ReportItem &item, double y)
{
    const double top = item.rect.top();
    if (!item.document)
        return top;
    // Document position shown at y.
    const double limit = item.documentTop + (y - top - item.object.gapY);
    double best = -1.0;
    QAbstractTextDocumentLayout *layout = item.document->documentLayout();
    for (QTextBlock block = item.document->begin(); block.isValid(); block = block.next()) {
        const QRectF blockRect = layout->blockBoundingRect(block);
        const QTextLayout *lines = block.layout();
        if (!lines)
            continue;
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            const double bottom = blockRect.top() + line.y() + line.height();
            // Lines ending at or above documentTop were printed before; the 0.01 keeps a line
            // ending exactly at the limit.
            if (bottom > item.documentTop + epsilon && bottom <= limit + 0.01)
                best = qMax(best, bottom);
        }
    }
    // When no line fits, the item's top is returned, so the break falls above the whole item.
    if (best < 0.0)
        return top;
    // The best line bottom is turned back into band coordinates.
    return top + item.object.gapY + (best - item.documentTop);
}

LaidBand BandLayout::splitAt(LaidBand &first, double y)
{
    LaidBand rest;
    // The remainder's height is what lies below y, at least 0.
    rest.height = qMax(0.0, first.height - y);
    std::vector<ReportItem> kept;
    for (ReportItem &item : first.items) {
        // Items ending at y, give or take epsilon, stay whole; items starting at or below it move
        // up.
        if (item.rect.bottom() <= y + epsilon) {
            kept.push_back(std::move(item));
            continue;
        }
        if (item.rect.top() >= y - epsilon) {
            item.rect.translate(0, -y);
            rest.items.push_back(std::move(item));
            continue;
        }
        // The item crosses the break. Rich text continues below it at a line boundary and
        // lines are cut in two; other objects are taller than a page (the break avoids
        // them where it can) and are printed once, cut off at the page's edge.
        if (item.object.kind == ReportObjectKind::RichText && item.document) {
            ReportItem lower = item;
            // This is richTextBreak's formula, so a y from it cuts at a line boundary.
            const double split = item.documentTop + (y - item.rect.top() - item.object.gapY);
            // The cut is clamped within the slice this item still shows.
            item.documentBottom = qBound(item.documentTop, split, item.documentBottom);
            item.rect.setBottom(y);
            lower.documentTop = item.documentBottom;
            lower.rect.setTop(y);
            lower.rect.translate(0, -y);
            // A lower slice with no document left is dropped.
            if (lower.documentBottom > lower.documentTop + epsilon)
                rest.items.push_back(std::move(lower));
        } else if (item.object.kind == ReportObjectKind::Line) {
            ReportItem lower = item;
            item.rect.setBottom(y);
            lower.rect.setTop(y);
            lower.rect.translate(0, -y);
            rest.items.push_back(std::move(lower));
        }
        // Whether sliced or not, the crossing item stays in first; non-rich-text objects other
        // than lines are kept there whole.
        kept.push_back(std::move(item));
    }
    first.items = std::move(kept);
    // first now ends at the break, whatever its items reach below it.
    first.height = y;
    return rest;
}

} // namespace sd
