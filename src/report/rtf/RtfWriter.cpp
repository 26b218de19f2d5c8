/*
 * Turns a QTextDocument into RTF bytes, and separately into plain text with TAB and CR LF
 * separators. write walks the frame tree in document order: writeFrame sends tables to writeTable
 * and blocks to writeBlock. writeBlock puts paragraph properties, list markers, character-format
 * changes, text and images into m_body. The writer keeps the last paragraph properties, the
 * current character state and whether the last output was a control word, so it writes only
 * changes and adds a space only where one is needed. Fonts and colours are collected while the
 * body is written, so the header can only be built afterwards.
 */
#include "report/rtf/RtfWriter.h"

#include "core/GbkCodec.h"
#include "report/rtf/ReportFonts.h"
#include "report/rtf/RtfFormat.h"
#include "report/rtf/RtfPicture.h"

#include <QPixmap>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cstdio>

namespace sd {

namespace {

// One pixel is taken as 15 twips, which is 1440 twips per inch at 96 pixels per inch.
constexpr qreal TwipsPerPixel = 15;
// Indent added for each list level; the same amount is also used as the negative first-line indent
// of list items.
constexpr int ListIndentTwips = 360;
// The width shared evenly among columns that have no constraint, and the base that percentage
// widths are taken of.
constexpr int DefaultTableTwips = 9300; // the editors' width, 620 pixels

// Rounds to the nearest twip, so 10.4 pixels gives 156.
int twips(qreal pixels)
{
    return qRound(pixels * TwipsPerPixel);
}

QByteArray number(int value)
{
    return QByteArray::number(value);
}

// Blocks of a frame in order, nested frames (tables in cells) flattened.
void collectBlocks(const QTextFrame *frame, QList<QTextBlock> &blocks)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame())
            collectBlocks(child, blocks);
        else if (it.currentBlock().isValid())
            blocks.append(it.currentBlock());
    }
}

// Same walk as collectBlocks but over one table cell, so a table nested in the cell comes out as
// its blocks in order, with no row or cell structure.
void collectCellBlocks(const QTextTableCell &cell, QList<QTextBlock> &blocks)
{
    for (auto it = cell.begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame())
            collectBlocks(child, blocks);
        else if (it.currentBlock().isValid())
            blocks.append(it.currentBlock());
    }
}

// Text of one block for the plain-text export: object replacement characters (images) are dropped
// and line breaks inside the block become CR LF.
QString blockPlainText(const QTextBlock &block)
{
    QString text = block.text();
    text.remove(QChar::ObjectReplacementCharacter);
    text.replace(QChar::LineSeparator, QStringLiteral("\r\n"));
    return text;
}

void plainTextOfFrame(const QTextFrame *frame, QStringList &lines);

// The cell's blocks are joined by CR LF, so a cell with several paragraphs spans several lines
// inside one TAB-separated row.
QString cellPlainText(const QTextTableCell &cell)
{
    QList<QTextBlock> blocks;
    collectCellBlocks(cell, blocks);
    QStringList texts;
    for (const QTextBlock &block : blocks)
        texts.append(blockPlainText(block));
    return texts.join(QStringLiteral("\r\n"));
}

// Appends one line per block and one line per table row. A row lists each visible cell once:
// spanned columns are left out, and the lower rows of a vertical merge give empty strings.
// Example: a 2x2 table whose first cell spans both rows gives "A\tB" and then "\tD".
void plainTextOfFrame(const QTextFrame *frame, QStringList &lines)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            const auto *table = qobject_cast<const QTextTable *>(child);
            if (!table) {
                plainTextOfFrame(child, lines);
                continue;
            }
            for (int r = 0; r < table->rows(); ++r) {
                QStringList cells;
                for (int c = 0; c < table->columns(); ++c) {
                    const QTextTableCell cell = table->cellAt(r, c);
                    if (cell.column() != c)
                        continue; // covered by a cell to its left
                    cells.append(cell.row() == r ? cellPlainText(cell) : QString());
                }
                lines.append(cells.join(QLatin1Char('\t')));
            }
        } else if (it.currentBlock().isValid()) {
            lines.append(blockPlainText(it.currentBlock()));
        }
    }
}

