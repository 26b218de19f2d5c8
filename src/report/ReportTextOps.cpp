/*
 * Editing helpers for the report documents: recognising choice-coloured text and finding its run
 * around the caret, clearing that markup, trimming blank paragraphs at the end, shifting
 * characters up or down, and applying a line-spacing rule. They work only on QTextDocument and
 * QTextCursor, and each call builds its own cursors, so no state is kept between calls.
 */
#include "report/ReportTextOps.h"

#include "report/rtf/RtfFormat.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace sd::ReportTextOps {

namespace {

// True only when position is a character of block itself, never its paragraph terminator, so runs
// found with it stay inside one paragraph.
bool isChoiceAt(const QTextDocument &document, const QTextBlock &block, int position)
{
    if (position < block.position() || position >= block.position() + block.length() - 1)
        return false;
    QTextCursor cursor(const_cast<QTextDocument *>(&document));
    // A cursor's charFormat is the format of the character before it, so the cursor is placed one
    // past position to read the character at position.
    cursor.setPosition(position + 1);
    return isChoiceFormat(cursor.charFormat());
}

// Blank means nothing but whitespace once CR, LF and line separators are removed; an empty string
// is blank too.
bool isBlank(const QString &text)
{
    QString rest = text;
    rest.remove(QLatin1Char('\r'));
    rest.remove(QLatin1Char('\n'));
    rest.remove(QChar::LineSeparator);
    return rest.trimmed().isEmpty();
}

} // namespace

QColor choiceColor()
{
    return QColor(0, 128, 0);
}

QColor choiceBackground()
{
    return QColor(255, 255, 147);
}

bool isChoiceFormat(const QTextCharFormat &format)
{
    // Only the foreground colour counts, and it must be set explicitly; underline and background
    // are not checked.
    return format.foreground().style() != Qt::NoBrush && format.foreground().color().rgb() == choiceColor().rgb();
}

void insertAtCaret(QTextCursor &cursor, const QString &text)
{
    cursor.insertText(text);
}

int clearChoiceMarkup(QTextDocument *document)
{
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextCharFormat plain;
    plain.setBackground(QColor(255, 255, 255));
    plain.setForeground(QColor(0, 0, 0));
    plain.setFontWeight(QFont::Normal);
    plain.setFontItalic(false);
    plain.setFontUnderline(false);
    plain.setFontStrikeOut(false);
    // Merging, rather than setting, keeps font family and size while it overrides colour and
    // style.
    cursor.mergeCharFormat(plain);
    return 0;
}

void dropTrailingBlankLines(QTextDocument *document)
{
    // At least one paragraph always stays.
    while (document->blockCount() > 1) {
        const QTextBlock last = document->lastBlock();
        if (!isBlank(last.text()))
            return;
        const QTextBlock previous = last.previous();
        const int count = document->blockCount();
        QTextCursor cursor(document);
        // From the end of the paragraph before it to the end of this one.
        cursor.setPosition(previous.position() + previous.length() - 1);
        cursor.setPosition(last.position() + last.length() - 1, QTextCursor::KeepAnchor);
        cursor.removeSelectedText();
        // If the removal did not lower the block count the loop would repeat forever, so it stops
        // here.
        if (document->blockCount() >= count)
            return; // not removable (a table ends the text)
    }
}

std::optional<std::pair<int, int>> choiceRunAt(const QTextDocument &document, int position)
{
    const QTextBlock block = document.findBlock(position);
    if (!block.isValid())
        return std::nullopt;
    // The caret counts as inside green text when the character on either side of it is green.
    const bool after = isChoiceAt(document, block, position);
    const bool before = isChoiceAt(document, block, position - 1);
    if (!after && !before)
        return std::nullopt;
    // Example: "ab" plain, "cde" green at positions 2 to 4, "f" plain, caret at 5. after is false
    // and before is true; start walks back to 2 and end stays at 5, giving [2, 5).
    int start = position;
    while (isChoiceAt(document, block, start - 1))
        --start;
    int end = position;
    while (isChoiceAt(document, block, end))
        ++end;
    return std::make_pair(start, end);
}

void setVerticalOffset(QTextCursor &cursor, int halfPoints)
{
    // With no selection setCharFormat changes only the cursor's own format, so existing text is
    // untouched.
    if (!cursor.hasSelection()) {
        QTextCharFormat format = cursor.charFormat();
        RtfFormat::setVerticalOffset(format, halfPoints, cursor.document()->defaultFont().pointSizeF());
        cursor.setCharFormat(format);
        return;
    }
    // Fragment by fragment: the shift is a share of each fragment's own font size.
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    QTextDocument *document = cursor.document();
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Each part cursor covers just the overlap of the fragment with the selection, so
            // fragments at the selection's edges are split rather than changed whole.
            const int from = std::max(start, fragment.position());
            const int to = std::min(end, fragment.position() + fragment.length());
            if (from >= to)
                continue;
            QTextCharFormat format = fragment.charFormat();
            RtfFormat::setVerticalOffset(format, halfPoints, document->defaultFont().pointSizeF());
            QTextCursor part(document);
            part.setPosition(from);
            part.setPosition(to, QTextCursor::KeepAnchor);
            part.setCharFormat(format);
        }
    }
}

int lineSpacingRule(int typed)
{
    // Example: 7 gives 3, and -2 gives 0.
    return std::clamp(typed, 0, 3);
}

void applyLineSpacing(QTextDocument *document, int rule)
{
    QTextBlockFormat format;
    // The rule is clamped again here, so applyLineSpacing accepts raw typed values.
    switch (lineSpacingRule(rule)) {
    case 0:
        format.setLineHeight(100, QTextBlockFormat::SingleHeight);
        break;
    case 1:
        format.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        break;
    case 2:
        format.setLineHeight(200, QTextBlockFormat::ProportionalHeight);
        break;
    default:
        format.setLineHeight(1 / 15.0, QTextBlockFormat::MinimumHeight); // at least one twip
        break;
    }
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    // Merging changes only the line height of every paragraph and keeps their other block
    // properties.
    cursor.mergeBlockFormat(format);
}

} // namespace sd::ReportTextOps
