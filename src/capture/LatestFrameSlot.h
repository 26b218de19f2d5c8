#pragma once

#include "capture/CaptureFrame.h"

#include <QElapsedTimer>
#include <QMutex>

namespace sd {

// The bounded hand-off between a device thread and the GUI: it holds only the newest
// frame. publish() replaces whatever is there (an unread frame is dropped and counted,
// the device never waits for the GUI); latest() copies it out under the lock (QImage is
// implicitly shared, so the copy is cheap and the pixels stay valid after the next
// publish). Thread-safe.
class LatestFrameSlot
{
public:
    LatestFrameSlot();

    // Stores image (which must already own its pixels) as the newest frame; returns its
    // sequence number.
    quint64 publish(QImage image);
    CaptureFrame latest() const;
    quint64 sequence() const;
    // Frames replaced before anybody read them.
    quint64 dropped() const;
    // Forgets the frame (the sequence keeps counting), e.g. when the source stops, so
    // that no later reader gets a frame of an earlier run.
    void clear();

private:
    mutable QMutex m_mutex;
    CaptureFrame m_frame;
    quint64 m_sequence = 0;
    quint64 m_dropped = 0;
    mutable bool m_read = true;
    QElapsedTimer m_clock;
};

} // namespace sd
