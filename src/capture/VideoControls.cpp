/*
 * Holds the fixed table that pairs each picture-control property number with its caption, in the
 * order the quality dialog shows its rows.
 */
#include "capture/VideoControls.h"

namespace sd {

const QList<VideoControls::Row> &VideoControls::rows()
{
    static const QList<Row> rows = {
        {Brightness, QStringLiteral("亮度")},  {Contrast, QStringLiteral("对比度")},
        {Hue, QStringLiteral("色度")},         {Saturation, QStringLiteral("饱和度")},
        {Sharpness, QStringLiteral("锐化")},   {Gamma, QStringLiteral("伽马")},
        {WhiteBalance, QStringLiteral("白平衡")}, {Gain, QStringLiteral("增益")},
    };
    return rows;
}

} // namespace sd
