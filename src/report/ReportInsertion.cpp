/*
 * Writes template text into the findings and impression documents, either replacing their content
 * or appending after it. write() picks the documents and the mode, and both paths go through
 * replaceContent() and appendContent(), which wrap their work in one cursor edit block so each
 * document gets a single undo step. Every inserted string passes through normaliseLineEnds()
 * first.
 */
#include "report/ReportInsertion.h"

#include <QTextBlockFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace sd {

void ReportInsertion::write(QTextDocument *findings, QTextDocument *impression, const QString &findingsText,
                            const QString &impressionText, ReportInsertionMode mode)
{
    // In impression-only mode findings and findingsText are never read, so a null findings
    // document is fine here.
    if (mode.impressionOnly) {
        if (mode.append)
            appendContent(impression, impressionText, true);
        else
            replaceContent(impression, impressionText);
        return;
    }
    // Outside impression-only mode both documents change, even when one of the texts is empty.
    if (mode.append) {
        appendContent(findings, findingsText, false);
        appendContent(impression, impressionText, false);
    } else {
        replaceContent(findings, findingsText);
        replaceContent(impression, impressionText);
    }
}

void ReportInsertion::replaceContent(QTextDocument *document, const QString &text)
{
    if (!document)
        return;
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.select(QTextCursor::Document);
    cursor.removeSelectedText();
    // The block and character formats are reset after the removal so the old formatting at
    // position 0 does not carry over to the new text.
    cursor.setBlockFormat(QTextBlockFormat());
    cursor.setCharFormat(QTextCharFormat());
    cursor.insertText(normaliseLineEnds(text), QTextCharFormat());
    cursor.endEditBlock();
}

void ReportInsertion::appendContent(QTextDocument *document, const QString &text, bool emptyLineBetween)
{
    if (!document)
        return;
    // An empty document goes through replace, so append never starts with a blank paragraph.
    if (document->isEmpty()) {
        replaceContent(document, text);
        return;
    }
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    cursor.movePosition(QTextCursor::End);
    cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // Only impression-only append passes true.
    if (emptyLineBetween)
        cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    cursor.insertText(normaliseLineEnds(text), QTextCharFormat());
    cursor.endEditBlock();
}

QString ReportInsertion::normaliseLineEnds(const QString &text)
{
    QString result = text;
    result.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return result;
}

} // namespace sd
