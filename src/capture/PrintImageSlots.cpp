/*
 * Stores six slots in a zero-based array behind one-based slot numbers, so each accessor checks
 * isSlot and maps slot N to index N-1. Every write ends in setImage, which emits changed for the
 * slot it touched. clear, clearAll, move and setImages are all built on setImage, so listeners
 * stay current without any extra calls.
 */
#include "capture/PrintImageSlots.h"

#include <QImageReader>

namespace sd {

PrintImageSlots::PrintImageSlots(QObject *parent)
    : QObject(parent)
{
}

QImage PrintImageSlots::image(int slot) const
{
    return isSlot(slot) ? m_slots[slot - 1].picture : QImage();
}

QString PrintImageSlots::source(int slot) const
{
    return isSlot(slot) ? m_slots[slot - 1].source : QString();
}

void PrintImageSlots::setImage(int slot, const QImage &picture, const QString &source)
{
    if (!isSlot(slot))
        return;
    Slot &entry = m_slots[slot - 1];
    entry.picture = picture;
    // A null picture drops the source as well, so an empty slot never reports a file.
    entry.source = picture.isNull() ? QString() : source;
    Q_EMIT changed(slot);
}

bool PrintImageSlots::setFile(int slot, const QString &fileName)
{
    if (!isSlot(slot) || fileName.isEmpty())
        return false;
    QImageReader reader(fileName);
    // Auto-transform applies the file's orientation metadata, so the slot stores the picture
    // upright.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull())
        return false;
    setImage(slot, picture, fileName);
    return true;
}

void PrintImageSlots::clear(int slot)
{
    setImage(slot, QImage());
}

void PrintImageSlots::clearAll()
{
    for (int slot = 1; slot <= count; ++slot)
        clear(slot);
}

bool PrintImageSlots::move(int from, int to)
{
    if (!isSlot(from) || !isSlot(to) || from == to || !isFilled(from))
        return false;
    // The slot is copied because clear(from) follows. changed is emitted for the to slot first,
    // then for the from slot.
    const Slot moved = m_slots[from - 1];
    setImage(to, moved.picture, moved.source);
    clear(from);
    return true;
}

PrintImageSlots::Images PrintImageSlots::images() const
{
    Images pictures;
    for (int index = 0; index < count; ++index)
        pictures[index] = m_slots[index].picture;
    return pictures;
}

void PrintImageSlots::setImages(const Images &pictures)
{
    // changed is emitted for all six slots, and a null entry empties its slot.
    for (int index = 0; index < count; ++index)
        setImage(index + 1, pictures[index]);
}

} // namespace sd
