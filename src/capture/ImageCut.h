#pragma once

#include <QImage>
#include <QRect>

#include <optional>

namespace sd {

class TSystemParams;

// The video crop rectangle, "/config/ImageCut" "top", "left", "width", "height" in pixels
// of the grabbed frame, chosen in the video-cropping dialog.
//
// Stored values are kept as they are (offsets may be negative, the rectangle may reach
// past the frame: those parts come out black). Two readings keep a capture from ever
// producing an empty picture:
//  - no key stored at all: the whole frame is kept (nothing was ever chosen);
//  - a width or height of 0 or less (the stored default height is 0): that side runs
//    from the offset to the frame's edge, and the full frame side when that is empty.
struct ImageCut
{
    std::optional<QRect> stored; // left, top, width, height as stored; none: no key

    static ImageCut read(TSystemParams &settings);
    // The rectangle copied out of a frame of frameSize.
    QRect rectFor(QSize frameSize) const;
};

// A copy of area of source, area.size() large: pixels of source where the area covers
// it, black elsewhere (a plain copy, no scaling). The result is RGB888; a null source or
// an empty area gives a null image.
QImage copyRectPadded(const QImage &source, const QRect &area);

} // namespace sd
