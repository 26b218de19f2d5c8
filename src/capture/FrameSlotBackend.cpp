/*
 * Implements the frame slot of a capture back end. A subclass's source calls publishFrame, which
 * keeps the newest image in the slot and queues at most one notification. onFramePublished then
 * completes waiting grabs and emits frameArrived. A grab waits for a frame newer than the slot
 * held when it was asked. It fails on its timer, on stop, or at once when nothing can be grabbed,
 * and it always ends through finish.
 */
#include "capture/FrameSlotBackend.h"

#include <QMetaObject>
#include <QTimer>

namespace sd {

FrameSlotBackend::FrameSlotBackend(QObject *parent)
    : CaptureBackend(parent)
{
}

FrameSlotBackend::~FrameSlotBackend()
{
    // Subclasses stop in their own destructors (stopSource() is theirs); this only
    // drops what is left without calling back into a destroyed subclass.
    m_accepting = false;
    for (const auto &pending : m_pending)
        delete pending->timer;
    m_pending.clear();
}

Status FrameSlotBackend::initialise()
{
    if (m_running)
        return {};
    m_slot.clear();
    m_sequenceAtStart = m_slot.sequence();
    // Accepting is turned on before the source starts, so frames published during startSource are
    // kept.
    m_accepting = true;
    const Status started = startSource();
    if (!started.ok()) {
        m_accepting = false;
        // A failed start still calls stopSource, so a partly started source is torn down.
        stopSource();
        return started;
    }
    m_running = true;
    return {};
}

bool FrameSlotBackend::isRunning() const
{
    return m_running;
}

CaptureFrame FrameSlotBackend::latestFrame() const
{
    if (!m_running)
        return {};
    if (m_frozen)
        return m_frozenFrame;
    return m_slot.latest();
}

void FrameSlotBackend::grab(int timeoutMs, GrabDone done)
{
    journalCall(QStringLiteral("grab %1").arg(timeoutMs));
    auto pending = std::make_shared<PendingGrab>();
    pending->done = std::move(done);
    // No frame can come here: either the back end is not running, or it was frozen before any
    // frame arrived. The error code tells which.
    if (!m_running || (m_frozen && m_frozenFrame.isNull())) {
        const Error error = makeError(m_running ? ErrorCode::CaptureFailed : ErrorCode::CaptureNotReady,
                                      name() + QStringLiteral(": no frame to grab"));
        QMetaObject::invokeMethod(this, [this, pending, error] { finish(pending, error); }, Qt::QueuedConnection);
        return;
    }
    if (m_frozen) {
        const CaptureFrame frame = m_frozenFrame;
        QMetaObject::invokeMethod(this, [this, pending, frame] { finish(pending, frame); }, Qt::QueuedConnection);
        return;
    }
    // Only a frame published after this moment completes the grab: with the slot at sequence 7,
    // frame 8 does.
    pending->afterSequence = m_slot.sequence();
    pending->timer = new QTimer(this);
    pending->timer->setSingleShot(true);
    connect(pending->timer, &QTimer::timeout, this, [this, pending, timeoutMs] {
        m_pending.removeOne(pending);
        finish(pending, makeError(ErrorCode::CaptureTimeout,
                                  QStringLiteral("%1: no new frame within %2 ms").arg(name()).arg(timeoutMs)));
    });
    // Negative timeouts become 0, so the grab may fail on the next event-loop pass unless a newer
    // frame is handled first.
    pending->timer->start(qMax(timeoutMs, 0));
    m_pending.append(pending);
}

void FrameSlotBackend::setFrozen(bool frozen)
{
    journalCall(QStringLiteral("freeze %1").arg(frozen ? 1 : 0));
    if (frozen == m_frozen)
        return;
    // Freezing snapshots the newest frame; later grabs return that snapshot instead of waiting.
    m_frozenFrame = frozen ? m_slot.latest() : CaptureFrame{};
    m_frozen = frozen;
}

void FrameSlotBackend::stop()
{
    m_accepting = false;
    if (m_running || !m_pending.isEmpty()) {
        stopSource();
        m_running = false;
    }
    m_frozen = false;
    m_frozenFrame = {};
    m_slot.clear();
    failGrabs(makeError(ErrorCode::CaptureStopped, name() + QStringLiteral(": source stopped")));
}

void FrameSlotBackend::publishFrame(QImage image)
{
    // Frames after stop or before initialise, and null images, are dropped.
    if (!m_accepting.load(std::memory_order_acquire) || image.isNull())
        return;
    m_slot.publish(std::move(image));
    // One queued notification at a time: a slow GUI sees only the newest frame instead
    // of a growing queue of events.
    if (!m_notifyQueued.exchange(true))
        QMetaObject::invokeMethod(this, &FrameSlotBackend::onFramePublished, Qt::QueuedConnection);
}

void FrameSlotBackend::reportSourceError(const Error &error)
{
    QMetaObject::invokeMethod(
        this,
        [this, error] {
            if (!m_running)
                return;
            stop();
            Q_EMIT sourceError(error);
        },
        Qt::QueuedConnection);
}

void FrameSlotBackend::onFramePublished()
{
    // The flag is cleared first so that a frame published during this handling queues a new
    // notification.
    m_notifyQueued = false;
    if (!m_running)
        return;
    const CaptureFrame frame = m_slot.latest();
    if (frame.isNull())
        return;
    completeGrabs(frame);
    // Grabs that were waiting before a freeze still get live frames, but frameArrived is held back
    // while frozen.
    if (!m_frozen)
        Q_EMIT frameArrived(frame.sequence);
}

void FrameSlotBackend::completeGrabs(const CaptureFrame &frame)
{
    // Iterates a copy because finish runs callbacks while grabs are removed from the list.
    const auto pending = m_pending;
    for (const auto &grab : pending) {
        if (frame.sequence > grab->afterSequence) {
            m_pending.removeOne(grab);
            finish(grab, frame);
        }
    }
}

void FrameSlotBackend::failGrabs(const Error &error)
{
    const auto pending = m_pending;
    m_pending.clear();
    for (const auto &grab : pending)
        finish(grab, error);
}

void FrameSlotBackend::finish(std::shared_ptr<PendingGrab> grab, Result<CaptureFrame> result)
{
    if (grab->timer) {
        grab->timer->stop();
        grab->timer->deleteLater();
        grab->timer = nullptr;
    }
    // exchange clears done before calling it, so a grab's callback runs at most once even if
    // finish is reached again.
    if (GrabDone done = std::exchange(grab->done, nullptr))
        done(std::move(result));
}

} // namespace sd
