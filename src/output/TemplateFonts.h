#pragma once

#include "output/ReportObject.h"

#include <QFont>

class QPaintDevice;

namespace sd {

// Fonts of report templates. Templates name Windows font families ("宋体", "黑体"); they are
// mapped once, by install(), to the CJK fonts of this system. Report text is laid out in
// the template's pixels (96 per inch), so fonts get pixel sizes: the painter's transform,
// not the device's resolution, scales them to screen, printer, PDF or image.
class TemplateFonts
{
public:
    // Registers the family substitutions; safe to call more than once. GUI thread.
    static void install();

    // The family a template family is drawn with ("宋体" -> "Noto Serif CJK SC").
    static QString drawingFamily(const QString &templateFamily);

    // The font of a template font, sized in template pixels.
    static QFont font(const ReportFont &font);

    // Qt::AlignmentFlag and Qt::TextFlag bits for drawing and measuring a memo's text.
    static int textFlags(const ReportObject &object);

    // A paint device of 96 dots per inch on which rich text is laid out.
    static QPaintDevice *layoutDevice();
};

} // namespace sd
