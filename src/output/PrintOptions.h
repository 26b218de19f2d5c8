#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

namespace sd {

class TSystemParams;

// The printing switches of "/config/Print" that the report-format dialog edits and the
// preview reads. Each key is declared once here; writes go through TSystemParams and
// save config.xml (which it keeps byte-exact apart from the change).
struct PrintOptions
{
    static constexpr const char *section = "/config/Print";

    bool wordPrint = false;       // "WordPrint": print through the word processor
    bool wysiwyg = false;         // "Wysiwyg"
    bool showPrintDialog = false; // "showprintdialog"
    bool fontUsed = true;         // "font_used": force the character set below
    QString fontCharset = QStringLiteral("DEFAULT_CHARSET"); // "font_charset"
    QString fontName = QStringLiteral("宋体");                 // "font_fontname"
    bool fontChange = true;       // "font_fontChange" (stored only)

    static PrintOptions read(TSystemParams &settings);

    // The eighteen character-set identifiers of the templates' fonts.
    static const QStringList &charsets();

    // Writes one switch ("WordPrint", "Wysiwyg", "showprintdialog") and saves.
    static Status storeSwitch(TSystemParams &settings, const QString &key, bool on);
    // "保存" of the group "强制使用字符集": font_used, font_charset, font_fontname and
    // font_fontChange, then saves. InvalidArgument (nothing written) for a character set
    // that is not one of charsets().
    Status storeCharset(TSystemParams &settings) const;
};

} // namespace sd
