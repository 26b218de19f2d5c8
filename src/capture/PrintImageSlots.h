#pragma once

#include <QImage>
#include <QObject>
#include <QString>

#include <array>

namespace sd {

// The six print-image slots of the shown examination, the one home of their state: the
// full-size picture of each slot (what the save writes as "rpt<N>.jpg" and the report
// prints) and the file it came from, when it came from one. Slots are numbered 1..6;
// other numbers are ignored. Widget-free; GUI thread.
class PrintImageSlots : public QObject
{
    Q_OBJECT

public:
    static constexpr int count = 6;
    using Images = std::array<QImage, count>;

    explicit PrintImageSlots(QObject *parent = nullptr);

    static bool isSlot(int slot) { return slot >= 1 && slot <= count; }

    QImage image(int slot) const;
    // The file the slot's picture was taken from; empty when empty or not from a file.
    QString source(int slot) const;
    bool isFilled(int slot) const { return !image(slot).isNull(); }

    // A null picture empties the slot.
    void setImage(int slot, const QImage &picture, const QString &source = {});
    // The picture of fileName; false (slot unchanged) when it is not a readable image.
    bool setFile(int slot, const QString &fileName);
    void clear(int slot);
    void clearAll();
    // A picture dragged from one slot to another: to takes it, from is emptied. False
    // (nothing changed) for the same slot, a bad number or an empty source slot.
    bool move(int from, int to);

    Images images() const;
    // The pictures of an opened record ("rpt1.jpg".."rpt6.jpg" read by the lifecycle).
    void setImages(const Images &pictures);

Q_SIGNALS:
    void changed(int slot);

private:
    struct Slot
    {
        QImage picture;
        QString source;
    };
    std::array<Slot, count> m_slots;
};

} // namespace sd
