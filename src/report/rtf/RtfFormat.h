#pragma once

#include <QTextFormat>

namespace sd::RtfFormat {

// Properties the RTF codec keeps on document formats so that what it read is written
// back as it came.
enum Property : int {
    // Character formats: raised (+) or lowered (-) text in half-points (\upN, \dnN).
    VerticalOffset = QTextFormat::UserProperty + 0x5100,
    // Image formats: "png", "jpeg", "dib" or "raw" (any other picture kind).
    PictureKind,
    // Image formats: the picture bytes as stored; for "raw" the whole \pict group.
    PictureData,
};

// Raises (positive) or lowers (negative) text by halfPoints half-points at the same
// font size: the offset is drawn as a baseline shift, not as a smaller super/subscript
// font. pointSize is the size the text is drawn at (the format's own when set).
void setVerticalOffset(QTextCharFormat &format, int halfPoints, qreal pointSize = 0);
int verticalOffset(const QTextCharFormat &format);

// A font family name as the font table can hold it: no control characters or ';', no
// surrounding white space.
QString fontTableName(const QString &family);

} // namespace sd::RtfFormat
