/*
 * Maps the template entries of the measurement folder to files, and reads, creates, writes and
 * deletes those files. Listed entries are file names with a leading space. Functions taking an
 * entry trim it and go through path(), which refuses names that are not plain or that contain
 * "..", and then requires an existing file. Names typed for new templates go through withSuffix
 * and filePath instead, which add a missing suffix and don't require the file to exist.
 */
#include "report/MeasurementTemplates.h"

#include "core/StoredPath.h"
#include "report/ExamPartText.h"
#include "report/MeasurementGrid.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace sd::MeasurementTemplates {

QString folder(const QString &stationFolder)
{
    return QDir(stationFolder).filePath(QStringLiteral("测量"));
}

QStringList entries(const QString &folder, const QString &suffix)
{
    QStringList names;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files);
    for (const QFileInfo &file : files) {
        // The suffix match ignores case, and the name must be longer than the suffix, so a file
        // named just ".tab" is skipped.
        if (file.fileName().endsWith(suffix, Qt::CaseInsensitive) && file.fileName().size() > suffix.size())
            names.append(file.fileName());
    }
    // Names are compared by code point (toUcs4), not by locale, so "B.tab" sorts before "a.tab".
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const QList<uint> left = a.toUcs4();
        const QList<uint> right = b.toUcs4();
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
    });
    // The space is added after sorting, so it does not affect the order; other lookups search with
    // the same prefix.
    for (QString &name : names)
        name.prepend(QLatin1Char(' '));
    return names;
}

Result<QString> path(const QString &folder, const QString &entry)
{
    const QString name = entry.trimmed();
    if (!StoredPath::isPlainFileName(name) || name.contains(QStringLiteral("..")))
        return makeError(ErrorCode::UnsafePath, QStringLiteral("measurement template \"%1\"").arg(name));
    const QString file = QDir(folder).filePath(name);
    if (!QFileInfo(file).isFile())
        return makeError(ErrorCode::FileNotFound, file);
    return file;
}

QString chooseForParts(const QString &partText, const QStringList &entries, const QString &suffix)
{
    // Parts are tried in the order splitExamParts gives, and the first one listed wins. Example:
    // part "心脏" with ".tab" matches " 心脏.tab". contains is case-sensitive here, unlike the suffix
    // match in entries().
    for (const QString &part : splitExamParts(partText)) {
        const QString entry = QLatin1Char(' ') + part + suffix;
        if (entries.contains(entry))
            return entry;
    }
    return {};
}

QString normalValuesPicture(const QString &folder, const QString &entry)
{
    const QString name = entry.trimmed();
    if (!StoredPath::isPlainFileName(name) || name.contains(QStringLiteral("..")))
        return {};
    const QString picture = QDir(folder).filePath(QFileInfo(name).completeBaseName() + QStringLiteral(".jpg"));
    return QFileInfo(picture).isFile() ? picture : QString();
}

QString withSuffix(const QString &name, const QString &suffix)
{
    const QString trimmed = name.trimmed();
    // Examples: " 心脏 " gives "心脏.tab"; "a.TAB" stays as it is; empty stays empty.
    if (trimmed.isEmpty() || trimmed.endsWith(suffix, Qt::CaseInsensitive))
        return trimmed;
    return trimmed + suffix;
}

Status checkGridTemplateName(const QString &name)
{
    if (!isGridTemplateName(name))
        return makeError(ErrorCode::GridTemplateNameBad,
                         name + QStringLiteral(": 表格名称只能由文字、数字、\"_\"、\"-\"和\".\"组成,且不能以数字开头"));
    return {};
}

Status saveGridTemplate(const QString &folder, const QString &name, const MeasurementGrid &grid)
{
    const QString file = withSuffix(name, gridSuffix);
    // The name rule is checked on the suffixed name, the same form useGridTemplate checks.
    if (Status checked = checkGridTemplateName(file); !checked)
        return checked;
    return grid.save(QDir(folder).filePath(file));
}

Result<QString> filePath(const QString &folder, const QString &name, const QString &suffix)
{
    const QString file = withSuffix(name, suffix);
    // A name that is empty or only the suffix fails the size test, since withSuffix leaves an
    // empty name empty.
    if (!StoredPath::isPlainFileName(file) || file.contains(QStringLiteral("..")) || file.size() <= suffix.size())
        return makeError(ErrorCode::UnsafePath, QStringLiteral("measurement template \"%1\"").arg(file));
    return QDir(folder).filePath(file);
}

namespace {

Status writeAtomically(const QString &path, const QByteArray &contents)
{
    QSaveFile file(path);
    // Open, a full write and commit must all succeed; if commit is not reached, the existing
    // target is not replaced.
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size() || !file.commit())
        return makeError(ErrorCode::FileWriteFailed, path + QStringLiteral(": ") + file.errorString());
    return {};
}

} // namespace

Result<QString> addWordTable(const QString &folder, const QString &name)
{
    const Result<QString> path = filePath(folder, name, wordSuffix);
    if (!path)
        return path.error();
    // An existing table is never overwritten by "add"; that returns TemplateExists.
    if (QFileInfo::exists(path.value()))
        return makeError(ErrorCode::TemplateExists, path.value());
    QByteArray start;
    QFile starting(QDir(folder).filePath(libraryStart));
    // The new table starts as a copy of libraryStart from the same folder when that file exists,
    // otherwise as an empty file.
    if (starting.exists()) {
        if (!starting.open(QIODevice::ReadOnly))
            return makeError(ErrorCode::FileReadFailed, starting.fileName() + QStringLiteral(": ") + starting.errorString());
        start = starting.readAll();
    }
    if (Status written = writeAtomically(path.value(), start); !written)
        return written.error();
    return path.value();
}

Status saveWordTable(const QString &folder, const QString &name, const QByteArray &rtf)
{
    const Result<QString> path = filePath(folder, name, wordSuffix);
    if (!path)
        return path.error();
    return writeAtomically(path.value(), rtf);
}

Result<QByteArray> read(const QString &folder, const QString &entry)
{
    const Result<QString> file = path(folder, entry);
    if (!file)
        return file.error();
    QFile template_(file.value());
    if (!template_.open(QIODevice::ReadOnly))
        return makeError(ErrorCode::FileReadFailed, file.value() + QStringLiteral(": ") + template_.errorString());
    return template_.readAll();
}

Status removeTemplate(const QString &folder, const QString &entry)
{
    const Result<QString> file = path(folder, entry);
    if (!file)
        return file.error();
    QFile victim(file.value());
    if (!victim.remove())
        return makeError(ErrorCode::FileWriteFailed, file.value() + QStringLiteral(": ") + victim.errorString());
    return {};
}

Status writeCutPicture(const QString &folder, const QImage &picture)
{
    const QString file = QDir(folder).filePath(cutPicture);
    // The uncut picture is saved as BMP under cutPicture.
    if (!picture.save(file, "BMP"))
        return makeError(ErrorCode::FileWriteFailed, file);
    return {};
}

Status writeCutResult(const QString &folder, const QImage &picture, const QRect &crop)
{
    const QImage part = MeasurementGrid::crop(picture, crop);
    const QString file = QDir(folder).filePath(cutCroppedPicture);
    // A crop that gives a null image fails like a failed save, and nothing is written.
    if (part.isNull() || !part.save(file, "JPG", 90))
        return makeError(ErrorCode::FileWriteFailed, file);
    return {};
}

} // namespace sd::MeasurementTemplates
