/*
 * Shows the CaptureBuffer's thumbnails as a grid of QLabels on a canvas inside a scroll area.
 * Every label is rebuilt on each buffer reset, addition or change, and on each resize. Each label
 * stores its buffer index in a dynamic property and has the strip as its event filter. The filter
 * tracks the hovered index in m_selected, opens the shared menu, requests magnification and starts
 * file drags. Menu actions read m_selected when they fire, so they act on the thumbnail last
 * hovered or right-clicked.
 */
#include "capture/ThumbnailStrip.h"

#include "capture/CaptureBuffer.h"
#include "capture/ThumbnailLayout.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QFont>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

namespace sd {

namespace {
// eventFilter reads this property back, and a watched object without it is treated as no
// thumbnail.
const char indexProperty[] = "sdThumbnailIndex";
} // namespace

ThumbnailStrip::ThumbnailStrip(CaptureBuffer *buffer, QWidget *parent)
    : QScrollArea(parent)
    , m_buffer(buffer)
    , m_canvas(new QWidget)
{
    setObjectName(QStringLiteral("Image_Box"));
    setAccessibleName(QStringLiteral("已采图像"));
    // widgetResizable is off, so the scroll area keeps the canvas at the size relayout gives it.
    setWidget(m_canvas);
    setWidgetResizable(false);
    // The column count follows the viewport width, so there is nothing to scroll sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    buildMenu();
    if (buffer) {
        connect(buffer, &CaptureBuffer::reset, this, &ThumbnailStrip::relayout);
        connect(buffer, &CaptureBuffer::imageAdded, this, &ThumbnailStrip::relayout);
        connect(buffer, &CaptureBuffer::imageChanged, this, &ThumbnailStrip::relayout);
    }
}

void ThumbnailStrip::buildMenu()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("delimgpop"));
    // The handler is connected to triggered(bool), so the show-after-capture toggle receives the
    // checked state.
    auto add = [this](QMenu *menu, const char *name, const QString &text, auto handler) {
        QAction *action = menu->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        connect(action, &QAction::triggered, this, handler);
        return action;
    };
    // Returns an empty name when there is no buffer or m_selected is out of range, so the file
    // actions then do nothing.
    auto selectedFile = [this] {
        return m_buffer && m_selected >= 0 && m_selected < m_buffer->count() ? m_buffer->at(m_selected).fileName : QString();
    };
    m_magnifyAction = add(m_menu, "N19", QStringLiteral("放大查看图片"), [=, this] {
        if (const QString file = selectedFile(); !file.isEmpty())
            Q_EMIT magnifyRequested(file);
    });
    add(m_menu, "N46", QStringLiteral("另存到缓冲区"), [=, this] {
        if (const QString file = selectedFile(); !file.isEmpty())
            Q_EMIT saveToCacheRequested(file);
    });
    m_editAction = add(m_menu, "pop_AfterCapedCutX", QStringLiteral("图像处理"), [=, this] {
        if (const QString file = selectedFile(); !file.isEmpty())
            Q_EMIT editRequested(file);
    });
    // Magnify and edit stay disabled until the owner reports that they are available. The
    // magnifier flag also gates magnifying by double or middle click.
    setMagnifierAvailable(false);
    setEditorAvailable(false);
    add(m_menu, "N8", QStringLiteral("删除图片"), [this] {
        if (m_buffer)
            m_buffer->markDeleted(m_selected);
    });
    add(m_menu, "N13", QStringLiteral("还原图片"), [this] {
        if (m_buffer)
            m_buffer->restore(m_selected);
    });
    QMenu *slotMenu = m_menu->addMenu(QStringLiteral("发送到打印图片盒"));
    slotMenu->menuAction()->setObjectName(QStringLiteral("N16"));
    const char *slotNames[] = {"N17", "N21", "N31", "N41", "N51", "N61"};
    // Six actions send the selected image to slots 1 to 6. printSlotChosen is emitted only when
    // the buffer accepts the image.
    for (int slot = 1; slot <= 6; ++slot) {
        add(slotMenu, slotNames[slot - 1], QStringLiteral("打印图片盒[&%1]").arg(slot), [=, this] {
            if (m_buffer && m_buffer->sendToPrintSlot(m_selected, slot))
                Q_EMIT printSlotChosen(slot, m_buffer->at(m_selected).fileName);
        });
    }
    QAction *show = add(m_menu, "N_DisplayCapImg", QStringLiteral("采集图像后自动显示图像"), [this](bool on) {
        m_showAfterCapture = on;
        Q_EMIT showAfterCaptureToggled(on);
    });
    show->setCheckable(true);
    // The check mark is synced with m_showAfterCapture each time the menu opens.
    connect(m_menu, &QMenu::aboutToShow, this, [this, show] { show->setChecked(m_showAfterCapture); });
}

void ThumbnailStrip::setMagnifierAvailable(bool available)
{
    m_magnifierAvailable = available;
    m_magnifyAction->setEnabled(available);
}

void ThumbnailStrip::setEditorAvailable(bool available)
{
    m_editAction->setEnabled(available);
}

