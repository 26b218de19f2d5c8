/*
 * Copies a folder tree file by file with POSIX calls, so that each file appears under its final
 * name only after it is fully written and synced. copy checks the source and then hands off to
 * copyFolder. copyFolder walks each level in name order, recursing into folders, skipping symbolic
 * links and temporary names, and deciding for each file whether to keep, replace or copy it.
 * copyFile copies the bytes through a hidden temporary placed next to the target, and the outcome
 * is counted in FolderCopyReport. The cancel flag is polled before each entry and each block. A
 * failing file is listed in the report while the walk goes on.
 */
#include "integration/FolderCopy.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sd {

namespace {

const QString temporarySuffix = QStringLiteral(".sdpart");

// The errno default is read at call time, so callers that make other system calls first pass the
// value they saved.
Error copyError(const QString &what, const QString &path, int error = errno)
{
    return makeError(ErrorCode::TransferCopyFailed,
                     QStringLiteral("%1 %2: %3").arg(what, path, QString::fromLocal8Bit(std::strerror(error))));
}

bool cancelled(const FolderCopyOptions &options)
{
    // A null cancel pointer means the copy cannot be cancelled.
    return options.cancel && options.cancel->load();
}

// Whether target must be replaced by source: another size or another modification
// time (whole seconds: shares keep no finer times).
bool differs(const QFileInfo &source, const QFileInfo &target)
{
    // Example: two files of 2048 bytes modified at 10:00:00.4 and 10:00:00.9 fall in the same
    // second, so they do not differ and the target is kept.
    return source.size() != target.size()
           || source.lastModified().toSecsSinceEpoch() != target.lastModified().toSecsSinceEpoch();
}

void copyFolder(const QString &from, const QString &to, const FolderCopyOptions &options, FolderCopyReport &report)
{
    // mkpath also succeeds when the folder already exists. On failure the error is recorded and
    // this whole subtree is skipped.
    if (!QDir().mkpath(to)) {
        report.failures.append(QStringLiteral("mkdir ") + to);
        return;
    }
    // Hidden and system entries are included. Sorting by name makes the copy order repeatable.
    const QFileInfoList entries = QDir(from).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                           QDir::Name);
    for (const QFileInfo &entry : entries) {
        // Stops the walk; copy() turns a set flag into a Cancelled error.
        if (cancelled(options))
            return;
        // Links to folders are skipped as well, so the recursion never follows a link.
        if (entry.isSymLink() || FolderCopy::isTemporaryName(entry.fileName()))
            continue;
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir()) {
            copyFolder(entry.filePath(), target, options, report);
            continue;
        }
        // Devices, fifos and other non-regular entries are ignored and counted nowhere.
        if (!entry.isFile())
            continue;
        const QFileInfo existing(target);
        const bool keep = options.existing == FolderCopyOptions::Existing::Keep;
        // isSymLink also catches a dangling link at the target, for which exists() is false.
        if (existing.exists() || existing.isSymLink()) {
            // A folder or link at the target is never overwritten. In Keep mode any existing file
            // stays. In ReplaceDiffering mode only a file that differs in size or in whole seconds
            // is replaced.
            if (keep || existing.isDir() || existing.isSymLink() || !differs(entry, existing)) {
                ++report.kept;
                continue;
            }
        }
        // Read before the copy, so the count tells whether the file was replaced or newly copied.
        const bool replacing = existing.exists();
        // In Keep mode the target was absent when checked, and passing keep lets copyFile's link()
        // keep a file that appeared since then.
        Result<bool> done = FolderCopy::copyFile(entry.filePath(), target, keep, options);
        if (!done)
            report.failures.append(done.error().detail);
        else if (!done.value())
            ++report.kept;
        else if (replacing)
            ++report.replaced;
        else
            ++report.copied;
    }
}

} // namespace

QString FolderCopy::temporaryName(const QString &name)
{
    // Example: "a.jpg" becomes ".a.jpg.sdpart", which starts with a dot and does not end in
    // ".jpg".
    return QLatin1Char('.') + name + temporarySuffix;
}

bool FolderCopy::isTemporaryName(const QString &name)
{
    // Both conditions are required, so "x.sdpart" without a leading dot is copied like any other
    // file.
    return name.startsWith(QLatin1Char('.')) && name.endsWith(temporarySuffix);
}