// RTF paragraph-numbering group for a list style. The five numbered styles start at 1, put a
// period after the number and use font 0; every other style becomes a bullet drawn in bulletFont.
QByteArray listProperties(QTextListFormat::Style style, int bulletFont)
{
    switch (style) {
    case QTextListFormat::ListDecimal:
        return "{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pndec{\\pntxta.}}";
    case QTextListFormat::ListLowerAlpha:
        return "{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pnlcltr{\\pntxta.}}";
    case QTextListFormat::ListUpperAlpha:
        return "{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pnucltr{\\pntxta.}}";
    case QTextListFormat::ListLowerRoman:
        return "{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pnlcrm{\\pntxta.}}";
    case QTextListFormat::ListUpperRoman:
        return "{\\*\\pn\\pnlvlbody\\pnf0\\pnindent0\\pnstart1\\pnucrm{\\pntxta.}}";
    default:
        return "{\\*\\pn\\pnlvlblt\\pnf" + number(bulletFont) + "\\pnindent0{\\pntxtb\\'b7}}";
    }
}

// ListStyleUndefined counts as a bullet, which matches the default branch of listProperties.
bool isBullet(QTextListFormat::Style style)
{
    return style == QTextListFormat::ListDisc || style == QTextListFormat::ListCircle
           || style == QTextListFormat::ListSquare || style == QTextListFormat::ListStyleUndefined;
}

} // namespace

// Each call builds a fresh writer, so the font and colour tables start empty apart from the
// default family at index 0.
QByteArray RtfWriter::write(const QTextDocument &document, const QColor &defaultColor)
{
    RtfWriter writer(document);
    writer.m_defaultColor = defaultColor;
    return writer.run();
}

QString RtfWriter::plainText(const QTextDocument &document)
{
    QStringList lines;
    plainTextOfFrame(document.rootFrame(), lines);
    return lines.join(QStringLiteral("\r\n"));
}

// Index 0 is the default family, matching \deff0 in the header, so the reader's starting font
// (CharState font 0) already names it.
RtfWriter::RtfWriter(const QTextDocument &document) : m_document(document)
{
    m_fonts.append(ReportFonts::defaultFamily());
}

// The body must be written before header() runs, because writing text and formats is what fills
// m_fonts, m_colors and the symbol font that the header lists. The final brace closes the group
// the header opens.
QByteArray RtfWriter::run()
{
    writeFrame(m_document.rootFrame());
    return header() + "\\viewkind4\\uc1" + m_body + "}\r\n";
}

// Font entries are written in index order, so \fN in the body refers to entry N. The symbol font
// gets character set 2 and all others get 134. Names are escaped with semicolons dropped, since a
// semicolon ends a font entry. The colour table starts with an empty entry, which is index 0 (the
// automatic colour), and is left out when no colour was used.
QByteArray RtfWriter::header() const
{
    QByteArray out = "{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl";
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        const bool symbol = i == m_symbolFont;
        out += "{\\f" + number(int(i)) + "\\fnil\\fcharset" + (symbol ? "2" : "134") + ' ';
        appendEscaped(out, m_fonts.at(i), true);
        out += ";}";
    }
    out += "}\r\n";
    if (!m_colors.isEmpty()) {
        out += "{\\colortbl ;";
        for (const QColor &color : m_colors)
            out += "\\red" + number(color.red()) + "\\green" + number(color.green()) + "\\blue"
                   + number(color.blue()) + ';';
        out += "}\r\n";
    }
    return out;
}

// Plain child frames are recursed into, so their blocks are written as ordinary paragraphs; tables
// get row and cell markup instead.
void RtfWriter::writeFrame(const QTextFrame *frame)
{
    for (auto it = frame->begin(); !it.atEnd(); ++it) {
        if (const QTextFrame *child = it.currentFrame()) {
            if (const auto *table = qobject_cast<const QTextTable *>(child)) {
                writeTable(table);
            } else {
                writeFrame(child);
            }
        } else if (it.currentBlock().isValid()) {
            writeBlock(it.currentBlock(), false, "\\par");
        }
    }
}

