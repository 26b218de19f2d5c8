/*
 * Thin helpers over PictureTransfer that fix the output location as the "out" sub-folder of an
 * image folder. removeOut adds a check of its own: it refuses files outside that folder.
 */
#include "window/features/pacsoutput/PacsOutputFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace sd::PacsOutputFolder {

QString outFolder(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("out"));
}

QStringList pictures(const QString &folder)
{
    return PictureTransfer::folderPictures(folder);
}

PictureTransfer::Outcome copyOut(const QStringList &files, const QString &folder)
{
    return PictureTransfer::copyKeepingNames(files, outFolder(folder));
}

QStringList removeOut(const QStringList &files, const QString &folder)
{
    // The comparison uses cleaned absolute paths. For folder "/img/a" the out folder is
    // "/img/a/out": "/img/a/out/x.jpg" passes, while "/img/a/x.jpg" and "/img/a/out/sub/x.jpg" are
    // refused.
    const QString out = QDir::cleanPath(QFileInfo(outFolder(folder)).absoluteFilePath());
    QStringList failed;
    for (const QString &file : files) {
        const QFileInfo info(file);
        if (QDir::cleanPath(info.absolutePath()) != out) {
            failed.append(file + QStringLiteral(": not in ") + out);
            continue;
        }
        QFile picture(file);
        // A failed removal is listed with the file's error text, and the remaining files are still
        // tried.
        if (!picture.remove())
            failed.append(file + QStringLiteral(": ") + picture.errorString());
    }
    return failed;
}

} // namespace sd::PacsOutputFolder
