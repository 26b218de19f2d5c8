/*
 * Keeps a PDF copy of each printed report in a per-record sub-folder and lists those copies.
 * write() checks the layout and folder and creates the sub-folder. It then lets
 * UniqueFileName::createUnique claim a fresh name by calling fileName() with a rising attempt
 * number. ReportExporter::writePdf fills that claimed file, and the file is removed again on any
 * failure. list() reads the same sub-folder back.
 */
#include "output/ReportArchive.h"

#include "core/UniqueFileName.h"
#include "output/ReportExporter.h"
#include "output/ReportLayout.h"

#include <QDir>
#include <QFile>

namespace sd::ReportArchive {

const QString &folderName()
{
    static const QString name = QStringLiteral("report");
    return name;
}

QString cleanNumber(const QString &csid)
{
    QString clean;
    // The number is trimmed first, so outer spaces vanish instead of becoming "_": " CS/01 " gives
    // "CS_01".
    for (const QChar c : csid.trimmed()) {
        const bool kept = c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_');
        clean += kept ? c : QLatin1Char('_');
    }
    return clean.isEmpty() ? QStringLiteral("report") : clean;
}

QString fileName(const QString &csid, int printCount, int attempt)
{
    QString name = cleanNumber(csid) + QLatin1Char('_') + QString::number(printCount);
    if (attempt > 1)
        name += QLatin1Char('-') + QString::number(attempt);
    return name + QStringLiteral(".pdf");
}

Result<QString> write(const ReportLayout &layout, const QString &imageFolder, const QString &csid, int printCount)
{
    if (layout.pageCount() == 0)
        return makeError(ErrorCode::ReportEmpty, csid);
    if (imageFolder.isEmpty() || !QDir::isAbsolutePath(imageFolder))
        return makeError(ErrorCode::UnsafePath, QStringLiteral("image folder \"%1\"").arg(imageFolder));
    const QString folder = QDir(imageFolder).filePath(folderName());
    if (!QDir().mkpath(folder))
        return makeError(ErrorCode::ReportExportFailed, folder);
    // The lambda pre-increments, so the first name tried is attempt 1, which has no suffix; when
    // "CS0001_2.pdf" is taken, the next try is "CS0001_2-2.pdf".
    int attempt = 0;
    const Result<QString> claimed =
        UniqueFileName::createUnique(folder, [&] { return fileName(csid, printCount, ++attempt); });
    if (!claimed)
        return makeError(ErrorCode::ReportExportFailed, claimed.error().logText());
    const QString path = claimed.value();
    // Written into the claimed file itself: replacing it by a rename would give up the
    // claim.
    QFile file(path);
    Status written;
    // ExistingOnly opens only the file the claim created, and fails rather than recreating it if
    // it has gone.
    if (!file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Truncate))
        written = makeError(ErrorCode::ReportExportFailed, path + QStringLiteral(": ") + file.errorString());
    else
        written = ReportExporter::writePdf(layout, file, path);
    // Flushing before close lets a late write error still fail the call and remove the file.
    if (written && (!file.flush() || file.error() != QFileDevice::NoError))
        written = makeError(ErrorCode::ReportExportFailed, path + QStringLiteral(": ") + file.errorString());
    file.close();
    if (!written) {
        QFile::remove(path);
        return makeError(ErrorCode::ReportExportFailed, written.error().logText());
    }
    return path;
}

QFileInfoList list(const QString &imageFolder)
{
    if (imageFolder.isEmpty())
        return {};
    const QDir folder(QDir(imageFolder).filePath(folderName()));
    // Time with Reversed sorts oldest first; a missing sub-folder gives an empty list.
    return folder.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed);
}

} // namespace sd::ReportArchive
