#pragma once

#include "core/Result.h"

#include <QString>

#include <functional>

namespace sd {

// The start-up steps that belong to features other than the main window (database,
// login, record lifecycle). Whoever provides a feature fills its hook; an empty hook
// means the feature is not part of this build: the step is skipped and the run-time log
// says so. Hooks run on the GUI thread in the order of StationStartup.
struct StartupSteps
{
    // Creates the login window (not shown yet).
    std::function<void()> createLoginWindow;
    // The data module opens the database connections. A failure ends the program after
    // "数据连接失败!".
    std::function<Status()> openDatabase;
    // Creates the windows that live for the whole run.
    std::function<void()> createLongLivedWindows;
    // Runs the login modally and fills the user record. Returns the user's name, or an
    // error (Cancelled when the user leaves): the program then ends.
    std::function<Result<QString>()> login;
    // Three seconds after the window is shown: a new record as by "新病例(采集+写报告)".
    std::function<void()> createFirstRecord;
};

// The shutdown steps that belong to other features, run by ShutdownSequence.
struct ShutdownSteps
{
    // sp_cleareCapAndWriteStatus for the room: clears its capture and writing marks.
    std::function<Status(const QString &roomName)> clearRoomMarks;
    // Saves the shown record (called only when it is unsaved and was created since start).
    std::function<Status()> saveRecord;
    // csdoctor "Logined" = false for the user.
    std::function<Status()> markLoggedOut;
    // Releases this station's lock on the shown record.
    std::function<Status()> releaseRecordLock;
    // "DeleteEmptyBingLI": deletes this room's empty records.
    std::function<Status(const QString &roomName)> deleteEmptyRecords;
    // Closes the call-system, file-transfer and room-screen sockets and the UDP client.
    std::function<void()> closeSockets;
};

} // namespace sd
