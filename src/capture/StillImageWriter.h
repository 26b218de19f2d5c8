#pragma once

#include "core/Result.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QTime>

#include <functional>

namespace sd {

// A filed still image: its file and its thumbnail.
struct FiledImage
{
    QString fileName;
    QImage thumbnail;
};

// Crops frame to crop (black outside the frame), encodes it as JPEG quality 90 and
// writes it into folder as "c" + MakeImageName(time, random()) + ".jpg", the name
// claimed with O_EXCL (a clash draws a new random number; nothing is overwritten).
// The thumbnail comes from the encoded data at reduced DCT scale. On any failure the
// claimed file is removed and nothing is left behind. Any thread; folder must exist.
Result<FiledImage> writeStillImage(const QImage &frame, const QRect &crop, const QString &folder,
                                   const QTime &time, const std::function<int()> &random);

} // namespace sd
