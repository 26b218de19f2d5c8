#pragma once

#include "core/Result.h"

#include <QString>

#include <functional>

namespace sd {

// New files in an examination folder under names the caller draws (capture images,
// recordings). Two stations may write into the same folder (shared storage), so a name
// is taken by creating the file with O_EXCL: whoever creates it owns it, and nothing
// already there is ever overwritten.
namespace UniqueFileName {

// Draws a name, creates folder/name empty (mode 0644) and closes it; draws again while
// the name exists. Returns the full path of the created file. The caller must then
// write INTO that existing file, e.g. QFile::open(QIODevice::WriteOnly |
// QIODevice::ExistingOnly | QIODevice::Truncate). QSaveFile is NOT suitable: it replaces
// the file by renaming, which would lose the claim and could overwrite a file created
// meanwhile. UnsafePath for a drawn name that is empty, ".", "..", holds a separator or a
// control character (no retry: the drawer is broken); NameClash after attempts draws
// that all existed; FileWriteFailed for other errors (missing folder, no permission).
Result<QString> createUnique(const QString &folder, const std::function<QString()> &drawName,
                             int attempts = 50);

// count random decimal digits ("0" to "9" each, leading zeros kept).
QString randomDigits(int count);

} // namespace UniqueFileName

} // namespace sd
