#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QImage>
#include <QRect>

#include <QString>
#include <QStringList>

namespace sd {

class MeasurementGrid;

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

// The library's starting table: a new Word table is a copy of it.
inline const QString libraryStart = QStringLiteral("bak.bak");
// The maintenance window's working pictures: the whole grid and its cropped part.
inline const QString cutPicture = QStringLiteral("tmpCut.bmp");
inline const QString cutCroppedPicture = QStringLiteral("tmpCut.jpg");

// A typed name (trimmed) with suffix added when it does not end in it ("心脏" ->
// "心脏.tab"); empty stays empty.
QString withSuffix(const QString &name, const QString &suffix);
// GridTemplateNameBad, with the rule in its detail, for a name isGridTemplateName refuses.
Status checkGridTemplateName(const QString &name);
// Writes grid as the grid template name (withSuffix applied) in folder, replacing one of
// that name. A name that cannot be a template's (isGridTemplateName: separators, "..",
// or a crop section that is no XML name such as "心脏 (成人).tab") is
// GridTemplateNameBad and nothing is written.
Status saveGridTemplate(const QString &folder, const QString &name, const MeasurementGrid &grid);
// The path of a new or existing file named name in folder (a plain file name ending in
// suffix); other names are UnsafePath.
Result<QString> filePath(const QString &folder, const QString &name, const QString &suffix);
// "增加" of the table library: a new Word table name + ".rtf" holding a copy of
// "bak.bak" (an empty table when the folder has none). An existing table is never
// overwritten: TemplateExists.
Result<QString> addWordTable(const QString &folder, const QString &name);
// "修改": rtf written as the table name + ".rtf", created or replaced.
Status saveWordTable(const QString &folder, const QString &name, const QByteArray &rtf);
// The bytes of the template file that entry names (path's errors, FileReadFailed).
Result<QByteArray> read(const QString &folder, const QString &entry);
// "删除": the template file that entry names.
Status removeTemplate(const QString &folder, const QString &entry);
// The maintenance window's crop: the whole grid as "tmpCut.bmp", and the part inside
// crop as "tmpCut.jpg" (a crop missing the picture is FileWriteFailed, nothing written).
Status writeCutPicture(const QString &folder, const QImage &picture);
Status writeCutResult(const QString &folder, const QImage &picture, const QRect &crop);

} // namespace MeasurementTemplates

} // namespace sd
