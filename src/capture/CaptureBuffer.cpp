/*
 * Holds the current examination's captured images in capture order: each has a file name, a
 * thumbnail, a deletion mark and a report print slot. Every change is announced through reset,
 * imageAdded or imageChanged, so a view can follow without polling. reload() and clear() rebuild
 * the whole list, and append() adds one capture while there is room. markDeleted() and restore()
 * toggle the mark that the save reads back through markedForDeletion(). sendToPrintSlot() and
 * matchPrintSlots() keep each image's printSlot in step with the six report boxes.
 */
#include "capture/CaptureBuffer.h"

#include "capture/JpegCodec.h"

#include <QDir>

#include <algorithm>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentMap>

namespace sd {

CaptureBuffer::CaptureBuffer(int capacity, QObject *parent)
    : QObject(parent)
    , m_capacity(qMax(capacity, 1))
{
}

int CaptureBuffer::append(const QString &fileName, const QImage &thumbnail)
{
    // With capacity 40, the 41st append returns -1 and emits nothing.
    if (isFull())
        return -1;
    m_images.append(CapturedImage{fileName, thumbnail, false, 0});
    const int index = count() - 1;
    Q_EMIT imageAdded(index);
    return index;
}

// Examples: "c0123.JPG" passes. "c.jpg" fails the length test (5 characters), and "cx1.jpg" fails
// the digit test.
bool CaptureBuffer::isCaptureFileName(const QString &name)
{
    // Every capture path names its files "c" + digits; the digit keeps the measurement
    // picture "CeLiang.jpg" of the same folder out (a case-blind "c*.jpg" took it in).
    return name.size() > 5 && name.startsWith(QLatin1Char('c'), Qt::CaseInsensitive) && name.at(1).isDigit()
           && name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
}

Result<QImage> CaptureBuffer::loadThumbnail(const QString &fileName)
{
    const QSize size(thumbnailWidth, thumbnailHeight);
    // The target size goes to the decoder so it can decode at reduced scale before the exact
    // resize below.
    Result<QImage> decoded = JpegCodec::decodeFile(fileName, size);
    if (!decoded.ok())
        return decoded;
    // IgnoreAspectRatio stretches every thumbnail to exactly 120 x 90. For example, a 720 x 576
    // frame loses its 5:4 proportions rather than being letterboxed.
    return decoded.value().scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

void CaptureBuffer::reload(const QString &folder)
{
    // The folder is stored even when empty or missing, and the old images are dropped before
    // scanning.
    m_folder = folder;
    m_images.clear();
    QStringList names;
    if (!folder.isEmpty()) {
        const QDir dir(folder);
        for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
            if (isCaptureFileName(name))
                names.append(dir.filePath(name));
        }
    }
    // Capacity only grows. A folder with 55 captures under capacity 40 raises it to 55, so
    // isFull() is true right after the reload and the next capture is refused.
    if (names.size() > m_capacity)
        m_capacity = int(names.size());
    // blockingMapped decodes on the global thread pool but returns results in input order, so
    // thumbnails.at(i) belongs to names.at(i). A failed decode yields a null QImage.
    const QList<QImage> thumbnails = QtConcurrent::blockingMapped<QList<QImage>>(
        names, [](const QString &fileName) { return loadThumbnail(fileName).valueOr(QImage()); });
    m_images.reserve(names.size());
    for (qsizetype i = 0; i < names.size(); ++i)
        m_images.append(CapturedImage{names.at(i), thumbnails.at(i), false, 0});
    Q_EMIT reset();
}

void CaptureBuffer::clear()
{
    m_images.clear();
    m_folder.clear();
    Q_EMIT reset();
}

QString CaptureBuffer::numCaption(int index) const
{
    return QStringLiteral("第 %1 幅").arg(index + 1);
}

QString CaptureBuffer::printCaption(int index) const
{
    // An invalid index reads as unprinted instead of failing.
    if (!valid(index) || m_images.at(index).printSlot == 0)
        return QStringLiteral("未打印");
    return QStringLiteral("打印[%1]").arg(m_images.at(index).printSlot);
}

QString CaptureBuffer::hint(int index) const
{
    QString text = numCaption(index) + QLatin1Char(',') + printCaption(index);
    if (isMarkedDeleted(index))
        text += deletedHint();
    return text;
}

QString CaptureBuffer::deletedHint()
{
    return QStringLiteral(",已删除(保存时删除)");
}

int CaptureBuffer::keptCount() const
{
    return int(std::count_if(m_images.begin(), m_images.end(), [](const CapturedImage &image) { return !image.deleted; }));
}

QString CaptureBuffer::countText() const
{
    return QStringLiteral("共 %1 幅").arg(count());
}

void CaptureBuffer::markDeleted(int index)
{
    if (!valid(index))
        return;
    m_images[index].deleted = true;
    Q_EMIT imageChanged(index);
}

void CaptureBuffer::restore(int index)
{
    if (!valid(index))
        return;
    CapturedImage &image = m_images[index];
    image.deleted = false;
    // A file that no longer decodes leaves a null thumbnail, but the mark is still cleared.
    image.thumbnail = loadThumbnail(image.fileName).valueOr(QImage());
    Q_EMIT imageChanged(index);
}

QStringList CaptureBuffer::markedForDeletion() const
{
    QStringList files;
    for (const CapturedImage &image : m_images) {
        if (image.deleted)
            files.append(image.fileName);
    }
    return files;
}

bool CaptureBuffer::sendToPrintSlot(int index, int slot)
{
    // Slots 1..6 correspond to the six report boxes. Slot 0 means "none", so it is rejected here
    // rather than used to clear a slot.
    if (!valid(index) || slot < 1 || slot > 6)
        return false;
    // Taking a slot evicts its previous holder. For example, sending image 3 to slot 2 while image
    // 0 holds it resets image 0 to 0, and both emit imageChanged.
    for (int i = 0; i < count(); ++i) {
        if (i != index && m_images.at(i).printSlot == slot) {
            m_images[i].printSlot = 0;
            Q_EMIT imageChanged(i);
        }
    }
    m_images[index].printSlot = slot;
    Q_EMIT imageChanged(index);
    return true;
}

void CaptureBuffer::matchPrintSlots(const std::array<QString, 6> &sources)
{
    // Compared as cleaned absolute paths: no file-system look-ups per image.
    std::array<QString, 6> cleaned;
    // An empty source stays empty, so the isEmpty test below keeps it from matching any image.
    for (size_t i = 0; i < sources.size(); ++i)
        cleaned[i] = sources[i].isEmpty() ? QString() : QDir::cleanPath(QFileInfo(sources[i]).absoluteFilePath());
    for (int i = 0; i < count(); ++i) {
        const QString file = QDir::cleanPath(QFileInfo(m_images.at(i).fileName).absoluteFilePath());
        // An image shown in several boxes (filled into one, then sent to another) keeps
        // the box it was sent to last while that box still shows it.
        const int current = m_images.at(i).printSlot;
        int slot = 0;
        // The current slot wins if its box still shows this file. Only otherwise are slots 1..6
        // scanned in order, and the first match is taken. For example, an image in slot 4 whose
        // file also fills slot 2 stays at 4; once box 4 is cleared it moves to 2.
        if (current >= 1 && current <= int(cleaned.size()) && cleaned[size_t(current - 1)] == file)
            slot = current;
        for (size_t candidate = 0; candidate < cleaned.size() && slot == 0; ++candidate) {
            if (!cleaned[candidate].isEmpty() && cleaned[candidate] == file)
                slot = int(candidate) + 1;
        }
        // Signals are emitted only for images whose slot actually changed.
        if (m_images.at(i).printSlot != slot) {
            m_images[i].printSlot = slot;
            Q_EMIT imageChanged(i);
        }
    }
}

} // namespace sd
