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

    ShutdownSequence(RunLog &log, HelperSupervisor &supervisor, const ShutdownSteps &steps);

    // Returns true when the station is to terminate (the user said Yes).
    bool run(const Context &context);

private:
    void skipped(const QString &title, const QString &what);

    RunLog &m_log;
    HelperSupervisor &m_supervisor;
    const ShutdownSteps &m_steps;
};

} // namespace sd
