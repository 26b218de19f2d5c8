/*
 * Copies pictures into folders without overwriting anything, lists cache and folder JPEGs, and
 * confines paths to allowed roots. Each copy goes through copyAs: the source must be a file, a new
 * empty target is claimed through UniqueFileName::createUnique with a name-drawing function, and
 * the target is then filled or removed on failure. copyIntoFolder, copyKeepingNames and saveCopy
 * differ only in the names they draw and how many draws they allow. confine resolves both the
 * folder and each root through resolved() before a prefix comparison.
 */
#include "capture/PictureTransfer.h"

#include "core/UniqueFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sd::PictureTransfer {

namespace {

// Writes source's bytes into claimed, a file UniqueFileName created empty for us.
Status fillClaimed(const QString &source, const QString &claimed)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return makeError(ErrorCode::FileNotFound, source + QStringLiteral(": ") + in.errorString());
    QFile out(claimed);
    // ExistingOnly makes the open fail rather than create a new file if the claimed file is no
    // longer there.
    if (!out.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Truncate))
        return makeError(ErrorCode::FileWriteFailed, claimed + QStringLiteral(": ") + out.errorString());
    while (!in.atEnd()) {
        // Copying in 1 MiB blocks keeps a large picture from being held whole in memory.
        const QByteArray block = in.read(1 << 20);
        if (block.isEmpty() && in.error() != QFileDevice::NoError)
            return makeError(ErrorCode::FileWriteFailed, source + QStringLiteral(": ") + in.errorString());
        if (out.write(block) != block.size())
            return makeError(ErrorCode::FileWriteFailed, claimed + QStringLiteral(": ") + out.errorString());
    }
    // Flushing before returning makes a buffered write error show up as a failure here.
    if (!out.flush())
        return makeError(ErrorCode::FileWriteFailed, claimed + QStringLiteral(": ") + out.errorString());
    return {};
}

Result<QString> copyAs(const QString &source, const QString &folder, const std::function<QString()> &drawName,
                       int attempts = 50)
{
    if (!QFileInfo(source).isFile())
        return makeError(ErrorCode::FileNotFound, source);
    // Claims a new empty file under a drawn name, with up to attempts draws; a failed claim is
    // returned as it is.
    Result<QString> claimed = UniqueFileName::createUnique(folder, drawName, attempts);
    if (!claimed)
        return claimed.error();
    if (Status filled = fillClaimed(source, claimed.value()); !filled) {
        // Removing the claimed file keeps a failed copy from leaving an empty or partial picture
        // behind.
        QFile::remove(claimed.value());
        return filled.error();
    }
    return claimed.value();
}

QStringList jpegs(const QString &folder)
{
    QDir dir(folder);
    // Name filters match without case unless QDir::CaseSensitive is given.
    const QStringList names = dir.entryList({QStringLiteral("*.jpg")}, QDir::Files, QDir::Name);
    QStringList files;
    files.reserve(names.size());
    for (const QString &name : std::as_const(names))
        files.append(dir.filePath(name));
    return files;
}

} // namespace

Outcome copyKeepingNames(const QStringList &files, const QString &folder)
{
    Outcome outcome;
    // When the folder cannot be made, every file is listed as failed with the same reason and
    // nothing is copied.
    if (!QDir().mkpath(folder)) {
        for (const QString &file : files)
            outcome.failed.append(file + QStringLiteral(": cannot create ") + folder);
        return outcome;
    }
    for (const QString &file : files) {
        const QString name = QFileInfo(file).fileName();
        // An existing name is reported before any claim is tried, so that file is not touched and
        // the loop goes on.
        if (QFileInfo::exists(QDir(folder).filePath(name))) {
            outcome.failed.append(file + QStringLiteral(": 已存在"));
            continue;
        }
        // One draw of the file's own name: the claim fails when another station made
        // the name between the look above and now.
        Result<QString> target = copyAs(file, folder, [name] { return name; }, 1);
        if (target)
            outcome.copied.append({file, target.value()});
        else
            outcome.failed.append(file + QStringLiteral(": ") + target.error().logText());
    }
    return outcome;
}

