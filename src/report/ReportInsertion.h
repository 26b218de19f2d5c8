#pragma once

#include <QString>

class QTextDocument;

namespace sd {

// How template text goes into the report editors (findings `r_t`, impression `r_bgts`).
struct ReportInsertionMode
{
    bool impressionOnly = false; // "仅使用诊断结论": the findings editor is not touched
    bool append = false;         // "追加": keep what the editor holds, new text after it
};

// Writes plain template text into the report documents through text cursors: each
// editor's change is one undo step of its own history, and the clipboard is not used.
// The text arrives in the editor's default character format (the choice look and the
// template's fonts stay behind).
//
// Append keeps the old content with its formatting and starts the new text on a new
// paragraph after it; impression-only append puts an empty paragraph between. Into an
// empty editor, append writes the text alone (no leading empty line).
class ReportInsertion
{
public:
    static void write(QTextDocument *findings, QTextDocument *impression, const QString &findingsText,
                      const QString &impressionText, ReportInsertionMode mode);

    // The whole content becomes text.
    static void replaceContent(QTextDocument *document, const QString &text);
    // text after the old content, on a new paragraph (after an empty one when
    // emptyLineBetween).
    static void appendContent(QTextDocument *document, const QString &text, bool emptyLineBetween);

    // Template text as the report receives it: CR LF and lone CR become paragraph breaks.
    static QString normaliseLineEnds(const QString &text);
};

} // namespace sd
