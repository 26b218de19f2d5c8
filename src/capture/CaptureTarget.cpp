/*
 * Decides whether a capture target may receive captures.
 */
#include "capture/CaptureTarget.h"

namespace sd {

bool CaptureTarget::isUsable() const
{
    QString sub = subPath.trimmed();
    // Stripping leading slashes makes a sub-path of only slashes empty, which is the bare image
    // root.
    while (!sub.isEmpty() && (sub.front() == QLatin1Char('\\') || sub.front() == QLatin1Char('/')))
        sub.remove(0, 1);
    return !csid.trimmed().isEmpty() && !sub.isEmpty() && !imageFolder.trimmed().isEmpty();
}

} // namespace sd
