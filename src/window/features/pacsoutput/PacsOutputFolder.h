#pragma once

#include "capture/PictureTransfer.h"
#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

// The output folder for PACS of an examination: the pictures chosen for output are
// copies in the sub-folder "out" of the examination's image folder, under their own
// names. Any thread.
namespace PacsOutputFolder {

// folder/"out".
QString outFolder(const QString &folder);
// The "*.jpg" of folder, in name order.
QStringList pictures(const QString &folder);
// ">>": copies files into outFolder(folder), created when missing; a name already
// there is never overwritten (listed in failed).
PictureTransfer::Outcome copyOut(const QStringList &files, const QString &folder);
// "删除所选": deletes files that lie directly in outFolder(folder); anything else is
// refused (listed). Returns the refused and failed files with their reasons.
QStringList removeOut(const QStringList &files, const QString &folder);

} // namespace PacsOutputFolder

} // namespace sd
