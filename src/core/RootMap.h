#pragma once

#include "core/Result.h"

#include <QString>

#include <vector>

namespace sd {

// Configured Windows storage roots, drive ("D:\images") or UNC ("\\server\share\img"),
// each mapped to the local folder where that storage is mounted here. Stored full
// Windows paths (server roots from the database, records that kept a full path) reach
// the filesystem only through this map. Pure text; the mounts are the system's business.
class RootMap
{
public:
    // Later additions do not replace earlier ones; the longest matching root wins.
    void add(const QString &windowsRoot, const QString &localMount);
    bool isEmpty() const { return m_roots.empty(); }

    // The local path of a full Windows path under one of the roots, its rest checked as
    // StoredPath::toNative checks a sub-path. UnsafePath when no root matches.
    Result<QString> mapWindowsPath(const QString &fullWindowsPath) const;

    // A stored path as records hold it: a path under a configured root is mapped, a
    // drive path under none is refused, anything else (including "\\2024\..." of an
    // empty number prefix) is a sub-path joined under localRoot by StoredPath::toNative.
    Result<QString> resolve(const QString &localRoot, const QString &storedPath) const;

    // The local folder of a record's sub-path under a storage root as `ServerImagePath`
    // gives it: a Windows root (drive or UNC) through the map, a local root by
    // StoredPath::toNative.
    Result<QString> folderUnder(const QString &root, const QString &storedSubPath) const;

private:
    struct Root
    {
        QString windowsRoot;
        QString localMount;
    };
    std::vector<Root> m_roots;
};

} // namespace sd
