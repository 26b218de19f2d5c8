#pragma once

#include "core/Result.h"

#include <QImage>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>

namespace sd {

// One captured image of the current examination as the buffer shows it.
struct CapturedImage
{
    QString fileName;     // full path of the "c*.jpg" file
    QImage thumbnail;     // about 120 x 90, decoded at reduced scale
    bool deleted = false; // deletion mark: the file is removed at the next save
    int printSlot = 0;    // 1..6 while sent to that report slot by the menu, else 0
};

// The capture buffer: the thumbnails of the current examination's captured images in
// capture order, with a capacity ("/config/Capture" "capcont"). Captures are refused
// when it is full; rebuilding it from a folder that holds more images raises the
// capacity. Logic only (the thumbnail strip renders it). GUI thread.
class CaptureBuffer : public QObject
{
    Q_OBJECT

public:
    static constexpr int thumbnailWidth = 120;
    static constexpr int thumbnailHeight = 90;

    explicit CaptureBuffer(int capacity = 40, QObject *parent = nullptr);

    int capacity() const { return m_capacity; }
    int count() const { return int(m_images.size()); }
    bool isFull() const { return count() > m_capacity - 1; }
    const CapturedImage &at(int index) const { return m_images.at(index); }
    // The examination folder the buffer was last rebuilt from.
    QString folder() const { return m_folder; }

    // Appends a captured image; the index, or -1 when the buffer is full.
    int append(const QString &fileName, const QImage &thumbnail);

    // Empties the buffer and fills it from folder: the files "c*.jpg" whose name goes on
    // with a digit (letters without case; report images rpt*.jpg, "CeLiang.jpg" and other
    // files are not captures) in name order,
    // which is capture order within a day. Thumbnails are decoded in parallel at
    // reduced scale. A file that cannot be decoded keeps its place with an empty
    // thumbnail (it is still the examination's file). A folder that does not exist
    // gives an empty buffer.
    void reload(const QString &folder);
    void clear();

    // "第 n 幅", "未打印" / "打印[n]", and the hint "第 n 幅,未打印" (with ",已删除(保存时删除)"
    // while the deletion mark is set).
    QString numCaption(int index) const;
    QString printCaption(int index) const;
    QString hint(int index) const;
    static QString deletedHint();
    // The status bar's count text, "共 n 幅".
    QString countText() const;

    // "删除图片": sets the deletion mark.
    void markDeleted(int index);
    // "还原图片": reloads the thumbnail from the file and clears the deletion mark, so
    // that the image survives the next save.
    bool isMarkedDeleted(int index) const { return valid(index) && m_images.at(index).deleted; }
    void restore(int index);
    // Files whose deletion mark is set (the save deletes them).
    QStringList markedForDeletion() const;
    // The images that stay after the next save: count() less those marked for deletion.
    int keptCount() const;

    // "发送到打印图片盒": the image becomes the one of report slot 1..6; an image that
    // held that slot before goes back to "未打印". False for a bad index or slot.
    bool sendToPrintSlot(int index, int slot);
    // The report slots as they are now: sources[N-1] is the file slot N shows (empty
    // when empty or not from a file). Every image shows the slot that holds its file, or
    // "未打印"; used after a slot is filled, moved or cleared elsewhere. An image in
    // several boxes keeps the one it was last sent to while that box still shows it.
    void matchPrintSlots(const std::array<QString, 6> &sources);

    // The thumbnail of a file, decoded at the smallest scale that still covers
    // 120 x 90 and scaled to it.
    static Result<QImage> loadThumbnail(const QString &fileName);
    static bool isCaptureFileName(const QString &name);

Q_SIGNALS:
    // The whole buffer changed (rebuilt or cleared).
    void reset();
    void imageAdded(int index);
    // Captions, marks or thumbnail of one image changed.
    void imageChanged(int index);

private:
    bool valid(int index) const { return index >= 0 && index < count(); }

    int m_capacity;
    QString m_folder;
    QList<CapturedImage> m_images;
};

} // namespace sd
