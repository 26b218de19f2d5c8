#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>

namespace sd {

// How a folder is copied onto another, recursively. Every file is written under a
// temporary name in its target folder and renamed into place once complete, so a
// reader (or a copy interrupted by a crash) never sees a half-written file under its
// own name; temporary names never match "*.jpg" and are skipped as sources. Symbolic
// links are skipped (a link could lead out of the storage roots). The copy keeps each
// file's modification time, so "differs" below can be judged on the next copy.
struct FolderCopyOptions
{
    enum class Existing {
        Keep,             // a file already at the target stays as it is (downloads)
        ReplaceDiffering, // a target file of another size or time is replaced (uploads)
    };
    Existing existing = Existing::Keep;
    // Called before a file is copied (size in bytes) and after each block of it
    // (blockBytes at most); any thread, the copy's own.
    std::function<void(const QString &file, qint64 size)> fileStarted;
    std::function<void(qint64 bytes)> progressed;
    // Set to stop between blocks; the current file's temporary is removed.
    const std::atomic<bool> *cancel = nullptr;
};

struct FolderCopyReport
{
    int copied = 0;   // new files
    int replaced = 0; // files that differed
    int kept = 0;     // files left as they were
    QStringList failures; // one line per file or folder that failed
};

namespace FolderCopy {

constexpr qint64 blockBytes = 65536;

// "." + name + ".sdpart".
QString temporaryName(const QString &name);
bool isTemporaryName(const QString &name);

// Copies from onto to (created when missing). TransferFolderMissing when from is not a
// folder; a failure of single files is listed in the report and the copy goes on.
Result<FolderCopyReport> copy(const QString &from, const QString &to, const FolderCopyOptions &options = {});

// Copies one file through its temporary name (see above). With keepExisting, a file
// that appeared at target meanwhile is not replaced (the result is then false).
Result<bool> copyFile(const QString &source, const QString &target, bool keepExisting, const FolderCopyOptions &options = {});

} // namespace FolderCopy

} // namespace sd
