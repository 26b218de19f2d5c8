#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>
#include <QUrl>

namespace sd {

// Opens web addresses and documents with the desktop's handlers and starts outside
// programs with argument lists (never through a shell). Used on the GUI thread.
class DesktopOpener
{
public:
    virtual ~DesktopOpener() = default;

    virtual Status openUrl(const QUrl &url) = 0;
    // A local file or folder, by the desktop's handler for its type.
    virtual Status openFile(const QString &path) = 0;
    // Starts program (full path) detached, in workingFolder.
    virtual Status startProgram(const QString &program, const QStringList &arguments,
                                const QString &workingFolder) = 0;
};

} // namespace sd
