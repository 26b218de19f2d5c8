/*
 * Finds the per-user runtime folder: the environment's folder when it passes checkPrivate, else a
 * folder under /tmp that is created and then checked the same way.
 */
#include "platform/RuntimeFolder.h"

#include <QByteArray>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace sd {

Status RuntimeFolder::checkPrivate(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct stat info = {};
    // lstat, not stat, so that a symbolic link is seen as a link and fails the folder test instead
    // of being followed.
    if (::lstat(native.constData(), &info) != 0)
        return makeError(ErrorCode::IpcFailed, folder + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        return makeError(ErrorCode::IpcFailed, folder + QStringLiteral(": not a folder (or a symbolic link)"));
    if (info.st_uid != ::getuid())
        return makeError(ErrorCode::IpcFailed, folder + QStringLiteral(": owned by another user"));
    // Any group or other permission bit refuses the folder, e.g. mode 0750 fails and 0700 passes.
    if ((info.st_mode & 077) != 0)
        return makeError(ErrorCode::IpcFailed, folder + QStringLiteral(": open to other users"));
    return {};
}

Result<QString> RuntimeFolder::path()
{
    const QString xdg = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // An unset or rejected XDG_RUNTIME_DIR falls through to the /tmp folder without any error.
    if (!xdg.isEmpty() && checkPrivate(xdg))
        return xdg;

    const QString fallback = QStringLiteral("/tmp/sonodesk-%1").arg(::getuid());
    const QByteArray native = QFile::encodeName(fallback);
    // EEXIST is accepted because the folder may remain from an earlier run; checkPrivate then
    // refuses one that belongs to someone else or has wider permissions.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return makeError(ErrorCode::IpcFailed, fallback + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno)));
    Status checked = checkPrivate(fallback);
    if (!checked)
        return checked.error();
    return fallback;
}

} // namespace sd
