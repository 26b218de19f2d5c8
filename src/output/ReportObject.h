#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSize>
#include <QString>

namespace sd {

enum class ReportObjectKind { Memo, RichText, Picture, Line, Shape };
enum class ReportHAlign { Left, Center, Right, Block };
enum class ReportVAlign { Top, Center, Bottom };
// How an object's height follows its content: kept, grown to the content, or grown to
// the lowest stretched object of its band.
enum class ReportStretchMode { DontStretch, ActualHeight, MaxHeight };
// Whether an object moves down (or up) when objects above it change height.
enum class ReportShiftMode { Always, DontShift, WhenOverlapped };
enum class ReportShapeKind { Rectangle, RoundRectangle, Ellipse };

// Frame sides as the template vocabulary numbers them.
enum ReportFrameSide : int {
    FrameLeft = 1,
    FrameRight = 2,
    FrameTop = 4,
    FrameBottom = 8,
    FrameAll = 15,
};

// Font style bits of the template vocabulary.
enum ReportFontStyle : int {
    FontBold = 1,
    FontItalic = 2,
    FontUnderline = 4,
    FontStrikeOut = 8,
};

struct ReportFont
{
    QString family = QStringLiteral("宋体");
    double pointSize = 10.0;
    int style = 0; // ReportFontStyle bits
    QColor color = Qt::black;
};

// One object of a band, in the template's pixels (96 per inch), its rectangle relative to
// the band's top left corner. The program may change any field before layout.
struct ReportObject
{
    ReportObjectKind kind = ReportObjectKind::Memo;
    QString name;
    QRectF rect;
    bool visible = true;

    ReportFont font;
    ReportHAlign hAlign = ReportHAlign::Left;
    ReportVAlign vAlign = ReportVAlign::Top;
    bool wordWrap = true;
    double gapX = 2.0;
    double gapY = 1.0;
    int frameSides = 0; // ReportFrameSide bits
    double frameWidth = 1.0;
    QColor frameColor = Qt::black;
    QColor fill; // invalid: no fill
    ReportStretchMode stretchMode = ReportStretchMode::DontStretch;
    ReportShiftMode shiftMode = ReportShiftMode::Always;

    // Memo: text with [expressions], unless the program set it as literal text.
    QString text;
    bool literalText = false;
    QString displayKind;   // fkText, fkDateTime, fkNumeric ...
    QString displayFormat; // legacy date tokens for dates, printf-like for numbers
    // Kept for templates and the designer: the text layout is always done in the
    // template's pixels, so what the screen shows is what prints either way.
    bool wysiwyg = false;
    QString charset; // Windows character-set identifier ("GB2312_CHARSET"); empty: the font's own

    // Rich text and picture bound to a column, and inline rich text.
    QString dataSet;
    QString dataField;
    QString richText;
    // Rich text: > 0 prints every character at this size (the report font size "字号");
    // 0 keeps the sizes the text carries.
    double textPointSize = 0.0;

    // Picture.
    bool stretched = true;
    bool keepAspectRatio = true;
    bool center = false;
    QString fileLink;
    QImage image;
    // A JPEG picture file set by the program, decoded when the layout knows the size it
    // prints at (pictureFileSize: its size in pixels, from the header).
    QString pictureFile;
    QSize pictureFileSize;

    bool hasPicture() const { return !image.isNull() || !pictureFile.isEmpty(); }

    // Line and shape.
    bool diagonal = false;
    ReportShapeKind shape = ReportShapeKind::Rectangle;
};

} // namespace sd
