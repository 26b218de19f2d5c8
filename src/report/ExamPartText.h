#pragma once

#include <QString>
#include <QStringList>

namespace sd {

// The one splitter for a record's part text (`jianchapart`, the parts box of the
// patient panel): the parts dialog stores "|" between parts, older records and typed
// text use "," or "，". Parts are trimmed; empty ones are dropped.
QStringList splitExamParts(const QString &text);

} // namespace sd
