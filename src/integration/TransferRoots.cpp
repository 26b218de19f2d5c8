/*
 * Holds the resolved roots and decides whether a command path lies strictly below one. Roots and
 * paths both pass through resolved, which follows links in the existing part of a path, before
 * inside compares them.
 */
#include "integration/TransferRoots.h"

#include <QDir>
#include <QFileInfo>

namespace sd {

namespace {

bool inside(const QString &path, const QString &root)
{
    // The root "/" needs its own case, since adding a slash to it would give "//".
    if (root == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // Matching on the root plus a slash keeps sibling names apart: root "/data" does not hold
    // "/database".
    return path == root || path.startsWith(root + QLatin1Char('/'));
}

// The path with the longest existing ancestor resolved (links followed); the rest as
// written (it holds no links yet).
QString resolved(const QString &path)
{
    QString existing = path;
    QString rest;
    while (!existing.isEmpty() && !QFileInfo::exists(existing)) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        // No ancestor exists, so resolution starts at "/" with the whole path as the rest. For
        // example, "/a/b" with no "/a" ends as "/" and "a/b".
        if (slash <= 0) {
            existing = QStringLiteral("/");
            rest = path.mid(1);
            break;
        }
        rest = rest.isEmpty() ? existing.mid(slash + 1) : existing.mid(slash + 1) + QLatin1Char('/') + rest;
        existing = existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return QDir::cleanPath(path);
    return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + QLatin1Char('/') + rest);
}

} // namespace

void TransferRoots::add(const QString &root)
{
    // Empty or relative roots are ignored. A root equal to one already held after resolution is
    // kept once.
    if (root.trimmed().isEmpty() || !QDir::isAbsolutePath(root))
        return;
    const QString clean = resolved(QDir::cleanPath(root));
    if (!m_roots.contains(clean))
        m_roots.append(clean);
}

Result<QString> TransferRoots::check(const QString &path) const
{
    const Error refused = makeError(ErrorCode::TransferPathRefused, path);
    if (!QDir::isAbsolutePath(path) || path.contains(QLatin1Char('\\')))
        return refused;
    for (const QString &part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String(".") || part == QLatin1String(".."))
            return refused;
    }
    const QString clean = QDir::cleanPath(path);
    // The resolved form is compared with the roots, but the cleaned path as written is what is
    // returned.
    const QString real = resolved(clean);
    for (const QString &root : m_roots) {
        // The root itself is no examination folder: a command must name one below it.
        if (real != root && inside(real, root))
            return clean;
    }
    return refused;
}

} // namespace sd
