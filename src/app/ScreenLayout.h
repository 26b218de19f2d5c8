#pragma once

#include <QRect>
#include <QSize>
#include <QString>

#include <array>

namespace sd {

class RunLog;

// The screen layout tag (0..7) and the eight arrangements of the capture page it picks.
// Widget-free: the main window asks for rectangles and places its widgets there.
namespace ScreenLayout {

// "1024_768" 0, "1280_1024" 1, "1440_900" 2, "1680_1050" 3, "1920_1080" 4,
// "1280_800" 5, "1366_768" 6, "1600_900" 7; any other text 0.
int tagForText(const QString &resolution);

struct Choice
{
    QString text; // width "_" height
    int tag = 0;
};

// Automatic: the measured screen, logged as "取得显示分辨率:宽" n, "取得显示分辨率:高" n
// and "取得显示分辨率字串:" text. Manual: the configured width and height. The choice is
// logged as "自动获取的分辨率:" / "手工设定的分辨率:" + text + "  ScreenDiaplayTag=" + tag.
// Every line is titled "分辨率".
Choice choose(bool automatic, const QSize &screen, int manualWidth, int manualHeight, RunLog &log);

// Where the capture page puts its parts. All rectangles are in page coordinates, inside
// the page, non-empty and not overlapping, for every tag and any page of at least
// minimumPage; the video window keeps its aspect and is never enlarged past videoSize.
struct Arrangement
{
    QRect video;
    std::array<QRect, 6> printImages;
    QRect bottomPages; // the "测量"/"所见"/"提示"/"其它" page control
};

inline constexpr QSize minimumPage{320, 240};

Arrangement arrange(int tag, const QSize &page, const QSize &videoSize);

} // namespace ScreenLayout

} // namespace sd
