#pragma once

#include "core/Result.h"
#include "output/ReportTemplate.h"

#include <QByteArray>
#include <QString>

namespace sd {

// Reads report templates in the .fr3 XML vocabulary: root TfrxReport, TfrxReportPage
// children with paper, orientation and margins, bands (report title, page header and
// footer, master data, summary) and their memo, rich text, picture, line and shape
// objects. Unknown elements and attributes are skipped so newer templates still load;
// a file that is not well-formed XML, or whose root is not TfrxReport, is an error that
// names the file.
class Fr3Reader
{
public:
    static Result<ReportTemplate> readFile(const QString &filePath);
    // sourceName names the template in errors (a file name, or a label for data in memory).
    static Result<ReportTemplate> readData(const QByteArray &data, const QString &sourceName);
};

} // namespace sd
