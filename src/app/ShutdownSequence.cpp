/*
 * Runs the station's exit steps in a fixed order, each through an optional hook in ShutdownSteps;
 * a missing hook is logged as a warning naming the action instead. run asks the user first and
 * then runs the normal order. endAtOnce does not ask and picks one of two orders by reason, under
 * a deadline that calls onOverrun if the steps take longer than boundMs. A failing hook is logged
 * as an error and the later steps still run.
 */
#include "app/ShutdownSequence.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "platform/HelperSupervisor.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace sd {

namespace {

const QString notInBuild = QStringLiteral("功能未接入,未执行: ");

} // namespace

ShutdownSequence::ShutdownSequence(RunLog &log, HelperSupervisor &supervisor, const ShutdownSteps &steps)
    : m_log(log)
    , m_supervisor(supervisor)
    , m_steps(steps)
{
}

void ShutdownSequence::skipped(const QString &title, const QString &what)
{
    m_log.warning(title, notInBuild + what);
}

bool ShutdownSequence::run(const Context &context)
{
    const bool confirmed = Messages::question(QStringLiteral("真的要退出吗?"), QStringLiteral("退出"), true);

    // The room's marks are cleared even when the user stays: the answer only decides
    // whether the station ends.
    clearRoomMarks(context);
    if (!confirmed)
        return false;

    // After confirmation the order is: stop the label timer, save, log out, unlock the record,
    // optionally delete empty records, close sockets, and end helper programs last.
    if (context.stopRoomLabelTimer)
        context.stopRoomLabelTimer();
    saveWhenNeeded(context);
    markLoggedOut();
    releaseRecordLock();

    if (context.deleteEmptyRecords) {
        m_log.add(QStringLiteral("删除空病例"), QStringLiteral("删除空病例开始"));
        if (m_steps.deleteEmptyRecords) {
            // A failed deletion is logged and the exit goes on; the summary line below is logged
            // whether or not the hook exists.
            Status deleted = m_steps.deleteEmptyRecords(context.roomName);
            if (!deleted)
                m_log.error(QStringLiteral("删除空病例"), deleted.error().logText());
        } else {
            skipped(QStringLiteral("删除空病例"), QStringLiteral("DeleteEmptyBingLI ") + context.roomName);
        }
        m_log.add(QStringLiteral("mainform"),
                  QStringLiteral("Function:DeleteEmptyBingLi(删除空病例)->*var WorkRoomName=") + context.roomName
                      + QStringLiteral("临时变量var opened_Sitename=") + context.siteName);
    }

    closeSockets(context);
    endAuxiliaryPrograms(context);
    return true;
}

void ShutdownSequence::endAtOnce(const Context &context, EndReason reason, int boundMs, std::function<void()> onOverrun)
{
    const int code = exitCode(reason);
    // The default exits through std::_Exit with the reason's code, skipping destructors and atexit
    // handlers, so a hung step cannot hold the process.
    if (!onOverrun)
        onOverrun = [code] { std::_Exit(code); };
    m_log.add(QStringLiteral("退出"), reason == EndReason::ConnectionLost ? QStringLiteral("连接检测失败,程序结束")
                                                                          : QStringLiteral("会话结束,程序结束"));
    // The deadline runs on its own thread: the GUI thread may be stuck in a statement.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // The thread uses mutex, finished and done by reference; they stay valid because join below
    // waits for it before this function returns.
    std::thread deadline([&] {
        std::unique_lock<std::mutex> lock(mutex);
        // With a predicate, wait_for returns false only when boundMs passes without done, and
        // wakeups without done are waited out again.
        if (!finished.wait_for(lock, std::chrono::milliseconds(boundMs), [&] { return done; }))
            onOverrun();
    });

    // On a lost connection, helper programs are ended first and there is no save and no socket
    // close; the session-end order is run's order without the question and the empty-record
    // deletion.
    if (reason == EndReason::ConnectionLost) {
        endAuxiliaryPrograms(context);
        releaseRecordLock();
        clearRoomMarks(context);
        markLoggedOut();
    } else {
        clearRoomMarks(context);
        if (context.stopRoomLabelTimer)
            context.stopRoomLabelTimer();
        saveWhenNeeded(context);
        markLoggedOut();
        releaseRecordLock();
        closeSockets(context);
        endAuxiliaryPrograms(context);
    }

    {
        // Setting done under the mutex keeps the waiting thread from missing it between testing
        // the predicate and sleeping.
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_all();
    deadline.join();
}

void ShutdownSequence::clearRoomMarks(const Context &context)
{
    const QString marksTitle = QStringLiteral("清除诊室工作状态");
    if (m_steps.clearRoomMarks) {
        m_log.add(marksTitle, QStringLiteral("执行存储过程:sp_cleareCapAndWriteStatus ") + context.roomName);
        Status cleared = m_steps.clearRoomMarks(context.roomName);
        if (!cleared)
            m_log.error(marksTitle, cleared.error().logText());
    } else {
        skipped(marksTitle, QStringLiteral("sp_cleareCapAndWriteStatus ") + context.roomName);
    }
}

void ShutdownSequence::saveWhenNeeded(const Context &context)
{
    // Saves only a record that has unsaved changes and was created since start-up; otherwise
    // nothing happens, not even a log line.
    if (!context.unsaved || !context.recordCreatedSinceStart)
        return;
    if (m_steps.saveRecord) {
        Status saved = m_steps.saveRecord();
        if (!saved)
            m_log.error(QStringLiteral("保存病例"), saved.error().logText());
    } else {
        skipped(QStringLiteral("保存病例"), QStringLiteral("保存当前病例"));
    }
}

void ShutdownSequence::markLoggedOut()
{
    if (m_steps.markLoggedOut) {
        Status out = m_steps.markLoggedOut();
        if (!out)
            m_log.error(QStringLiteral("用户退出"), out.error().logText());
    } else {
        skipped(QStringLiteral("用户退出"), QStringLiteral("csdoctor Logined=false"));
    }
}

void ShutdownSequence::releaseRecordLock()
{
    if (m_steps.releaseRecordLock) {
        Status released = m_steps.releaseRecordLock();
        if (!released)
            m_log.error(QStringLiteral("病例解锁"), released.error().logText());
    } else {
        skipped(QStringLiteral("病例解锁"), QStringLiteral("释放当前病例的锁"));
    }
}

void ShutdownSequence::closeSockets(const Context &context)
{
    // The four socket lines are logged even without a closeSockets hook; the file transfer timer
    // is stopped last.
    if (m_steps.closeSockets)
        m_steps.closeSockets();
    const QString socketTitle = QStringLiteral("关闭socket");
    m_log.add(socketTitle, QStringLiteral("ClientSocket1.Active:=False"));
    m_log.add(socketTitle, QStringLiteral("ClientSocket_File.Active:=False"));
    m_log.add(socketTitle, QStringLiteral("ClientSocket_room.Active:=False"));
    m_log.add(socketTitle, QStringLiteral("IdUDPClient1.Active:=False"));
    if (context.stopFileTransferTimer)
        context.stopFileTransferTimer();
}

void ShutdownSequence::endAuxiliaryPrograms(const Context &context)
{
    m_log.add(QStringLiteral("终止后台进程"), QStringLiteral("开始终止后台进程"));
    m_supervisor.endLeftovers(context.auxiliaryPrograms);
    m_log.add(QStringLiteral("终止后台进程"), QStringLiteral("后台进程终止完成!"));
}

} // namespace sd
