/*
 * Turns the font descriptions of report templates into drawable QFonts at a fixed 96 dpi, and maps
 * alignment into Qt text flags. One table maps Windows CJK families to Noto families. install
 * registers the table once as QFont substitutions, while drawingFamily looks up the same table
 * directly. font builds pixel-sized, unhinted fonts, and layoutDevice supplies a 96 dpi image to
 * measure text against, so that measurement and drawing agree on every output device.
 */
#include "output/ReportFonts.h"

#include <QImage>

#include <mutex>

namespace sd {

namespace {

struct Substitution
{
    const char *family;
    const char *replacement;
};

// Windows families of Chinese templates and the installed CJK fonts that look alike:
// the Song, Fang Song and Kai faces are serif, the Hei faces sans serif.
constexpr Substitution substitutions[] = {
    {"宋体", "Noto Serif CJK SC"},          {"新宋体", "Noto Serif CJK SC"},
    {"SimSun", "Noto Serif CJK SC"},        {"NSimSun", "Noto Serif CJK SC"},
    {"仿宋", "Noto Serif CJK SC"},          {"仿宋_GB2312", "Noto Serif CJK SC"},
    {"FangSong", "Noto Serif CJK SC"},      {"楷体", "Noto Serif CJK SC"},
    {"楷体_GB2312", "Noto Serif CJK SC"},   {"KaiTi", "Noto Serif CJK SC"},
    {"黑体", "Noto Sans CJK SC"},           {"SimHei", "Noto Sans CJK SC"},
    {"微软雅黑", "Noto Sans CJK SC"},       {"Microsoft YaHei", "Noto Sans CJK SC"},
};

} // namespace

void ReportFonts::install()
{
    static std::once_flag once;
    // call_once registers the table a single time, even though font() calls install() for every
    // font and may do so from several threads.
    std::call_once(once, [] {
        for (const Substitution &entry : substitutions)
            QFont::insertSubstitution(QString::fromUtf8(entry.family), QString::fromUtf8(entry.replacement));
    });
}

QString ReportFonts::drawingFamily(const QString &templateFamily)
{
    // The match ignores case and the first entry wins; a family not in the table is returned
    // unchanged.
    for (const Substitution &entry : substitutions) {
        if (templateFamily.compare(QString::fromUtf8(entry.family), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(entry.replacement);
    }
    return templateFamily;
}

QFont ReportFonts::font(const ReportFont &font)
{
    install();
    QFont result(drawingFamily(font.family));
    // Points become pixels at 96 dpi: 9 pt gives 12 px and 10.5 pt gives 14 px. The size is
    // clamped to at least 1, so a zero size still yields a valid font.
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

int ReportFonts::textFlags(const ReportObject &object)
{
    int flags = 0;
    // One horizontal flag is combined with one vertical flag; Block maps to justified text.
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

QPaintDevice *ReportFonts::layoutDevice()
{
    // A 1x1 image is enough because only its resolution matters. 96 / 0.0254 = 3779.5, which
    // rounds to 3780 dots per meter; the image is built once and shared.
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        const int dotsPerMeter = qRound(96.0 / 0.0254);
        image.setDotsPerMeterX(dotsPerMeter);
        image.setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return &device;
}

} // namespace sd