// Writes each row as a definition (\trowd with one \cellx right edge per visible cell), followed
// by the cell contents. Column widths come from fixed or percentage constraints, or else an even
// share of DefaultTableTwips. Each width is at least 15 twips, so the right edges strictly
// increase. Example: three unconstrained columns give edges 3100, 6200 and 9300; a first column at
// 25% is 2325 wide.
void RtfWriter::writeTable(const QTextTable *table)
{
    const QTextTableFormat format = table->format();
    const int columns = table->columns();
    const QList<QTextLength> constraints = format.columnWidthConstraints();
    QList<int> rights;
    int right = 0;
    for (int c = 0; c < columns; ++c) {
        int width = DefaultTableTwips / std::max(columns, 1);
        if (c < constraints.size()) {
            const QTextLength length = constraints.at(c);
            if (length.type() == QTextLength::FixedLength && length.rawValue() > 0)
                width = twips(length.rawValue());
            else if (length.type() == QTextLength::PercentageLength && length.rawValue() > 0)
                width = qRound(length.rawValue() * DefaultTableTwips / 100.0);
        }
        right += std::max(width, 15);
        rights.append(right);
    }
    // The border word is at least one twip wide, so any border that is drawn stays visible.
    const bool bordered = format.border() > 0 && format.borderStyle() != QTextFrameFormat::BorderStyle_None;
    const QByteArray border = "\\brdrw" + number(std::max(twips(format.border()), 1)) + "\\brdrs";
    for (int r = 0; r < table->rows(); ++r) {
        QByteArray definition = "\\trowd\\trgaph" + number(twips(format.cellPadding()));
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            // Columns covered by a cell that spans from the left are skipped, so each visible cell
            // gets exactly one definition.
            if (cell.column() != c)
                continue;
            // A cell reached from a row below its top gets \clvmrg, which continues the merge; the
            // top of a multi-row cell gets \clvmgf, which starts it.
            if (cell.row() != r)
                definition += "\\clvmrg";
            else if (cell.rowSpan() > 1)
                definition += "\\clvmgf";
            if (bordered)
                definition += "\\clbrdrt" + border + "\\clbrdrl" + border + "\\clbrdrb" + border + "\\clbrdrr" + border;
            const QBrush background = cell.format().background();
            if (background.style() != Qt::NoBrush)
                definition += "\\clcbpat" + number(colorIndex(background.color()));
            // The right edge is that of the last column the cell spans. A cell at column 0
            // spanning two of three even columns ends at rights[1], which is 6200.
            definition += "\\cellx" + number(rights.at(std::min(c + cell.columnSpan(), columns) - 1));
        }
        m_body += definition + "\r\n";
        // The CR LF after the definition ends the last control word, so the text that follows
        // needs no separating space.
        m_needSpace = false;
        for (int c = 0; c < columns; ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (cell.column() != c)
                continue;
            QList<QTextBlock> blocks;
            // Only the top row of a merged cell carries content; in lower rows blocks stays empty.
            if (cell.row() == r)
                collectCellBlocks(cell, blocks);
            if (blocks.isEmpty()) {
                // The lower part of a vertically merged cell: an empty paragraph.
                const QByteArray properties = "\\intbl";
                // \pard\intbl is written only when the previous paragraph had different
                // properties, and m_paragraph is updated so the next block compares against it.
                if (properties != m_paragraph) {
                    controlWord("\\pard" + properties);
                    m_paragraph = properties;
                }
                controlWord("\\cell");
                continue;
            }
            // Every block of a cell ends with \par except the last, which ends with \cell, so each
            // cell is closed exactly once.
            for (qsizetype i = 0; i < blocks.size(); ++i)
                writeBlock(blocks.at(i), true, i + 1 == blocks.size() ? "\\cell" : "\\par");
        }
        m_body += "\\row\r\n";
        m_needSpace = false;
    }
}

