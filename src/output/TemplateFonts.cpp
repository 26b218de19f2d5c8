/*
 * Turns template fonts and alignments into Qt fonts and text flags, after registering the family
 * substitutions once. Point sizes become pixel sizes at 96 per inch, which matches layoutDevice(),
 * so text is measured and drawn in the same units.
 */
#include "output/TemplateFonts.h"

#include "report/rtf/ReportFonts.h"

#include <QImage>

#include <mutex>

namespace sd {


void TemplateFonts::install()
{
    static std::once_flag once;
    // std::call_once installs the substitutions once per process, even when this is called
    // repeatedly or from several threads.
    std::call_once(once, [] { ReportFonts::installSubstitutions(); });
}

QString TemplateFonts::drawingFamily(const QString &templateFamily)
{
    install();
    return ReportFonts::drawingFamily(templateFamily);
}

QFont TemplateFonts::font(const ReportFont &font)
{
    install();
    QFont result(drawingFamily(font.family));
    // Example: 9 pt gives 9 × 96 / 72 = 12 px, and 10.5 pt gives 14 px; qMax keeps very small
    // sizes at 1 px or more.
    result.setPixelSize(qMax(1, qRound(font.pointSize * 96.0 / 72.0)));
    result.setBold(font.style & FontBold);
    result.setItalic(font.style & FontItalic);
    result.setUnderline(font.style & FontUnderline);
    result.setStrikeOut(font.style & FontStrikeOut);
    // Unhinted metrics are the same on every device, so text measured here fits when
    // drawn scaled on a printer, a PDF or an image.
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

int TemplateFonts::textFlags(const ReportObject &object)
{
    int flags = 0;
    // There is no default case, so a value outside these enumerators adds no flag and Qt's default
    // alignment applies.
    switch (object.hAlign) {
    case ReportHAlign::Left:
        flags |= Qt::AlignLeft;
        break;
    case ReportHAlign::Center:
        flags |= Qt::AlignHCenter;
        break;
    case ReportHAlign::Right:
        flags |= Qt::AlignRight;
        break;
    case ReportHAlign::Block:
        flags |= Qt::AlignJustify;
        break;
    }
    switch (object.vAlign) {
    case ReportVAlign::Top:
        flags |= Qt::AlignTop;
        break;
    case ReportVAlign::Center:
        flags |= Qt::AlignVCenter;
        break;
    case ReportVAlign::Bottom:
        flags |= Qt::AlignBottom;
        break;
    }
    if (object.wordWrap)
        flags |= Qt::TextWordWrap;
    return flags;
}

QPaintDevice *TemplateFonts::layoutDevice()
{
    // One shared 1×1 image is enough, since only its resolution matters for layout.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 96 / 0.0254 = 3779.5, which rounds to 3780 dots per metre, or 96 dots per inch.
        const int dotsPerMeter = qRound(96.0 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

} // namespace sd
