/*
 * Shows one print-image slot as a label and edits that slot only through the shared
 * PrintImageSlots, keeping no picture of its own. A drop goes through accepts() and then
 * dropData(), which moves a picture from another box, loads a dropped image file or takes raw
 * image data. The box redraws when the store emits changed for its slot number and when it is
 * resized. A left press records its point, and a move past the drag distance starts a drag that
 * carries only the slot number, which the receiving box's dropData turns into a move.
 */
#include "capture/PrintImageBox.h"

#include "capture/PrintImageSlots.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QUrl>

namespace sd {

namespace {

// The first local file among the data's URLs that reads as an image.
QString droppedImageFile(const QMimeData *data)
{
    // Non-local URLs are skipped, and a file counts only when it is a regular file whose format
    // QImageReader can name. The first match wins, so dropping several files fills the slot with
    // one of them.
    if (!data->hasUrls())
        return {};
    for (const QUrl &url : data->urls()) {
        if (!url.isLocalFile())
            continue;
        const QString file = url.toLocalFile();
        if (QFileInfo(file).isFile() && !QImageReader::imageFormat(file).isEmpty())
            return file;
    }
    return {};
}

} // namespace

QString PrintImageBox::slotMimeType()
{
    return QStringLiteral("application/x-sonodesk-print-slot");
}

const QString &PrintImageBox::hint()
{
    static const QString text = QStringLiteral("  请拖放图片到图片盒内，图片1-6将被打印到报告中！");
    return text;
}

PrintImageBox::PrintImageBox(PrintImageSlots *printSlots, int slot, QWidget *parent)
    : QLabel(parent)
    , m_slots(printSlots)
    , m_slot(slot)
{
    // The object name carries the slot number, so slot 3 becomes img_rpt3.
    setObjectName(QStringLiteral("img_rpt%1").arg(slot));
    setAccessibleName(caption());
    setToolTip(hint());
    setFrameShape(QFrame::Box);
    setAlignment(Qt::AlignCenter);
    setAcceptDrops(true);
    setMinimumSize(16, 12);

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("Pop_PrintImg"));
    QAction *clear = m_menu->addAction(QStringLiteral("清除"));
    clear->setObjectName(QStringLiteral("N_ClearPrtImg"));
    // Clearing an empty slot does nothing, so cleared is emitted only when a picture was removed;
    // the redraw itself comes from the store's changed signal.
    connect(clear, &QAction::triggered, this, [this] {
        if (!m_slots || !m_slots->isFilled(m_slot))
            return;
        m_slots->clear(m_slot);
        Q_EMIT cleared(m_slot);
    });
    if (m_slots) {
        // Every box listens to the same store, so each one filters changed by its own number. A
        // move from slot 2 to slot 5 emits changed twice and redraws both boxes.
        connect(m_slots, &PrintImageSlots::changed, this, [this](int changed) {
            if (changed == m_slot)
                render();
        });
    }
    render();
}

QString PrintImageBox::caption() const
{
    return QStringLiteral("图片[ %1 ]").arg(m_slot);
}

void PrintImageBox::setMarked(bool marked)
{
    m_marked = marked;
    setStyleSheet(marked ? QStringLiteral("QLabel { border: 2px solid red; }") : QString());
}

void PrintImageBox::render()
{
    const QImage picture = m_slots ? m_slots->image(m_slot) : QImage();
    if (picture.isNull()) {
        setPixmap(QPixmap());
        setText(caption());
        setToolTip(hint());
        return;
    }
    // The contents rect can be empty before layout, and expanding it to 1x1 keeps scaled() from
    // getting a zero size. KeepAspectRatio fits a 768x576 picture into a 200x100 box as 133x100.
    const QSize room = contentsRect().size().expandedTo(QSize(1, 1));
    setPixmap(QPixmap::fromImage(picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    const QString source = m_slots->source(m_slot);
    setToolTip(source.isEmpty() ? caption() : caption() + QStringLiteral(" ") + source);
}

void PrintImageBox::resizeEvent(QResizeEvent *event)
{
    QLabel::resizeEvent(event);
    // Only a filled box is redrawn on resize, because the caption text of an empty box needs no
    // rescaling.
    if (m_slots && m_slots->isFilled(m_slot))
        render();
}

bool PrintImageBox::accepts(const QMimeData *data) const
{
    if (!m_slots || !data)
        return false;
    // A slot drag is refused only on the box it started from, so dropping a picture back on its
    // own box leaves it in place.
    if (data->hasFormat(slotMimeType()))
        return data->data(slotMimeType()).toInt() != m_slot;
    return !droppedImageFile(data).isEmpty() || data->hasImage();
}

bool PrintImageBox::dropData(const QMimeData *data)
{
    if (!accepts(data))
        return false;
    if (data->hasFormat(slotMimeType())) {
        // The source is read before the move, because move() empties the from slot together with
        // its source.
        const int from = data->data(slotMimeType()).toInt();
        const QString source = m_slots->source(from);
        if (!m_slots->move(from, m_slot))
            return false;
        Q_EMIT pictureDropped(m_slot, from, source);
        return true;
    }
    if (const QString file = droppedImageFile(data); !file.isEmpty()) {
        if (!m_slots->setFile(m_slot, file))
            return false;
        // fromSlot 0 marks a picture that did not come from another box.
        Q_EMIT pictureDropped(m_slot, 0, file);
        return true;
    }
    const QImage picture = qvariant_cast<QImage>(data->imageData());
    if (picture.isNull())
        return false;
    // Raw image data has no file, so the slot's source stays empty.
    m_slots->setImage(m_slot, picture);
    Q_EMIT pictureDropped(m_slot, 0, QString());
    return true;
}

void PrintImageBox::dragEnterEvent(QDragEnterEvent *event)
{
    if (accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PrintImageBox::dragMoveEvent(QDragMoveEvent *event)
{
    if (accepts(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PrintImageBox::dropEvent(QDropEvent *event)
{
    if (dropData(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void PrintImageBox::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_pressAt = event->position().toPoint();
        Q_EMIT clicked(m_slot);
    }
    QLabel::mousePressEvent(event);
}

void PrintImageBox::mouseMoveEvent(QMouseEvent *event)
{
    // A drag needs a left press in this box that is still held, a filled slot and a Manhattan
    // distance of at least startDragDistance from the press point. Anything short of that goes to
    // QLabel.
    if (!m_pressed || !(event->buttons() & Qt::LeftButton) || !m_slots || !m_slots->isFilled(m_slot)
        || (event->position().toPoint() - m_pressAt).manhattanLength() < QApplication::startDragDistance()) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    // Clearing the flag means one press starts at most one drag.
    m_pressed = false;
    auto data = new QMimeData;
    data->setData(slotMimeType(), QByteArray::number(m_slot));
    auto drag = new QDrag(this);
    drag->setMimeData(data);
    if (!pixmap().isNull())
        drag->setPixmap(pixmap().scaled(QSize(96, 72), Qt::KeepAspectRatio));
    // exec() blocks until the drag ends. The receiving box performs the move through dropData, and
    // this box is redrawn by the changed signal it causes.
    drag->exec(Qt::MoveAction);
}

void PrintImageBox::contextMenuEvent(QContextMenuEvent *event)
{
    m_menu->popup(event->globalPos());
}

} // namespace sd
