#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

// The measurement folder "测量" of the station folder: grid templates "*.tab" (each may
// have a normal-values picture of the same base name ".jpg"), Word-table templates
// "*.rtf", the library's starting table "bak.bak" and the maintenance window's working
// pictures. Lists hold each file name preceded by one space, as the template pickers
// show them; every use trims the entry.
namespace MeasurementTemplates {

inline const QString gridSuffix = QStringLiteral(".tab");
inline const QString wordSuffix = QStringLiteral(".rtf");

QString folder(const QString &stationFolder);
// " " + file name for every file of folder ending in suffix (no case), in code-point
// order of the names.
QStringList entries(const QString &folder, const QString &suffix);
// The path of the template that entry names (trimmed); a name that is not a plain file
// name of the folder (separators, "..") is UnsafePath, a missing file FileNotFound.
Result<QString> path(const QString &folder, const QString &entry);
// The entry chosen for a part text: the parts in order (split as everywhere:
// splitExamParts), the first whose " " + part + suffix is in entries; empty when none.
QString chooseForParts(const QString &partText, const QStringList &entries, const QString &suffix);
// The normal-values picture of a grid template ("心脏.tab" -> folder/"心脏.jpg"), empty
// when there is none.
QString normalValuesPicture(const QString &folder, const QString &entry);

} // namespace MeasurementTemplates

} // namespace sd
