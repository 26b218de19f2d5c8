#pragma once

#include "core/Result.h"

#include <QString>

namespace sd {

class TodayListModel;

// The grid as a spreadsheet through the station's one writer (SpreadsheetExport): an
// Office Open XML workbook (.xlsx), one sheet "当日列表", the shown columns with their labels in a bold
// first row and one row per record; numbers stay numbers, everything else is text.
// Excel and LibreOffice open it. ExportFailed when the library is not part of the
// build or the file cannot be written.
namespace TodayListExport {

bool available();
Status writeXlsx(const TodayListModel &model, const QString &path);

} // namespace TodayListExport

} // namespace sd