// Builds the paragraph's control words in a fixed order, so two blocks with the same format give
// identical bytes and writeBlock can skip a repeated \pard.
QByteArray RtfWriter::paragraphProperties(const QTextBlock &block, bool inTable)
{
    const QTextBlockFormat format = block.blockFormat();
    QByteArray out;
    if (inTable)
        out += "\\intbl";
    const QTextList *list = block.textList();
    if (list) {
        const QTextListFormat::Style style = list->format().style();
        // Calling symbolFont here adds the Symbol font to the table the first time a bullet list
        // appears.
        out += listProperties(style, isBullet(style) ? symbolFont() : 0);
    }
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    // Only one alignment word is written. Centre wins over right, right wins over justify, and
    // left is the RTF default.
    if (alignment & Qt::AlignHCenter)
        out += "\\qc";
    else if (alignment & Qt::AlignRight)
        out += "\\qr";
    else if (alignment & Qt::AlignJustify)
        out += "\\qj";
    int left = twips(format.leftMargin());
    int first = twips(format.textIndent());
    // List items get a hanging indent: level 2 with no margin of its own gives \fi-360\li720. A
    // level below 1 is treated as 1.
    if (list) {
        left += ListIndentTwips * std::max(list->format().indent(), 1);
        first = -ListIndentTwips;
    }
    if (first != 0)
        out += "\\fi" + number(first);
    if (left != 0)
        out += "\\li" + number(left);
    if (const int right = twips(format.rightMargin()))
        out += "\\ri" + number(right);
    if (const int before = twips(format.topMargin()))
        out += "\\sb" + number(before);
    if (const int after = twips(format.bottomMargin()))
        out += "\\sa" + number(after);
    const qreal height = format.lineHeight();
    switch (format.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
        // Proportional height is a percentage, and RTF counts 240 as single spacing. So 150 gives
        // \sl360\slmult1, and 100 is left out as the default.
        if (qRound(height * 2.4) != 240 && height > 0)
            out += "\\sl" + number(qRound(height * 2.4)) + "\\slmult1";
        break;
    case QTextBlockFormat::MinimumHeight:
        if (twips(height) > 0)
            out += "\\sl" + number(twips(height)) + "\\slmult0";
        break;
    case QTextBlockFormat::FixedHeight:
        // A negative \sl asks for exactly this height rather than at least this height.
        if (twips(height) > 0)
            out += "\\sl-" + number(twips(height)) + "\\slmult0";
        break;
    default:
        break;
    }
    return out;
}

// Writes one paragraph: properties only when they changed, then the list marker, then each
// fragment, then the terminator and CR LF.
void RtfWriter::writeBlock(const QTextBlock &block, bool inTable, const char *terminator)
{
    const QByteArray properties = paragraphProperties(block, inTable);
    // m_paragraph starts as a value that no property string equals, so the first block always
    // writes \pard.
    if (properties != m_paragraph) {
        m_body += "\\pard" + properties;
        // \pard on its own, or properties ending in a control word, need a space before text;
        // properties ending in the list group's closing brace do not.
        m_needSpace = properties.isEmpty() || !properties.endsWith('}');
        m_paragraph = properties;
    }
    if (block.textList())
        writeBulletText(block);
    bool empty = true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (!fragment.isValid())
            continue;
        const QTextCharFormat format = fragment.charFormat();
        if (format.isImageFormat()) {
            writeImage(format);
        } else {
            writeCharFormat(format);
            writeText(fragment.text());
        }
        empty = false;
    }
    // An empty paragraph keeps its font when it has one of its own (its height
    // depends on it); a fresh block or table cell has none.
    const QTextCharFormat blockChar = block.charFormat();
    bool cellBackground = false;
    if (inTable) {
        // The first block of a cell holds the cell's format: its background is the cell's.
        const QTextTable *table = QTextCursor(block).currentTable();
        // The block starts its cell when its position equals the cell's first position.
        cellBackground = table && table->cellAt(block.position()).firstPosition() == block.position();
    }
    // For a cell's first block, ownBackground is false, so the cell's shading is not turned into a
    // text highlight.
    if (empty && (blockChar.hasProperty(QTextFormat::FontFamilies) || blockChar.hasProperty(QTextFormat::FontPointSize)))
        writeCharFormat(blockChar, !cellBackground);
    m_body += terminator;
    m_body += "\r\n";
    m_needSpace = false;
}

// Writes the \pntext group, the marker a reader shows directly. Bullets use the symbol font;
// numbered items use the list's own item text, such as "2.", in font 0. A tab follows the marker.
void RtfWriter::writeBulletText(const QTextBlock &block)
{
    const QTextList *list = block.textList();
    if (isBullet(list->format().style())) {
        m_body += "{\\pntext\\f" + number(symbolFont()) + "\\'b7\\tab}";
    } else {
        m_body += "{\\pntext\\f0 ";
        m_body += list->itemText(block).toLatin1();
        m_body += "\\tab}";
    }
    m_needSpace = false;
}

