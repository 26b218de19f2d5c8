#include "report/ReportEditorSettings.h"

#include "app/TSystemParams.h"
#include "core/DelphiColor.h"

#include <QStringList>

namespace sd::ReportEditorSettings {

namespace {

const QString fontSection = QStringLiteral("/config/Font");
const QString richSection = QStringLiteral("/config/Richedit");
// The system colours the editors use: their background and their text.
constexpr int windowIndex = 5;
constexpr int windowTextIndex = 8;
const QString clWindow = DelphiColor::systemColorName(windowIndex);
const QString clWindowText = DelphiColor::systemColorName(windowTextIndex);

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
        if (font.*style.member)
            words.append(QString::fromLatin1(style.word));
    }
    return QLatin1Char('[') + words.join(QLatin1Char(',')) + QLatin1Char(']');
}

void readStyleText(const QString &text, EditorFont *font)
{
    for (const StyleWord &style : styleWords)
        font->*style.member = text.contains(QString::fromLatin1(style.word));
}

QColor readColour(const QString &text, const QColor &fallback, const QPalette &palette)
{
    const QString trimmed = text.trimmed();
    switch (DelphiColor::systemColorIndex(trimmed)) {
    case windowIndex:
        return palette.color(QPalette::Active, QPalette::Base);
    case windowTextIndex:
        return palette.color(QPalette::Active, QPalette::Text);
    default:
        break;
    }
    const Result<QColor> color = DelphiColor::fromText(trimmed);
    return color ? color.value() : fallback;
}

QString colourText(const QColor &color, bool windowRole, const QPalette &palette)
{
    if (windowRole && color.rgb() == palette.color(QPalette::Active, QPalette::Base).rgb())
        return clWindow;
    if (!windowRole && color.rgb() == palette.color(QPalette::Active, QPalette::Text).rgb())
        return clWindowText;
    return DelphiColor::toText(color);
}

EditorFont defaultFont(TSystemParams &settings, const QPalette &palette)
{
    EditorFont font;
    const QString name = settings.ReadString(fontSection, QStringLiteral("name"), font.name).trimmed();
    if (!name.isEmpty())
        font.name = name;
    // A size that is not a number, or not positive, keeps the default.
    const int size = settings.ReadInteger(fontSection, QStringLiteral("Size"), font.size).valueOr(font.size);
    if (size > 0)
        font.size = size;
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    font.color = readColour(settings.ReadString(fontSection, QStringLiteral("color"), clWindowText), text, palette);
    readStyleText(settings.ReadString(fontSection, QStringLiteral("style"), QStringLiteral("[]")), &font);
    return font;
}

void writeDefaultFont(TSystemParams &settings, const EditorFont &font, const QPalette &palette)
{
    const QColor color = font.color.isValid() ? font.color : palette.color(QPalette::Active, QPalette::Text);
    settings.WriteString(fontSection, QStringLiteral("name"), font.name);
    settings.WriteString(fontSection, QStringLiteral("style"), styleText(font));
    settings.WriteString(fontSection, QStringLiteral("color"), colourText(color, false, palette));
    settings.WriteInteger(fontSection, QStringLiteral("Size"), font.size);
}

EditorColours editorColours(TSystemParams &settings, const QPalette &palette)
{
    const QColor base = palette.color(QPalette::Active, QPalette::Base);
    EditorColours colours;
    colours.findings = readColour(settings.ReadString(richSection, QStringLiteral("sj_color"), clWindow), base, palette);
    colours.impression = readColour(settings.ReadString(richSection, QStringLiteral("ts_color"), clWindow), base, palette);
    return colours;
}

void writeEditorColours(TSystemParams &settings, const EditorColours &colours, const QPalette &palette)
{
    settings.WriteString(richSection, QStringLiteral("sj_color"), colourText(colours.findings, true, palette));
    settings.WriteString(richSection, QStringLiteral("ts_color"), colourText(colours.impression, true, palette));
}

} // namespace sd::ReportEditorSettings
