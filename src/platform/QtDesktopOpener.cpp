/*
 * Opens URLs and files with the desktop's default handlers and starts programs detached, turning
 * each failure into a Status error.
 */
#include "platform/QtDesktopOpener.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QProcess>

namespace sd {

Status QtDesktopOpener::openUrl(const QUrl &url)
{
    // Invalid or empty URLs are refused as InvalidArgument before QDesktopServices is asked.
    if (!url.isValid() || url.isEmpty())
        return makeError(ErrorCode::InvalidArgument, url.toString());
    if (!QDesktopServices::openUrl(url))
        return makeError(ErrorCode::ProcessFailed, url.toString());
    return {};
}

Status QtDesktopOpener::openFile(const QString &path)
{
    // Checked first so that a missing file reports FileNotFound rather than a ProcessFailed from
    // the handler.
    if (!QFileInfo::exists(path))
        return makeError(ErrorCode::FileNotFound, path);
    return openUrl(QUrl::fromLocalFile(path));
}

Status QtDesktopOpener::startProgram(const QString &program, const QStringList &arguments,
                                     const QString &workingFolder)
{
    if (!QFileInfo(program).isExecutable())
        return makeError(ErrorCode::FileNotFound, program);
    // The started program is not waited for or tracked afterwards.
    if (!QProcess::startDetached(program, arguments, workingFolder))
        return makeError(ErrorCode::ProcessFailed, program);
    return {};
}

} // namespace sd