// Works out the full character state the format asks for, writes only the control words that
// differ from m_chars, and then makes that state current. Size is in half points, so 10.5 points
// gives \fs21; with no point size at all the size falls back to 24 (12 points).
void RtfWriter::writeCharFormat(const QTextCharFormat &format, bool ownBackground)
{
    CharState want;
    QString family = format.fontFamilies().toStringList().value(0);
    // The family falls back from the format to the document's default font, and then to the report
    // default when the mapped name is empty.
    if (family.isEmpty())
        family = m_document.defaultFont().families().value(0, m_document.defaultFont().family());
    family = RtfFormat::fontTableName(family);
    if (family.isEmpty())
        family = ReportFonts::defaultFamily();
    want.font = fontIndex(family);
    qreal points = format.fontPointSize();
    if (points <= 0)
        points = m_document.defaultFont().pointSizeF();
    want.halfPoints = points > 0 ? qRound(points * 2) : 24;
    // What the text shows: a property the text does not set comes from the document's
    // default font (the editors' configured default font), as on screen.
    const QFont &fallback = m_document.defaultFont();
    want.bold = format.hasProperty(QTextFormat::FontWeight) ? format.fontWeight() >= QFont::DemiBold : fallback.bold();
    want.italic = format.hasProperty(QTextFormat::FontItalic) ? format.fontItalic() : fallback.italic();
    want.underline = format.hasProperty(QTextFormat::FontUnderline) || format.hasProperty(QTextFormat::TextUnderlineStyle)
                         ? format.fontUnderline()
                         : fallback.underline();
    want.strike = format.hasProperty(QTextFormat::FontStrikeOut) ? format.fontStrikeOut() : fallback.strikeOut();
    // Colour 0 is the reader's automatic colour; an explicit foreground wins over m_defaultColor.
    want.color = format.foreground().style() != Qt::NoBrush ? colorIndex(format.foreground().color())
                 : m_defaultColor.isValid()                  ? colorIndex(m_defaultColor)
                                                             : 0;
    // With ownBackground false the current highlight is carried over unchanged, so no \highlight
    // word is written.
    want.highlight = !ownBackground                               ? m_chars.highlight
                     : format.background().style() != Qt::NoBrush ? colorIndex(format.background().color())
                                                                   : 0;
    want.offset = RtfFormat::verticalOffset(format);
    // 1 means superscript, 2 subscript and 0 neither; the comparison below only needs the values
    // to differ.
    want.script = format.verticalAlignment() == QTextCharFormat::AlignSuperScript ? 1
                  : format.verticalAlignment() == QTextCharFormat::AlignSubScript ? 2
                                                                                   : 0;
    CharState &have = m_chars;
    if (want.font != have.font)
        controlWord("\\f" + number(want.font));
    if (want.halfPoints != have.halfPoints)
        controlWord("\\fs" + number(want.halfPoints));
    if (want.bold != have.bold)
        controlWord(want.bold ? "\\b" : "\\b0");
    if (want.italic != have.italic)
        controlWord(want.italic ? "\\i" : "\\i0");
    if (want.underline != have.underline)
        controlWord(want.underline ? "\\ul" : "\\ulnone");
    if (want.strike != have.strike)
        controlWord(want.strike ? "\\strike" : "\\strike0");
    if (want.color != have.color)
        controlWord("\\cf" + number(want.color));
    if (want.highlight != have.highlight)
        controlWord("\\highlight" + number(want.highlight));
    if (want.offset != have.offset)
        controlWord(want.offset > 0 ? "\\up" + number(want.offset)
                                    : want.offset < 0 ? "\\dn" + number(-want.offset) : QByteArray("\\up0"));
    if (want.script != have.script)
        controlWord(want.script == 1 ? "\\super" : want.script == 2 ? "\\sub" : "\\nosupersub");
    // Copying the whole state keeps m_chars equal to the state the reader now has.
    have = want;
}

// Any control word may run into the text after it, so writeText checks m_needSpace.
void RtfWriter::controlWord(const QByteArray &word)
{
    m_body += word;
    m_needSpace = true;
}