Result<bool> FolderCopy::copyFile(const QString &source, const QString &target, bool keepExisting, const FolderCopyOptions &options)
{
    const QFileInfo targetInfo(target);
    const QString temporary = targetInfo.dir().filePath(temporaryName(targetInfo.fileName()));
    const QByteArray sourcePath = QFile::encodeName(source);
    const QByteArray temporaryPath = QFile::encodeName(temporary);
    const QByteArray targetPath = QFile::encodeName(target);

    // O_NOFOLLOW makes the open fail if the source became a symbolic link after the directory
    // listing.
    const int in = ::open(sourcePath.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (in < 0)
        return copyError(QStringLiteral("open"), source);
    struct stat status {};
    // fstat on the open descriptor checks the very file that will be read, not the path again.
    if (::fstat(in, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(in);
        return copyError(QStringLiteral("not a file"), source, EINVAL);
    }
    // A temporary left by an interrupted copy is ours: it is started afresh.
    ::unlink(temporaryPath.constData());
    // Together with the unlink above, O_EXCL makes creation fail rather than reuse anything
    // recreated at that name in between. The mode is still reduced by the umask.
    const int out = ::open(temporaryPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (out < 0) {
        const int error = errno;
        ::close(in);
        return copyError(QStringLiteral("create"), temporary, error);
    }
    // Saves errno before close and unlink can overwrite it, then closes both descriptors and
    // removes the partial temporary.
    auto fail = [&](const QString &what, const QString &path) -> Result<bool> {
        const int error = errno;
        ::close(in);
        ::close(out);
        ::unlink(temporaryPath.constData());
        return copyError(what, path, error);
    };
    // The size passed to fileStarted comes from fstat of the opened source.
    if (options.fileStarted)
        options.fileStarted(source, status.st_size);
    // Progress is reported once per read, so each call carries at most blockBytes.
    QByteArray block(blockBytes, Qt::Uninitialized);
    for (;;) {
        if (cancelled(options)) {
            errno = ECANCELED;
            return fail(QStringLiteral("cancelled"), source);
        }
        const ssize_t got = ::read(in, block.data(), size_t(block.size()));
        if (got < 0) {
            // A read interrupted by a signal is retried; cancellation is checked again first.
            if (errno == EINTR)
                continue;
            return fail(QStringLiteral("read"), source);
        }
        if (got == 0)
            break;
        // Loops because write() may accept fewer bytes than asked; each partial write advances the
        // offset.
        for (ssize_t written = 0; written < got;) {
            const ssize_t put = ::write(out, block.constData() + written, size_t(got - written));
            if (put < 0) {
                if (errno == EINTR)
                    continue;
                return fail(QStringLiteral("write"), temporary);
            }
            written += put;
        }
        if (options.progressed)
            options.progressed(got);
    }
    // Copies the source's access and modification times, with nanoseconds, onto the temporary, so
    // that differs() sees equal seconds on a later run.
    const struct timespec times[2] = {status.st_atim, status.st_mtim};
    ::futimens(out, times);
    // The data reaches the disk before the rename or link makes the name visible.
    if (::fsync(out) != 0)
        return fail(QStringLiteral("fsync"), temporary);
    ::close(in);
    if (::close(out) != 0) {
        const int error = errno;
        ::unlink(temporaryPath.constData());
        return copyError(QStringLiteral("close"), temporary, error);
    }
    if (keepExisting) {
        // link() never replaces: a file that appeared meanwhile wins.
        if (::link(temporaryPath.constData(), targetPath.constData()) != 0) {
            const int error = errno;
            // EEXIST means a target appeared and is kept. For EPERM, ENOTSUP or EOPNOTSUPP the
            // filesystem refuses hard links, so the code falls back to rename when no target
            // exists.
            if (error != EEXIST && (error == EPERM || error == ENOTSUP || error == EOPNOTSUPP)
                && !QFileInfo::exists(target)) {
                // A share without hard links: the check above and the rename are as
                // close as it allows.
                if (::rename(temporaryPath.constData(), targetPath.constData()) == 0)
                    return true;
            }
            ::unlink(temporaryPath.constData());
            // false is counted by copyFolder as a kept file.
            if (error == EEXIST)
                return false;
            return copyError(QStringLiteral("link"), target, error);
        }
        ::unlink(temporaryPath.constData());
    } else if (::rename(temporaryPath.constData(), targetPath.constData()) != 0) {
        const int error = errno;
        ::unlink(temporaryPath.constData());
        return copyError(QStringLiteral("rename"), target, error);
    }
    return true;
}

Result<FolderCopyReport> FolderCopy::copy(const QString &from, const QString &to, const FolderCopyOptions &options)
{
    const QFileInfo source(from);
    // The source must be a real folder; a link to a folder is refused as missing.
    if (!source.isDir() || source.isSymLink())
        return makeError(ErrorCode::TransferFolderMissing, from);
    FolderCopyReport report;
    copyFolder(from, to, options, report);
    // A cancel during the walk yields Cancelled, and the partial report is discarded.
    if (cancelled(options))
        return makeError(ErrorCode::Cancelled, from);
    return report;
}

} // namespace sd
