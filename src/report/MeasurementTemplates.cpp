#include "report/MeasurementTemplates.h"

#include "core/StoredPath.h"
#include "report/ExamPartText.h"

#include <QDir>
#include <QFileInfo>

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
        if (file.fileName().endsWith(suffix, Qt::CaseInsensitive) && file.fileName().size() > suffix.size())
            names.append(file.fileName());
    }
    std::sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
        const QList<uint> left = a.toUcs4();
        const QList<uint> right = b.toUcs4();
        return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
    });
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

} // namespace sd::MeasurementTemplates
