#pragma once

#include "core/Result.h"

#include <QColor>
#include <QString>

namespace sd {

// Colours as the stored settings and the layout files of the stations write them: a
// TColor number in BGR order, either as Delphi hex "$00BBGGRR" (the "$00" may be left
// out: "$" and 1..8 hex digits, any case), as a decimal integer (255 is red,
// 16711680 blue) or as one of the Delphi colour names ("clRed", "clgreen": the names
// are compared without case). Other stations read what we write, so toText writes the
// same forms back.
namespace DelphiColor {

// BadColor for text that is none of the forms above. The high byte of a hex value is
// ignored; negative numbers (Windows system colours such as clBtnFace) and the names
// of system colours have no fixed RGB value and are refused too.
Result<QColor> fromText(const QString &text);

// The colour's Delphi name when one has exactly its RGB value, else "$00BBGGRR" in
// upper-case hex. Alpha is not stored.
QString toText(const QColor &color);

// Windows system colours (clWindow, clWindowText, clBtnFace ...) have no fixed RGB
// value: whoever shows one takes it from the desktop's palette. The system colour index
// (COLOR_WINDOW = 5, COLOR_WINDOWTEXT = 8, COLOR_BTNFACE = 15 ...) of text naming one by
// name, or as a TColor with the system bit ("$FF000005", "-16777211", "2147483653"),
// else -1.
int systemColorIndex(const QString &text);
// The Delphi name of system colour index ("clWindow" for 5); empty when it has none.
QString systemColorName(int index);

// value is a TColor: red in the low byte, blue in the third; the high byte is ignored.
// Negative values are system colours: BadColor.
Result<QColor> fromTColor(int value);
int toTColor(const QColor &color);

} // namespace DelphiColor

} // namespace sd
