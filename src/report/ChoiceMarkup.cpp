/*
 * Turns [first|second|...] groups in a document's text into their first alternative drawn in the
 * choice format, and later finds such a drawn run so another alternative can replace it. scan
 * works on plain text whose positions match the document's, one character per block break. A run
 * is recognised by its foreground colour alone, and alternativesFor looks a clicked run's text up
 * in the group texts that apply collected.
 */
#include "report/ChoiceMarkup.h"

#include <QTextBlock>
#include <QTextDocument>

namespace sd {

namespace {

const QChar openBracket = QLatin1Char('[');
const QChar closeBracket = QLatin1Char(']');
const QChar bar = QLatin1Char('|');

bool isChoiceAt(const QTextDocument *document, int position)
{
    QTextCharFormat format;
    return ChoiceMarkup::formatAt(document, position, &format) && ChoiceMarkup::isChoiceFormat(format);
}

} // namespace

QTextCharFormat ChoiceMarkup::choiceFormat()
{
    QTextCharFormat format;
    format.setForeground(choiceColor());
    format.setBackground(choiceBackground());
    format.setFontUnderline(true);
    return format;
}

// Only the foreground is compared, through rgb(), which ignores alpha; background and underline
// play no part.
bool ChoiceMarkup::isChoiceFormat(const QTextCharFormat &format)
{
    if (!format.hasProperty(QTextFormat::ForegroundBrush))
        return false;
    const QBrush brush = format.foreground();
    return brush.style() != Qt::NoBrush && brush.color().rgb() == choiceColor().rgb();
}

QList<ChoiceGroup> ChoiceMarkup::scan(const QString &text)
{
    QList<ChoiceGroup> groups;
    qsizetype from = 0;
    while (from < text.size()) {
        qsizetype open = text.indexOf(openBracket, from);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(closeBracket, open + 1);
        if (close < 0)
            break;
        // A later "[" before the "]" opens the group that "]" closes.
        const qsizetype inner = text.lastIndexOf(openBracket, close);
        if (inner > open)
            open = inner;
        const QString content = text.mid(open + 1, close - open - 1);
        from = close + 1;
        // Bracketed text without "|" is no group; scanning resumes after its "]".
        if (!content.contains(bar))
            continue;
        const QStringList alternatives = content.split(bar);
        // An empty first alternative, as in "[|x]", is skipped; later ones may be empty.
        if (alternatives.first().isEmpty())
            continue;
        ChoiceGroup group;
        group.start = int(open);
        // The length includes both brackets: "[b|c]" gives 5.
        group.length = int(close - open + 1);
        group.text = text.mid(open, group.length);
        group.alternatives = alternatives;
        groups.append(group);
    }
    return groups;
}

int ChoiceMarkup::apply(QTextDocument *document, QStringList *groupList)
{
    if (!document)
        return 0;
    const QList<ChoiceGroup> groups = scan(document->toPlainText());
    if (groups.isEmpty())
        return 0;
    // Each group's text is added to groupList once, whatever groups it already holds.
    if (groupList) {
        for (const ChoiceGroup &group : groups) {
            const QString trimmed = group.text.trimmed();
            if (!groupList->contains(trimmed))
                groupList->append(trimmed);
        }
    }
    // From the last group backwards, so the positions of the earlier ones stay valid.
    QTextCursor cursor(document);
    cursor.beginEditBlock();
    for (auto it = groups.crbegin(); it != groups.crend(); ++it) {
        // charFormat() reads the character before the cursor, so this is the "["'s format, merged
        // with the choice format.
        cursor.setPosition(it->start + 1);
        QTextCharFormat format = cursor.charFormat();
        format.merge(choiceFormat());
        cursor.setPosition(it->start);
        cursor.setPosition(it->start + it->length, QTextCursor::KeepAnchor);
        // The whole group, brackets included, becomes its first alternative: "[b|c]" becomes "b".
        cursor.insertText(it->alternatives.first(), format);
    }
    cursor.endEditBlock();
    return int(groups.size());
}

QStringList ChoiceMarkup::alternativesFor(const QStringList &groupList, const QString &clickedChoice)
{
    QStringList result;
    // An empty choice is in every string, so it returns nothing instead.
    if (clickedChoice.isEmpty())
        return result;
    for (const QString &group : groupList) {
        // A substring test: every listed group containing the clicked text contributes the
        // alternatives of its first scanned group, without duplicates, in list order.
        if (!group.contains(clickedChoice))
            continue;
        const QList<ChoiceGroup> parsed = scan(group);
        if (parsed.isEmpty())
            continue;
        for (const QString &alternative : parsed.first().alternatives) {
            if (!result.contains(alternative))
                result.append(alternative);
        }
    }
    return result;
}

bool ChoiceMarkup::formatAt(const QTextDocument *document, int position, QTextCharFormat *format)
{
    if (!document || position < 0 || position >= document->characterCount() - 1)
        return false;
    const QTextBlock block = document->findBlock(position);
    // A block's last position is its separator, which no fragment covers.
    if (!block.isValid() || position >= block.position() + block.length() - 1)
        return false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position)) {
            *format = fragment.charFormat();
            return true;
        }
    }
    return false;
}

QTextCursor ChoiceMarkup::choiceRunAt(QTextDocument *document, int position)
{
    if (!document)
        return {};
    int start = position;
    // A caret just after a run still finds it through the character before.
    if (!isChoiceAt(document, position)) {
        if (!isChoiceAt(document, position - 1))
            return {};
        start = position - 1;
    }
    int end = start + 1;
    // The run grows while neighbours have the choice colour, so touching runs count as one; a
    // block separator stops it.
    while (isChoiceAt(document, start - 1))
        --start;
    while (isChoiceAt(document, end))
        ++end;
    QTextCursor run(document);
    run.setPosition(start);
    run.setPosition(end, QTextCursor::KeepAnchor);
    return run;
}

void ChoiceMarkup::replaceChoice(QTextCursor run, const QString &alternative)
{
    if (run.isNull() || !run.hasSelection() || alternative.isEmpty())
        return;
    QTextCursor probe(run);
    // probe's charFormat is that of the run's first character, so the replacement keeps it merged
    // with the choice format.
    probe.setPosition(run.selectionStart() + 1);
    QTextCharFormat format = probe.charFormat();
    format.merge(choiceFormat());
    run.insertText(alternative, format);
}

} // namespace sd
