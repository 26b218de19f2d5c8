#pragma once

#include <QString>
#include <QStringList>

namespace sd::ReportFonts {

// The family reports name by default; documents keep it as their logical family name.
QString defaultFamily();

// The families stored reports name (宋体, 黑体 ...), as the font list offers them first.
QStringList logicalFamilies();

// Maps the families that stored reports name (宋体, 黑体 ...) to installed CJK fonts for
// display. Idempotent; call once before reports are shown or printed.
void installSubstitutions();

// The installed family a stored family is drawn with ("宋体" -> "AR PL UMing CN"); a
// family without a substitution is returned as it is.
QString drawingFamily(const QString &family);

} // namespace sd::ReportFonts
