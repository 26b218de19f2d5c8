/*
 * Reads and writes the editors' default font and background colours through TSystemParams,
 * converting between QColor and the colour texts of DelphiColor. readColour and colourText are the
 * two halves of that conversion, with the palette standing in for the two system colour names.
 * styleText and readStyleText do the same for the style set, through one shared table of member
 * pointers. Nothing is saved here: the write functions only set keys.
 */
#include "report/ReportEditorSettings.h"

#include "app/TSystemParams.h"
#include "core/DelphiColor.h"
#include "report/EditorKeys.h"

#include <QStringList>

namespace sd::ReportEditorSettings {

namespace {

// The system colours the editors use: their background and their text.
constexpr int windowIndex = 5;
constexpr int windowTextIndex = 8;
const QString clWindow = DelphiColor::systemColorName(windowIndex);
const QString clWindowText = DelphiColor::systemColorName(windowTextIndex);

// Pairs a style word with the EditorFont flag it stands for, so reading and writing walk the same
// list.
struct StyleWord
{
    const char *word;
    bool EditorFont::*member;
};

// The order in which the set is written.
constexpr StyleWord styleWords[] = {
    {"fsBold", &EditorFont::bold},
    {"fsItalic", &EditorFont::italic},
    {"fsUnderline", &EditorFont::underline},
    {"fsStrikeOut", &EditorFont::strikeOut},
};

} // namespace

QFont EditorFont::font() const
{
    QFont result(name);
    // A size of zero or less gives 14 points. The name is passed on as it is, so font matching
    // decides what an unknown name draws with.
    result.setPointSize(size > 0 ? size : 14);
    result.setBold(bold);
    result.setItalic(italic);
    result.setUnderline(underline);
    result.setStrikeOut(strikeOut);
    return result;
}

QString styleText(const EditorFont &font)
{
    QStringList words;
    for (const StyleWord &style : styleWords) {
        // Example: with bold and underline on, the result is "[fsBold,fsUnderline]".
        if (font.*style.member)
            words.append(QString::fromLatin1(style.word));
    }
    return QLatin1Char('[') + words.join(QLatin1Char(',')) + QLatin1Char(']');
}

void readStyleText(const QString &text, EditorFont *font)
{
    // Every flag is assigned, not only the ones found, so text without any word turns all four
    // styles off. Matching is by substring.
    for (const StyleWord &style : styleWords)
        font->*style.member = text.contains(QString::fromLatin1(style.word));
}

QColor readColour(const QString &text, const QColor &fallback, const QPalette &palette)
{
    const QString trimmed = text.trimmed();
    // The two system names are tested first because they map to this palette rather than to a
    // fixed colour. Example: " clWindow " trims to clWindow and gives the palette's Base.
    switch (DelphiColor::systemColorIndex(trimmed)) {
    case windowIndex:
        return palette.color(QPalette::Active, QPalette::Base);
    case windowTextIndex:
        return palette.color(QPalette::Active, QPalette::Text);
    default:
        break;
    }
    const Result<QColor> color = DelphiColor::fromText(trimmed);
    // Text that DelphiColor cannot read gives the fallback.
    return color ? color.value() : fallback;
}

QString colourText(const QColor &color, bool windowRole, const QPalette &palette)
{
    // The comparison uses rgb(), which ignores alpha. Which name can be written depends on
    // windowRole, so a background equal to the palette's Text is written as a colour value, not as
    // clWindowText.
    if (windowRole && color.rgb() == palette.color(QPalette::Active, QPalette::Base).rgb())
        return clWindow;
    if (!windowRole && color.rgb() == palette.color(QPalette::Active, QPalette::Text).rgb())
        return clWindowText;
    return DelphiColor::toText(color);
}

EditorFont defaultFont(TSystemParams &settings, const QPalette &palette)
{
    EditorFont font;
    const QString name = settings.read(editorKeys().fontName).trimmed();
    if (!name.isEmpty())
        font.name = name;
    // A size that is not a number, or not positive, keeps the default.
    const int size = settings.read(editorKeys().fontSize).valueOr(font.size);
    if (size > 0)
        font.size = size;
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    // Colour text that is missing or unreadable falls back to the palette's text colour.
    font.color = readColour(settings.read(editorKeys().fontColor), text, palette);
    readStyleText(settings.read(editorKeys().fontStyle), &font);
    return font;
}

void writeDefaultFont(TSystemParams &settings, const EditorFont &font, const QPalette &palette)
{
    // An invalid colour stands for the palette's text colour, so it is written back as
    // clWindowText.
    const QColor color = font.color.isValid() ? font.color : palette.color(QPalette::Active, QPalette::Text);
    settings.write(editorKeys().fontName, font.name);
    settings.write(editorKeys().fontStyle, styleText(font));
    settings.write(editorKeys().fontColor, colourText(color, false, palette));
    // The size is written as held, even when it is zero or negative.
    settings.write(editorKeys().fontSize, font.size);
}

EditorColours editorColours(TSystemParams &settings, const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    EditorColours colours;
    // Each editor falls back to the palette's Base when its key cannot be read.
    colours.findings = readColour(settings.read(editorKeys().findingsColor), base, palette);
    colours.impression = readColour(settings.read(editorKeys().impressionColor), base, palette);
    return colours;
}

void writeEditorColours(TSystemParams &settings, const EditorColours &colours, const QPalette &palette)
{
    settings.write(editorKeys().findingsColor, colourText(colours.findings, true, palette));
    settings.write(editorKeys().impressionColor, colourText(colours.impression, true, palette));
}

} // namespace sd::ReportEditorSettings
