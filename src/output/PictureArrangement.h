#pragma once

#include "output/ReportBand.h"

#include <QRectF>

#include <optional>
#include <vector>

namespace sd {

// The print pictures "Picture1".."Picture6" of a band, arranged by the band's tag (the
// number of print pictures): 1 picture 9 cm wide, centred; 2 pictures 8 cm wide side by
// side, 5 pixels apart; 3 in one row; 4 in two rows of two, 7 cm wide; 5 and 6 in two
// rows of three; rows of three are (band width - 80) / 3 wide each; every picture is
// three quarters as high as wide. With 0 pictures the picture area collapses and what lies
// below it moves up. The area is where the template put the pictures.
class PictureArrangement
{
public:
    struct Plan
    {
        QRectF designArea;                 // the pictures' area in the template
        double height = 0.0;               // the area's arranged height
        std::vector<int> shown;            // object indices of the pictures shown, in order
        std::vector<QRectF> rects;         // their arranged rectangles (band coordinates)
        std::vector<int> hidden;           // object indices of the other print pictures
    };

    // The plan for the band, or nothing when the band has no print pictures. Pictures
    // that hold an image are placed first, so an empty slot does not take a place while
    // a filled one is left out.
    static std::optional<Plan> plan(const ReportBand &band, double bandWidth);

    // Rectangles of count pictures in an area starting at top, for a band of that width.
    static std::vector<QRectF> arrange(int count, double bandWidth, double top);

    // Index 1..6 of a print picture's name, 0 for other names.
    static int pictureNumber(const QString &objectName);

    static constexpr double rowGap = 10.0;
};

} // namespace sd
