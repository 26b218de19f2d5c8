#include "report/rtf/ReportFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>

namespace sd::ReportFonts {

QString defaultFamily()
{
    return QStringLiteral("宋体");
}

namespace {

const QStringList &serifFamilies()
{
    static const QStringList families{QStringLiteral("宋体"), QStringLiteral("新宋体"), QStringLiteral("SimSun"),
                                      QStringLiteral("NSimSun"), QStringLiteral("仿宋"), QStringLiteral("仿宋_GB2312"),
                                      QStringLiteral("FangSong"), QStringLiteral("楷体"), QStringLiteral("楷体_GB2312"),
                                      QStringLiteral("KaiTi")};
    return families;
}

const QStringList &sansFamilies()
{
    static const QStringList families{QStringLiteral("黑体"), QStringLiteral("SimHei"), QStringLiteral("微软雅黑"),
                                      QStringLiteral("Microsoft YaHei")};
    return families;
}

QStringList serifSubstitutes()
{
    // AR PL UMing and WenQuanYi Zen Hei first: each glyph of theirs stands for one
    // character, so a PDF's text layer gives back exactly what was printed. The Noto CJK
    // fonts share glyphs between ideographs and radicals (示 and ⽰) and shape digits to
    // glyphs their character map does not name, which the PDF writer then maps to the
    // radicals or to nothing.
    return {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
}

QStringList sansSubstitutes()
{
    return {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
}

} // namespace

QStringList logicalFamilies()
{
    return serifFamilies() + sansFamilies();
}

void installSubstitutions()
{
    const QStringList serif = serifSubstitutes();
    const QStringList sans = sansSubstitutes();
    for (const QString &family : serifFamilies()) {
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, serif);
    }
    for (const QString &family : sansFamilies()) {
        QFont::removeSubstitutions(family);
        QFont::insertSubstitutions(family, sans);
    }
}

QString drawingFamily(const QString &family)
{
    const QStringList substitutes = QFont::substitutes(family);
    if (substitutes.isEmpty())
        return family;
    // The first substitute that is installed; the first one when none is, or when there
    // is no font database (a program without a GUI application).
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        for (const QString &substitute : substitutes) {
            if (QFontDatabase::hasFamily(substitute))
                return substitute;
        }
    }
    return substitutes.first();
}

} // namespace sd::ReportFonts
