/*
 * Turns tokenizer output into paragraph and table blocks. parse() pulls tokens and sends each kind
 * to a handler, and each handler acts by the destination of the innermost group. Groups sit on a
 * stack, and each new one copies its parent's character, paragraph and destination state. Text
 * bytes wait in a pending buffer, are decoded per code page, and are cut into runs with the format
 * in force whenever a group, format or paragraph changes. Font and colour tables fill lookups that
 * the formats use later, and pictures gather their bytes until their own group closes.
 */
#include "report/rtf/RtfParser.h"

#include "report/rtf/ReportFonts.h"
#include "report/rtf/RtfCodePage.h"
#include "report/rtf/RtfFormat.h"

#include <algorithm>

namespace sd {

namespace {

using namespace std::string_view_literals;

// Gives the value of a hexadecimal digit in either case, or -1 for anything else. Picture data
// uses -1 to pass over white space and stray characters.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Destinations whose content is not document text.
bool isSkippedDestination(std::string_view word)
{
    // Text inside any group that opens with one of these words is ignored. The array is searched
    // linearly each time it is consulted.
    static constexpr std::string_view skipped[] = {
        "fldinst"sv, "stylesheet"sv, "info"sv, "header"sv, "headerl"sv, "headerr"sv, "headerf"sv,
        "footer"sv, "footerl"sv, "footerr"sv, "footerf"sv, "footnote"sv, "annotation"sv, "pntext"sv,
        "listtable"sv, "listoverridetable"sv, "revtbl"sv, "rsidtbl"sv, "filetbl"sv, "xe"sv, "tc"sv,
        "template"sv, "nonshppict"sv, "nonesttables"sv, "objdata"sv, "themedata"sv,
        "colorschememapping"sv, "latentstyles"sv, "datastore"sv, "generator"sv, "pgdsctbl"sv,
        "xmlnstbl"sv, "mmathPr"sv, "bkmkstart"sv, "bkmkend"sv, "atnid"sv, "atnauthor"sv, "txe"sv,
        "shpinst"sv, "userprops"sv, "docvar"sv, "listpicture"sv, "comment"sv, "private"sv};
    return std::find(std::begin(skipped), std::end(skipped), word) != std::end(skipped);
}

// Tests a single UTF-16 code unit against fixed ranges, so characters made of surrogate pairs
// never count.
bool isEastAsian(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x2E80 && u <= 0x9FFF) || (u >= 0xAC00 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF)
           || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFFEF);
}

} // namespace

RtfParser::RtfParser(const QByteArray &rtf) : RtfParser(rtf, Limits()) {}

RtfParser::RtfParser(const QByteArray &rtf, Limits limits) : m_tokenizer(rtf), m_limits(limits) {}

QList<RtfBlock> RtfParser::parse()
{
    // The bottom entry is a default group outside the document, and the document's own opening
    // brace pushes the second. That is why a stack size of 2 marks the outermost document group
    // elsewhere.
    m_groups.push_back(Group{});
    while (!m_finished) {
        const RtfTokenizer::Token token = m_tokenizer.next();
        if (token.type == RtfTokenizer::Type::End)
            break;
        // \bin is handled before the skip check and before the switch, so its bytes are consumed
        // even inside skipped groups. A missing parameter reads no bytes.
        if (token.type == RtfTokenizer::Type::ControlWord && token.word == "bin"sv) {
            // Binary data is consumed wherever it stands, or its bytes would be read as RTF.
            const QByteArray data = m_tokenizer.readBinary(token.hasParameter ? token.parameter : 0);
            if (m_skippedDepth == 0 && top().destination == Destination::Picture)
                m_picture.data.append(data);
            continue;
        }
        switch (token.type) {
        case RtfTokenizer::Type::GroupOpen:
            openGroup(token.offset);
            break;
        case RtfTokenizer::Type::GroupClose:
            closeGroup(token.offset);
            break;
        case RtfTokenizer::Type::ControlWord:
            // Inside groups past the depth limit only braces are acted on, which keeps the skip
            // count balanced.
            if (m_skippedDepth == 0)
                controlWord(token.word, token.hasParameter, token.parameter);
            break;
        case RtfTokenizer::Type::ControlSymbol:
            if (m_skippedDepth == 0)
                controlSymbol(token.symbol);
            break;
        case RtfTokenizer::Type::HexByte:
            if (m_skippedDepth == 0)
                hexByte(token.symbol);
            break;
        case RtfTokenizer::Type::Text:
            if (m_skippedDepth == 0)
                textBytes(token.word);
            break;
        case RtfTokenizer::Type::End:
            break;
        }
    }
    // A document cut short keeps what was read.
    m_skippedDepth = 0;
    if (!m_finished) {
        if (top().destination == Destination::Picture)
            finishPicture();
        // Groups other than body groups are dropped, so the final flush uses a body group's
        // character state rather than, for example, a font table's.
        while (m_groups.size() > 2 && top().destination != Destination::Body)
            m_groups.pop_back();
        flushText();
        if (!m_paragraph.runs.isEmpty())
            finishParagraph();
    }
    // A table still pending at the end is closed here, including a row that lacks its \row.
    closeTable();
    return std::move(m_blocks);
}

