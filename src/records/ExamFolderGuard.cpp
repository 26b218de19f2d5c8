/*
 * Guards file writes into the open examination's image folder. writableFolder is the gate every
 * writer passes: it checks that a record is open, that no other station holds the lock and that
 * the folder is absolute, then returns the folder cleaned. writeFile and removeFile reject names
 * that are not plain before reaching the gate. removePath reduces a full path to a name in that
 * folder and hands it to removeFile. The guard holds only a reference to CurrentExamination, so
 * each call sees the record as it is shown at that moment.
 */
#include "records/ExamFolderGuard.h"

#include "core/StoredPath.h"
#include "core/UniqueFileName.h"
#include "records/CurrentExamination.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace sd {

ExamFolderGuard::ExamFolderGuard(const CurrentExamination &examination)
    : m_examination(examination)
{
}

bool ExamFolderGuard::isPlainName(const QString &name)
{
    return StoredPath::isPlainFileName(name);
}

Result<QString> ExamFolderGuard::writableFolder() const
{
    if (!m_examination.isOpen())
        return makeError(ErrorCode::RecordNotOpen, QStringLiteral("no examination open"));
    if (m_examination.lock() == RecordLock::ByOther)
        return makeError(ErrorCode::RecordLockedByOther,
                         QStringLiteral("%1 held by %2").arg(m_examination.csid(), m_examination.lockHolder()));
    const QString folder = m_examination.imageFolder();
    // The folder was built by the path service from the record's stored sub-path; a
    // relative or emptied path here means the record's folder is unknown.
    if (folder.isEmpty() || !QDir::isAbsolutePath(folder))
        return makeError(ErrorCode::UnsafePath, QStringLiteral("%1: folder \"%2\"").arg(m_examination.csid(), folder));
    // cleanPath makes the result comparable as text against the parent folder in removePath.
    return QDir::cleanPath(folder);
}

Result<QString> ExamFolderGuard::createUnique(const std::function<QString()> &drawName) const
{
    Result<QString> folder = writableFolder();
    if (!folder)
        return folder.error();
    return UniqueFileName::createUnique(folder.value(), drawName);
}

Status ExamFolderGuard::writeFile(const QString &name, const QByteArray &contents) const
{
    if (!isPlainName(name))
        return makeError(ErrorCode::UnsafePath, QStringLiteral("file name \"%1\"").arg(name));
    Result<QString> folder = writableFolder();
    if (!folder)
        return folder.error();
    QSaveFile file(QDir(folder.value()).filePath(name));
    // QSaveFile writes to a temporary file and replaces the target only on commit. A short write
    // skips the commit, so the record's previous file stays in place.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
        return makeError(ErrorCode::FileWriteFailed, file.fileName() + QStringLiteral(": ") + file.errorString());
    return {};
}

Status ExamFolderGuard::removeFile(const QString &name) const
{
    if (!isPlainName(name))
        return makeError(ErrorCode::UnsafePath, QStringLiteral("file name \"%1\"").arg(name));
    Result<QString> folder = writableFolder();
    if (!folder)
        return folder.error();
    const QString path = QDir(folder.value()).filePath(name);
    // A file that is already absent counts as removed.
    if (QFileInfo::exists(path) && !QFile::remove(path))
        return makeError(ErrorCode::FileWriteFailed, QStringLiteral("remove ") + path);
    return {};
}

Status ExamFolderGuard::removePath(const QString &path) const
{
    Result<QString> folder = writableFolder();
    if (!folder)
        return folder.error();
    const QFileInfo info(path);
    // Only direct children match. A file in a subfolder, or a relative path that resolves against
    // the current directory somewhere else, is refused.
    if (QDir::cleanPath(info.absolutePath()) != folder.value())
        return makeError(ErrorCode::UnsafePath, QStringLiteral("%1 is not in %2").arg(path, folder.value()));
    return removeFile(info.fileName());
}

} // namespace sd
