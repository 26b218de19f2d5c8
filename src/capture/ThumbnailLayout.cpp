/*
 * Adding 2 lets the last column need only 120 pixels: a width of 364 gives 3 columns, and index 4
 * lands at (122, 92).
 */
#include "capture/ThumbnailLayout.h"

namespace sd::ThumbnailLayout {

int columns(int stripWidth)
{
    return qMax(1, (stripWidth + 2) / 122);
}

QPoint position(int index, int stripWidth)
{
    const int count = columns(stripWidth);
    return QPoint((index % count) * 122, (index / count) * 92);
}

} // namespace sd::ThumbnailLayout