void RtfParser::openGroup(qsizetype offset)
{
    m_ignorableNext = false;
    m_unicodeSkipLeft = 0;
    // Once the depth limit is reached, each further group is counted rather than pushed. The token
    // loop ignores words and text while that count is above zero.
    if (m_skippedDepth > 0 || int(m_groups.size()) >= m_limits.maxGroupDepth) {
        ++m_skippedDepth;
        return;
    }
    // Pending text is cut here so it keeps the outer group's format.
    flushText();
    // The new group starts as a copy of its parent, so it inherits formats and destination.
    // contentMark lets \pict tell whether anything was written since this group opened.
    Group group = top();
    group.start = offset;
    group.contentMark = m_content;
    m_groups.push_back(group);
}

void RtfParser::closeGroup(qsizetype offset)
{
    m_ignorableNext = false;
    m_unicodeSkipLeft = 0;
    if (m_skippedDepth > 0) {
        --m_skippedDepth;
        return;
    }
    if (m_groups.size() <= 1)
        return; // a stray closing brace
    flushText();
    const Group &group = top();
    // A font entry that lacks its closing ';' is stored when its group ends.
    if (group.destination == Destination::FontTable
        && (!m_fontName.trimmed().isEmpty() || !m_fontNameText.trimmed().isEmpty()))
        finishFontEntry();
    // Only the group that held \pict finishes the picture, not groups nested inside it. Its raw
    // bytes span from that group's '{' to this '}' inclusive.
    if (group.destination == Destination::Picture && m_pictureDepth == int(m_groups.size())) {
        m_picture.group = m_tokenizer.input().mid(group.start, offset + 1 - group.start);
        finishPicture();
    }
    // Closing the document's group ends parsing, and tokens after it are never read.
    if (m_groups.size() == 2) {
        // The end of the document's own group.
        if (!m_paragraph.runs.isEmpty())
            finishParagraph();
        m_finished = true;
    }
    // The list style of a \pn group is read before the pop and handed to the enclosing group, so
    // the paragraph around it becomes a list item.
    const bool bulletProperties = group.destination == Destination::BulletProperties;
    const QTextListFormat::Style list = group.para.list;
    m_groups.pop_back();
    if (bulletProperties && top().destination != Destination::BulletProperties)
        top().para.list = list;
}

