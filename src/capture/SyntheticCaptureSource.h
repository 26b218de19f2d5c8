#pragma once

#include "capture/FrameSlotBackend.h"

#include <QMutex>
#include <QSize>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace sd {

// A capture source without hardware: deterministic frames of any size made at a fixed
// pace on its own thread, as a device would deliver them. Tests and benchmarks drive
// the capture path with it; it keeps a journal of the calls made on it and takes
// injected faults.
//
// Threads: as CaptureBackend; the frame thread is started by initialise() and joined
// by stop(). The fault setters may be called from any thread.
class SyntheticCaptureSource final : public FrameSlotBackend
{
    Q_OBJECT

public:
    explicit SyntheticCaptureSource(QSize frameSize = QSize(768, 576), int intervalMs = 40,
                                    QObject *parent = nullptr);
    ~SyntheticCaptureSource() override;

    QString name() const override { return QStringLiteral("Synthetic"); }
    bool isTestSource() const override { return true; }

    // The picture of frame number sequence: a grey ramp, a bar whose position moves
    // with the sequence and the sequence number coded in the first row's bytes, so a
    // test can tell frames apart and check which one was filed.
    static QImage makeFrame(QSize size, quint64 sequence);
    // The sequence number coded by makeFrame (0 when the picture carries none).
    static quint64 sequenceOf(const QImage &image);

    // Faults. initialise() fails with error once it is set.
    void failInitialise(std::optional<Error> error);
    // While stalled the thread keeps running but delivers no frame (a hung device).
    // Once this returns, no frame made before it is published any more (a frame being
    // made at that moment is dropped), so a test that stalls the source knows that any
    // grab after it gets nothing new.
    void setStalled(bool stalled);
    // Emits sourceError with error (as a bus error would), which stops the source.
    void injectSourceError(const Error &error) { reportSourceError(error); }

    // "initialise", "stop", "grab 800", "freeze 1", ... in call order. Thread-safe.
    QStringList journal() const;

    Status showSettingsDialog(QWidget *parent) override;

protected:
    Status startSource() override;
    void stopSource() override;
    void journalCall(const QString &call) override { note(call); }

private:
    void run();
    void note(const QString &entry);

    const QSize m_frameSize;
    const int m_intervalMs;
    std::atomic<bool> m_stalled{false};
    std::optional<Error> m_initialiseError;

    std::thread m_thread;
    std::mutex m_wakeMutex;
    std::mutex m_publishMutex; // held from the stall check to the end of a publication
    std::condition_variable m_wake;
    bool m_quit = false;
    quint64 m_made = 0;

    mutable QMutex m_journalMutex;
    QStringList m_journal;

};

} // namespace sd
