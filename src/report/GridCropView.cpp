/*
 * Shows a picture at its natural size under a green crop frame and lets the left mouse button move
 * or resize that frame. mousePressEvent records three things: the drag kind dragAt finds under the
 * cursor, the press point and the frame at that moment. mouseMoveEvent rebuilds the frame from
 * those saved values plus the total mouse offset, and mouseReleaseEvent ends the drag. Every frame
 * change passes through setFrame, which clamps the frame to the picture and emits frameChanged
 * only when the result differs from the present frame.
 */
#include "report/GridCropView.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace sd {

namespace {

// How near an edge the mouse must be to take it.
constexpr int edgeReach = 5;

} // namespace

GridCropView::GridCropView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Img_Cut"));
    setAccessibleName(QStringLiteral("表格裁剪"));
    setToolTip(QStringLiteral("在绿框内按住鼠标拖动可移动裁剪框；拖动绿框的右边向左右、下边向上下、右下角向任意方向可改变裁剪框大小"));
    // Mouse tracking delivers mouseMoveEvent with no button held, which the hover cursor feedback
    // below depends on.
    setMouseTracking(true);
}

void GridCropView::setPicture(const QImage &picture)
{
    m_picture = picture;
    setMinimumSize(picture.size());
    updateGeometry();
    // Re-clamps the present frame against the new picture: a frame that now reaches past it is cut
    // and frameChanged fires, while an unchanged frame emits nothing.
    setFrame(m_frame);
    update();
}

// The top-left corner is pulled into the picture first, then width and height are limited to what
// remains right of and below it, never below 1. Example: picture 100×80, frame (90, 70, 30, 30)
// gives (90, 70, 10, 10). Without a picture only the size is raised to at least 1.
QRect GridCropView::clamped(QRect frame) const
{
    if (m_picture.isNull())
        return QRect(frame.topLeft(), QSize(std::max(frame.width(), 1), std::max(frame.height(), 1)));
    const int left = std::clamp(frame.left(), 0, m_picture.width() - 1);
    const int top = std::clamp(frame.top(), 0, m_picture.height() - 1);
    return QRect(left, top, std::clamp(frame.width(), 1, m_picture.width() - left),
                 std::clamp(frame.height(), 1, m_picture.height() - top));
}

void GridCropView::setFrame(const QRect &frame)
{
    const QRect next = clamped(frame);
    if (next == m_frame)
        return;
    m_frame = next;
    update();
    Q_EMIT frameChanged(m_frame);
}

QSize GridCropView::sizeHint() const
{
    return m_picture.isNull() ? QSize(200, 100) : m_picture.size();
}

void GridCropView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    if (!m_picture.isNull())
        painter.drawImage(0, 0, m_picture);
    painter.setPen(QPen(Qt::green, 2));
    painter.setBrush(Qt::NoBrush);
    // Shrinking by one pixel at the right and bottom puts the outline's far edges on the frame's
    // last pixel column and row.
    painter.drawRect(m_frame.adjusted(0, 0, -1, -1));
}

// Only points within edgeReach of the frame count. Right and bottom are measured at left + width
// and top + height, and both can be taken at once for the corner. Move applies only inside the
// frame when no edge was hit. Example: frame (10, 10, 100, 50), point (108, 58) gives Right |
// Bottom, (50, 30) gives Move, and (7, 30) gives None.
int GridCropView::dragAt(const QPoint &point) const
{
    int drag = None;
    const QRect reach = m_frame.adjusted(-edgeReach, -edgeReach, edgeReach, edgeReach);
    if (!reach.contains(point))
        return None;
    if (std::abs(point.x() - (m_frame.left() + m_frame.width())) <= edgeReach)
        drag |= Right;
    if (std::abs(point.y() - (m_frame.top() + m_frame.height())) <= edgeReach)
        drag |= Bottom;
    if (drag == None && m_frame.contains(point))
        drag = Move;
    return drag;
}

void GridCropView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The drag kind and starting frame are captured once, and later moves are measured from them,
    // so clamping in one move does not build up over the next ones.
    m_drag = dragAt(event->position().toPoint());
    m_pressed = event->position().toPoint();
    m_pressedFrame = m_frame;
}

void GridCropView::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint point = event->position().toPoint();
    // With no drag running, a move only sets the cursor to show what a press at this point would
    // do.
    if (m_drag == None) {
        const int drag = dragAt(point);
        setCursor(drag == (Right | Bottom) ? Qt::SizeFDiagCursor
                  : drag == Right          ? Qt::SizeHorCursor
                  : drag == Bottom         ? Qt::SizeVerCursor
                  : drag == Move           ? Qt::SizeAllCursor
                                           : Qt::ArrowCursor);
        return;
    }
    const QPoint delta = point - m_pressed;
    QRect frame = m_pressedFrame;
    if (m_drag == Move) {
        // A move keeps the frame's size: it stops where the frame meets the picture's edge.
        frame.translate(delta);
        if (!m_picture.isNull()) {
            // The upper bound is kept at 0 or more so std::clamp always gets low ≤ high, even for
            // a frame wider than the picture.
            frame.moveLeft(std::clamp(frame.left(), 0, std::max(m_picture.width() - frame.width(), 0)));
            frame.moveTop(std::clamp(frame.top(), 0, std::max(m_picture.height() - frame.height(), 0)));
        }
    } else {
        // Only the right and bottom edges resize, so the top-left corner stays put. A width driven
        // to zero or below, such as 100 with delta -150, is raised back to 1 by setFrame's
        // clamping.
        if (m_drag & Right)
            frame.setWidth(m_pressedFrame.width() + delta.x());
        if (m_drag & Bottom)
            frame.setHeight(m_pressedFrame.height() + delta.y());
    }
    setFrame(frame);
}

void GridCropView::mouseReleaseEvent(QMouseEvent *)
{
    // A release of any button ends the drag; the next press picks a new one.
    m_drag = None;
}

} // namespace sd
