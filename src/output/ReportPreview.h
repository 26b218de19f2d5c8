#pragma once

#include "output/ReportLayout.h"

#include <QWidget>

class QLabel;
class QScrollArea;
class QToolButton;

namespace sd {

class ReportPreviewCanvas;

// Preview of a laid-out report: one page at a time with zoom out/in by 10 %, 100 %,
// whole page and page width, and page navigation; or every page side by side (the
// overview, which any single-page command leaves). The toolbar's buttons carry their
// captions and object names (TB_ZoomOut, TB_ZoomIn, TB_Zoom100, TB_WholePage,
// TB_PageWidth, TB_PrevPage, TB_NextPage); the window that embeds it adds its commands.
class ReportPreview : public QWidget
{
    Q_OBJECT

public:
    enum class Fit { None, WholePage, PageWidth };

    explicit ReportPreview(QWidget *parent = nullptr);

    void setReport(ReportLayout report);
    const ReportLayout &report() const { return m_report; }

    int currentPage() const { return m_page; }
    double zoom() const { return m_zoom; }
    Fit fit() const { return m_fit; }

    void setPage(int index);
    void setZoom(double zoom);
    void zoomIn();
    void zoomOut();
    void showWholePage();
    void showPageWidth();
    // "多页显示": every page, two a row, each as wide as half the view.
    void showMultiplePages();
    void showSinglePage();
    bool isMultiPage() const { return m_multiPage; }

    // A text tool button as the preview's commands look; windows that embed the preview
    // make their own commands with it.
    static QToolButton *commandButton(QWidget *parent, const QString &objectName, const QString &caption);

    static constexpr double minimumZoom = 0.1;
    static constexpr double maximumZoom = 5.0;

Q_SIGNALS:
    void pageChanged(int index);
    void zoomChanged(double zoom);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QToolButton *addButton(const QString &objectName, const QString &caption);
    void applyFit();
    void refresh();
    void renderPages();

    ReportLayout m_report;
    int m_page = 0;
    double m_zoom = 1.0;
    Fit m_fit = Fit::WholePage;
    QScrollArea *m_area = nullptr;
    ReportPreviewCanvas *m_canvas = nullptr;
    QLabel *m_pageLabel = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QWidget *m_toolBar = nullptr;
    QScrollArea *m_pages = nullptr; // the overview
    bool m_multiPage = false;
};

} // namespace sd
