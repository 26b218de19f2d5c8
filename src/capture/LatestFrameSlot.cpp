/*
 * Passes frames from a device thread to the GUI through one slot guarded by one mutex. publish()
 * counts a drop when the frame it replaces was never read, and latest() marks the frame as read.
 * The clock starts at construction, so arrival times are milliseconds since then.
 */
#include "capture/LatestFrameSlot.h"

#include <QMutexLocker>

namespace sd {

LatestFrameSlot::LatestFrameSlot()
{
    m_clock.start();
}

quint64 LatestFrameSlot::publish(QImage image)
{
    QMutexLocker lock(&m_mutex);
    // The first publish finds m_read true from its initial value, so nothing is counted as
    // dropped.
    if (!m_read)
        ++m_dropped;
    m_frame.image = std::move(image);
    m_frame.sequence = ++m_sequence;
    m_frame.arrivedMs = m_clock.elapsed();
    m_read = false;
    return m_sequence;
}

CaptureFrame LatestFrameSlot::latest() const
{
    QMutexLocker lock(&m_mutex);
    m_read = true;
    return m_frame;
}

quint64 LatestFrameSlot::sequence() const
{
    QMutexLocker lock(&m_mutex);
    return m_sequence;
}

quint64 LatestFrameSlot::dropped() const
{
    QMutexLocker lock(&m_mutex);
    return m_dropped;
}

void LatestFrameSlot::clear()
{
    QMutexLocker lock(&m_mutex);
    m_frame = CaptureFrame{};
    // A cleared slot counts as read, so the first publish after a stop is not counted as a drop.
    m_read = true;
}

} // namespace sd
