#pragma once

#include <QColor>
#include <QString>
#include <QTextFormat>

#include <optional>
#include <utility>

class QTextCursor;
class QTextDocument;

namespace sd {

// Editing operations of the report editors, on documents and cursors (no widgets).
namespace ReportTextOps {

// Choice words that templates leave in a report: green, underlined, on pale yellow.
QColor choiceColor();
QColor choiceBackground();
bool isChoiceFormat(const QTextCharFormat &format);

// Replaces the cursor's selection (if any) with text in the cursor's format.
void insertAtCaret(QTextCursor &cursor, const QString &text);

// Whole text to background white, font colour black, no bold, italic, underline or
// strike-out; fonts and sizes stay. Returns the position the caret goes to (0).
int clearChoiceMarkup(QTextDocument *document);

// With more than one paragraph, deletes blank paragraphs (only spaces, CR and LF) from
// the end backwards up to the first one that is not blank; the first paragraph stays.
void dropTrailingBlankLines(QTextDocument *document);

// The run of consecutive choice-coloured characters around position (within its
// paragraph), as [start, end) positions; nothing when the caret is not in green text.
std::optional<std::pair<int, int>> choiceRunAt(const QTextDocument &document, int position);

// Raises (+), lowers (-) or resets (0) the selected characters by halfPoints at the
// same font size ("上标" +6, "下标" -6, "正常" 0: 60 twips). Without a selection the
// cursor's own format changes, so that what is typed next is raised.
void setVerticalOffset(QTextCursor &cursor, int halfPoints);

// Line-spacing rule typed in the tool bar: 0 single, 1 one and a half, 2 double, 3 "at
// least" one twip; values of 3 and more are 3, negative ones 0.
int lineSpacingRule(int typed);
void applyLineSpacing(QTextDocument *document, int rule);

} // namespace ReportTextOps

} // namespace sd
