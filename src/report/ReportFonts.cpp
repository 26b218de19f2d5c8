/*
 * Lists the Chinese font families that stored reports name, split into a serif-like and a
 * sans-like group. It registers Qt font substitutions that draw those families with Noto CJK
 * fonts, and drawingFamily() reports which family a logical name is drawn with.
 */
#include "report/ReportFonts.h"

#include <QFont>
#include <QStringList>

namespace sd::ReportFonts {

QString defaultFamily()
{
    return QStringLiteral("宋体");
}

namespace {

const QStringList &serifFamilies()
{
    // Built once on first use; the returned reference stays valid for the rest of the program.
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

} // namespace

QStringList logicalFamilies()
{
    // Serif families come first, then sans; the formatting tool bar lists these ahead of the
    // installed families.
    return serifFamilies() + sansFamilies();
}

void installSubstitutions()
{
    const QStringList serif{QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")};
    const QStringList sans{QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")};
    for (const QString &family : serifFamilies()) {
        // Existing substitutions are removed first, so a repeated call leaves one list instead of
        // appending again. Each group prefers its own Noto style and falls back to the other.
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
    // Example: after installSubstitutions(), 宋体 gives Noto Serif CJK SC; a family without
    // substitutes gives itself.
    return substitutes.isEmpty() ? family : substitutes.first();
}

} // namespace sd::ReportFonts