void RtfParser::controlWord(std::string_view word, bool hasParameter, int parameter)
{
    m_unicodeSkipLeft = word == "u"sv ? m_unicodeSkipLeft : 0;
    // After \*, a known destination opens as usual, and an unknown word makes the whole group
    // skipped.
    if (m_ignorableNext) {
        m_ignorableNext = false;
        if (!destinationWord(word))
            top().destination = Destination::Skip;
        return;
    }
    Group &group = top();
    switch (group.destination) {
    case Destination::Skip:
        return;
    // Inside the font table, \f starts a new entry and first stores any previous entry that lacked
    // its ';'.
    case Destination::FontTable:
        if (word == "f"sv) {
            if (!m_fontName.trimmed().isEmpty() || !m_fontNameText.trimmed().isEmpty())
                finishFontEntry();
            m_fontEntry = parameter;
            m_fontCharset = -1;
            m_fontCodePage = 0;
        } else if (word == "fcharset"sv) {
            m_fontCharset = parameter;
        } else if (word == "cpg"sv) {
            m_fontCodePage = parameter;
        } else if (word == "u"sv) {
            m_fontNameText += RtfCodePage::decode(fontEntryCodePage(), m_fontName);
            m_fontName.clear();
            m_fontNameText += QChar(static_cast<char16_t>(parameter < 0 ? parameter + 65536 : parameter));
            m_unicodeSkipLeft = group.unicodeSkip;
        } else if (isSkippedDestination(word)) {
            group.destination = Destination::Skip;
        }
        return;
    case Destination::ColorTable:
        // Components are clamped to 0..255. The colour itself is built when ';' arrives in
        // textBytes.
        if (word == "red"sv)
            m_red = std::clamp(parameter, 0, 255);
        else if (word == "green"sv)
            m_green = std::clamp(parameter, 0, 255);
        else if (word == "blue"sv)
            m_blue = std::clamp(parameter, 0, 255);
        return;
    case Destination::Picture:
        if (isSkippedDestination(word))
            group.destination = Destination::Skip;
        else
            pictureWord(word, hasParameter, parameter);
        return;
    // Control words in list text are ignored. Only the digits of its text matter, and textBytes
    // records them.
    case Destination::ListText:
        return;
    case Destination::BulletProperties:
        // \pnlvlbody gives decimal only when no style is set yet, so an earlier explicit style is
        // kept.
        if (word == "pnlvlblt"sv)
            group.para.list = QTextListFormat::ListDisc;
        else if (word == "pnlvlbody"sv && group.para.list == QTextListFormat::ListStyleUndefined)
            group.para.list = QTextListFormat::ListDecimal;
        else if (word == "pndec"sv)
            group.para.list = QTextListFormat::ListDecimal;
        else if (word == "pnlcltr"sv)
            group.para.list = QTextListFormat::ListLowerAlpha;
        else if (word == "pnucltr"sv)
            group.para.list = QTextListFormat::ListUpperAlpha;
        else if (word == "pnlcrm"sv)
            group.para.list = QTextListFormat::ListLowerRoman;
        else if (word == "pnucrm"sv)
            group.para.list = QTextListFormat::ListUpperRoman;
        return;
    case Destination::Body:
        break;
    }
    // The words from here on are read only in body groups, because every other destination
    // returned above. \ansicpg without a positive parameter falls back to 1252.
    if (word == "ansicpg"sv) {
        m_documentCodePage = parameter > 0 ? parameter : 1252;
        return;
    }
    if (word == "deff"sv) {
        m_defaultFont = parameter;
        return;
    }
    if (word == "mac"sv) {
        m_documentCodePage = 10000;
        return;
    }
    if (word == "pc"sv) {
        m_documentCodePage = 437;
        return;
    }
    if (word == "pca"sv) {
        m_documentCodePage = 850;
        return;
    }
    if (word == "uc"sv) {
        // The fallback count is kept per group and bounded to 0..16.
        group.unicodeSkip = std::clamp(parameter, 0, 16);
        return;
    }
    // The handlers are tried in this order, and characterWord takes whatever is left, ignoring
    // words it does not know.
    if (destinationWord(word))
        return;
    if (paragraphWord(word, hasParameter, parameter))
        return;
    if (tableWord(word, hasParameter, parameter))
        return;
    characterWord(word, hasParameter, parameter);
}