QImage ThumbnailStrip::markedDeleted(const QImage &picture)
{
    // The result is always thumbnail-sized: the input is stretched over the whole rect, and a null
    // input leaves a plain grey background.
    const QSize size(CaptureBuffer::thumbnailWidth, CaptureBuffer::thumbnailHeight);
    QImage marked(size, QImage::Format_RGB32);
    marked.fill(Qt::lightGray);
    QPainter painter(&marked);
    if (!picture.isNull())
        painter.drawImage(marked.rect(), picture);
    // Faded, crossed out, and labelled: plain at a glance.
    painter.fillRect(marked.rect(), QColor(255, 255, 255, 110));
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(220, 0, 0), 6));
    painter.drawLine(marked.rect().topLeft(), marked.rect().bottomRight());
    painter.drawLine(marked.rect().topRight(), marked.rect().bottomLeft());
    // The red banner is 24 pixels high and centred vertically, with its top at half the height
    // minus 12.
    const QRect banner(0, size.height() / 2 - 12, size.width(), 24);
    painter.fillRect(banner, QColor(220, 0, 0));
    painter.setPen(Qt::white);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(16);
    painter.setFont(font);
    painter.drawText(banner, Qt::AlignCenter, QStringLiteral("已删除"));
    painter.end();
    return marked;
}

void ThumbnailStrip::relayout()
{
    // Only direct child labels are deleted and rebuilt, so each relayout costs one label per
    // buffered image.
    qDeleteAll(m_canvas->findChildren<QLabel *>(Qt::FindDirectChildrenOnly));
    const int count = m_buffer ? m_buffer->count() : 0;
    const int stripWidth = viewport()->width();
    int bottom = 0;
    for (int i = 0; i < count; ++i) {
        const CapturedImage &image = m_buffer->at(i);
        auto *label = new QLabel(m_canvas);
        label->setObjectName(QStringLiteral("Tmyimage%1").arg(i + 1));
        label->setScaledContents(true);
        label->setPixmap(QPixmap::fromImage(
            image.deleted ? markedDeleted(m_deletedPicture.isNull() ? image.thumbnail : m_deletedPicture) : image.thumbnail));
        label->setToolTip(m_buffer->hint(i));
        label->setAccessibleName(m_buffer->hint(i));
        // The index is the buffer position at build time, and every change rebuilds the labels, so
        // it stays current.
        label->setProperty(indexProperty, i);
        const QPoint at = ThumbnailLayout::position(i, stripWidth);
        label->setGeometry(QRect(at, QSize(CaptureBuffer::thumbnailWidth, CaptureBuffer::thumbnailHeight)));
        label->installEventFilter(this);
        label->show();
        // The canvas height is the last row's y plus the 92-pixel cell: seven thumbnails in three
        // columns end at 184 + 92 = 276.
        bottom = qMax(bottom, at.y() + 92);
    }
    // The canvas is at least one cell wide, so a narrow viewport still shows one column.
    m_canvas->resize(qMax(stripWidth, 122), bottom);
    // Every relayout, including one caused by a resize, ends scrolled to the bottom row.
    scrollToNewest();
}

void ThumbnailStrip::scrollToNewest()
{
    // After the layout has settled, as the scroll range is only known then.
    QTimer::singleShot(0, this, [this] { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); });
}

void ThumbnailStrip::resizeEvent(QResizeEvent *event)
{
    QScrollArea::resizeEvent(event);
    relayout();
}

bool ThumbnailStrip::eventFilter(QObject *watched, QEvent *event)
{
    const QVariant index = watched->property(indexProperty);
    if (!index.isValid())
        return QScrollArea::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Enter:
        // Hovering selects the thumbnail, which is what the menu actions later use.
        m_selected = index.toInt();
        break;
    case QEvent::ContextMenu:
        m_selected = index.toInt();
        // Returning true consumes the event, so the label does not handle it as well.
        m_menu->popup(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonPress:
        // A double click, or a press of the middle button, magnifies the thumbnail instead of
        // starting a drag.
        if (event->type() == QEvent::MouseButtonDblClick
            || static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton) {
            m_selected = index.toInt();
            if (m_magnifierAvailable && m_buffer && m_selected < m_buffer->count())
                Q_EMIT magnifyRequested(m_buffer->at(m_selected).fileName);
            return true;
        }
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            // The global press point is compared with later moves of the same label.
            m_dragIndex = index.toInt();
            m_dragFrom = static_cast<QMouseEvent *>(event)->globalPosition().toPoint();
        }
        break;
    case QEvent::MouseMove:
        // A drag starts only from the label that was pressed, with the left button still held and
        // the drag distance reached. Resetting m_dragIndex afterwards lets one press start at most
        // one drag.
        if (m_dragIndex == index.toInt() && (static_cast<QMouseEvent *>(event)->buttons() & Qt::LeftButton)
            && (static_cast<QMouseEvent *>(event)->globalPosition().toPoint() - m_dragFrom).manhattanLength()
                   >= QApplication::startDragDistance()) {
            startDrag(m_dragIndex, static_cast<QLabel *>(watched));
            m_dragIndex = -1;
            return true;
        }
        break;
    case QEvent::MouseButtonRelease:
        // Releasing the button drops a pending drag.
        m_dragIndex = -1;
        break;
    default:
        break;
    }
    return QScrollArea::eventFilter(watched, event);
}

void ThumbnailStrip::startDrag(int index, QLabel *thumbnail)
{
    // Deleted or out-of-range images cannot be dragged.
    if (!m_buffer || index < 0 || index >= m_buffer->count() || m_buffer->at(index).deleted)
        return;
    // The image travels as its file, which the print-image boxes (and other programs)
    // take as a dropped file.
    auto data = new QMimeData;
    data->setUrls({QUrl::fromLocalFile(m_buffer->at(index).fileName)});
    // Owned by the strip: a capture during the drag rebuilds the thumbnails.
    auto drag = new QDrag(this);
    drag->setMimeData(data);
    if (!thumbnail->pixmap().isNull())
        drag->setPixmap(thumbnail->pixmap().scaled(QSize(96, 72), Qt::KeepAspectRatio));
    // CopyAction leaves the image in the buffer, and exec() blocks until the drag ends.
    drag->exec(Qt::CopyAction);
}

} // namespace sd
