#pragma once

#include <QImage>
#include <QPointer>
#include <QScrollArea>

class QAction;
class QLabel;
class QMenu;

namespace sd {

class CaptureBuffer;

// The captured-image view ("已采图像"): the buffer's thumbnails, 120 x 90 on a grid of
// 122 x 92, numbered in their hints, with the pop-up menu `delimgpop`. The strip only
// renders the buffer and turns menu choices into buffer calls or signals; the main
// window wires the signals to the magnifier, image editor, cache and report slots.
// objectName "Image_Box"; the thumbnail under the mouse is the selected one
// (selectedIndex, the former Image_Box.Tag).
class ThumbnailStrip : public QScrollArea
{
    Q_OBJECT

public:
    explicit ThumbnailStrip(CaptureBuffer *buffer, QWidget *parent = nullptr);

    // The picture shown on a thumbnail marked for deletion (backimage/resyle.jpg when a
    // site has one, else the thumbnail itself); either way it carries the deletion
    // marker (markedDeleted), and the hint says so.
    void setDeletedPicture(const QImage &picture) { m_deletedPicture = picture; relayout(); }
    // The thumbnail of an image marked for deletion: picture crossed out in red under
    // the word "已删除".
    static QImage markedDeleted(const QImage &picture);
    // "放大查看图片", middle click and double click need the magnifier; "图像处理" the
    // image editor. Without them the menu items are disabled and the clicks do nothing.
    void setMagnifierAvailable(bool available);
    void setEditorAvailable(bool available);
    int selectedIndex() const { return m_selected; }
    QMenu *menu() const { return m_menu; }
    // "采集图像后自动显示图像" shows this state when the menu opens.
    void setShowAfterCapture(bool on) { m_showAfterCapture = on; }

    // Rebuilds the thumbnails from the buffer (`LayoutThumbnails`) and scrolls to the
    // newest.
    void relayout();

Q_SIGNALS:
    void magnifyRequested(const QString &fileName);          // "放大查看图片", middle click, double click (when available)
    void saveToCacheRequested(const QString &fileName);      // "另存到缓冲区"
    void editRequested(const QString &fileName);             // "图像处理"
    void printSlotChosen(int slot, const QString &fileName); // "打印图片盒[&1]".."[&6]"
    void showAfterCaptureToggled(bool on);                   // "采集图像后自动显示图像"

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildMenu();
    void scrollToNewest();
    // Drags a captured image (as its file) towards a print-image box.
    void startDrag(int index, QLabel *thumbnail);

    QPointer<CaptureBuffer> m_buffer;
    QWidget *m_canvas;
    QMenu *m_menu = nullptr;
    QImage m_deletedPicture;
    int m_selected = -1;
    int m_dragIndex = -1; // thumbnail pressed with the left button
    QPoint m_dragFrom;
    bool m_showAfterCapture = false;
    bool m_magnifierAvailable = false;
    QAction *m_magnifyAction = nullptr;
    QAction *m_editAction = nullptr;
};

} // namespace sd