bool RtfParser::destinationWord(std::string_view word)
{
    Group &group = top();
    if (word == "fonttbl"sv) {
        group.destination = Destination::FontTable;
        // Only the entry being collected is reset. m_fonts is not cleared, so a second font table
        // adds to the first or replaces its entries.
        m_fontEntry = -1;
        m_fontName.clear();
        m_fontNameText.clear();
        return true;
    }
    if (word == "colortbl"sv) {
        group.destination = Destination::ColorTable;
        // Colours restart at index 0. A table that begins with ';' gives index 0 an invalid
        // colour.
        m_colors.clear();
        m_red = m_green = m_blue = -1;
        return true;
    }
    if (word == "pict"sv) {
        // A picture is a group of its own, before any text; a stray \pict does not
        // swallow the text around it.
        if (group.contentMark != m_content || m_groups.size() <= 2)
            return true;
        group.destination = Destination::Picture;
        m_picture = RtfPicture();
        // The group's depth is recorded so closeGroup can tell the picture's own brace from those
        // of nested groups. A nibble of -1 means no half byte is waiting.
        m_pictureDepth = int(m_groups.size());
        m_pictureNibble = -1;
        return true;
    }
    if (word == "pn"sv) {
        group.destination = Destination::BulletProperties;
        return true;
    }
    if (word == "listtext"sv) {
        group.destination = Destination::ListText;
        m_listTextHasDigit = false;
        return true;
    }
    // The words listed last leave the destination unchanged, so their text is read as body text.
    // Any other word returns false, and the caller tries paragraph, table and character words
    // next.
    if (isSkippedDestination(word)) {
        group.destination = Destination::Skip;
        return true;
    }
    // Destinations whose text is document text.
    return word == "shppict"sv || word == "fldrslt"sv || word == "result"sv || word == "shprslt"sv
           || word == "field"sv || word == "object"sv || word == "upr"sv;
}

void RtfParser::controlSymbol(char symbol)
{
    // \* marks the next control word as an optional destination; controlWord resolves it.
    if (symbol == '*') {
        m_ignorableNext = true;
        return;
    }
    m_unicodeSkipLeft = 0;
    switch (top().destination) {
    case Destination::Body:
        break;
    case Destination::FontTable:
        // Escaped braces and backslashes become part of the font name's bytes.
        if (symbol == '\\' || symbol == '{' || symbol == '}')
            m_fontName.append(symbol);
        return;
    default:
        return;
    }
    switch (symbol) {
    case '\\':
    case '{':
    case '}':
        // Escaped characters go through the code page like plain text bytes.
        appendByte(symbol);
        break;
    case '~':
        appendText(QString(QChar(0x00A0)));
        break;
    case '_':
        appendText(QStringLiteral("-"));
        break;
    // The symbol '\n' ends a paragraph, as \par does.
    case '\n':
        finishParagraph();
        break;
    default:
        break; // \- optional hyphen, \| \: and others
    }
}

void RtfParser::textBytes(std::string_view bytes)
{
    switch (top().destination) {
    case Destination::Body:
        for (const char byte : bytes) {
            if (m_unicodeSkipLeft > 0) {
                --m_unicodeSkipLeft;
                continue;
            }
            if (byte == '\t')
                appendText(QStringLiteral("\t"));
            else
                appendByte(byte);
        }
        return;
    case Destination::FontTable:
        for (const char byte : bytes) {
            if (byte == ';')
                finishFontEntry();
            else if (m_unicodeSkipLeft > 0)
                --m_unicodeSkipLeft;
            else
                m_fontName.append(byte);
        }
        return;
    case Destination::ColorTable:
        for (const char byte : bytes) {
            if (byte != ';')
                continue;
            // An entry with no component set is stored invalid, which colorAt's callers treat as
            // no colour. A missing component counts as 0.
            if (m_red < 0 && m_green < 0 && m_blue < 0)
                m_colors.append(QColor());
            else
                m_colors.append(QColor(std::max(m_red, 0), std::max(m_green, 0), std::max(m_blue, 0)));
            m_red = m_green = m_blue = -1;
        }
        return;
    case Destination::Picture:
        for (const char byte : bytes) {
            // Hex digits pair into bytes, high nibble first, and every other character is passed
            // over. '4a 5' gives the byte 0x4A and leaves 5 waiting.
            const int value = hexValue(byte);
            if (value < 0)
                continue;
            if (m_pictureNibble < 0) {
                m_pictureNibble = value;
            } else {
                m_picture.data.append(static_cast<char>(m_pictureNibble * 16 + value));
                m_pictureNibble = -1;
            }
        }
        return;
    case Destination::ListText:
        for (const char byte : bytes) {
            if (byte >= '0' && byte <= '9')
                m_listTextHasDigit = true;
        }
        return;
    case Destination::Skip:
    case Destination::BulletProperties:
        return;
    }
}

