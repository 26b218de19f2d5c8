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
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

bool pidfdSignal(int pidfd, int signal)
{
    return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

// Waits until the pinned process is gone (the pidfd turns readable).
bool waitGone(int pidfd, int milliseconds)
{
    pollfd entry{pidfd, POLLIN, 0};
    int result;
    do {
        result = ::poll(&entry, 1, milliseconds);
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

bool ownedByUs(pid_t pid)
{
    struct stat info = {};
    const QByteArray path = QFile::encodeName(QStringLiteral("/proc/%1").arg(pid));
    return ::stat(path.constData(), &info) == 0 && info.st_uid == ::getuid();
}

} // namespace

ProcessHelperSupervisor::ProcessHelperSupervisor(int graceMilliseconds)
    : m_graceMilliseconds(graceMilliseconds)
{
}

Status ProcessHelperSupervisor::startHelper(const QString &program, const QStringList &arguments,
                                            const QString &workingFolder)
{
    if (!QFileInfo(program).isExecutable())
        return makeError(ErrorCode::ProcessFailed, program + QStringLiteral(": not an executable file"));
    if (!QProcess::startDetached(program, arguments, workingFolder))
        return makeError(ErrorCode::ProcessFailed, program);
    return {};
}

QString ProcessHelperSupervisor::executableOf(pid_t pid)
{
    const QString link = QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
    return link;
}

int ProcessHelperSupervisor::endLeftovers(const QStringList &programs)
{
    QStringList targets;
    for (const QString &program : programs) {
        const QString canonical = QFileInfo(program).canonicalFilePath();
        if (!canonical.isEmpty())
            targets.append(canonical);
    }
    if (targets.isEmpty())
        return 0;

    int ended = 0;
    const pid_t self = ::getpid();
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const pid_t pid = static_cast<pid_t>(entry.toLongLong(&numeric));
        if (!numeric || pid == self || !ownedByUs(pid))
            continue;
        const int pidfd = pidfdOpen(pid);
        if (pidfd < 0)
            continue; // gone, or not ours to open
        // Checked after pinning: the pidfd now names this very process.
        if (ownedByUs(pid) && targets.contains(executableOf(pid))) {
            if (pidfdSignal(pidfd, SIGTERM)) {
                if (!waitGone(pidfd, m_graceMilliseconds)) {
                    pidfdSignal(pidfd, SIGKILL);
                    waitGone(pidfd, m_graceMilliseconds);
                }
                ++ended;
            }
        }
        ::close(pidfd);
    }
    return ended;
}

} // namespace sd
