/*
 * Starts helper programs detached and ends them again, using pidfd handles and the Linux /proc
 * tree. startHelper pins each new child with a pidfd and stores it with its canonical path in
 * m_started. endLeftovers first signals those stored handles whose path is a target, then walks
 * /proc for processes of the same user that run a target, pinning each before it is checked and
 * signalled. isRunning makes the same two passes without signalling. forgetGone drops the handles
 * of exited processes before either pass reads m_started.
 */
#include "platform/ProcessHelperSupervisor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

namespace sd {

namespace {

int pidfdOpen(pid_t pid)
{
    // pidfd_open through syscall gives a descriptor that pins the process, or -1 when the process
    // is gone or may not be opened.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool pidfdSignal(int pidfd, int signal)
{
    // Signalling through the pidfd, not the pid, means a reused pid number cannot be hit; true
    // only when the kernel accepted the signal.
    return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

// Waits until the pinned process is gone (the pidfd turns readable).
bool waitGone(int pidfd, int milliseconds)
{
    pollfd entry{pidfd, POLLIN, 0};
    int result;
    // A pidfd polls readable once its process has exited; poll is restarted on EINTR so a signal
    // does not cut the grace wait short, and a result of 0 means the time ran out with the process
    // still there.
    do {
        result = ::poll(&entry, 1, milliseconds);
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

bool ownedByUs(pid_t pid)
{
    struct stat info = {};
    const QByteArray path = QFile::encodeName(QStringLiteral("/proc/%1").arg(pid));
    // The owner of /proc/<pid> is the process's user; a failed stat, as for a process that has
    // exited, counts as not ours.
    return ::stat(path.constData(), &info) == 0 && info.st_uid == ::getuid();
}

// Whether the pinned process is gone (its pidfd is readable).
bool gone(int pidfd)
{
    pollfd entry{pidfd, POLLIN, 0};
    // Zero timeout: a check that never waits.
    return ::poll(&entry, 1, 0) > 0;
}

// Both spellings of each program: as given (cleaned) and with links resolved.
QStringList targetPaths(const QStringList &programs)
{
    QStringList targets;
    for (const QString &program : programs) {
        // Absolute and cleaned but with links kept, e.g. ./bin/../helper run from /opt becomes
        // /opt/helper.
        const QString given = QDir::cleanPath(QFileInfo(program).absoluteFilePath());
        // canonicalFilePath resolves links and is empty when the file does not exist.
        const QString canonical = QFileInfo(program).canonicalFilePath();
        if (canonical.isEmpty())
            continue; // not there: nothing can run it
        targets.append(given);
        // Both spellings are kept so that a process matches whether its /proc exe shows the
        // resolved path or its command line shows the path as typed.
        if (canonical != given)
            targets.append(canonical);
    }
    return targets;
}

} // namespace

ProcessHelperSupervisor::ProcessHelperSupervisor(int graceMilliseconds)
    : m_graceMilliseconds(graceMilliseconds)
{
}

ProcessHelperSupervisor::~ProcessHelperSupervisor()
{
    // The helpers outlive the station object unless ended: only the handles go.
    for (const Started &started : std::as_const(m_started))
        ::close(started.pidfd);
}

Status ProcessHelperSupervisor::startHelper(const QString &program, const QStringList &arguments,
                                            const QString &workingFolder)
{
    // Checked first so that QProcess is never asked to start a path that cannot run.
    if (!QFileInfo(program).isExecutable())
        return makeError(ErrorCode::ProcessFailed, program + QStringLiteral(": not an executable file"));
    qint64 pid = 0;
    if (!QProcess::startDetached(program, arguments, workingFolder, &pid))
        return makeError(ErrorCode::ProcessFailed, program);
    // Pinned at once: whatever the helper execs into later, this handle names it.
    const int pidfd = pid > 0 ? pidfdOpen(static_cast<pid_t>(pid)) : -1;
    // A helper whose pid could not be pinned still runs but is not remembered; only the /proc scan
    // can find it later.
    if (pidfd >= 0)
        m_started.append({QFileInfo(program).canonicalFilePath(), pidfd});
    return {};
}

QString ProcessHelperSupervisor::executableOf(pid_t pid)
{
    // /proc/PID/exe is a link to the running executable; symLinkTarget gives an empty text when it
    // cannot be read.
    const QString link = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    return link;
}

QStringList ProcessHelperSupervisor::commandLineOf(pid_t pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // cmdline holds the arguments, each ended by a NUL byte; the last NUL is chopped so that split
    // gives no empty final argument.
    QByteArray data = file.readAll();
    if (data.endsWith('\0'))
        data.chop(1);
    QStringList arguments;
    for (const QByteArray &argument : data.split('\0'))
        arguments.append(QFile::decodeName(argument));
    return arguments;
}

bool ProcessHelperSupervisor::runsOneOf(pid_t pid, const QStringList &targets)
{
    if (targets.contains(executableOf(pid)))
        return true;
    const QStringList arguments = commandLineOf(pid);
    // isTarget is false for indexes past the end, so short command lines need no check of their
    // own.
    auto isTarget = [&](int index) { return index < arguments.size() && targets.contains(arguments.at(index)); };
    if (isTarget(0) || isTarget(1))
        return true;
    // argv[2] counts only after a single option in argv[1]: sh -e /opt/helper matches, while sh
    // /opt/x /opt/helper does not.
    return arguments.size() > 2 && arguments.at(1).startsWith(QLatin1Char('-')) && isTarget(2);
}

bool ProcessHelperSupervisor::endPinned(int pidfd)
{
    // When SIGTERM cannot be sent, the helper is not counted as ended and no SIGKILL follows.
    if (!pidfdSignal(pidfd, SIGTERM))
        return false;
    // After the grace time SIGKILL is sent and waited for once more; the helper counts as ended
    // even if that second wait also times out.
    if (!waitGone(pidfd, m_graceMilliseconds)) {
        pidfdSignal(pidfd, SIGKILL);
        waitGone(pidfd, m_graceMilliseconds);
    }
    return true;
}

void ProcessHelperSupervisor::forgetGone()
{
    // Walked backwards so that removeAt does not shift entries that have not been visited yet.
    for (qsizetype i = m_started.size() - 1; i >= 0; --i) {
        if (gone(m_started.at(i).pidfd)) {
            ::close(m_started.at(i).pidfd);
            m_started.removeAt(i);
        }
    }
}

int ProcessHelperSupervisor::endLeftovers(const QStringList &programs)
{
    const QStringList targets = targetPaths(programs);
    // No existing program means nothing can be running one.
    if (targets.isEmpty())
        return 0;

    int ended = 0;
    // First the helpers this object started, by their handles.
    forgetGone();
    // Entries of other programs keep their handles; matched ones are closed and dropped whether
    // ending them worked or not.
    for (qsizetype i = m_started.size() - 1; i >= 0; --i) {
        if (!targets.contains(m_started.at(i).program))
            continue;
        if (endPinned(m_started.at(i).pidfd))
            ++ended;
        ::close(m_started.at(i).pidfd);
        m_started.removeAt(i);
    }

    // Then leftovers of an earlier run.
    const pid_t self = ::getpid();
    // Each numeric /proc entry is a process id; this process is skipped so that the caller never
    // ends itself.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const pid_t pid = static_cast<pid_t>(entry.toLongLong(&numeric));
        // A cheap filter before pinning; ownership is checked again after pinning because the pid
        // may have been reused in between.
        if (!numeric || pid == self || !ownedByUs(pid))
            continue;
        const int pidfd = pidfdOpen(pid);
        if (pidfd < 0)
            continue; // gone, or not ours to open
        // Checked after pinning: the pidfd now names this very process.
        if (ownedByUs(pid) && runsOneOf(pid, targets) && endPinned(pidfd))
            ++ended;
        ::close(pidfd);
    }
    // The count covers both passes.
    return ended;
}

bool ProcessHelperSupervisor::isRunning(const QString &program)
{
    const QStringList targets = targetPaths({program});
    if (targets.isEmpty())
        return false;
    forgetGone();
    // A remembered handle that is still alive answers without scanning /proc.
    for (const Started &started : std::as_const(m_started)) {
        if (targets.contains(started.program))
            return true;
    }
    const pid_t self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const pid_t pid = static_cast<pid_t>(entry.toLongLong(&numeric));
        // Unlike endLeftovers, no pidfd is taken here, because nothing is signalled and the answer
        // is only a snapshot.
        if (numeric && pid != self && ownedByUs(pid) && runsOneOf(pid, targets))
            return true;
    }
    return false;
}

} // namespace sd
