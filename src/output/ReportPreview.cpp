/*
 * A preview widget that shows a ReportLayout either as one page on a ReportPreviewCanvas inside a
 * scroll area, or as an overview grid of rendered page images in a second scroll area. Only one of
 * the two areas is visible at a time. Zoom and page commands leave the overview. A fit mode (whole
 * page or page width) recomputes the zoom whenever the page or the widget size changes, until an
 * explicit zoom clears it. refresh pushes the current page and zoom to the canvas and updates the
 * page label and navigation buttons.
 */
#include "output/ReportPreview.h"

#include "output/ReportExporter.h"
#include "output/ReportPreviewCanvas.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace sd {

ReportPreview::ReportPreview(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ReportPreview"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolBar = new QWidget(this);
    m_toolBar->setObjectName(QStringLiteral("PreviewToolBar"));
    auto *tools = new QHBoxLayout(m_toolBar);
    tools->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(m_toolBar);

    connect(addButton(QStringLiteral("TB_ZoomOut"), QStringLiteral("缩小")), &QToolButton::clicked, this,
            &ReportPreview::zoomOut);
    connect(addButton(QStringLiteral("TB_ZoomIn"), QStringLiteral("放大")), &QToolButton::clicked, this,
            &ReportPreview::zoomIn);
    connect(addButton(QStringLiteral("TB_Zoom100"), QStringLiteral("100%")), &QToolButton::clicked, this,
            [this] { setZoom(1.0); });
    connect(addButton(QStringLiteral("TB_WholePage"), QStringLiteral("整页显示")), &QToolButton::clicked, this,
            &ReportPreview::showWholePage);
    connect(addButton(QStringLiteral("TB_PageWidth"), QStringLiteral("页面宽度")), &QToolButton::clicked, this,
            &ReportPreview::showPageWidth);
    m_previous = addButton(QStringLiteral("TB_PrevPage"), QStringLiteral("上一页"));
    connect(m_previous, &QToolButton::clicked, this, [this] { setPage(m_page - 1); });
    m_next = addButton(QStringLiteral("TB_NextPage"), QStringLiteral("下一页"));
    connect(m_next, &QToolButton::clicked, this, [this] { setPage(m_page + 1); });
    m_pageLabel = new QLabel(m_toolBar);
    m_pageLabel->setObjectName(QStringLiteral("PageLabel"));
    tools->addWidget(m_pageLabel);
    tools->addStretch(1);

    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("PreviewArea"));
    m_area->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_area->setBackgroundRole(QPalette::Dark);
    m_canvas = new ReportPreviewCanvas;
    m_area->setWidget(m_canvas);
    layout->addWidget(m_area, 1);
    m_pages = new QScrollArea(this);
    m_pages->setObjectName(QStringLiteral("MultiPageArea"));
    m_pages->setBackgroundRole(QPalette::Dark);
    m_pages->setWidgetResizable(true);
    m_pages->hide();
    layout->addWidget(m_pages, 1);
    // Sets an empty label and disables both navigation buttons for the still empty report.
    refresh();
}

