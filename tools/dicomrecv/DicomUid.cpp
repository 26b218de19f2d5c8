/*
 * Checks a UID character by character, starting with the previous character set to a dot, so an
 * empty component is caught at the start, in the middle or at the end.
 */
#include "DicomUid.h"

namespace sd::DicomUid {

bool isValid(const QString &uid)
{
    if (uid.isEmpty() || uid.size() > 64)
        return false;
    QChar previous = QLatin1Char('.');
    for (const QChar c : uid) {
        if (c == QLatin1Char('.')) {
            if (previous == QLatin1Char('.'))
                return false;
        } else if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        previous = c;
    }
    return previous != QLatin1Char('.');
}

} // namespace sd::DicomUid
