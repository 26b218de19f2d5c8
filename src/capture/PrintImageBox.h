#pragma once

#include <QLabel>
#include <QPoint>
#include <QPointer>

class QMenu;
class QMimeData;

namespace sd {

class PrintImageSlots;

// One print-image box `img_rpt<N>` ("图片[ N ]"): renders its slot of PrintImageSlots,
// takes pictures dropped on it (a captured image from the thumbnail strip, another box
// — a move that empties that box —, or an image file from the desktop), and starts a
// drag of its own picture. A click marks it and asks for the captured-image tab; the
// right button opens `Pop_PrintImg` ("清除"). The slot state lives in PrintImageSlots;
// the box holds none of its own.
class PrintImageBox : public QLabel
{
    Q_OBJECT

public:
    // The drag format naming the source box ("1".."6").
    static QString slotMimeType();
    static const QString &hint();

    PrintImageBox(PrintImageSlots *printSlots, int slot, QWidget *parent = nullptr);

    int slot() const { return m_slot; }
    QString caption() const;
    QMenu *menu() const { return m_menu; }
    // A marked box shows a red frame (the one clicked last).
    void setMarked(bool marked);
    bool isMarked() const { return m_marked; }

    // Applies a drop of data on this box; true when the slot took a picture. Public so
    // that the drop rules are testable without a drag session.
    bool dropData(const QMimeData *data);

Q_SIGNALS:
    // The box took a picture by a drop (the record counts as edited). fromSlot is the
    // box it was moved from, 0 otherwise; fileName the file it came from, if any.
    void pictureDropped(int slot, int fromSlot, const QString &fileName);
    void clicked(int slot);
    // "清除" emptied the box.
    void cleared(int slot);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool accepts(const QMimeData *data) const;
    void render();

    QPointer<PrintImageSlots> m_slots;
    int m_slot;
    QMenu *m_menu = nullptr;
    QPoint m_pressAt;
    bool m_pressed = false;
    bool m_marked = false;
};

} // namespace sd
