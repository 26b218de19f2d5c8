#pragma once

#include "core/Result.h"
#include "output/PrintKeys.h"

#include <QString>
#include <QStringList>

namespace sd {

class TSystemParams;

// The printing switches of "/config/Print" that the report-format dialog edits and the
// preview reads (declared in PrintKeys); writes go through TSystemParams and save
// config.xml (which it keeps byte-exact apart from the change).
struct PrintOptions
{
    bool wordPrint = printKeys().wordPrint.fallback(); // print through the word processor
    bool wysiwyg = printKeys().wysiwyg.fallback();
    bool showPrintDialog = printKeys().showPrintDialog.fallback();
    bool fontUsed = printKeys().fontUsed.fallback(); // force the character set below
    QString fontCharset = printKeys().fontCharset.fallback();
    QString fontName = printKeys().fontName.fallback();
    bool fontChange = printKeys().fontChange.fallback(); // stored only

    static PrintOptions read(TSystemParams &settings);

    // The eighteen character-set identifiers of the templates' fonts.
    static const QStringList &charsets();

    // Writes one switch (WordPrint, Wysiwyg, showprintdialog) and saves.
    static Status storeSwitch(TSystemParams &settings, const BoolSetting &setting, bool on);
    // "保存" of the group "强制使用字符集": font_used, font_charset, font_fontname and
    // font_fontChange, then saves. InvalidArgument (nothing written) for a character set
    // that is not one of charsets().
    Status storeCharset(TSystemParams &settings) const;
};

} // namespace sd
