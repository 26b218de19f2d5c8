#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

namespace sd {

// The maintenance window's crop view: a grid's picture at its own size with a green
// frame marking the crop rectangle. Dragging inside the frame moves it; dragging near
// its right or bottom edge (or the corner between) resizes it. The frame stays inside
// the picture and at least one pixel large: a frame reaching past the picture is cut at
// its right and bottom edges. GUI thread.
class GridCropView : public QWidget
{
    Q_OBJECT

public:
    explicit GridCropView(QWidget *parent = nullptr);

    void setPicture(const QImage &picture);
    QImage picture() const { return m_picture; }
    QRect frame() const { return m_frame; }
    // Clamped to the picture (when there is one); emits frameChanged when it differs.
    void setFrame(const QRect &frame);

    QSize sizeHint() const override;

Q_SIGNALS:
    void frameChanged(const QRect &frame);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    enum Drag { None = 0, Move = 1, Right = 2, Bottom = 4 };
    int dragAt(const QPoint &point) const;
    QRect clamped(QRect frame) const;

    QImage m_picture;
    QRect m_frame;
    int m_drag = None;
    QPoint m_pressed;
    QRect m_pressedFrame;
};

} // namespace sd
