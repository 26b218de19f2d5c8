#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTextFormat>

namespace sd {

// One \pict: PNG, JPEG and device-independent bitmaps are shown, and so is the bitmap a
// Windows metafile carries (a picture pasted into a report by older stations); any other
// kind (other metafiles, device-dependent bitmaps) is shown as a placeholder. Metafiles
// and the other kinds are written back as the group they came in.
class RtfPicture
{
public:
    enum class Kind { Png, Jpeg, Dib, Raw };

    Kind kind = Kind::Raw;
    QByteArray data;     // picture bytes (hex decoded, or after \bin)
    QByteArray group;    // the whole {\pict ...} group, kept for Raw
    int pixelWidth = 0;  // \picw
    int pixelHeight = 0; // \pich
    int goalWidth = 0;   // \picwgoal, twips
    int goalHeight = 0;  // \pichgoal, twips
    int scaleX = 100;    // \picscalex, percent
    int scaleY = 100;
    bool windowsMetafile = false; // \wmetafile: data is a WMF

    // The image to show; never null (a placeholder when the data cannot be decoded).
    QImage decode() const;
    // The document format of the picture, resource name as given, carrying the bytes.
    QTextImageFormat imageFormat(const QString &resourceName, const QImage &image) const;

    // The \pict group for an image of a document: kept bytes when the format carries
    // them, else the image encoded as PNG.
    static QByteArray write(const QTextImageFormat &format, const QImage &image);

    // The largest bitmap a Windows metafile draws (StretchDIB, DIBStretchBlt, DIBBitBlt
    // records); null when it draws none.
    static QImage metafileBitmap(const QByteArray &wmf);
};

} // namespace sd