Outcome copyIntoFolder(const QStringList &files, const QString &folder, const ImageNameSource &names)
{
    Outcome outcome;
    if (!QDir().mkpath(folder)) {
        for (const QString &file : files)
            outcome.failed.append(file + QStringLiteral(": cannot create ") + folder);
        return outcome;
    }
    const auto draw = [&names] {
        // A missing clock or random function falls back to the current time and 0.
        const QTime time = names.now ? names.now() : QTime::currentTime();
        const int random = names.random ? names.random() : 0;
        return QStringLiteral("c") + MakeImageName(time, random) + QStringLiteral(".jpg");
    };
    for (const QString &file : files) {
        // The default of 50 attempts lets a name clash draw a fresh time and random number.
        Result<QString> target = copyAs(file, folder, draw);
        if (target)
            outcome.copied.append({file, target.value()});
        else
            outcome.failed.append(file + QStringLiteral(": ") + target.error().logText());
    }
    return outcome;
}

Result<QString> saveCopy(const QString &file, const QString &cacheFolder, const QDateTime &now, const QString &format)
{
    if (!QDir().mkpath(cacheFolder))
        return makeError(ErrorCode::FileWriteFailed, QStringLiteral("cannot create ") + cacheFolder);
    const QString stamp = now.toString(format);
    int draw = 0;
    // The counter is captured by reference, so successive draws give "c<stamp>.jpg", then
    // "c<stamp>_2.jpg", "c<stamp>_3.jpg"; numbering starts at 2 because the first draw has no
    // suffix.
    return copyAs(file, cacheFolder, [&stamp, &draw] {
        ++draw;
        return draw == 1 ? QStringLiteral("c%1.jpg").arg(stamp) : QStringLiteral("c%1_%2.jpg").arg(stamp).arg(draw);
    });
}

QStringList cachePictures(const QString &cacheFolder)
{
    QStringList files = jpegs(cacheFolder);
    // Names containing "bz" in any case are left out, so "cBZ01.jpg" is not listed.
    files.removeIf([](const QString &file) { return QFileInfo(file).fileName().contains(QLatin1String("bz"), Qt::CaseInsensitive); });
    return files;
}

QStringList folderPictures(const QString &folder)
{
    return jpegs(folder);
}

namespace {

// The absolute path with symbolic links of its existing part resolved.
QString resolved(const QString &path)
{
    QFileInfo info(QDir::cleanPath(QDir(path).absolutePath()));
    QStringList missing;
    // Climbs to the nearest existing ancestor and collects the missing names. For /a/b/c where
    // only /a exists, missing is [b, c] and the result is canonical /a plus /b/c. The loop stops
    // at the top, where a path is its own parent.
    while (!info.exists()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            break;
        missing.prepend(info.fileName());
        info = QFileInfo(parent);
    }
    QString base = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    for (const QString &part : std::as_const(missing))
        base += QLatin1Char('/') + part;
    return QDir::cleanPath(base);
}

} // namespace

Result<QString> confine(const QString &folder, const QStringList &roots)
{
    // A blank folder is refused before it can be resolved to some other directory.
    if (folder.trimmed().isEmpty())
        return makeError(ErrorCode::UnsafePath, QStringLiteral("empty folder"));
    const QString path = resolved(folder);
    for (const QString &root : roots) {
        // Blank roots are skipped rather than resolved, so they admit nothing.
        if (root.trimmed().isEmpty())
            continue;
        const QString base = resolved(root);
        // The slash added to the prefix keeps root /data from admitting /database. A base that
        // already ends in a slash is the filesystem root and is used as it is.
        if (path == base || path.startsWith(base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/')))
            return path;
    }
    return makeError(ErrorCode::UnsafePath, QStringLiteral("\"%1\" lies outside %2").arg(folder, roots.join(QStringLiteral(", "))));
}

} // namespace sd::PictureTransfer
