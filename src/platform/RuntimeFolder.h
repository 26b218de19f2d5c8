#pragma once

#include "core/Result.h"

#include <QString>

namespace sd {

// The per-user folder for sockets and discovery files: $XDG_RUNTIME_DIR when it is set
// and is a folder of ours, else "/tmp/sonodesk-<uid>" created with mode 0700. A folder
// that is a symbolic link, belongs to another user or is open to group or others is
// refused (IpcFailed): another user must not be able to plant a socket or a discovery
// file for our stations to trust.
namespace RuntimeFolder {

Result<QString> path();

// The check applied to a candidate folder (exposed for tests).
Status checkPrivate(const QString &folder);

} // namespace RuntimeFolder

} // namespace sd
