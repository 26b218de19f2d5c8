#pragma once

#include <QString>

namespace sd::test {

// The text layer of a PDF file through pdftotext (poppler-utils, installed by the test
// command), as it is; a null string when the tool is missing, "<failed>" when it fails.
QString pdfText(const QString &file);

} // namespace sd::test
