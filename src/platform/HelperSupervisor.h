#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

// Starts the station's auxiliary programs and ends the ones left over from an earlier
// run. Used on the GUI thread.
//
// Ending is narrow on purpose: only processes of our own user whose executable
// (/proc/<pid>/exe) is exactly one of the given programs. A process that merely has the
// name somewhere in its path, or belongs to someone else, is never touched.
class HelperSupervisor
{
public:
    virtual ~HelperSupervisor() = default;

    // Starts program (a full path) detached with an argument list (no shell). The
    // process outlives the station unless ended by endLeftovers().
    virtual Status startHelper(const QString &program, const QStringList &arguments,
                               const QString &workingFolder) = 0;

    // Ends every process matching one of programs (full paths): a polite SIGTERM, then
    // SIGKILL after a short grace. Processes it cannot inspect are skipped. Returns how
    // many processes were ended.
    virtual int endLeftovers(const QStringList &programs) = 0;
};

} // namespace sd
