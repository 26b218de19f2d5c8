#pragma once

#include "capture/CaptureFrame.h"
#include "capture/VideoRecording.h"
#include "core/Result.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;

namespace sd {

// What every capture back end (card type) offers the station: live frames for the
// preview, one still frame on request, freeze, its settings dialog and one teardown.
//
// Threads: every method is called on the GUI thread. Signals are emitted on the GUI
// thread (back ends with device threads cross over with queued calls). A back end's
// device thread never touches widgets, the database or examination files.
// Ownership: the station owns the back end (std::unique_ptr, or a QObject parent);
// frames handed out are deep copies the receiver owns.
// Lifetime: stop() ends the device thread and releases the device; it is idempotent
// and the destructor calls it. After stop(): no signal is emitted, latestFrame() is
// null, grab() fails with CaptureStopped, and initialise() may start the source again.
class CaptureBackend : public QObject
{
    Q_OBJECT

public:
    using GrabDone = std::function<void(Result<CaptureFrame>)>;

    explicit CaptureBackend(QObject *parent = nullptr) : QObject(parent) {}
    ~CaptureBackend() override = default;

    // Name for logs and messages ("GStreamer", "演示", ...).
    virtual QString name() const = 0;
    // True when the frames come from a test or file source rather than a capture device;
    // the preview then carries the mark "测试信号".
    virtual bool isTestSource() const { return false; }

    // Opens the device and starts delivering frames. Failing here leaves the back end
    // stopped (the video-ready flag of the station is then 0).
    virtual Status initialise() = 0;
    // True between a successful initialise() and stop().
    virtual bool isRunning() const = 0;
    // For the log after initialise(), successful or not: what the source was started with
    // (one line each), and the corrections made to stored choices that no longer fit the
    // devices present (a warning each). Empty for back ends that have nothing to say.
    virtual QStringList startNotes() const { return {}; }
    virtual QStringList corrections() const { return {}; }

    // The newest frame, or a null frame before the first one and after stop().
    virtual CaptureFrame latestFrame() const = 0;

    // Asks for the first frame that arrives after this call. done runs exactly once,
    // on the GUI thread, never inside grab() itself: with that frame, or with
    // CaptureTimeout when none came within timeoutMs, CaptureStopped when the source
    // stops first, or CaptureNotReady when it is not running. A frozen source answers
    // with the frozen frame (freezing shows the user exactly what a capture will keep).
    // An old frame is never handed out as new.
    virtual void grab(int timeoutMs, GrabDone done) = 0;

    // Holds the preview on the current frame (no frameArrived while frozen).
    virtual void setFrozen(bool frozen) = 0;
    virtual bool isFrozen() const = 0;

    // The back end's settings dialog, modal; NotImplemented when it has none.
    virtual Status showSettingsDialog(QWidget *parent)
    {
        Q_UNUSED(parent);
        return makeError(ErrorCode::NotImplemented, name() + QStringLiteral(": no settings dialog"));
    }

    // Starts recording the live video into fileName (an existing file of the caller's,
    // overwritten) while the preview goes on. NotImplemented for sources that cannot
    // record, CaptureNotReady when not running.
    virtual Result<std::shared_ptr<VideoRecording>> startRecording(const QString &fileName,
                                                                   const RecordingOptions &options)
    {
        Q_UNUSED(fileName);
        Q_UNUSED(options);
        return makeError(ErrorCode::NotImplemented, name() + QStringLiteral(": no recording"));
    }

    // Signals the device thread, joins it, releases the device and fails pending grabs
    // with CaptureStopped. Safe to call twice and before initialise().
    virtual void stop() = 0;

Q_SIGNALS:
    // A new frame is in latestFrame() (only the newest counts; several arrivals may be
    // reported by one signal's sequence).
    void frameArrived(quint64 sequence);
    // The source failed while running (bus error, device unplugged); it is stopped.
    void sourceError(const sd::Error &error);
};

} // namespace sd
