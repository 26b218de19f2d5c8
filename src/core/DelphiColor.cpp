/*
 * Converts between Delphi TColor text or numbers and QColor. fromText dispatches on the form of
 * the text ($ hex, cl name or decimal) and routes every fixed colour through fromBgr. toText and
 * toTColor go the other way. systemColorIndex and systemColorName map Windows system colours to
 * and from their index, kept apart because such colours have no RGB value.
 */
#include "core/DelphiColor.h"

#include <iterator>

namespace sd::DelphiColor {

namespace {

struct NamedColor
{
    const char *name;
    int tcolor;
};

// Delphi's colour identifiers with fixed values, in Delphi's own order: toText takes
// the first name whose value matches, as Delphi's ColorToString does.
constexpr NamedColor namedColors[] = {
    {"clBlack", 0x000000},   {"clMaroon", 0x000080},     {"clGreen", 0x008000},
    {"clOlive", 0x008080},   {"clNavy", 0x800000},       {"clPurple", 0x800080},
    {"clTeal", 0x808000},    {"clGray", 0x808080},       {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},     {"clLime", 0x00FF00},       {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},    {"clFuchsia", 0xFF00FF},    {"clAqua", 0xFFFF00},
    {"clWhite", 0xFFFFFF},   {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},   {"clMedGray", 0xA4A0A0},
};

// Delphi's names of the Windows system colours, by index.
constexpr const char *systemColorNames[] = {
    "clScrollBar",      "clBackground",  "clActiveCaption", "clInactiveCaption", "clMenu",
    "clWindow",         "clWindowFrame", "clMenuText",      "clWindowText",      "clCaptionText",
    "clActiveBorder",   "clInactiveBorder", "clAppWorkSpace", "clHighlight",     "clHighlightText",
    "clBtnFace",        "clBtnShadow",   "clGrayText",      "clBtnText",         "clInactiveCaptionText",
    "clBtnHighlight",   "cl3DDkShadow",  "cl3DLight",       "clInfoText",        "clInfoBk",
};

// TColor keeps red in the low byte, so 0x0000FF gives red 255 and 0xFF0000 gives blue 255. Bits
// above the third byte are dropped.
QColor fromBgr(quint32 bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Accepts ASCII hex digits only, so the text reaching toUInt can hold no sign, prefix or space.
bool isAsciiHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

Error badColor(const QString &text, const char *why)
{
    return makeError(ErrorCode::BadColor,
                     QStringLiteral("\"%1\": %2").arg(text, QLatin1String(why)));
}

} // namespace

Result<QColor> fromText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return badColor(text, "empty");

    if (trimmed.startsWith(QLatin1Char('$'))) {
        const QStringView digits = QStringView(trimmed).mid(1);
        // At most 8 digits fit in 32 bits, so toUInt cannot overflow. fromBgr then ignores the
        // high byte, so "$FF0000FF" reads as red.
        if (digits.isEmpty() || digits.size() > 8)
            return badColor(text, "hex colour needs 1 to 8 digits");
        for (QChar c : digits) {
            if (!isAsciiHexDigit(c))
                return badColor(text, "not a hex number");
        }
        return fromBgr(digits.toUInt(nullptr, 16));
    }

    // Only fixed colours are matched here. A system colour name such as clBtnFace falls through to
    // the error.
    if (trimmed.startsWith(QLatin1String("cl"), Qt::CaseInsensitive)) {
        for (const NamedColor &named : namedColors) {
            if (trimmed.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
                return fromBgr(quint32(named.tcolor));
        }
        return badColor(text, "unknown or system colour name");
    }

    bool ok = false;
    // A number outside int fails here, and a negative one is refused by fromTColor.
    const int value = trimmed.toInt(&ok, 10);
    if (!ok)
        return badColor(text, "neither a colour name nor a number");
    return fromTColor(value);
}

QString toText(const QColor &color)
{
    const int tcolor = toTColor(color);
    for (const NamedColor &named : namedColors) {
        if (named.tcolor == tcolor)
            return QLatin1String(named.name);
    }
    // No name matched. RGB(1,2,3) gives TColor 0x030201 and so "$00030201".
    return QStringLiteral("$00%1").arg(tcolor, 6, 16, QLatin1Char('0')).toUpper();
}

int systemColorIndex(const QString &text)
{
    const QString trimmed = text.trimmed();
    for (int index = 0; index < int(std::size(systemColorNames)); ++index) {
        if (trimmed.compare(QLatin1String(systemColorNames[index]), Qt::CaseInsensitive) == 0)
            return index;
    }
    bool ok = false;
    qint64 value = 0;
    if (trimmed.startsWith(QLatin1Char('$')))
        value = qint64(QStringView(trimmed).mid(1).toUInt(&ok, 16));
    else
        value = trimmed.toLongLong(&ok, 10);
    if (!ok)
        return -1;
    // The system bit: the high byte $FF (or $80 in older files), negative as an int.
    const quint32 tcolor = quint32(value);
    if ((tcolor & 0xFF000000u) == 0xFF000000u || (tcolor & 0xFF000000u) == 0x80000000u)
        return int(tcolor & 0xFF);
    return -1;
}

QString systemColorName(int index)
{
    // The table holds 25 names, so valid indexes are 0..24.
    if (index < 0 || index >= int(std::size(systemColorNames)))
        return {};
    return QLatin1String(systemColorNames[index]);
}

Result<QColor> fromTColor(int value)
{
    if (value < 0)
        return makeError(ErrorCode::BadColor,
                         QStringLiteral("%1: system colour has no fixed value").arg(value));
    return fromBgr(quint32(value));
}

int toTColor(const QColor &color)
{
    const QColor rgb = color.toRgb();
    // toRgb comes first, so a colour held in HSV or another spec still yields its RGB channels.
    // Alpha is dropped.
    return rgb.red() | (rgb.green() << 8) | (rgb.blue() << 16);
}

} // namespace sd::DelphiColor
