/*
 * Draws one laid-out page at a scale into a cached pixmap and paints it with a shadow on a grey
 * background. The widget sizes itself to the scaled paper plus a margin on every side.
 */
#include "output/ReportPreviewCanvas.h"

#include "output/ReportRenderer.h"

#include <QPaintEvent>
#include <QPainter>

namespace sd {

ReportPreviewCanvas::ReportPreviewCanvas(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewPage"));
    setAccessibleName(QStringLiteral("报告页面"));
    setAutoFillBackground(false);
}

void ReportPreviewCanvas::setPage(const ReportPage *page, double scale)
{
    if (page == m_page && qFuzzyCompare(scale, m_scale) && !m_cache.isNull())
        return;
    m_page = page;
    m_scale = scale;
    m_cache = QPixmap();
    const QSize size = sizeHint();
    // The fixed size lets the scroll area show scroll bars for the whole scaled page.
    setFixedSize(size);
    update();
}

QSize ReportPreviewCanvas::paperSize() const
{
    if (!m_page)
        return {};
    const QSizeF size = m_page->sizePixels() * m_scale;
    // A page never shrinks below 1×1 pixel, so once a page is set the cache pixmap is never null.
    return QSize(qMax(1, qRound(size.width())), qMax(1, qRound(size.height())));
}

QSize ReportPreviewCanvas::sizeHint() const
{
    return paperSize() + QSize(2 * margin, 2 * margin);
}

void ReportPreviewCanvas::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), QColor(128, 128, 128));
    if (!m_page)
        return;
    const QSize paper = paperSize();
    if (m_cache.isNull()) {
        const qreal ratio = devicePixelRatioF();
        // The cache is made at the screen's device pixel ratio, so the page stays sharp on
        // high-density displays.
        m_cache = QPixmap(paper * ratio);
        m_cache.setDevicePixelRatio(ratio);
        m_cache.fill(Qt::white);
        QPainter pagePainter(&m_cache);
        ReportRenderer::render(pagePainter, *m_page, QRectF(QPointF(0, 0), QSizeF(paper)));
    }
    const QRect paperRect(QPoint(margin, margin), paper);
    painter.fillRect(paperRect.translated(3, 3), QColor(64, 64, 64));
    painter.drawPixmap(paperRect.topLeft(), m_cache);
}

} // namespace sd
