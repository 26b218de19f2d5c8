#pragma once

#include "app/StationSteps.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace sd {

class HelperSupervisor;
class RunLog;

// The "退出" command without its window: asks, clears the room's marks whatever the
// answer, and on Yes saves, logs out, releases the lock, deletes empty records when
// configured, closes the sockets and ends the auxiliary programs. Steps of features
// that are not in the build are skipped with a log line, never reported as done.
class ShutdownSequence
{
public:
    struct Context
    {
        QString roomName;
        QString siteName;
        bool unsaved = false;
        bool recordCreatedSinceStart = false;
        bool deleteEmptyRecords = false;
        QStringList auxiliaryPrograms;
        // Window-side effects: stop the room-label timer, switch the file-transfer timer off.
        std::function<void()> stopRoomLabelTimer;
        std::function<void()> stopFileTransferTimer;
    };

    // Why the station ends without asking.
    enum class EndReason {
        // The connection watchdog gave up on the server: the station exits non-zero.
        ConnectionLost,
        // The desktop session ends (log-out, shutdown) or SIGTERM: the station exits 0.
        SessionEnd,
    };
    static constexpr int endBoundMs = 8000;

    ShutdownSequence(RunLog &log, HelperSupervisor &supervisor, const ShutdownSteps &steps);

    // Returns true when the station is to terminate (the user said Yes).
    bool run(const Context &context);

    // The end nobody is asked about. ConnectionLost ends the auxiliary programs first
    // (they must not outlive the station whatever the server does), then releases the
    // record lock, clears the room's marks and logs the user out. SessionEnd takes the
    // exit's order: marks, the save of an unsaved record created since start-up, log-out,
    // lock, sockets, auxiliary programs. The database steps may hang on a server that
    // does not answer: when the whole end takes longer than boundMs, onOverrun runs on
    // another thread (default: the process ends at once with exitCode(reason)).
    void endAtOnce(const Context &context, EndReason reason, int boundMs = endBoundMs,
                   std::function<void()> onOverrun = {});
    static int exitCode(EndReason reason) { return reason == EndReason::ConnectionLost ? 1 : 0; }

private:
    void skipped(const QString &title, const QString &what);
    void clearRoomMarks(const Context &context);
    void saveWhenNeeded(const Context &context);
    void markLoggedOut();
    void releaseRecordLock();
    void closeSockets(const Context &context);
    void endAuxiliaryPrograms(const Context &context);

    RunLog &m_log;
    HelperSupervisor &m_supervisor;
    const ShutdownSteps &m_steps;
};

} // namespace sd
