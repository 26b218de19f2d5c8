#pragma once

#include <QPoint>

namespace sd::ThumbnailLayout {

// Thumbnails of 120 x 90 on a grid of 122 x 92 cells. The column count is the strip's
// width / 120 rounded to the nearest integer (halves to even), as the stored layouts
// were computed; a strip narrower than 60 pixels still has one column (the earlier
// computation divided by zero there).
int columns(int stripWidth);
QPoint position(int index, int stripWidth);

} // namespace sd::ThumbnailLayout
