/*
 * Rebuilds a QTextDocument from parsed RTF blocks inside one edit block, then marks it unmodified.
 * Paragraphs either fill the current block or start a new one. A table is laid out by
 * RtfTableLayout, and its cells are filled by the same paragraph writer, each with its own list
 * state. Consecutive list paragraphs of one style join a single QTextList; a non-list paragraph, a
 * different style or a table ends that list.
 */
#include "report/rtf/RtfDocumentBuilder.h"

#include "report/rtf/RtfTableLayout.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

namespace sd {

namespace {

// At 96 dpi an inch is 1440 twips or 96 pixels, so 1440 / 96 = 15; for example, 2880 twips become
// 192 pixels.
constexpr qreal TwipsPerPixel = 15;

// Characters that QTextDocument reads as structure (paragraph and frame marks, object
// placeholders) must not come in as text.
QString documentText(const QString &text)
{
    // For example, "a", U+2029, "b", CR gives "a", U+2028, "b": the paragraph mark becomes a line
    // break inside one block, and control characters other than tab are dropped.
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (unit == 0x2029) {
            clean.append(QChar::LineSeparator);
        } else if (unit == 0xFDD0 || unit == 0xFDD1 || unit == 0xFFFC || (unit < 0x20 && unit != '\t')) {
            continue;
        } else {
            clean.append(c);
        }
    }
    return clean;
}

} // namespace

RtfDocumentBuilder::RtfDocumentBuilder(QTextDocument *document) : m_document(document) {}

void RtfDocumentBuilder::build(const QList<RtfBlock> &blocks)
{
    m_document->clear();
    QTextCursor cursor(m_document);
    cursor.beginEditBlock();
    // The first paragraph fills the empty block that a cleared document starts with. After a table
    // the cursor sits in the block following it, which the next paragraph fills.
    bool blockUsed = false;
    ListRun lists;
    for (const RtfBlock &block : blocks) {
        if (const auto *paragraph = std::get_if<RtfParagraph>(&block)) {
            writeParagraph(cursor, *paragraph, blockUsed, lists);
            blockUsed = true;
        } else {
            writeTable(cursor, std::get<RtfTable>(block));
            lists = ListRun();
            blockUsed = false;
        }
    }
    cursor.endEditBlock();
    m_document->setModified(false);
}

void RtfDocumentBuilder::writeParagraph(QTextCursor &cursor, const RtfParagraph &paragraph, bool newBlock,
                                        ListRun &lists)
{
    if (newBlock) {
        cursor.insertBlock(paragraph.block, paragraph.blockChar);
    } else {
        // The block being reused takes the paragraph's formats instead of a new block being
        // inserted.
        cursor.setBlockFormat(paragraph.block);
        // Merged, not set: the first block of a table cell carries the cell's format,
        // whose background is the cell's, not the text's.
        QTextCharFormat blockChar = paragraph.blockChar;
        if (cursor.currentTable())
            blockChar.clearBackground();
        cursor.mergeBlockCharFormat(blockChar);
    }
    for (const RtfRun &run : paragraph.runs) {
        if (run.format.isImageFormat()) {
            const QTextImageFormat image = run.format.toImageFormat();
            m_document->addResource(QTextDocument::ImageResource, QUrl(image.name()), run.image);
            cursor.insertImage(image);
        } else {
            const QString text = documentText(run.text);
            // Runs that clean down to nothing insert nothing.
            if (!text.isEmpty())
                cursor.insertText(text, run.format);
        }
    }
    if (paragraph.listStyle == QTextListFormat::ListStyleUndefined) {
        lists = ListRun();
        return;
    }
    // A paragraph of the same style joins the open list, while a different style starts a new
    // list.
    if (lists.list && lists.style == paragraph.listStyle) {
        lists.list->add(cursor.block());
        return;
    }
    QTextListFormat format;
    format.setStyle(paragraph.listStyle);
    format.setIndent(1);
    lists.list = cursor.createList(format);
    lists.style = paragraph.listStyle;
}

void RtfDocumentBuilder::writeTable(QTextCursor &cursor, const RtfTable &table)
{
    const RtfTableLayout layout(table);
    // A layout with no rows or columns inserts nothing and leaves the cursor where it was.
    if (layout.rows() == 0 || layout.columns() == 0)
        return;
    QTextTableFormat format;
    QList<QTextLength> widths;
    for (const int twips : layout.columnWidths())
        widths.append(QTextLength(QTextLength::FixedLength, twips / TwipsPerPixel));
    format.setColumnWidthConstraints(widths);
    // A non-positive border width gives no border.
    format.setBorder(layout.borderTwips() > 0 ? layout.borderTwips() / TwipsPerPixel : 0);
    format.setBorderStyle(QTextFrameFormat::BorderStyle_Solid);
    format.setBorderCollapse(true);
    format.setCellSpacing(0);
    format.setCellPadding(layout.gapTwips() / TwipsPerPixel);
    format.setAlignment(Qt::AlignLeft);
    QTextTable *textTable = cursor.insertTable(layout.rows(), layout.columns(), format);
    for (const RtfTableLayout::Placement &placement : layout.placements()) {
        // All merges are done before any text goes in, so cellAt at a placement's top-left reaches
        // the merged cell.
        if (placement.rowSpan > 1 || placement.columnSpan > 1)
            textTable->mergeCells(placement.row, placement.column, placement.rowSpan, placement.columnSpan);
    }
    for (const RtfTableLayout::Placement &placement : layout.placements()) {
        QTextTableCell cell = textTable->cellAt(placement.row, placement.column);
        QTextCursor cellCursor = cell.firstCursorPosition();
        // Each cell starts a fresh list run and fills the cell's existing first block.
        ListRun lists;
        bool blockUsed = false;
        for (const RtfParagraph *paragraph : placement.paragraphs) {
            writeParagraph(cellCursor, *paragraph, blockUsed, lists);
            blockUsed = true;
        }
        // Set last: text put at the start of a cell can leave its background on the
        // cell's format, which the cell's first block shares.
        cell = textTable->cellAt(placement.row, placement.column);
        QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
        if (placement.cell && placement.cell->background.isValid())
            cellFormat.setBackground(placement.cell->background);
        else
            cellFormat.clearBackground();
        cell.setFormat(cellFormat);
    }
    // Moves past the table into the block Qt keeps after it, so later paragraphs do not land in
    // the last cell.
    cursor = textTable->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
}

} // namespace sd
