#pragma once

#include "core/Result.h"

#include <QFileInfoList>
#include <QString>

namespace sd {

class ReportLayout;

// Every print keeps a copy of the report as a PDF (the printed pages, with their text
// as a text layer) in the sub-folder "report" of the record's image folder. It is not
// "out", which the PACS-side programs read. A file is named from the examination
// number, cleaned to a plain file name, and the print count ("CS0001_2.pdf"); a file
// of that name already there is never replaced: the print adds "CS0001_2-2.pdf".
// The name is claimed with O_EXCL before anything is written, so two stations sharing
// the folder never write into one file. GUI thread.
namespace ReportArchive {

// "report".
const QString &folderName();
// The number with every character that is not a letter, a digit, "-" or "_" made "_"
// (a separator of the number rule must not make a folder); "report" when nothing is left.
QString cleanNumber(const QString &csid);
// cleanNumber + "_" + printCount + ".pdf" (attempt 1), + "-" + attempt before ".pdf" after.
QString fileName(const QString &csid, int printCount, int attempt = 1);

// Writes the report's pages into imageFolder/report (created when missing). Returns the
// new file's path; on failure nothing is left under the claimed name.
Result<QString> write(const ReportLayout &layout, const QString &imageFolder, const QString &csid, int printCount);

// The archived reports of a record's image folder, oldest first (none when the
// folder has no "report" sub-folder).
QFileInfoList list(const QString &imageFolder);

} // namespace ReportArchive

} // namespace sd
