/*
 * Maps full Windows paths to local mounts. add keeps roots in the order given. mapWindowsPath
 * picks the deepest root that StoredPath::stripRoot accepts and joins the rest under that root's
 * mount with StoredPath::toNative. resolve and folderUnder decide whether a text goes through this
 * map or straight under a local root.
 */
#include "core/RootMap.h"

#include "core/StoredPath.h"

namespace sd {

void RootMap::add(const QString &windowsRoot, const QString &localMount)
{
    m_roots.push_back(Root{windowsRoot, localMount});
}

Result<QString> RootMap::mapWindowsPath(const QString &fullWindowsPath) const
{
    const Root *best = nullptr;
    qsizetype bestDepth = -1;
    QString bestRest;
    for (const Root &root : m_roots) {
        Result<QString> rest = StoredPath::stripRoot(fullWindowsPath, root.windowsRoot);
        if (!rest.ok())
            continue;
        // Depth is the number of separators in the normalized root, so "\\srv\share\img"
        // (normalized "\srv\share\img", depth 3) beats "\\srv\share" (depth 2). Because the
        // comparison is strict, the earlier root wins a tie.
        const qsizetype depth = StoredPath::normalizeStored(root.windowsRoot).count(QLatin1Char('\\'));
        if (depth > bestDepth) {
            best = &root;
            bestDepth = depth;
            bestRest = rest.value();
        }
    }
    if (!best)
        return makeError(ErrorCode::UnsafePath,
                         QStringLiteral("\"%1\": under no configured storage root").arg(fullWindowsPath));
    Result<QString> native = StoredPath::toNative(best->localMount, bestRest);
    if (!native.ok())
        return makeError(native.error().code,
                         QStringLiteral("\"%1\": %2").arg(fullWindowsPath, native.error().detail));
    return native;
}

Result<QString> RootMap::resolve(const QString &localRoot, const QString &storedPath) const
{
    if (StoredPath::isFullWindowsPath(storedPath)) {
        Result<QString> mapped = mapWindowsPath(storedPath);
        // Only a drive letter is certainly a full path; "\\x\y" may be a sub-path
        // with a doubled separator, which toNative keeps under localRoot.
        if (mapped.ok() || StoredPath::hasDriveLetter(storedPath))
            return mapped;
    }
    return StoredPath::toNative(localRoot, storedPath);
}

Result<QString> RootMap::folderUnder(const QString &root, const QString &storedSubPath) const
{
    if (StoredPath::isFullWindowsPath(root))
        return mapWindowsPath(StoredPath::joinStored({root, storedSubPath}));
    return StoredPath::toNative(root, storedSubPath);
}

} // namespace sd
