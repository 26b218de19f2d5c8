/*
 * Lays out a band's print pictures. plan collects the Picture-kind objects named Picture1 to
 * Picture6, orders them and asks arrange for rectangles. arrange takes a grid shape and base width
 * from gridFor and fits them into the band. The number shown comes from the band's tag, and every
 * picture beyond it goes into the hidden list.
 */
#include "output/PictureArrangement.h"

#include "output/ReportPageTemplate.h"

#include <algorithm>

namespace sd {

namespace {

constexpr double columnGap = 20.0; // four gaps of 20 beside three pictures make the 80

struct Grid
{
    int columns = 0;
    int rows = 0;
    double width = 0.0;
    double gap = columnGap;
};

Grid gridFor(int count, double bandWidth)
{
    // Width for rows of three: a band 680 wide gives (680 - 80) / 3 = 200.
    const double third = (bandWidth - 4 * columnGap) / 3.0;
    switch (count) {
    case 1:
        return {1, 1, mmToPixels(90.0), columnGap};
    case 2:
        return {2, 1, mmToPixels(80.0), 5.0};
    case 3:
        return {3, 1, third, columnGap};
    case 4:
        return {2, 2, mmToPixels(70.0), columnGap};
    case 5:
    case 6:
        return {3, 2, third, columnGap};
    // Zero pictures, or more than six, give zero columns, which arrange treats as nothing to
    // place.
    default:
        return {};
    }
}

} // namespace

int PictureArrangement::pictureNumber(const QString &objectName)
{
    // Only exact names of eight characters can match; Picture7, Picture10 and Picture0 all give 0.
    if (objectName.size() != 8 || !objectName.startsWith(QLatin1String("Picture")))
        return 0;
    const int number = objectName.at(7).digitValue();
    return number >= 1 && number <= 6 ? number : 0;
}

std::vector<QRectF> PictureArrangement::arrange(int count, double bandWidth, double top)
{
    std::vector<QRectF> rects;
    Grid grid = gridFor(count, bandWidth);
    if (grid.columns == 0 || bandWidth <= 0.0)
        return rects;
    // A narrow band (A5) cannot hold the fixed widths: the row is fitted into the band.
    const double widest = (bandWidth - (grid.columns - 1) * grid.gap) / grid.columns;
    // The base width may only shrink, never below 1. With three pictures in a band 680 wide,
    // widest is (680 - 40) / 3 ≈ 213, so 200 stays; the height is 150, and the row of 640 starts
    // at 20.
    grid.width = std::clamp(grid.width, 1.0, qMax(1.0, widest));
    const double height = grid.width * 3.0 / 4.0;
    const double rowWidth = grid.columns * grid.width + (grid.columns - 1) * grid.gap;
    const double left = (bandWidth - rowWidth) / 2.0;
    for (int i = 0; i < count; ++i) {
        const int row = i / grid.columns;
        const int column = i % grid.columns;
        rects.emplace_back(left + column * (grid.width + grid.gap), top + row * (height + rowGap), grid.width,
                           height);
    }
    return rects;
}

std::optional<PictureArrangement::Plan> PictureArrangement::plan(const ReportBand &band, double bandWidth)
{
    std::vector<std::pair<int, int>> pictures; // (number, object index)
    for (int i = 0; i < int(band.objects.size()); ++i) {
        const ReportObject &object = band.objects[i];
        const int number = pictureNumber(object.name);
        if (number > 0 && object.kind == ReportObjectKind::Picture)
            pictures.emplace_back(number, i);
    }
    if (pictures.empty())
        return std::nullopt;
    // Sorting the pairs orders by picture number, and by object index for repeated numbers.
    std::sort(pictures.begin(), pictures.end());

    Plan plan;
    // The design area covers all print pictures, shown or not, and is computed before the
    // partition.
    for (const auto &[number, index] : pictures)
        plan.designArea = plan.designArea.isNull() ? band.objects[index].rect
                                                   : plan.designArea.united(band.objects[index].rect);
    std::stable_partition(pictures.begin(), pictures.end(),
                          [&band](const std::pair<int, int> &picture) {
                              return band.objects[picture.second].hasPicture();
                          });
    // The tag is clamped to the pictures found: tag 4 with three pictures shows three, and a
    // negative tag shows none.
    const int count = std::clamp(band.tag, 0, qMin(6, int(pictures.size())));
    plan.rects = arrange(count, bandWidth, plan.designArea.top());
    for (int i = 0; i < int(pictures.size()); ++i) {
        if (i < int(plan.rects.size()))
            plan.shown.push_back(pictures[i].second);
        else
            plan.hidden.push_back(pictures[i].second);
    }
    // With no rectangles the height stays 0, which collapses the area.
    for (const QRectF &rect : plan.rects)
        plan.height = qMax(plan.height, rect.bottom() - plan.designArea.top());
    return plan;
}

} // namespace sd
