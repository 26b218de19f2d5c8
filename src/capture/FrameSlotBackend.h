#pragma once

#include "capture/CaptureBackend.h"
#include "capture/LatestFrameSlot.h"

#include <QList>
#include <QPointer>

#include <atomic>
#include <memory>

class QTimer;

namespace sd {

// The part every back end shares: the latest-frame slot, the queued hop to the GUI
// thread, pending grabs with their time-outs, and freeze. A back end implements
// startSource()/stopSource() and calls publishFrame() from its device thread.
class FrameSlotBackend : public CaptureBackend
{
    Q_OBJECT

public:
    explicit FrameSlotBackend(QObject *parent = nullptr);
    ~FrameSlotBackend() override;

    Status initialise() final;
    bool isRunning() const final;
    CaptureFrame latestFrame() const final;
    void grab(int timeoutMs, GrabDone done) final;
    void setFrozen(bool frozen) final;
    bool isFrozen() const final { return m_frozen; }
    void stop() final;

    // Frames published since start, and frames replaced before the GUI read them.
    quint64 framesPublished() const { return m_slot.sequence() - m_sequenceAtStart; }
    quint64 framesDropped() const { return m_slot.dropped(); }

protected:
    // Called on the GUI thread by initialise()/stop(). stopSource() must join the
    // device thread: after it returns publishFrame() is not called any more.
    virtual Status startSource() = 0;
    virtual void stopSource() = 0;

    // Any thread. image must own its pixels. Dropped while stopped.
    void publishFrame(QImage image);
    // Any thread: the running source failed. Reaches the GUI queued, stops the back end
    // and emits sourceError.
    void reportSourceError(const Error &error);
    // GUI thread: a call on the public interface ("grab 800", "freeze 1"), for back
    // ends that keep a call journal.
    virtual void journalCall(const QString &call) { Q_UNUSED(call); }

private:
    struct PendingGrab
    {
        quint64 afterSequence = 0;
        GrabDone done;
        QTimer *timer = nullptr;
    };

    void onFramePublished();
    void completeGrabs(const CaptureFrame &frame);
    void failGrabs(const Error &error);
    void finish(std::shared_ptr<PendingGrab> grab, Result<CaptureFrame> result);

    LatestFrameSlot m_slot;
    std::atomic<bool> m_accepting{false};
    std::atomic<bool> m_notifyQueued{false};
    bool m_running = false;
    bool m_frozen = false;
    CaptureFrame m_frozenFrame;
    quint64 m_sequenceAtStart = 0;
    QList<std::shared_ptr<PendingGrab>> m_pending;
};

} // namespace sd
