/*
 * Turns the bytes of an RTF picture into an image to show, and an image of the document back into
 * a \pict group. decode picks a reader by kind: PNG and JPEG go to Qt's image readers, a DIB gets
 * a rebuilt BMP file header, and a raw Windows metafile is searched for the largest bitmap it
 * draws; when these fail, a grey placeholder of the picture's size is drawn. imageFormat stores
 * the kind name and the kept bytes as properties of the text format, and write reads the same
 * properties back, so both depend on the names kindName produces.
 */
#include "report/rtf/RtfPicture.h"

#include "report/rtf/RtfFormat.h"

#include <QBuffer>
#include <QPainter>
#include <QtEndian>

#include <algorithm>

namespace sd {

namespace {

// Twip sizes are divided by this to give pixels: a goal of 1500 twips shows 100 pixels wide.
constexpr int TwipsPerPixel = 15; // 96 dots per inch
// Bounds each side of a placeholder, so a huge goal size cannot make a huge image.
constexpr int MaxPlaceholderSide = 2000;

// These strings go into the PictureKind property and write compares against them; Raw and any
// unlisted value give "raw".
QString kindName(RtfPicture::Kind kind)
{
    switch (kind) {
    case RtfPicture::Kind::Png:
        return QStringLiteral("png");
    case RtfPicture::Kind::Jpeg:
        return QStringLiteral("jpeg");
    case RtfPicture::Kind::Dib:
        return QStringLiteral("dib");
    case RtfPicture::Kind::Raw:
        break;
    }
    return QStringLiteral("raw");
}

// A device-independent bitmap in RTF is a BITMAPINFO and the bits without the file
// header; the header is rebuilt so that the BMP reader takes it.
QImage decodeDib(const QByteArray &dib)
{
    if (dib.size() < 16)
        return {};
    const auto *bytes = reinterpret_cast<const uchar *>(dib.constData());
    // The DIB starts with its header size; a size past the data rejects the bytes, headers of 40
    // bytes or more hold the bit count at offset 14, and shorter ones hold it at offset 10.
    const quint32 headerSize = qFromLittleEndian<quint32>(bytes);
    if (headerSize < 12 || headerSize > quint32(dib.size()))
        return {};
    // The file header must give the offset of the pixel bits, which follow the header and palette.
    // Example: a 40-byte header, 8 bits per pixel and no colour count give 256 entries of 4 bytes,
    // so the bits start at 14 + 40 + 1024 = 1078.
    quint32 paletteBytes = 0;
    if (headerSize >= 40) {
        const quint16 bitCount = qFromLittleEndian<quint16>(bytes + 14);
        const quint32 compression = qFromLittleEndian<quint32>(bytes + 16);
        const quint32 colorsUsed = qFromLittleEndian<quint32>(bytes + 32);
        quint32 colors = colorsUsed;
        // A zero colour count means a full palette for depths up to 8 bits; deeper images have
        // none unless a count is given, and any count is capped at 256 entries.
        if (colors == 0 && bitCount <= 8)
            colors = 1u << bitCount;
        paletteBytes = std::min<quint32>(colors, 256) * 4;
        if (headerSize == 40 && (compression == 3 || compression == 6))
            paletteBytes += compression == 3 ? 12 : 16; // colour masks after the header
    } else {
        // Short headers use 3-byte entries and a full palette: 8 bits per pixel gives 768 bytes.
        const quint16 bitCount = qFromLittleEndian<quint16>(bytes + 10);
        if (bitCount <= 8)
            paletteBytes = (1u << bitCount) * 3;
    }
    QByteArray file(14, '\0');
    auto *header = reinterpret_cast<uchar *>(file.data());
    header[0] = 'B';
    header[1] = 'M';
    // The file size is the 14-byte file header plus the whole DIB.
    qToLittleEndian<quint32>(quint32(14 + dib.size()), header + 2);
    qToLittleEndian<quint32>(14 + headerSize + paletteBytes, header + 10);
    file.append(dib);
    QImage image;
    // A failed load leaves the image null, which the callers read as not decodable.
    image.loadFromData(file, "BMP");
    return image;
}

QImage placeholder(int width, int height)
{
    // Each side is held to 8..2000 pixels, so a zero, negative or huge size still gives a small
    // drawable image.
    QImage image(std::clamp(width, 8, MaxPlaceholderSide), std::clamp(height, 8, MaxPlaceholderSide),
                 QImage::Format_RGB32);
    image.fill(QColor(235, 235, 235));
    QPainter painter(&image);
    painter.setPen(QColor(160, 160, 160));
    // The rectangle is shrunk by one pixel so its right and bottom edges fall inside the image.
    painter.drawRect(image.rect().adjusted(0, 0, -1, -1));
    return image;
}

void appendHex(QByteArray &out, const QByteArray &data)
{
    static const char digits[] = "0123456789abcdef";
    // Reserves two hex digits per byte, two bytes per line break and some slack; 130 bytes reserve
    // 260 + 4 + 4.
    out.reserve(out.size() + data.size() * 2 + data.size() / 64 * 2 + 4);
    for (qsizetype i = 0; i < data.size(); ++i) {
        // A CR LF goes before every 64th byte after the first, so each line holds 128 hex digits;
        // 130 bytes give three lines.
        if (i > 0 && i % 64 == 0)
            out.append("\r\n");
        const auto byte = static_cast<uchar>(data.at(i));
        out.append(digits[byte >> 4]);
        out.append(digits[byte & 15]);
    }
}

} // namespace

// Raw data is tried only when it is a Windows metafile; any other raw picture goes straight to the
// placeholder.
QImage RtfPicture::decode() const
{
    QImage image;
    switch (kind) {
    case Kind::Png:
        image.loadFromData(data, "PNG");
        break;
    case Kind::Jpeg:
        image.loadFromData(data, "JPEG");
        break;
    case Kind::Dib:
        image = decodeDib(data);
        break;
    case Kind::Raw:
        if (windowsMetafile)
            image = metafileBitmap(data);
        break;
    }
    if (!image.isNull())
        return image;
    // The placeholder uses the goal size turned into pixels, else \picw and \pich, else 64: a goal
    // width of 3000 twips gives 200 pixels.
    const int width = goalWidth > 0 ? goalWidth / TwipsPerPixel : pixelWidth;
    const int height = goalHeight > 0 ? goalHeight / TwipsPerPixel : pixelHeight;
    return placeholder(width > 0 ? width : 64, height > 0 ? height : 64);
}

QTextImageFormat RtfPicture::imageFormat(const QString &resourceName, const QImage &image) const
{
    QTextImageFormat format;
    format.setName(resourceName);
    // Scales are percentages held to 1..1000, so a zero or negative scale cannot collapse or flip
    // the picture.
    const int sx = std::clamp(scaleX, 1, 1000);
    const int sy = std::clamp(scaleY, 1, 1000);
    // Size in pixels before scaling: a goal of 1500 twips gives 100, and a scale of 50 then sets
    // 50. Without a goal the decoded image's own size is used.
    const qreal width = goalWidth > 0 ? goalWidth / qreal(TwipsPerPixel) : image.width();
    const qreal height = goalHeight > 0 ? goalHeight / qreal(TwipsPerPixel) : image.height();
    format.setWidth(width * sx / 100.0);
    format.setHeight(height * sy / 100.0);
    format.setProperty(RtfFormat::PictureKind, kindName(kind));
    // Raw pictures carry their whole group so write can return it unchanged; the other kinds carry
    // only the picture bytes.
    format.setProperty(RtfFormat::PictureData, kind == Kind::Raw ? group : data);
    return format;
}

// Kept bytes win over the image: a raw group comes back as it was, and PNG, JPEG or DIB bytes are
// wrapped in a new group. With no kept bytes, or a kind not listed, the image is encoded as PNG in
// their place, and a null image then gives an empty result.
QByteArray RtfPicture::write(const QTextImageFormat &format, const QImage &image)
{
    const QString kind = format.stringProperty(RtfFormat::PictureKind);
    QByteArray bytes = format.property(RtfFormat::PictureData).toByteArray();
    if (kind == QLatin1String("raw") && !bytes.isEmpty())
        return bytes;
    QByteArray keyword;
    if (kind == QLatin1String("jpeg") && !bytes.isEmpty())
        keyword = "\\jpegblip";
    else if (kind == QLatin1String("dib") && !bytes.isEmpty())
        keyword = "\\dibitmap0";
    else if (kind == QLatin1String("png") && !bytes.isEmpty())
        keyword = "\\pngblip";
    else {
        if (image.isNull())
            return {};
        // The buffer writes straight into bytes, so the PNG is what gets hexed below.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        keyword = "\\pngblip";
    }
    // Format sizes are in pixels; times 15 they give the goal in twips, so a width of 50 writes
    // \picwgoal750. \picw and \pich take the image's own pixel size.
    const qreal width = format.width() > 0 ? format.width() : image.width();
    const qreal height = format.height() > 0 ? format.height() : image.height();
    QByteArray out = "{\\pict" + keyword;
    out += "\\picw" + QByteArray::number(image.width()) + "\\pich" + QByteArray::number(image.height());
    out += "\\picwgoal" + QByteArray::number(qRound(width * TwipsPerPixel));
    out += "\\pichgoal" + QByteArray::number(qRound(height * TwipsPerPixel));
    out += "\r\n";
    appendHex(out, bytes);
    out += '}';
    return out;
}

// Each record is checked against the bytes left before use, and each record kind that carries a
// bitmap is decoded; the largest by pixel area wins, and on a tie the earlier one stays.
QImage RtfPicture::metafileBitmap(const QByteArray &wmf)
{
    const auto *bytes = reinterpret_cast<const uchar *>(wmf.constData());
    const qsizetype size = wmf.size();
    qsizetype offset = 0;
    // An optional placeable header (22 bytes), then the metafile header (9 words).
    if (size >= 22 && qFromLittleEndian<quint32>(bytes) == 0x9AC6CDD7u)
        offset = 22;
    // The second 16-bit word of the header gives its length in words; fewer than nine is rejected,
    // and nine words skip 18 bytes.
    if (offset + 18 > size)
        return {};
    const quint16 headerWords = qFromLittleEndian<quint16>(bytes + offset + 2);
    if (headerWords < 9)
        return {};
    offset += qsizetype(headerWords) * 2;
    QImage best;
    // Records: size in 16-bit words (4 bytes), function (2 bytes), parameters.
    while (offset + 6 <= size) {
        const quint32 words = qFromLittleEndian<quint32>(bytes + offset);
        const quint16 function = qFromLittleEndian<quint16>(bytes + offset + 4);
        // Stops on a record shorter than its own 6-byte head, one running past the data, or a zero
        // function; since every record is at least 6 bytes, the walk always moves forward and
        // ends.
        if (words < 3 || qint64(words) * 2 > size - offset || function == 0x0000)
            break;
        const qsizetype length = qsizetype(words) * 2;
        // Offsets count from the record start: the 6-byte head, the 4-byte rop, then the listed
        // parameters; StretchDIB gives 6 + 4 + 2 + 16 = 28.
        qsizetype dib = 0; // offset of the DIB within the record
        switch (function) {
        case 0x0F43: // StretchDIB: rop, usage, source and destination rectangles
            dib = 6 + 4 + 2 + 8 * 2;
            break;
        case 0x0B41: // DIBStretchBlt with a bitmap: rop, source and destination rectangles
            dib = 6 + 4 + 8 * 2;
            break;
        case 0x0940: // DIBBitBlt with a bitmap: rop, source point, size, destination point
            dib = 6 + 4 + 6 * 2;
            break;
        default:
            break;
        }
        // The record must hold at least the 16 bytes decodeDib needs; the DIB runs to the record's
        // end.
        if (dib > 0 && dib + 16 <= length) {
            const QImage image = decodeDib(wmf.mid(offset + dib, length - dib));
            // best starts null with zero area, so the first decoded bitmap with any pixels
            // replaces it.
            if (!image.isNull() && qint64(image.width()) * image.height() > qint64(best.width()) * best.height())
                best = image;
        }
        offset += length;
    }
    return best;
}

} // namespace sd
