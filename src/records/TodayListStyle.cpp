/*
 * Maps a today-list row's state and the name cell's two marks to background and text colours, and
 * each mark to its icon's file name; every colour number passes through tcolor.
 */
#include "records/TodayListStyle.h"

#include "core/DelphiColor.h"

namespace sd::TodayListStyle {

namespace {

QColor tcolor(int value)
{
    // A number DelphiColor cannot convert becomes black rather than an error.
    return DelphiColor::fromTColor(value).valueOr(QColor(Qt::black));
}

constexpr int lightBlue = 16574436;
constexpr int lightYellow = 9957620;
constexpr int selectedGreen = 6200890;
constexpr int orangeRed = 2119156;
constexpr int clNavy = 0x800000;
constexpr int clBlue = 0xFF0000;
constexpr int clRed = 0x0000FF;
constexpr int clWhite = 0xFFFFFF;

} // namespace

CellColors row(bool printed, bool selected)
{
    // Selection wins over the printed state.
    if (selected)
        return {tcolor(selectedGreen), tcolor(clWhite)};
    return {tcolor(printed ? lightBlue : lightYellow), tcolor(clNavy)};
}

CellColors nameCell(bool capture, bool writing)
{
    // Both marks are tested first, since either single-mark test below would also match.
    if (capture && writing)
        return {tcolor(orangeRed), tcolor(clWhite)};
    if (capture)
        return {tcolor(clBlue), tcolor(clWhite)};
    if (writing)
        return {tcolor(clRed), tcolor(clWhite)};
    return {tcolor(lightYellow), tcolor(clNavy)};
}

QString captureIconFile(bool marked)
{
    return marked ? QStringLiteral("红采.bmp") : QStringLiteral("灰采.bmp");
}

QString writingIconFile(bool marked)
{
    return marked ? QStringLiteral("红写.bmp") : QStringLiteral("灰写.bmp");
}

} // namespace sd::TodayListStyle
