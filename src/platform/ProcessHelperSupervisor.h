#pragma once

#include "platform/HelperSupervisor.h"

#include <QList>

#include <sys/types.h>

namespace sd {

// HelperSupervisor on QProcess::startDetached and the Linux /proc file system.
//
// A helper this object started is remembered by a pidfd taken right after the start, so
// it is ended whatever it became (a wrapper script that exec()s its program, an
// interpreter running a script). A helper left over from an earlier run is recognised
// by its executable (/proc/PID/exe) being the helper, or, for a script whose
// executable is its interpreter, by the helper's exact path as the command line's
// program (argv[0]) or as the script the interpreter runs (argv[1], or argv[2] after
// one interpreter option such as "sh -e"). A candidate is pinned with a pidfd before it
// is compared, so a pid reused between the check and the signal cannot hit an unrelated
// process; only processes of our user are looked at.
class ProcessHelperSupervisor final : public HelperSupervisor
{
public:
    // graceMilliseconds: how long a process has to leave after SIGTERM.
    explicit ProcessHelperSupervisor(int graceMilliseconds = 2000);
    ~ProcessHelperSupervisor() override;
    ProcessHelperSupervisor(const ProcessHelperSupervisor &) = delete;
    ProcessHelperSupervisor &operator=(const ProcessHelperSupervisor &) = delete;

    Status startHelper(const QString &program, const QStringList &arguments, const QString &workingFolder) override;
    int endLeftovers(const QStringList &programs) override;
    bool isRunning(const QString &program) override;

    // The executable of pid, or empty when it cannot be read (gone, not ours).
    static QString executableOf(pid_t pid);
    // The command line of pid (argv), or empty when it cannot be read.
    static QStringList commandLineOf(pid_t pid);
    // Whether pid runs one of targets (full paths, canonical or as started) by the rules above.
    static bool runsOneOf(pid_t pid, const QStringList &targets);

private:
    struct Started
    {
        QString program; // canonical path
        int pidfd = -1;
    };

    bool endPinned(int pidfd);
    void forgetGone();

    int m_graceMilliseconds;
    QList<Started> m_started;
};

} // namespace sd
