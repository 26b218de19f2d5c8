#pragma once

#include <QByteArray>
#include <QString>

namespace sd::RtfCodePage {

// The code page of symbol fonts (\fcharset2), as Windows numbers it: bytes are the
// glyph positions of the Symbol font.
constexpr int Symbol = 42;

// Windows code page of a font character set (\fcharsetN); ANSI and default character
// sets follow the document's \ansicpgN.
int forCharset(int charset, int documentCodePage);

// Decodes bytes in a Windows code page: 936 through the station's GBK codec, 65001 as
// UTF-8, Symbol to the Unicode characters of the Symbol font's glyphs (μ, ±, °, ...),
// others through iconv ("CP<n>"), falling back to windows-1252. Never fails.
QString decode(int codePage, const QByteArray &bytes);

} // namespace sd::RtfCodePage
