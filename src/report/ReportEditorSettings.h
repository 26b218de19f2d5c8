#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>

namespace sd {

class TSystemParams;

// The default font and the background colours of the report editors in config.xml:
// "/config/Font" "name" (宋体), "Size" (14), "color" (clWindowText), "style" ([]) and
// "/config/Richedit" "sj_color" / "ts_color" (clWindow) for the findings and the
// impression editor. Colours are written as the other stations read them: a Delphi
// colour name or "$00BBGGRR" (core/DelphiColor); "clWindow" and "clWindowText" stand
// for the palette's text background and text colour and are written back when the
// colour is exactly that.
namespace ReportEditorSettings {

struct EditorFont
{
    QString name = QStringLiteral("宋体");
    int size = 14;
    QColor color;           // invalid: the palette's text colour (clWindowText)
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;

    // The font (family, points, styles); the colour is separate.
    QFont font() const;
};

struct EditorColours
{
    QColor findings;
    QColor impression;
};

// "[fsBold,fsItalic,fsUnderline,fsStrikeOut]" in that order, "[]" when none is on.
QString styleText(const EditorFont &font);
// Each style is on when its word occurs anywhere in text ("fsBold" in "[x,fsBold]").
void readStyleText(const QString &text, EditorFont *font);

// A colour text of the settings: "clWindow" / "clWindowText" the palette's Base / Text,
// another name or "$00BBGGRR" through DelphiColor; text that is none of these gives the
// fallback.
QColor readColour(const QString &text, const QColor &fallback, const QPalette &palette = {});
// The text for colour: "clWindow" for the palette's Base when windowRole, "clWindowText"
// for its Text otherwise, else a Delphi colour name or "$00BBGGRR".
QString colourText(const QColor &color, bool windowRole, const QPalette &palette = {});

EditorFont defaultFont(TSystemParams &settings, const QPalette &palette = {});
// Writes the four "/config/Font" keys; the caller saves config.xml.
void writeDefaultFont(TSystemParams &settings, const EditorFont &font, const QPalette &palette = {});

EditorColours editorColours(TSystemParams &settings, const QPalette &palette = {});
// Writes "sj_color" and "ts_color"; config.xml is not saved here.
void writeEditorColours(TSystemParams &settings, const EditorColours &colours, const QPalette &palette = {});

} // namespace ReportEditorSettings

} // namespace sd
