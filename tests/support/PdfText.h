#pragma once

#include <QString>

namespace sd::test {

// The text layer of a PDF file through pdftotext (poppler-utils, installed by the test
// command); a null string when the tool is missing, "<failed>" when it fails.
// Qt's PDF writer gives glyphs that the CJK fonts share between an ideograph and a
// radical (人/⼈, 见/⻅) the radical's code in the text layer: the text is folded back,
// the Kangxi radicals by NFKC and the supplement radicals that appear in reports by a
// small table, so that tests can look for the ideographs.
QString pdfText(const QString &file);

} // namespace sd::test
