#pragma once

#include "platform/HelperSupervisor.h"

#include <sys/types.h>

namespace sd {

// HelperSupervisor on QProcess::startDetached and the Linux /proc file system. A
// candidate is pinned with a pidfd before its executable is compared, so a pid reused
// between the check and the signal cannot hit an unrelated process.
class ProcessHelperSupervisor final : public HelperSupervisor
{
public:
    // graceMilliseconds: how long a process has to leave after SIGTERM.
    explicit ProcessHelperSupervisor(int graceMilliseconds = 2000);

    Status startHelper(const QString &program, const QStringList &arguments, const QString &workingFolder) override;
    int endLeftovers(const QStringList &programs) override;

    // The executable of pid, or empty when it cannot be read (gone, not ours).
    static QString executableOf(pid_t pid);

private:
    int m_graceMilliseconds;
};

} // namespace sd
