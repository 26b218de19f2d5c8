#pragma once

#include <QColor>
#include <QString>

namespace sd {

// The today list's colours and status pictures. The stations' colour numbers are
// TColor values (BGR); they go through DelphiColor.
namespace TodayListStyle {

struct CellColors
{
    QColor background;
    QColor text;
    bool operator==(const CellColors &) const = default;
};

// A row: light blue once printed (打印次数 neither null nor 0), light yellow before,
// navy text; a selected row green with white text.
CellColors row(bool printed, bool selected);
// The name cell by the two marks (a missing mark is 0): none light yellow / navy,
// capture only blue, writing only red, both orange-red; white text when marked.
CellColors nameCell(bool capture, bool writing);

// File names in the station's resource/ folder.
QString captureIconFile(bool marked); // "红采.bmp" / "灰采.bmp"
QString writingIconFile(bool marked); // "红写.bmp" / "灰写.bmp"

} // namespace TodayListStyle

} // namespace sd
