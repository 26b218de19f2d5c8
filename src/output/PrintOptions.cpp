/*
 * Loads and stores the printing options through TSystemParams, keying each read and write by the
 * shared PrintKeys declarations; both store functions end by saving.
 */
#include "output/PrintOptions.h"

#include "app/TSystemParams.h"
#include "output/PrintKeys.h"

namespace sd {

PrintOptions PrintOptions::read(TSystemParams &settings)
{
    const PrintKeys &keys = printKeys();
    PrintOptions options;
    options.wordPrint = settings.read(keys.wordPrint);
    options.wysiwyg = settings.read(keys.wysiwyg);
    options.showPrintDialog = settings.read(keys.showPrintDialog);
    options.fontUsed = settings.read(keys.fontUsed);
    options.fontCharset = settings.read(keys.fontCharset);
    options.fontName = settings.read(keys.fontName);
    options.fontChange = settings.read(keys.fontChange);
    return options;
}

const QStringList &PrintOptions::charsets()
{
    // The list is built once; storeCharset accepts only these exact, case-sensitive names.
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

Status PrintOptions::storeSwitch(TSystemParams &settings, const BoolSetting &setting, bool on)
{
    // A failed write returns at once, so Save is not called.
    if (Status written = settings.write(setting, on); !written)
        return written;
    return settings.Save();
}

Status PrintOptions::storeCharset(TSystemParams &settings) const
{
    // Validation comes before any write: GB2312_CHARSET passes, while gb2312_charset is refused
    // and nothing changes.
    if (!charsets().contains(fontCharset))
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("font_charset \"%1\"").arg(fontCharset));
    const PrintKeys &keys = printKeys();
    // The four values are written one after another and saved together by the single Save at the
    // end.
    settings.write(keys.fontUsed, fontUsed);
    settings.write(keys.fontCharset, fontCharset);
    settings.write(keys.fontName, fontName);
    settings.write(keys.fontChange, fontChange);
    return settings.Save();
}

} // namespace sd
