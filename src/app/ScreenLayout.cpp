/*
 * Maps a screen resolution to a layout tag and the tag to rectangles of the capture page. choose
 * builds the "width_height" text, logs it and looks it up in the resolutions table. arrange picks
 * the Plan for the tag and reserves the bottom strip. It then fits the video into its share of the
 * upper area and fills the rest with a grid of six 4:3 boxes, to the right of the video or under
 * it.
 */
#include "app/ScreenLayout.h"

#include "app/RunLog.h"

#include <QList>

#include <algorithm>

namespace sd {

namespace {

struct Resolution
{
    const char *text;
    int tag;
};

constexpr Resolution resolutions[] = {
    {"1024_768", 0}, {"1280_1024", 1}, {"1440_900", 2}, {"1680_1050", 3},
    {"1920_1080", 4}, {"1280_800", 5}, {"1366_768", 6}, {"1600_900", 7},
};

// How each tag arranges the page: the six print-image boxes either in a grid to the
// right of the video window or in a band under it; the share of the page the video
// window may take; the height of the bottom page control (shrunk on small pages).
struct Plan
{
    bool boxesRight;
    int columns;
    int rows;
    double videoShare;
    int bottomHeight;
};

// Indexed by tag, so the order must match the tags in resolutions; columns times rows is six in
// every plan, which grid needs to place all six boxes in their cells.
constexpr Plan plans[8] = {
    {false, 6, 1, 0.78, 120}, // 1024x768: boxes in one row under the video
    {false, 3, 2, 0.62, 200}, // 1280x1024: two rows under the video
    {true, 2, 3, 0.66, 160},  // 1440x900
    {true, 2, 3, 0.68, 220},  // 1680x1050
    {true, 2, 3, 0.68, 240},  // 1920x1080
    {false, 6, 1, 0.78, 120}, // 1280x800
    {true, 1, 6, 0.80, 120},  // 1366x768: one column beside the video
    {true, 2, 3, 0.66, 160},  // 1600x900
};

constexpr int margin = 4;

// Shrinks content into space keeping its aspect, never enlarging it, and returns at least 1x1.
// Example: 720x576 in 600x400 becomes 500x400.
QSize fitInside(const QSize &content, const QSize &space)
{
    if (content.isEmpty())
        return space.boundedTo(space);
    QSize fitted = content;
    if (fitted.width() > space.width() || fitted.height() > space.height())
        fitted = content.scaled(space, Qt::KeepAspectRatio);
    return fitted.expandedTo(QSize(1, 1));
}

std::array<QRect, 6> grid(const QRect &area, int columns, int rows)
{
    std::array<QRect, 6> boxes;
    // Cells share the area left after the margins between them, with max keeping them at least 1
    // pixel. Example: 300 wide with 2 columns gives (300 - 4) / 2 = 148.
    const int cellWidth = std::max(1, (area.width() - margin * (columns - 1)) / columns);
    const int cellHeight = std::max(1, (area.height() - margin * (rows - 1)) / rows);
    // Print images are 4:3 pictures: each box keeps that shape inside its cell.
    const QSize box = QSize(4, 3).scaled(QSize(cellWidth, cellHeight), Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    for (int index = 0; index < 6; ++index) {
        const int column = index % columns;
        const int row = index / columns;
        // Each box sits at the top-left of its cell, and indexes fill a row before moving down:
        // with 2 columns, index 3 is column 1, row 1.
        boxes[index] = QRect(area.left() + column * (cellWidth + margin), area.top() + row * (cellHeight + margin),
                             box.width(), box.height());
    }
    return boxes;
}

} // namespace

int ScreenLayout::tagForText(const QString &resolution)
{
    for (const Resolution &entry : resolutions) {
        if (resolution == QLatin1String(entry.text))
            return entry.tag;
    }
    return 0;
}

ScreenLayout::Choice ScreenLayout::choose(bool automatic, const QSize &screen, int manualWidth, int manualHeight,
                                          RunLog &log)
{
    const QString title = QStringLiteral("分辨率");
    Choice choice;
    if (automatic) {
        log.add(title, QStringLiteral("取得显示分辨率:宽") + QString::number(screen.width()));
        log.add(title, QStringLiteral("取得显示分辨率:高") + QString::number(screen.height()));
        // The text is compared exactly against the table, so any measured size not listed gives
        // tag 0.
        choice.text = QStringLiteral("%1_%2").arg(screen.width()).arg(screen.height());
        log.add(title, QStringLiteral("取得显示分辨率字串:") + choice.text);
    } else {
        choice.text = QStringLiteral("%1_%2").arg(manualWidth).arg(manualHeight);
    }
    choice.tag = tagForText(choice.text);
    log.add(title, (automatic ? QStringLiteral("自动获取的分辨率:") : QStringLiteral("手工设定的分辨率:")) + choice.text
                       + QStringLiteral("  ScreenDiaplayTag=") + QString::number(choice.tag));
    return choice;
}

ScreenLayout::Arrangement ScreenLayout::arrange(int tag, const QSize &requestedPage, const QSize &videoSize)
{
    // A tag outside 0..7 is clamped to the first or last plan rather than reading past the table.
    const Plan &plan = plans[std::clamp(tag, 0, 7)];
    const QSize page = requestedPage.expandedTo(minimumPage);
    Arrangement result;

    // The bottom control takes at most a quarter of the page height. Example: a 768-high page and
    // a plan height of 200 give min(200, 192) = 192.
    const int bottomHeight = std::min(plan.bottomHeight, page.height() / 4);
    result.bottomPages = QRect(0, page.height() - bottomHeight, page.width(), bottomHeight);
    const QRect upper(margin, margin, page.width() - 2 * margin, page.height() - bottomHeight - 2 * margin);

    if (plan.boxesRight) {
        const QSize space(int(upper.width() * plan.videoShare), upper.height());
        const QSize video = fitInside(videoSize, space);
        result.video = QRect(upper.topLeft(), video);
        // QRect::right() is left + width - 1, hence the +1: the box area starts one margin past
        // the video and runs to the upper area's right edge.
        const QRect boxesArea(result.video.right() + 1 + margin, upper.top(),
                              upper.right() - result.video.right() - margin, upper.height());
        result.printImages = grid(boxesArea, plan.columns, plan.rows);
    } else {
        const QSize space(upper.width(), int(upper.height() * plan.videoShare));
        const QSize video = fitInside(videoSize, space);
        result.video = QRect(upper.topLeft(), video);
        // The same split turned vertical: the band starts one margin below the video's last row.
        const QRect boxesArea(upper.left(), result.video.bottom() + 1 + margin, upper.width(),
                              upper.bottom() - result.video.bottom() - margin);
        result.printImages = grid(boxesArea, plan.columns, plan.rows);
    }
    return result;
}

} // namespace sd
