/*
 * Resolves report format names to template files in a station's "reportformat" folder, and puts
 * the templates shipped in the resources back into it. path is the single check: a plain file name
 * that exists in the folder. accept, exists and setDefaultFormat all go through it. restoreShipped
 * compares each shipped file with the folder's copy, backs up a differing copy, and rewrites it
 * with QSaveFile.
 */
#include "output/ReportFormats.h"

#include "output/PrintKeys.h"

#include "app/TSystemParams.h"
#include "core/StoredPath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace sd {

namespace {

// Where the programs carry the default station folder (see Station::initFolder).
const QString shippedFolder = QStringLiteral(":/station/reportformat");

} // namespace

ReportFormats::ReportFormats(const QString &stationFolder)
    : m_folder(QDir(stationFolder).filePath(QStringLiteral("reportformat")))
{
}

QStringList ReportFormats::names() const
{
    // Lists only files, sorted by name; a missing folder gives an empty list.
    return QDir(m_folder).entryList(QDir::Files, QDir::Name);
}

Result<QString> ReportFormats::path(const QString &name) const
{
    // The name is checked before it is joined, so no accepted name can point outside the folder.
    if (!StoredPath::isPlainFileName(name) || StoredPath::hasDriveLetter(name))
        return makeError(ErrorCode::ReportFormatUnsafe, QStringLiteral("\"%1\"").arg(name));
    const QString file = QDir(m_folder).filePath(name);
    if (!QFileInfo(file).isFile())
        return makeError(ErrorCode::ReportFormatMissing, file);
    return file;
}

QString ReportFormats::accept(const QString &stored, const QString &fallback, QString *refusal) const
{
    // The trimmed name, not the full path, is returned on success; refusal is written only when a
    // pointer is given.
    const QString name = stored.trimmed();
    if (name.isEmpty())
        return fallback;
    const Result<QString> file = path(name);
    if (file)
        return name;
    if (refusal)
        *refusal = QStringLiteral("rep_format \"%1\" refused (%2); using \"%3\"").arg(name, file.error().logText(), fallback);
    return fallback;
}

QString ReportFormats::defaultFormat(TSystemParams &settings)
{
    return settings.read(printKeys().defaultFormat);
}

Status ReportFormats::setDefaultFormat(TSystemParams &settings, const QString &name) const
{
    // Validated first, so an unsafe or missing name writes nothing; the setting is stored and then
    // saved.
    if (Result<QString> file = path(name); !file)
        return file.error();
    if (Status written = settings.write(printKeys().defaultFormat, name); !written)
        return written;
    return settings.Save();
}

QStringList ReportFormats::shippedNames()
{
    return QDir(shippedFolder).entryList(QDir::Files, QDir::Name);
}

Status ReportFormats::restoreShipped(const QString &backupFolder, QStringList *restored) const
{
    // Ensures the folder exists; the first failure ends the restore, and files already written
    // stay restored.
    if (!QDir().mkpath(m_folder))
        return makeError(ErrorCode::FileWriteFailed, m_folder);
    for (const QString &name : shippedNames()) {
        QFile shipped(QDir(shippedFolder).filePath(name));
        if (!shipped.open(QIODevice::ReadOnly))
            return makeError(ErrorCode::FileReadFailed, shipped.fileName());
        const QByteArray contents = shipped.readAll();
        const QString target = QDir(m_folder).filePath(name);
        QFile current(target);
        if (current.exists()) {
            // An identical copy is skipped and is not reported in restored.
            if (current.open(QIODevice::ReadOnly) && current.readAll() == contents)
                continue;
            current.close();
            // The user's edited copy is kept, never lost to the restore.
            if (!QDir().mkpath(backupFolder))
                return makeError(ErrorCode::FileWriteFailed, backupFolder);
            const QString backup = QDir(backupFolder).filePath(name);
            // QFile::copy does not overwrite an existing file, so an older backup of the same name
            // is removed first.
            QFile::remove(backup);
            if (!QFile::copy(target, backup))
                return makeError(ErrorCode::FileWriteFailed, backup);
        }
        QSaveFile file(target);
        if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
            return makeError(ErrorCode::FileWriteFailed, target + QStringLiteral(": ") + file.errorString());
        // Owner read-write, everyone else read-only; set after the commit, and its result is not
        // checked.
        QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                          | QFileDevice::ReadOther);
        if (restored)
            restored->append(name);
    }
    return {};
}

} // namespace sd
