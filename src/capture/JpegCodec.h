#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QImage>
#include <QString>

namespace sd {

// JPEG through libjpeg-turbo directly: captured frames are stored at quality 90 (the
// quality every earlier station wrote, which other programs' thumbnails expect), and
// thumbnails are decoded with the codec's scaled DCT, which reads a 1080p picture at
// 1/8 size for a fraction of a full decode. Stateless and thread-safe: every call has
// its own codec handles.
namespace JpegCodec {

constexpr int defaultQuality = 90;

// Encodes image (any format; converted to RGB888 when needed) as a baseline JPEG.
// JpegEncodeFailed for a null image or a codec error.
Result<QByteArray> encode(const QImage &image, int quality = defaultQuality);

// Decodes data at 1/scaleDenominator of its size (1, 2, 4 or 8; other values are
// rounded up to the next of these). The result is RGB888. JpegDecodeFailed for data
// that is not a JPEG or is damaged beyond the codec's recovery.
Result<QImage> decode(const QByteArray &data, int scaleDenominator = 1);

// The largest scale (1/8, 1/4, 1/2, 1) at which a picture of sourceSize still covers
// target in both directions: decoding a thumbnail never reads more than it needs.
int scaleFor(const QSize &sourceSize, const QSize &target);

// Reads and decodes a file; FileReadFailed when it cannot be read.
Result<QImage> decodeFile(const QString &fileName, const QSize &atLeast = {});

} // namespace JpegCodec

} // namespace sd
