#pragma once

#include <QString>

namespace sd::DicomUid {

// True for a UID that may name a file: 1 to 64 characters, digits and dots only, no
// empty component (no leading, trailing or doubled dot). Received objects are named by
// their UIDs; anything else a peer sends (separators, "..", patient text) is refused.
bool isValid(const QString &uid);

} // namespace sd::DicomUid
