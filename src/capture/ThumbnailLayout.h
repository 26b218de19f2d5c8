#pragma once

#include <QPoint>

namespace sd::ThumbnailLayout {

// Thumbnails of 120 x 90 on a grid of 122 x 92 cells. The column count is the number of
// whole thumbnails the strip's width holds (the last one needs 120 pixels, the others
// 122), so no column is cut; a strip narrower than one thumbnail still has one column.
int columns(int stripWidth);
QPoint position(int index, int stripWidth);

} // namespace sd::ThumbnailLayout