void RtfParser::hexByte(char byte)
{
    // A \'hh byte is raw text in the current code page. Outside body text and font names it is
    // dropped, pictures included.
    switch (top().destination) {
    case Destination::Body:
        if (m_unicodeSkipLeft > 0) {
            --m_unicodeSkipLeft;
            return;
        }
        appendByte(byte);
        return;
    case Destination::FontTable:
        if (m_unicodeSkipLeft > 0)
            --m_unicodeSkipLeft;
        else
            m_fontName.append(byte);
        return;
    default:
        return;
    }
}

void RtfParser::appendByte(char byte)
{
    // m_content counts every addition, so \pict can detect text written since its group opened.
    ++m_content;
    const int codePage = currentCodePage();
    // Bytes wait until the code page changes or text is flushed, so a multi-byte sequence is
    // decoded in one piece. On a switch, the earlier bytes are first decoded with their own code
    // page.
    if (!m_pendingBytes.isEmpty() && codePage != m_pendingCodePage) {
        m_pendingText += RtfCodePage::decode(m_pendingCodePage, m_pendingBytes);
        m_pendingBytes.clear();
    }
    m_pendingCodePage = codePage;
    m_pendingBytes.append(byte);
}

void RtfParser::appendText(const QString &text)
{
    ++m_content;
    // Pending bytes are decoded before the new text is appended, which keeps the original order.
    if (!m_pendingBytes.isEmpty()) {
        m_pendingText += RtfCodePage::decode(m_pendingCodePage, m_pendingBytes);
        m_pendingBytes.clear();
    }
    m_pendingText += text;
}

void RtfParser::flushText()
{
    if (!m_pendingBytes.isEmpty()) {
        m_pendingText += RtfCodePage::decode(m_pendingCodePage, m_pendingBytes);
        m_pendingBytes.clear();
    }
    if (m_pendingText.isEmpty())
        return;
    // The format comes from the innermost group at flush time. That is why every format change and
    // group boundary flushes first.
    const CharState &state = top().chars;
    // Hidden text is decoded and then discarded, so it never produces a run.
    if (state.hidden) {
        m_pendingText.clear();
        return;
    }
    // The text is split only when some East Asian property is set. For example, 'ab' followed by
    // two East Asian characters gives two runs, and the second uses the East Asian font, size,
    // bold and italic.
    const bool associated = state.eastAsianFont >= 0 || state.eastAsianHalfPoints > 0 || state.eastAsianBold >= 0
                            || state.eastAsianItalic >= 0;
    if (!associated) {
        appendRun(m_pendingText, charFormat(state));
    } else {
        // Runs split where characters change between East Asian and others.
        qsizetype start = 0;
        while (start < m_pendingText.size()) {
            const bool eastAsian = isEastAsian(m_pendingText.at(start));
            qsizetype end = start + 1;
            while (end < m_pendingText.size() && isEastAsian(m_pendingText.at(end)) == eastAsian)
                ++end;
            appendRun(m_pendingText.mid(start, end - start), charFormat(state, eastAsian));
            start = end;
        }
    }
    m_pendingText.clear();
}

