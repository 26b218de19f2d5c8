#include "output/PrintOptions.h"

#include "app/TSystemParams.h"

namespace sd {

namespace {

QString sectionName()
{
    return QString::fromLatin1(PrintOptions::section);
}

} // namespace

PrintOptions PrintOptions::read(TSystemParams &settings)
{
    PrintOptions options;
    const QString at = sectionName();
    options.wordPrint = settings.ReadBool(at, QStringLiteral("WordPrint"), options.wordPrint);
    options.wysiwyg = settings.ReadBool(at, QStringLiteral("Wysiwyg"), options.wysiwyg);
    options.showPrintDialog = settings.ReadBool(at, QStringLiteral("showprintdialog"), options.showPrintDialog);
    options.fontUsed = settings.ReadBool(at, QStringLiteral("font_used"), options.fontUsed);
    options.fontCharset = settings.ReadString(at, QStringLiteral("font_charset"), options.fontCharset);
    options.fontName = settings.ReadString(at, QStringLiteral("font_fontname"), options.fontName);
    options.fontChange = settings.ReadBool(at, QStringLiteral("font_fontChange"), options.fontChange);
    return options;
}

const QStringList &PrintOptions::charsets()
{
    static const QStringList names = {
        QStringLiteral("ANSI_CHARSET"),       QStringLiteral("DEFAULT_CHARSET"),     QStringLiteral("SYMBOL_CHARSET"),
        QStringLiteral("MAC_CHARSET"),        QStringLiteral("SHIFTJIS_CHARSET"),    QStringLiteral("HANGEUL_CHARSET"),
        QStringLiteral("JOHAB_CHARSET"),      QStringLiteral("GB2312_CHARSET"),      QStringLiteral("CHINESEBIG5_CHARSET"),
        QStringLiteral("GREEK_CHARSET"),      QStringLiteral("TURKISH_CHARSET"),     QStringLiteral("HEBREW_CHARSET"),
        QStringLiteral("ARABIC_CHARSET"),     QStringLiteral("BALTIC_CHARSET"),      QStringLiteral("RUSSIAN_CHARSET"),
        QStringLiteral("THAI_CHARSET"),       QStringLiteral("EASTEUROPE_CHARSET"),  QStringLiteral("OEM_CHARSET"),
    };
    return names;
}

Status PrintOptions::storeSwitch(TSystemParams &settings, const QString &key, bool on)
{
    settings.WriteBool(sectionName(), key, on);
    return settings.Save();
}

Status PrintOptions::storeCharset(TSystemParams &settings) const
{
    if (!charsets().contains(fontCharset))
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("font_charset \"%1\"").arg(fontCharset));
    const QString at = sectionName();
    settings.WriteBool(at, QStringLiteral("font_used"), fontUsed);
    settings.WriteString(at, QStringLiteral("font_charset"), fontCharset);
    settings.WriteString(at, QStringLiteral("font_fontname"), fontName);
    settings.WriteBool(at, QStringLiteral("font_fontChange"), fontChange);
    return settings.Save();
}

} // namespace sd
