// Character, paragraph, table and picture control words of RtfParser, and how the
// parser closes paragraphs, cells, rows and pictures.
#include "report/rtf/RtfParser.h"

#include <algorithm>
#include <climits>

namespace sd {

namespace {

// Twips per pixel at 96 dots per inch, since an inch is 1440 twips; every twip-to-pixel conversion
// below divides by it.
constexpr int TwipsPerPixel = 15;
// The indent a list supplies itself. It is taken off a list paragraph's \li so it is not counted
// twice.
constexpr int ListIndentTwips = 360;
// Bound in twips for indents, paragraph spacing and line spacing.
constexpr int MaxIndentTwips = 31680;
// Width given to a cell that has no \cellx of its own.
constexpr int DefaultCellTwips = 1440;

using namespace std::string_view_literals;

// True when word begins with prefix. A word shorter than the prefix yields a shorter substring and
// so never matches.
bool startsWith(std::string_view word, std::string_view prefix)
{
    return word.substr(0, prefix.size()) == prefix;
}

// Keeps a value within plus or minus MaxIndentTwips. Negative values survive here; blockFormat
// floors the margins at 0 itself.
int clampTwips(int twips)
{
    return std::clamp(twips, -MaxIndentTwips, MaxIndentTwips);
}

} // namespace

void RtfParser::characterWord(std::string_view word, bool hasParameter, int parameter)
{
    CharState &chars = top().chars;
    // A toggle word with no parameter or a non-zero one turns its property on: \b sets bold and
    // \b0 clears it.
    const bool on = !hasParameter || parameter != 0;
    if (word == "u"sv) {
        const int unit = parameter < 0 ? parameter + 65536 : parameter;
        appendText(QString(QChar(static_cast<char16_t>(unit & 0xFFFF))));
        m_unicodeSkipLeft = top().unicodeSkip;
        return;
    }
    if (word == "tab"sv) {
        appendText(QStringLiteral("\t"));
        return;
    }
    if (word == "line"sv) {
        appendText(QString(QChar::LineSeparator));
        return;
    }
    // Named characters are added as text without a flush, since they take the same format as the
    // text around them.
    static constexpr std::pair<std::string_view, char16_t> specials[] = {
        {"emdash"sv, 0x2014}, {"endash"sv, 0x2013}, {"bullet"sv, 0x2022}, {"lquote"sv, 0x2018},
        {"rquote"sv, 0x2019}, {"ldblquote"sv, 0x201C}, {"rdblquote"sv, 0x201D}, {"emspace"sv, 0x2003},
        {"enspace"sv, 0x2002}, {"qmspace"sv, 0x2005}};
    for (const auto &[name, unit] : specials) {
        if (word == name) {
            appendText(QString(QChar(unit)));
            return;
        }
    }
    // Every format word below ends the pending text first, so that text keeps the format it was
    // written in.
    flushText();
    if (word == "plain"sv) {
        // \plain resets all character properties, hidden and associated ones included, but leaves
        // paragraph state alone.
        chars = CharState();
    } else if (word == "f"sv) {
        chars.font = std::max(parameter, 0);
    } else if (word == "fs"sv) {
        chars.halfPoints = hasParameter && parameter > 0 ? parameter : 24;
    } else if (word == "b"sv) {
        chars.bold = on;
    } else if (word == "i"sv) {
        chars.italic = on;
    } else if (word == "ulnone"sv) {
        chars.underline = false;
    } else if (startsWith(word, "ul"sv) && word != "ulc"sv) {
        chars.underline = on;
    } else if (word == "strike"sv || word == "striked"sv) {
        chars.strike = on;
    } else if (word == "v"sv) {
        chars.hidden = on;
    } else if (word == "cf"sv) {
        chars.color = parameter;
    } else if (word == "highlight"sv || word == "cb"sv || word == "chcbpat"sv) {
        chars.highlight = parameter;
    } else if (word == "up"sv) {
        // A missing parameter gives 6 half-points. \dn negates, so \dn4 gives -4.
        chars.offset = std::clamp(hasParameter ? parameter : 6, -3276, 3276);
    } else if (word == "dn"sv) {
        chars.offset = -std::clamp(hasParameter ? parameter : 6, -3276, 3276);
    } else if (word == "super"sv) {
        chars.script = 1;
    } else if (word == "sub"sv) {
        chars.script = 2;
    } else if (word == "nosupersub"sv) {
        chars.script = 0;
    } else if (word == "loch"sv) {
        chars.associated = 0;
    } else if (word == "hich"sv) {
        chars.associated = 1;
    } else if (word == "dbch"sv) {
        chars.associated = 2;
    } else if (word == "rtlch"sv) {
        chars.associated = 3;
    } else if (chars.associated == 2 && word == "af"sv) {
        chars.eastAsianFont = std::max(parameter, 0);
    } else if (chars.associated == 2 && word == "afs"sv) {
        chars.eastAsianHalfPoints = hasParameter && parameter > 0 ? parameter : -1;
    } else if (chars.associated == 2 && word == "ab"sv) {
        chars.eastAsianBold = on ? 1 : 0;
    } else if (chars.associated == 2 && word == "ai"sv) {
        chars.eastAsianItalic = on ? 1 : 0;
    }
}

bool RtfParser::paragraphWord(std::string_view word, bool hasParameter, int parameter)
{
    ParaState &para = top().para;
    // \par finishes the paragraph even when it is empty. \sect does so only when it has runs, so a
    // section break adds no blank paragraph.
    if (word == "par"sv) {
        finishParagraph();
    } else if (word == "sect"sv) {
        flushText();
        if (!m_paragraph.runs.isEmpty())
            finishParagraph();
    } else if (word == "pard"sv) {
        // \pard resets alignment, indents, spacing, table membership and list style together.
        para = ParaState();
    } else if (word == "ql"sv) {
        para.align = 0;
    } else if (word == "qc"sv) {
        para.align = 1;
    } else if (word == "qr"sv) {
        para.align = 2;
    } else if (word == "qj"sv || word == "qd"sv) {
        para.align = 3;
    } else if (word == "li"sv) {
        para.leftIndent = clampTwips(parameter);
    } else if (word == "ri"sv) {
        para.rightIndent = clampTwips(parameter);
    } else if (word == "fi"sv) {
        para.firstIndent = clampTwips(parameter);
    } else if (word == "sb"sv) {
        para.spaceBefore = std::clamp(parameter, 0, MaxIndentTwips);
    } else if (word == "sa"sv) {
        para.spaceAfter = std::clamp(parameter, 0, MaxIndentTwips);
    } else if (word == "sl"sv) {
        para.lineSpacing = clampTwips(parameter);
    } else if (word == "slmult"sv) {
        para.lineMultiple = hasParameter && parameter != 0;
    } else if (word == "intbl"sv) {
        para.inTable = true;
        // \intbl implies a nesting level of at least 1, and \itap0 takes the paragraph out of
        // tables.
        para.nesting = std::max(para.nesting, 1);
    } else if (word == "itap"sv) {
        para.nesting = std::max(parameter, 0);
        para.inTable = para.nesting > 0;
    } else if (word == "ls"sv) {
        para.wordList = std::max(parameter, 0);
    } else {
        return false;
    }
    return true;
}

bool RtfParser::tableWord(std::string_view word, bool hasParameter, int parameter)
{
    if (word == "trowd"sv) {
        // \trowd starts a new row definition. Cells already collected are left for finishRow.
        m_rowDefinition.clear();
        m_cellDefinition = CellDefinition();
        m_borderTarget = BorderTarget::None;
        m_rowGap = -1;
    } else if (word == "trgaph"sv) {
        m_rowGap = std::clamp(parameter, 0, 1440);
    } else if (word == "cellx"sv) {
        // Each \cellx closes a cell definition: properties written before it belong to that cell,
        // and the next cell starts blank.
        m_cellDefinition.right = parameter;
        m_rowDefinition.append(m_cellDefinition);
        m_cellDefinition = CellDefinition();
        m_borderTarget = BorderTarget::None;
    } else if (word == "clmrg"sv) {
        m_cellDefinition.mergeNext = true;
    } else if (word == "clvmrg"sv) {
        m_cellDefinition.mergeDown = true;
    } else if (word == "clmgf"sv || word == "clvmgf"sv) {
        // the first cell of a merge needs nothing: the cells after it join it
    } else if (word == "clcbpat"sv) {
        m_cellDefinition.background = parameter;
    } else if (startsWith(word, "clbrdr"sv)) {
        // Border side words choose where the following \brdrw and line-style words apply. Only
        // cell borders are kept.
        m_borderTarget = BorderTarget::Cell;
    } else if (startsWith(word, "trbrdr"sv)) {
        m_borderTarget = BorderTarget::Row;
    } else if (word == "brdrt"sv || word == "brdrb"sv || word == "brdrl"sv || word == "brdrr"sv
               || word == "brdrbox"sv || word == "brdrbtw"sv || word == "brdrbar"sv) {
        m_borderTarget = BorderTarget::None; // paragraph borders are not kept
    } else if (word == "brdrw"sv) {
        // The widest side wins, and each width is clamped to 1..150 twips.
        if (m_borderTarget == BorderTarget::Cell)
            m_cellDefinition.borderWidth = std::max(m_cellDefinition.borderWidth, std::clamp(parameter, 1, 150));
    } else if (word == "brdrnone"sv || word == "brdrnil"sv || word == "brdrcf"sv) {
        // no line on this side, or its colour
    } else if (startsWith(word, "brdr"sv)) {
        // The specific border words are tested before this prefix match, so only line-style words
        // reach this branch.
        if (m_borderTarget == BorderTarget::Cell)
            m_cellDefinition.bordered = true; // a line style
    } else if (word == "cell"sv) {
        finishCell();
    } else if (word == "nestcell"sv) {
        // Nested tables are flattened: each nested cell is a paragraph of the outer cell.
        finishParagraph();
    } else if (word == "row"sv) {
        finishRow();
    } else if (word == "nestrow"sv) {
        // nothing: see \nestcell
    } else {
        Q_UNUSED(hasParameter)
        return false;
    }
    return true;
}

void RtfParser::pictureWord(std::string_view word, bool hasParameter, int parameter)
{
    // Kind words decide how RtfPicture decodes the bytes. The size words are clamped to fixed
    // ranges, and the scales to 1..1000.
    Q_UNUSED(hasParameter)
    if (word == "pngblip"sv)
        m_picture.kind = RtfPicture::Kind::Png;
    else if (word == "jpegblip"sv)
        m_picture.kind = RtfPicture::Kind::Jpeg;
    else if (word == "dibitmap"sv)
        m_picture.kind = RtfPicture::Kind::Dib;
    else if (word == "wbitmap"sv || word == "wmetafile"sv || word == "emfblip"sv || word == "macpict"sv
             || word == "pmmetafile"sv) {
        m_picture.kind = RtfPicture::Kind::Raw;
        // A later raw-kind word clears the metafile flag again unless it is \wmetafile.
        m_picture.windowsMetafile = word == "wmetafile"sv;
    }
    else if (word == "picw"sv)
        m_picture.pixelWidth = std::clamp(parameter, 0, 100000);
    else if (word == "pich"sv)
        m_picture.pixelHeight = std::clamp(parameter, 0, 100000);
    else if (word == "picwgoal"sv)
        m_picture.goalWidth = std::clamp(parameter, 0, 1000000);
    else if (word == "pichgoal"sv)
        m_picture.goalHeight = std::clamp(parameter, 0, 1000000);
    else if (word == "picscalex"sv)
        m_picture.scaleX = std::clamp(parameter, 1, 1000);
    else if (word == "picscaley"sv)
        m_picture.scaleY = std::clamp(parameter, 1, 1000);
}

void RtfParser::finishPicture()
{
    // The picture counts as content, so a later \pict in the same group is not taken as a picture.
    m_pictureDepth = -1;
    ++m_content;
    const QImage image = m_picture.decode();
    // Names number pictures from 1 within one parse, so each image gets a distinct name.
    const QString name = QStringLiteral("rtfpict:%1").arg(++m_pictureCount);
    m_paragraph.runs.append(RtfRun{QString(), m_picture.imageFormat(name, image), image});
    m_picture = RtfPicture();
}

QTextBlockFormat RtfParser::blockFormat(const ParaState &para) const
{
    QTextBlockFormat block;
    static constexpr Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight,
                                                   Qt::AlignJustify};
    // Alignment values out of range clamp to the ends of the table.
    block.setAlignment(alignments[std::clamp(para.align, 0, 3)]);
    const bool list = para.list != QTextListFormat::ListStyleUndefined;
    // A list item's own indent comes from the list; the rest stays in the block.
    const int left = list ? std::max(para.leftIndent - ListIndentTwips, 0) : std::max(para.leftIndent, 0);
    block.setLeftMargin(left / qreal(TwipsPerPixel));
    block.setRightMargin(std::max(para.rightIndent, 0) / qreal(TwipsPerPixel));
    block.setTextIndent(list ? 0 : para.firstIndent / qreal(TwipsPerPixel));
    block.setTopMargin(para.spaceBefore / qreal(TwipsPerPixel));
    block.setBottomMargin(para.spaceAfter / qreal(TwipsPerPixel));
    // With \slmult, 240 means single spacing, so \sl360\slmult1 gives 150 percent. Otherwise a
    // positive value is a minimum height and a negative one a fixed height; \sl-240 gives 16
    // pixels.
    if (para.lineSpacing > 0 && para.lineMultiple)
        block.setLineHeight(para.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (para.lineSpacing > 0)
        block.setLineHeight(para.lineSpacing / qreal(TwipsPerPixel), QTextBlockFormat::MinimumHeight);
    else if (para.lineSpacing < 0)
        block.setLineHeight(-para.lineSpacing / qreal(TwipsPerPixel), QTextBlockFormat::FixedHeight);
    return block;
}

void RtfParser::finishParagraph()
{
    flushText();
    ++m_content;
    // The count includes paragraphs inside tables.
    if (++m_paragraphCount > m_limits.maxParagraphs) {
        // Past the limit paragraph marks become spaces, so the text is kept.
        appendText(QStringLiteral(" "));
        return;
    }
    ParaState para = top().para;
    // A \ls list without a \pn style is decimal if its list text held a digit, and bulleted
    // otherwise.
    if (para.list == QTextListFormat::ListStyleUndefined && para.wordList > 0)
        para.list = m_listTextHasDigit ? QTextListFormat::ListDecimal : QTextListFormat::ListDisc;
    m_paragraph.block = blockFormat(para);
    m_paragraph.blockChar = charFormat(top().chars);
    m_paragraph.listStyle = para.list;
    // Table paragraphs go into the open cell. Any other paragraph first closes a pending table, so
    // blocks stay in document order.
    if (para.inTable) {
        m_cell.paragraphs.append(std::move(m_paragraph));
    } else {
        closeTable();
        m_blocks.append(std::move(m_paragraph));
    }
    m_paragraph = RtfParagraph();
    m_listTextHasDigit = false;
}

void RtfParser::finishCell()
{
    // \cell ends the cell's last paragraph, empty or not.
    const bool inTable = top().para.inTable;
    // inTable is forced for this one paragraph, so a cell's text lands in the cell even without
    // \intbl, and is then restored.
    top().para.inTable = true;
    finishParagraph();
    top().para.inTable = inTable;
    m_rowCells.append(std::move(m_cell));
    m_cell = RtfCell();
}

void RtfParser::finishRow()
{
    flushText();
    // A row closed right after \cell adds no empty extra cell, while pending text without its
    // \cell becomes one.
    if (!m_paragraph.runs.isEmpty() || !m_cell.paragraphs.isEmpty())
        finishCell();
    // A \row with no cells adds nothing.
    if (m_rowCells.isEmpty())
        return;
    RtfRow row;
    row.gapTwips = m_rowGap;
    int previousRight = 0;
    for (qsizetype i = 0; i < m_rowCells.size(); ++i) {
        RtfCell &cell = m_rowCells[i];
        const CellDefinition definition = i < m_rowDefinition.size() ? m_rowDefinition.at(i) : CellDefinition{};
        // Cells past the definitions are DefaultCellTwips wide: after \cellx1000\cellx3000, a
        // third cell ends at 4440.
        const qint64 wanted = i < m_rowDefinition.size() ? definition.right : qint64(previousRight) + DefaultCellTwips;
        // Boundaries only grow, by a twip at least, so that boundaries written back from
        // the table's grid read the same again.
        const int right = int(std::min<qint64>(std::max<qint64>(wanted, qint64(previousRight) + 1), INT_MAX));
        previousRight = right;
        cell.right = right;
        cell.mergeNext = definition.mergeNext;
        cell.mergeDown = definition.mergeDown;
        if (definition.bordered)
            cell.borderTwips = definition.borderWidth > 0 ? definition.borderWidth : TwipsPerPixel;
        cell.background = colorAt(definition.background);
        // Cells past maxColumns merge into the last kept cell: their paragraphs are appended and
        // its right edge is widened.
        if (row.cells.size() >= m_limits.maxColumns) {
            row.cells.last().paragraphs.append(cell.paragraphs);
            row.cells.last().right = right;
            continue;
        }
        row.cells.append(std::move(cell));
    }
    m_rowCells.clear();
    // A row that would pass maxTableCells is emitted as plain paragraphs and the table is closed,
    // so a later row that fits starts a new table.
    if (m_tableCells + row.cells.size() > m_limits.maxTableCells) {
        // Past the limit rows become plain paragraphs.
        m_tableOpen = false;
        for (RtfCell &cell : row.cells) {
            for (RtfParagraph &paragraph : cell.paragraphs)
                m_blocks.append(std::move(paragraph));
        }
        return;
    }
    m_tableCells += int(row.cells.size());
    // Rows join the last table only while it is still open and still the last block.
    if (!m_tableOpen || m_blocks.isEmpty() || !std::holds_alternative<RtfTable>(m_blocks.last())) {
        m_blocks.append(RtfTable());
        m_tableOpen = true;
    }
    std::get<RtfTable>(m_blocks.last()).rows.append(std::move(row));
}

void RtfParser::closeTable()
{
    // Pending cells, or a started cell, are finished as a row first, even without \row.
    if (!m_rowCells.isEmpty() || !m_cell.paragraphs.isEmpty())
        finishRow();
    m_tableOpen = false;
}

} // namespace sd
