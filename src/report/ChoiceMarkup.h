#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextCharFormat>
#include <QTextCursor>

class QTextDocument;

namespace sd {

// One choice group of a template text: "[" alternative "|" alternative ... "]".
struct ChoiceGroup
{
    int start = 0;          // position of "["
    int length = 0;         // up to and including "]"
    QString text;           // the whole group, brackets included
    QStringList alternatives;

    bool operator==(const ChoiceGroup &other) const = default;
};

// The choice markup of templates. A group offers alternatives for one word; the
// template window shows the first one in the choice look (green, underlined, pale
// yellow background) and lets the doctor pick another from the list of groups met
// since the last insertion.
//
// The scan counts a "|" only inside its own brackets: "[]", a bracketed word without
// "|" and a "[" whose "]" never comes stay literal, and the scan goes on after them,
// so "A[x]B[c|d]" keeps "[x]" and offers c/d. A group whose first alternative is empty
// stays literal too (it would leave nothing to click). Groups do not nest: of
// "[a[b|c]" only "[b|c]" is a group.
class ChoiceMarkup
{
public:
    static QColor choiceColor() { return QColor(0, 128, 0); }
    static QColor choiceBackground() { return QColor(255, 255, 147); }
    // Green, underlined, pale yellow background.
    static QTextCharFormat choiceFormat();
    static bool isChoiceFormat(const QTextCharFormat &format);

    // The groups of text in order of position.
    static QList<ChoiceGroup> scan(const QString &text);

    // Replaces every group of document by its first alternative in the choice look
    // (merged into the group's own format, so RTF fonts stay). Adds each group's text
    // to groupList unless it is there already. One undo step. Returns the number of
    // groups replaced.
    static int apply(QTextDocument *document, QStringList *groupList);

    // The alternatives offered for a clicked choice word: those of every group of
    // groupList whose text contains clickedChoice, each once, in order.
    static QStringList alternativesFor(const QStringList &groupList, const QString &clickedChoice);

    // The run of consecutive choice-look characters around position (the character
    // after or before the caret must be in the run); a null cursor when there is none.
    static QTextCursor choiceRunAt(QTextDocument *document, int position);

    // Puts alternative in place of the run's selection, keeping the choice look so the
    // word can be changed again.
    static void replaceChoice(QTextCursor run, const QString &alternative);

    // The format of the character at position, or nothing for a paragraph end.
    static bool formatAt(const QTextDocument *document, int position, QTextCharFormat *format);
};

} // namespace sd
