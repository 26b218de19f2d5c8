#pragma once

#include <QString>

namespace sd::ReportFonts {

// The family reports name by default; documents keep it as their logical family name.
QString defaultFamily();

// Maps the families that stored reports name (宋体, 黑体 ...) to installed CJK fonts for
// display. Idempotent; call once before reports are shown or printed.
void installSubstitutions();

} // namespace sd::ReportFonts
