/*
 * Reads the stored crop rectangle from settings, fits it to a frame's size and copies that area
 * out of a frame. read() sets stored only when at least one of the four keys exists. rectFor()
 * turns a side of 0 or less into the rest of the frame. copyRectPadded() then copies the resulting
 * rectangle and fills with black any part of it that lies outside the frame.
 */
#include "capture/ImageCut.h"

#include "app/TSystemParams.h"
#include "capture/CaptureKeys.h"


#include <cstring>

namespace sd {

namespace {

const QString missing = QStringLiteral("\x01");

} // namespace

ImageCut ImageCut::read(TSystemParams &settings)
{
    bool any = false;
    // Text that is not a number gives the default: the picture is still cut.
    auto value = [&](const IntSetting &setting) {
        // The default handed to ReadString is compared right after, so an absent key is told apart
        // from any stored text; only stored text sets any.
        const QString text = settings.ReadString(setting.section(), setting.key(), missing);
        if (text == missing)
            return setting.fallback();
        any = true;
        // Stored text that is not a number, such as "abc", gives the fallback but still counts as
        // stored.
        return TSystemParams::parseInteger(text).value_or(setting.fallback());
    };
    const CaptureKeys &keys = captureKeys();
    const int top = value(keys.cutTop);
    const int left = value(keys.cutLeft);
    const int width = value(keys.cutWidth);
    const int height = value(keys.cutHeight);
    ImageCut cut;
    // When some keys exist and others do not, the absent ones take their fallback inside the
    // stored rectangle.
    if (any)
        cut.stored = QRect(left, top, width, height);
    return cut;
}

QRect ImageCut::rectFor(QSize frameSize) const
{
    if (!stored)
        return QRect(QPoint(0, 0), frameSize);
    QRect rect = *stored;
    // Frame 1920 wide, left 100, width 0: the width becomes 1820. With left 2000 nothing is left,
    // so the full 1920 is used.
    if (rect.width() <= 0) {
        const int rest = frameSize.width() - rect.left();
        rect.setWidth(rest > 0 ? rest : frameSize.width());
    }
    if (rect.height() <= 0) {
        const int rest = frameSize.height() - rect.top();
        rect.setHeight(rest > 0 ? rest : frameSize.height());
    }
    return rect;
}

QImage copyRectPadded(const QImage &source, const QRect &area)
{
    if (source.isNull() || area.width() <= 0 || area.height() <= 0)
        return {};
    // Converting to RGB888 makes every row 3 bytes per pixel, which is what the byte offsets below
    // rely on.
    const QImage rgb = source.format() == QImage::Format_RGB888 ? source
                                                                   : source.convertToFormat(QImage::Format_RGB888);
    QImage result(area.size(), QImage::Format_RGB888);
    if (result.isNull())
        return {};
    // The common case (the area inside the frame) is a row copy; only the uncovered
    // parts are filled black.
    const QRect covered = area.intersected(rgb.rect());
    // Black is filled only when part of the area lies outside the frame; otherwise every pixel is
    // overwritten by the row copy.
    if (covered != area)
        result.fill(Qt::black);
    if (covered.isEmpty())
        return result;
    const int bytes = covered.width() * 3;
    for (int y = covered.top(); y <= covered.bottom(); ++y) {
        const uchar *from = rgb.constScanLine(y) + covered.left() * 3;
        // Rows and columns are shifted by the area's origin: with area left -10 and covered left
        // 0, source column 0 lands at result column 10.
        uchar *to = result.scanLine(y - area.top()) + (covered.left() - area.left()) * 3;
        std::memcpy(to, from, size_t(bytes));
    }
    return result;
}

} // namespace sd
