#pragma once

#include "output/ReportPage.h"

#include <QPixmap>
#include <QWidget>

namespace sd {

// The paper of one page at a scale, on the preview's grey desk. Keeps the drawn page as a
// pixmap until the page or the scale changes, so scrolling does not redraw the report.
class ReportPreviewCanvas : public QWidget
{
    Q_OBJECT

public:
    explicit ReportPreviewCanvas(QWidget *parent = nullptr);

    // page must outlive the canvas or be replaced before it goes.
    void setPage(const ReportPage *page, double scale);
    double scale() const { return m_scale; }
    QSize sizeHint() const override;

    static constexpr int margin = 12;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize paperSize() const;

    const ReportPage *m_page = nullptr;
    double m_scale = 1.0;
    QPixmap m_cache;
};

} // namespace sd
