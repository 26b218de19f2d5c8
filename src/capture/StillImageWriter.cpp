/*
 * Turns one captured frame into a filed JPEG plus a thumbnail, in a fixed order: crop with
 * padding, encode in memory, claim a unique name, write the bytes into that claimed file, then
 * decode the encoded bytes at a reduced scale. Each failing step returns its error before the next
 * one starts. Only a failed write has a file on disk to remove.
 */
#include "capture/StillImageWriter.h"

#include "capture/CaptureBuffer.h"
#include "capture/ImageCut.h"
#include "capture/JpegCodec.h"
#include "capture/MakeImageName.h"
#include "core/UniqueFileName.h"

#include <QFile>

namespace sd {

Result<FiledImage> writeStillImage(const QImage &frame, const QRect &crop, const QString &folder,
                                   const QTime &time, const std::function<int()> &random)
{
    const QImage cropped = copyRectPadded(frame, crop);
    if (cropped.isNull())
        return makeError(ErrorCode::CaptureFailed,
                         QStringLiteral("empty picture after cropping %1x%2 to %3,%4 %5x%6")
                             .arg(frame.width()).arg(frame.height())
                             .arg(crop.left()).arg(crop.top()).arg(crop.width()).arg(crop.height()));
    Result<QByteArray> encoded = JpegCodec::encode(cropped, JpegCodec::defaultQuality);
    if (!encoded.ok())
        return encoded.error();

    Result<QString> claimed = UniqueFileName::createUnique(
        folder, [&] { return QStringLiteral("c") + MakeImageName(time, random ? random() : 0) + QStringLiteral(".jpg"); });
    if (!claimed.ok())
        return claimed.error();
    const QString fileName = claimed.value();

    // Write into the claimed file itself (never a rename over it: that could replace a
    // file another station created meanwhile).
    QFile file(fileName);
    // ExistingOnly makes the open fail if the claimed file has vanished, instead of creating a new
    // one. A short write or a failed flush also counts as a failure.
    bool written = file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Truncate)
                   && file.write(encoded.value()) == encoded.value().size() && file.flush();
    // The error text is read before close().
    const QString writeError = file.errorString();
    file.close();
    if (!written) {
        QFile::remove(fileName);
        return makeError(ErrorCode::FileWriteFailed, fileName + QStringLiteral(": ") + writeError);
    }

    const QSize thumbnailSize(CaptureBuffer::thumbnailWidth, CaptureBuffer::thumbnailHeight);
    // A failed thumbnail decode does not fail the call: the file is kept and the thumbnail is left
    // empty. A successful decode is stretched to exactly the thumbnail size.
    Result<QImage> small = JpegCodec::decode(encoded.value(), JpegCodec::scaleFor(cropped.size(), thumbnailSize));
    QImage thumbnail = small.ok() ? small.value().scaled(thumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  : QImage();
    return FiledImage{fileName, thumbnail};
}

} // namespace sd