QToolButton *ReportPreview::commandButton(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setAccessibleName(caption);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

QToolButton *ReportPreview::addButton(const QString &objectName, const QString &caption)
{
    QToolButton *button = commandButton(m_toolBar, objectName, caption);
    m_toolBar->layout()->addWidget(button);
    return button;
}

void ReportPreview::setReport(ReportLayout report)
{
    showSinglePage();
    // The canvas holds a pointer into the old report's pages, so it is cleared before the report
    // is replaced and never points into freed pages.
    m_canvas->setPage(nullptr, m_zoom);
    m_report = std::move(report);
    m_page = 0;
    // The fit mode survives a new report, so its zoom follows the new first page.
    applyFit();
    refresh();
    Q_EMIT pageChanged(m_page);
}

void ReportPreview::setPage(int index)
{
    if (m_report.pageCount() == 0)
        return;
    // Indices out of range clamp to the first or last page, so Previous on page 0 changes nothing.
    const int page = qBound(0, index, m_report.pageCount() - 1);
    if (page == m_page)
        return;
    m_page = page;
    // Pages may differ in size or orientation, so the fit zoom is recomputed for each page.
    applyFit();
    refresh();
    Q_EMIT pageChanged(m_page);
}

void ReportPreview::setZoom(double zoom)
{
    showSinglePage();
    // Any explicit zoom, even an unchanged one, ends fit mode, so resizing no longer changes the
    // zoom.
    m_fit = Fit::None;
    const double bounded = qBound(minimumZoom, zoom, maximumZoom);
    if (qFuzzyCompare(bounded, m_zoom))
        return;
    m_zoom = bounded;
    refresh();
    Q_EMIT zoomChanged(m_zoom);
}

void ReportPreview::zoomIn()
{
    // A step of 0.1 is 10 % of actual size. setZoom clamps the result, so 0.15 − 0.1 becomes 0.1.
    setZoom(m_zoom + 0.1);
}

void ReportPreview::zoomOut()
{
    setZoom(m_zoom - 0.1);
}

void ReportPreview::showWholePage()
{
    showSinglePage();
    m_fit = Fit::WholePage;
    applyFit();
    refresh();
}

void ReportPreview::showPageWidth()
{
    showSinglePage();
    m_fit = Fit::PageWidth;
    applyFit();
    refresh();
}

void ReportPreview::showMultiplePages()
{
    if (m_report.pageCount() == 0)
        return;
    m_multiPage = true;
    m_area->hide();
    m_pages->show();
    renderPages();
}

void ReportPreview::showSinglePage()
{
    if (!m_multiPage)
        return;
    m_multiPage = false;
    m_pages->hide();
    m_area->show();
}

void ReportPreview::renderPages()
{
    const int columns = 2;
    const int spacing = 12;
    // Each column gets half the viewport less three gaps, with 120 as the minimum. An 800-pixel
    // viewport gives (800 − 36) / 2 = 382.
    const int width = qMax(120, (m_pages->viewport()->width() - (columns + 1) * spacing) / columns);
    auto *canvas = new QWidget;
    canvas->setObjectName(QStringLiteral("MultiPageCanvas"));
    auto *grid = new QGridLayout(canvas);
    grid->setSpacing(spacing);
    for (int index = 0; index < m_report.pageCount(); ++index) {
        const QSizeF paper = m_report.page(index).sizePixels();
        // At this dpi, a page W template pixels wide at 96 per inch comes out width pixels wide. A
        // page with no width falls back to 48.
        const double dpi = paper.width() > 0 ? 96.0 * width / paper.width() : 48.0;
        Result<QImage> picture = ReportExporter::renderImage(m_report, index, dpi);
        auto *label = new QLabel(canvas);
        label->setObjectName(QStringLiteral("PageImage%1").arg(index + 1));
        label->setAccessibleName(QStringLiteral("%1 / %2").arg(index + 1).arg(m_report.pageCount()));
        if (picture)
            label->setPixmap(QPixmap::fromImage(picture.value()));
        grid->addWidget(label, index / columns, index % columns, Qt::AlignHCenter | Qt::AlignTop);
    }
    // The stretch row below the last row of pages keeps the pages at the top of the area. For
    // example, 3 pages fill rows 0 and 1, and row 2 stretches.
    grid->setRowStretch(m_report.pageCount() / columns + 1, 1);
    m_pages->setWidget(canvas); // the previous canvas goes with it
}

void ReportPreview::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The column width depends on the viewport, so every resize renders the overview again.
    if (m_multiPage)
        renderPages();
    if (m_fit != Fit::None) {
        applyFit();
        refresh();
    }
}

void ReportPreview::applyFit()
{
    if (m_fit == Fit::None || m_report.pageCount() == 0)
        return;
    const QSizeF paper = m_report.page(m_page).sizePixels();
    if (paper.isEmpty())
        return;
    // Example: a 900×700 area with a 1-pixel frame and a 16-pixel scroll bar leaves 858×674. An A4
    // page (about 793.7×1122.5) then gives 1.081 for page width and min(1.081, 0.600) = 0.600 for
    // whole page.
    const int frame = 2 * ReportPreviewCanvas::margin + 2 * m_area->frameWidth();
    // The scroll bar's width is always subtracted, so the fitted page still fits if a vertical bar
    // appears.
    const double width = m_area->width() - frame - style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const double height = m_area->height() - frame;
    double zoom = width / paper.width();
    if (m_fit == Fit::WholePage)
        zoom = qMin(zoom, height / paper.height());
    zoom = qBound(minimumZoom, zoom, maximumZoom);
    if (!qFuzzyCompare(zoom, m_zoom)) {
        m_zoom = zoom;
        Q_EMIT zoomChanged(m_zoom);
    }
}

void ReportPreview::refresh()
{
    const int pages = m_report.pageCount();
    // With no pages the canvas gets a null page and draws only its grey background.
    const ReportPage *page = pages > 0 ? &m_report.page(m_page) : nullptr;
    m_canvas->setPage(page, m_zoom);
    m_pageLabel->setText(pages > 0 ? QStringLiteral("%1 / %2").arg(m_page + 1).arg(pages) : QString());
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pages);
}

} // namespace sd
