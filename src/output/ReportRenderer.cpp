/*
 * Draws one laid-out page by visiting its items in list order and dispatching on each object's
 * kind to a drawing helper, so later items paint over earlier ones. render maps the page's pixel
 * size onto a target rectangle by translating and scaling. drawPage then installs the template
 * fonts, turns on antialiasing, optionally paints white paper and draws the items. Clip and
 * transform changes made for an item are wrapped in save/restore so they don't carry over to the
 * next item, and frames are drawn after the fill and content so they sit on top.
 */
#include "output/ReportRenderer.h"

#include "output/TemplateFonts.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>

namespace sd {

namespace {

QPen framePen(const ReportObject &object)
{
    QPen pen(object.frameColor.isValid() ? object.frameColor : QColor(Qt::black));
    // The width is at least 0.1 page pixel, so a frame width of 0 or less still draws.
    pen.setWidthF(qMax(0.1, object.frameWidth));
    // Square caps extend each line end by half the width, so the sides of a frame meet at the
    // corners without gaps.
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void drawFrame(QPainter &painter, const ReportItem &item)
{
    // frameSides is a bit set; each set bit draws one edge of the item rectangle, and 0 draws no
    // frame.
    const int sides = item.object.frameSides;
    if (!sides)
        return;
    const QRectF &r = item.rect;
    painter.setPen(framePen(item.object));
    if (sides & FrameLeft)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (sides & FrameRight)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (sides & FrameTop)
        painter.drawLine(r.topLeft(), r.topRight());
    if (sides & FrameBottom)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void drawMemo(QPainter &painter, const ReportItem &item)
{
    const ReportObject &object = item.object;
    if (object.fill.isValid())
        painter.fillRect(item.rect, object.fill);
    if (!item.text.isEmpty()) {
        painter.save();
        // Text that doesn't fit is cut at the item's edge; IntersectClip keeps any clip the caller
        // already set.
        painter.setClipRect(item.rect, Qt::IntersectClip);
        painter.setFont(TemplateFonts::font(object.font));
        painter.setPen(object.font.color);
        // The gaps inset the text box on every side: a 100×20 rect with gapX 2 and gapY 1 gives a
        // 96×18 box.
        const QRectF box = item.rect.adjusted(object.gapX, object.gapY, -object.gapX, -object.gapY);
        painter.drawText(box, TemplateFonts::textFlags(object), item.text);
        painter.restore();
    }
    drawFrame(painter, item);
}

void drawRichText(QPainter &painter, const ReportItem &item)
{
    const ReportObject &object = item.object;
    if (object.fill.isValid())
        painter.fillRect(item.rect, object.fill);
    // The item shows only the document's range from documentTop to documentBottom; an empty or
    // inverted range draws just the fill and frame.
    if (item.document && item.documentBottom > item.documentTop) {
        painter.save();
        painter.setClipRect(item.rect, Qt::IntersectClip);
        // This puts documentTop of the document at the item's top plus gapY: with documentTop 300,
        // item top 50 and gapY 2, document y 300 lands at y 52.
        painter.translate(item.rect.left() + object.gapX, item.rect.top() + object.gapY - item.documentTop);
        const QRectF slice(0, item.documentTop, item.document->textWidth(), item.documentBottom - item.documentTop);
        // The second clip, in document coordinates, keeps the lines after the slice out of the
        // item rect's remaining space.
        painter.setClipRect(slice, Qt::IntersectClip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = slice;
        // Text without a colour of its own takes the object's font colour.
        context.palette.setColor(QPalette::Text, object.font.color);
        item.document->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    drawFrame(painter, item);
}

// The picture reduced to what the target shows at the wanted resolution.
QImage pictureFor(const QImage &image, const QSizeF &targetPixels, double scale)
{
    const QSize needed(qCeil(targetPixels.width() * scale), qCeil(targetPixels.height() * scale));
    // The picture is reduced only when it is more than 1.25 times the needed size on both sides.
    // If 400×300 is needed, a 600×450 image is scaled down and a 480×360 one is kept as is. An
    // empty needed size keeps the image too.
    if (needed.isEmpty() || image.width() <= needed.width() * 5 / 4 || image.height() <= needed.height() * 5 / 4)
        return image;
    // KeepAspectRatio fits the image within needed, so one side of the result may be shorter than
    // needed.
    return image.scaled(needed, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

void drawPicture(QPainter &painter, const ReportItem &item, const ReportRenderer::Options &options)
{
    const ReportObject &object = item.object;
    if (object.fill.isValid())
        painter.fillRect(item.rect, object.fill);
    const QImage &image = object.image;
    if (!image.isNull() && !item.rect.isEmpty()) {
        QRectF target;
        if (object.stretched) {
            target = item.rect;
            if (object.keepAspectRatio) {
                QSizeF size = image.size();
                // The picture gets the largest size with its own proportions that fits the rect,
                // and sits at the top-left unless it is centred.
                size.scale(item.rect.size(), Qt::KeepAspectRatio);
                target = QRectF(item.rect.topLeft(), size);
                if (object.center)
                    target.moveCenter(item.rect.center());
            }
        } else {
            // Unstretched pictures show at 96 pixels per inch, as designed.
            target = QRectF(item.rect.topLeft(), QSizeF(image.size()));
            if (object.center)
                target.moveCenter(item.rect.center());
        }
        // Scale is the number of output pixels per page pixel. It is pictureDpi / 96 when set (200
        // dpi gives about 2.08); otherwise it is the larger of the painter's horizontal and
        // vertical scale factors.
        const double scale = options.pictureDpi > 0.0 ? options.pictureDpi / 96.0
                                                      : qMax(painter.transform().m11(), painter.transform().m22());
        painter.save();
        // An unstretched or centred picture larger than its item is cut at the item's edge.
        painter.setClipRect(item.rect, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, pictureFor(image, target.size(), scale));
        painter.restore();
    }
    drawFrame(painter, item);
}

void drawLine(QPainter &painter, const ReportItem &item)
{
    const QRectF &r = item.rect;
    painter.setPen(framePen(item.object));
    // A diagonal line runs from top-left to bottom-right. Any other line runs along the top when
    // the rect is at least as wide as it is tall, and down the left edge otherwise.
    if (item.object.diagonal)
        painter.drawLine(r.topLeft(), r.bottomRight());
    else if (r.width() >= r.height())
        painter.drawLine(r.topLeft(), r.topRight());
    else
        painter.drawLine(r.topLeft(), r.bottomLeft());
}

void drawShape(QPainter &painter, const ReportItem &item)
{
    const ReportObject &object = item.object;
    painter.setPen(framePen(object));
    painter.setBrush(object.fill.isValid() ? QBrush(object.fill) : QBrush(Qt::NoBrush));
    switch (object.shape) {
    case ReportShapeKind::Rectangle:
        painter.drawRect(item.rect);
        break;
    case ReportShapeKind::RoundRectangle: {
        // The corner radius is an eighth of the shorter side, so an 80×40 rect gets 5.
        const double radius = qMin(item.rect.width(), item.rect.height()) / 8.0;
        painter.drawRoundedRect(item.rect, radius, radius);
        break;
    }
    case ReportShapeKind::Ellipse:
        painter.drawEllipse(item.rect);
        break;
    }
    // Leaves the painter without a brush for whatever draws next.
    painter.setBrush(Qt::NoBrush);
}

} // namespace

void ReportRenderer::render(QPainter &painter, const ReportPage &page, const QRectF &target, const Options &options)
{
    const QSizeF size = page.sizePixels();
    // A page or target with no area draws nothing, which also avoids dividing by a zero page size.
    if (size.isEmpty() || target.isEmpty())
        return;
    painter.save();
    painter.translate(target.topLeft());
    // Each axis is scaled on its own, so a target with other proportions than the page stretches
    // it. A 794×1123 page drawn into 397×561.5 is halved on both axes.
    painter.scale(target.width() / size.width(), target.height() / size.height());
    drawPage(painter, page, options);
    painter.restore();
}

void ReportRenderer::drawPage(QPainter &painter, const ReportPage &page, const Options &options)
{
    // Fonts are installed before any text of the page is drawn.
    TemplateFonts::install();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    if (options.paintBackground)
        painter.fillRect(QRectF(QPointF(0, 0), page.sizePixels()), Qt::white);
    for (const ReportItem &item : page.items) {
        switch (item.object.kind) {
        case ReportObjectKind::Memo:
            drawMemo(painter, item);
            break;
        case ReportObjectKind::RichText:
            drawRichText(painter, item);
            break;
        case ReportObjectKind::Picture:
            drawPicture(painter, item, options);
            break;
        case ReportObjectKind::Line:
            drawLine(painter, item);
            break;
        case ReportObjectKind::Shape:
            drawShape(painter, item);
            break;
        }
    }
    painter.restore();
}

} // namespace sd