void RtfParser::appendRun(const QString &text, const QTextCharFormat &format)
{
    // Adjacent text with an equal format joins the last run, but a picture run is never extended.
    if (!m_paragraph.runs.isEmpty() && m_paragraph.runs.last().image.isNull()
        && m_paragraph.runs.last().format == format) {
        m_paragraph.runs.last().text += text;
    } else {
        m_paragraph.runs.append(RtfRun{text, format, {}});
    }
}

int RtfParser::currentCodePage() const
{
    // A group with no font uses \deff. A font missing from the table, or without a code page,
    // falls back to the document's code page.
    const int font = m_groups.back().chars.font < 0 ? m_defaultFont : m_groups.back().chars.font;
    const auto it = m_fonts.constFind(font);
    if (it == m_fonts.constEnd() || it->codePage <= 0)
        return m_documentCodePage;
    return it->codePage;
}

int RtfParser::fontEntryCodePage() const
{
    // \cpg wins over \fcharset. An unset charset is passed as 0, with the document code page as
    // the fallback.
    return m_fontCodePage > 0 ? m_fontCodePage
                              : RtfCodePage::forCharset(std::max(m_fontCharset, 0), m_documentCodePage);
}

void RtfParser::finishFontEntry()
{
    // An entry seen before any \f is discarded, and a later entry with the same number replaces
    // the earlier one.
    if (m_fontEntry >= 0) {
        const int codePage = fontEntryCodePage();
        const QString name = RtfFormat::fontTableName(m_fontNameText + RtfCodePage::decode(codePage, m_fontName));
        // Code page 0 is stored when neither \fcharset nor \cpg was given. Text in that font then
        // follows whatever document code page is in force when it is read.
        m_fonts.insert(m_fontEntry, Font{name, m_fontCharset < 0 && m_fontCodePage <= 0 ? 0 : codePage});
    }
    m_fontName.clear();
    m_fontNameText.clear();
    m_fontEntry = -1;
    m_fontCharset = -1;
    m_fontCodePage = 0;
}

QColor RtfParser::colorAt(int index) const
{
    // Index 0 and out-of-range indices give an invalid colour, so the format keeps its default.
    if (index <= 0 || index >= m_colors.size())
        return {};
    return m_colors.at(index);
}

QTextCharFormat RtfParser::charFormat(const CharState &plain, bool eastAsian) const
{
    CharState state = plain;
    // East Asian text takes each associated property where it is set and the plain one otherwise.
    if (eastAsian) {
        state.font = plain.eastAsianFont >= 0 ? plain.eastAsianFont : plain.font;
        state.halfPoints = plain.eastAsianHalfPoints > 0 ? plain.eastAsianHalfPoints : plain.halfPoints;
        state.bold = plain.eastAsianBold >= 0 ? plain.eastAsianBold > 0 : plain.bold;
        state.italic = plain.eastAsianItalic >= 0 ? plain.eastAsianItalic > 0 : plain.italic;
    }
    QTextCharFormat format;
    const int font = state.font < 0 ? m_defaultFont : state.font;
    QString family = m_fonts.value(font).name;
    // A font number missing from the table, or one with an empty name, uses the report's default
    // family.
    if (family.isEmpty())
        family = ReportFonts::defaultFamily();
    format.setFontFamilies(QStringList{family});
    // Half-points are clamped to 2..3276, so \fs24 gives 12 pt and sizes span 1 to 1638 pt. A size
    // of 0 or less gives 12 pt.
    const qreal points = state.halfPoints > 0 ? std::clamp(state.halfPoints, 2, 3276) / 2.0 : 12.0;
    format.setFontPointSize(points);
    format.setFontWeight(state.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(state.italic);
    format.setFontUnderline(state.underline);
    format.setFontStrikeOut(state.strike);
    const QColor color = colorAt(state.color);
    if (color.isValid())
        format.setForeground(color);
    const QColor background = colorAt(state.highlight);
    if (background.isValid())
        format.setBackground(background);
    // The shift is sized against the run's own point size.
    if (state.offset != 0)
        RtfFormat::setVerticalOffset(format, state.offset, points);
    if (state.script == 1)
        format.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    else if (state.script == 2)
        format.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    return format;
}

} // namespace sd
