#include "core/StoredPath.h"

namespace sd::StoredPath {

namespace {

const QChar backslash(QLatin1Char('\\'));

QString withBackslashes(const QString &text)
{
    QString converted = text;
    converted.replace(QLatin1Char('/'), backslash);
    // Only spaces: other white space is a control character and must stay visible to
    // the checks.
    qsizetype begin = 0;
    qsizetype end = converted.size();
    while (begin < end && converted.at(begin) == QLatin1Char(' '))
        ++begin;
    while (end > begin && converted.at(end - 1) == QLatin1Char(' '))
        --end;
    return converted.mid(begin, end - begin);
}

QStringList components(const QString &backslashed)
{
    return backslashed.split(backslash, Qt::SkipEmptyParts);
}

bool isUnc(const QString &backslashed)
{
    return backslashed.startsWith(QStringLiteral("\\\\"));
}

bool hasDrive(const QString &backslashed)
{
    return backslashed.size() >= 2 && backslashed.at(1) == QLatin1Char(':')
        && backslashed.at(0).isLetter() && backslashed.at(0).unicode() < 0x80;
}

// ".", ".." and names Windows would reduce to them ("...", ". ."): refused everywhere,
// a stored path must never climb out of its root.
bool isDotsOnly(const QString &component)
{
    for (QChar c : component) {
        if (c != QLatin1Char('.') && c != QLatin1Char(' '))
            return false;
    }
    return true;
}

Error unsafe(const QString &input, const char *why)
{
    return makeError(ErrorCode::UnsafePath,
                     QStringLiteral("\"%1\": %2").arg(input, QLatin1String(why)));
}

} // namespace

QString normalizeStored(const QString &text)
{
    const QStringList parts = components(withBackslashes(text));
    return parts.isEmpty() ? QString() : backslash + parts.join(backslash);
}

QString joinStored(const QStringList &parts)
{
    return normalizeStored(parts.join(backslash));
}

bool isFullWindowsPath(const QString &text)
{
    const QString backslashed = withBackslashes(text);
    return isUnc(backslashed) || hasDrive(backslashed);
}

bool hasDriveLetter(const QString &text)
{
    return hasDrive(withBackslashes(text));
}

Result<QString> toNative(const QString &root, const QString &storedSubPath)
{
    if (root.isEmpty())
        return makeError(ErrorCode::InvalidArgument,
                         QStringLiteral("no storage root for \"%1\"").arg(storedSubPath));
    for (QChar c : storedSubPath) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return unsafe(storedSubPath, "control character");
    }
    // A leading "\\" is a doubled separator like any other, not a UNC host: records
    // made under an empty number prefix store "\\2024\03\...". Whatever the text, the
    // result stays under root; full server paths are mapped by RootMap beforehand.
    const QString backslashed = withBackslashes(storedSubPath);
    // Besides drive letters, ":" would name an NTFS stream on the other stations.
    if (backslashed.contains(QLatin1Char(':')))
        return unsafe(storedSubPath, "drive letter or \":\"");
    const QStringList parts = components(backslashed);
    for (const QString &part : parts) {
        if (isDotsOnly(part))
            return unsafe(storedSubPath, "\".\" or \"..\" component");
    }
    QString native = root;
    while (native.size() > 1 && native.endsWith(QLatin1Char('/')))
        native.chop(1);
    for (const QString &part : parts) {
        if (!native.endsWith(QLatin1Char('/')))
            native += QLatin1Char('/');
        native += part;
    }
    return native;
}

Result<QString> stripRoot(const QString &fullWindowsPath, const QString &windowsRoot)
{
    const QString full = withBackslashes(fullWindowsPath);
    const QString root = withBackslashes(windowsRoot);
    if (components(root).isEmpty())
        return makeError(ErrorCode::InvalidArgument,
                         QStringLiteral("empty root for \"%1\"").arg(fullWindowsPath));
    // A UNC root matches only UNC paths, a drive root only paths on that drive.
    if (isUnc(full) != isUnc(root) || hasDrive(full) != hasDrive(root))
        return unsafe(fullWindowsPath, "not under the storage root");
    const QStringList fullParts = components(full);
    const QStringList rootParts = components(root);
    if (fullParts.size() < rootParts.size())
        return unsafe(fullWindowsPath, "not under the storage root");
    for (qsizetype i = 0; i < rootParts.size(); ++i) {
        if (fullParts.at(i).compare(rootParts.at(i), Qt::CaseInsensitive) != 0)
            return unsafe(fullWindowsPath, "not under the storage root");
    }
    const QStringList rest = fullParts.mid(rootParts.size());
    for (const QString &part : rest) {
        if (isDotsOnly(part))
            return unsafe(fullWindowsPath, "\".\" or \"..\" component");
    }
    return rest.isEmpty() ? QString() : backslash + rest.join(backslash);
}

Result<QString> recordSubPath(const QString &stored, const QString &serverRoot)
{
    const QString text = withBackslashes(stored);
    if (components(text).isEmpty())
        return QString();
    if (isFullWindowsPath(text)) {
        if (!components(withBackslashes(serverRoot)).isEmpty()) {
            if (Result<QString> rest = stripRoot(text, serverRoot); rest.ok())
                return rest;
        }
        // Sub-paths are "\" prefix "\" yyyy "\" ...: with an empty prefix the text
        // starts "\\yyyy\", which no host name of a share looks like.
        const QString first = components(text).constFirst();
        bool year = first.size() == 4;
        for (QChar c : first)
            year = year && c.isDigit() && c.unicode() < 0x80;
        if (hasDrive(text) || !year)
            return unsafe(stored, "full path under no known storage root");
    }
    // The same checks as toNative, on a root that only stands in for the real one.
    if (Result<QString> checked = toNative(QStringLiteral("/"), text); !checked.ok())
        return checked.error();
    return normalizeStored(text);
}

bool isPlainFileName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    for (QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.unicode() < 0x20
            || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

} // namespace sd::StoredPath
