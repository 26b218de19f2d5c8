#pragma once

#include "capture/MakeImageName.h"
#include "core/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace sd {

// Pictures moved between the holding places of background capture (background entries,
// the cache folder "houtaiCap") and an examination's folder. Every new file is claimed
// with O_EXCL under a drawn name (UniqueFileName), so nothing already there is ever
// overwritten: a clash draws a new name. Any thread.
namespace PictureTransfer {

struct Copied
{
    QString source;
    QString target;
};

struct Outcome
{
    QList<Copied> copied;   // in the order of the files given
    QStringList failed;     // "file: reason" for each picture not copied
};

// Copies each of files into folder as "c" + MakeImageName(now, random) + ".jpg" (the
// capture's own names), created when missing. A file that cannot be read or written
// is listed in failed and leaves nothing behind; the others are still copied.
Outcome copyIntoFolder(const QStringList &files, const QString &folder, const ImageNameSource &names);

// Copies each of files into folder (created when missing) under its own name. A name
// that already exists there is never overwritten: that file is listed in failed with
// "已存在" and the others are still copied.
Outcome copyKeepingNames(const QStringList &files, const QString &folder);

// A copy of file in cacheFolder (created when missing) named "c" + now in format +
// ".jpg"; when that name exists, "c<time>_2.jpg", "_3" ... Returns the new file.
Result<QString> saveCopy(const QString &file, const QString &cacheFolder, const QDateTime &now,
                         const QString &format = QStringLiteral("yyyyMMddhhmmss"));

// The pictures of the cache folder: "*.jpg" (any case) in name order, without names
// that contain "bz" (any case).
QStringList cachePictures(const QString &cacheFolder);

// The pictures of a background entry's folder: "*.jpg" (any case) in name order.
QStringList folderPictures(const QString &folder);

// folder as an absolute clean path when it lies inside one of roots (or is one), after
// resolving symbolic links of the part that exists; UnsafePath otherwise. Paths typed
// by the user or read from the database pass here before any listing or copying.
Result<QString> confine(const QString &folder, const QStringList &roots);

} // namespace PictureTransfer

} // namespace sd