// Maps each UTF-16 unit. Tab and line separator become control words and a no-break space becomes
// \~. Control characters, the object replacement character, the paragraph separator, 0xFDD0 and
// 0xFDD1 are dropped.
void RtfWriter::writeText(const QString &text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t unit = c.unicode();
        if (unit == '\t') {
            controlWord("\\tab");
        } else if (unit == QChar::LineSeparator) {
            controlWord("\\line");
        } else if (unit == QChar::Nbsp) {
            m_body += "\\~";
            m_needSpace = false;
        } else if (unit < 0x20 || unit == 0xFFFC || unit == 0x2029 || unit == 0xFDD0 || unit == 0xFDD1) {
            continue;
        } else {
            QByteArray out;
            // A control word needs a space before text that would run into it.
            if (unit < 0x80 && m_needSpace && unit != '\\' && unit != '{' && unit != '}')
                out += ' ';
            appendEscaped(out, QString(c), false);
            m_body += out;
            m_needSpace = false;
        }
    }
}

// ASCII as it is (with \ { } escaped), GBK characters as \'xx per byte in lower-case
// hex, anything else as \uN? with N the signed 16-bit code unit.
void RtfWriter::appendEscaped(QByteArray &out, const QString &text, bool escapeSemicolon)
{
    // Characters below 0x20 are dropped, and so is ';' when escapeSemicolon is set.
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit < 0x80) {
            if (unit < 0x20 || (escapeSemicolon && unit == ';'))
                continue;
            if (unit == '\\' || unit == '{' || unit == '}')
                out += '\\';
            out += char(unit);
            continue;
        }
        const QByteArray bytes = c.isSurrogate() ? QByteArray("?") : GbkCodec::encode(QString(c));
        if (bytes.size() >= 1 && bytes != "?") {
            char escape[8];
            for (const char byte : bytes) {
                // One \'xx escape per byte, so a two-byte GBK character becomes two escapes.
                std::snprintf(escape, sizeof(escape), "\\'%02x", static_cast<unsigned char>(byte));
                out += escape;
            }
        } else {
            out += "\\u" + number(static_cast<qint16>(unit)) + '?';
        }
    }
}

// Looks the image up by its name among the document's resources, accepting a QImage, a QPixmap or
// encoded bytes; any other resource leaves the image null. RtfPicture::write decides the output,
// and an empty result writes nothing.
void RtfWriter::writeImage(const QTextCharFormat &format)
{
    const QTextImageFormat imageFormat = format.toImageFormat();
    const QVariant resource = m_document.resource(QTextDocument::ImageResource, QUrl(imageFormat.name()));
    QImage image;
    if (resource.typeId() == QMetaType::QImage)
        image = resource.value<QImage>();
    else if (resource.typeId() == QMetaType::QPixmap)
        image = resource.value<QPixmap>().toImage();
    else if (resource.typeId() == QMetaType::QByteArray)
        image.loadFromData(resource.toByteArray());
    const QByteArray picture = RtfPicture::write(imageFormat, image);
    if (picture.isEmpty())
        return;
    m_body += picture;
    m_needSpace = false;
}

// Linear search, so each family gets a single index; a new family is appended and its position is
// its index.
int RtfWriter::fontIndex(const QString &family)
{
    // Text fonts are all GBK fonts; the bullet font (character set 2) is not one of them
    // even when the text names a family "Symbol" too.
    for (qsizetype i = 0; i < m_fonts.size(); ++i) {
        if (i != m_symbolFont && m_fonts.at(i) == family)
            return int(i);
    }
    m_fonts.append(family);
    return int(m_fonts.size() - 1);
}

// Added lazily and at most once, so the Symbol font appears in the header only when a bullet list
// was written.
int RtfWriter::symbolFont()
{
    if (m_symbolFont < 0) {
        m_fonts.append(QStringLiteral("Symbol"));
        m_symbolFont = int(m_fonts.size() - 1);
    }
    return m_symbolFont;
}

// Indexes are 1-based because entry 0 of the colour table is the automatic colour. Colours compare
// by QColor::rgb(), which ignores alpha, so semi-transparent and opaque versions of a colour share
// one entry.
int RtfWriter::colorIndex(const QColor &color)
{
    const QColor rgb = color.toRgb();
    for (qsizetype i = 0; i < m_colors.size(); ++i) {
        if (m_colors.at(i).rgb() == rgb.rgb())
            return int(i + 1);
    }
    m_colors.append(rgb);
    return int(m_colors.size());
}

} // namespace sd
