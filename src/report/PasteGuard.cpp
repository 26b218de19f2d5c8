/*
 * True only for a non-null source that offers at least one format.
 */
#include "report/PasteGuard.h"

#include <QMimeData>

namespace sd::PasteGuard {

bool hasContent(const QMimeData *source)
{
    return source && !source->formats().isEmpty();
}

} // namespace sd::PasteGuard
