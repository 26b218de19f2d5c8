/*
 * Qt Test cases check the ReportTextOps editing helpers on QTextDocument content set in 宋体
 * character formats. The helpers in the anonymous namespace build those formats, with choice()
 * marking a word by ReportTextOps' choice colour, an underline and the choice background.
 * fillWithChoices lays out a fixed two-paragraph document whose positions the choiceRun rows refer
 * to. The cases cover trimming trailing blank paragraphs, finding and clearing choice words,
 * raising selected text, mapping a typed line-spacing number to a rule, and replacing a selection
 * at the caret. Raising and line spacing are also checked in the RTF that RtfWriter produces.
 */
#include "report/ReportTextOps.h"
#include "report/rtf/RtfFormat.h"
#include "report/rtf/RtfWriter.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace sd;

namespace {

// Defaults to 14 points; RTF stores sizes in half-points, so 14 appears as \fs28 in the
// lineSpacing check.
QTextCharFormat song(qreal points = 14)
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QStringLiteral("宋体")});
    format.setFontPointSize(points);
    return format;
}

// Formats a choice word the way ReportTextOps marks one: its choice colour, an underline and its
// choice background over the plain 14-point 宋体 format.
QTextCharFormat choice()
{
    QTextCharFormat format = song();
    format.setForeground(ReportTextOps::choiceColor());
    format.setFontUnderline(true);
    format.setBackground(ReportTextOps::choiceBackground());
    return format;
}

// One string per block, in order; a QChar::LineSeparator stays inside its block's text rather than
// starting a new entry.
QStringList lines(const QTextDocument &document)
{
    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts.append(block.text());
    return texts;
}

// "肝脏" + choice "回声增强" + "，" + choice "无" + "。" / second paragraph choice "低"
void fillWithChoices(QTextDocument *document)
{
    // Resulting positions: 肝脏 0 to 2, 回声增强 2 to 6, ， 6 to 7, 无 7 to 8, 。 8 to 9, the block break
    // at 9, and 低 10 to 11.
    QTextCursor cursor(document);
    cursor.insertText(QStringLiteral("肝脏"), song());
    cursor.insertText(QStringLiteral("回声增强"), choice());
    cursor.insertText(QStringLiteral("，"), song());
    cursor.insertText(QStringLiteral("无"), choice());
    cursor.insertText(QStringLiteral("。"), song());
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("低"), choice());
}

} // namespace

class tst_ReportTextOps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void dropTrailingBlankLines_data();
    void dropTrailingBlankLines();
    void choiceRun_data();
    void choiceRun();
    void clearChoiceMarkupKeepsFonts();
    void raisedSelectionKeepsSizes();
    void lineSpacing_data();
    void lineSpacing();
    void insertAtCaretReplacesSelection();
};

void tst_ReportTextOps::dropTrailingBlankLines_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("blank and spaces after text") << QStringList{"A", "", "  "} << QStringList{"A"};
    // A lone line of spaces is the first block, so it stays.
    QTest::newRow("single blank line kept") << QStringList{" "} << QStringList{" "};
    // The first paragraph is kept even when blank, as a QTextDocument always has at least one
    // block, while the blank lines after it go.
    QTest::newRow("first line never deleted") << QStringList{"", "  ", ""} << QStringList{""};
    // Only the trailing run of blank lines is removed, and the " " line between A and B stays.
    QTest::newRow("stops at the first line with text") << QStringList{"A", " ", "B", "", ""}
                                                        << QStringList{"A", " ", "B"};
    QTest::newRow("nothing blank at the end") << QStringList{"A", "", "B"} << QStringList{"A", "", "B"};
    // A line holding only a line separator and a space is blank, so the blank test treats
    // QChar::LineSeparator as whitespace.
    QTest::newRow("line break only counts as blank")
        << QStringList{"A", QString(QChar::LineSeparator) + " "} << QStringList{"A"};
}

void tst_ReportTextOps::dropTrailingBlankLines()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QTextDocument document;
    QTextCursor cursor(&document);
    // The first line goes into the block the new document already has, and each later line opens a
    // new block first.
    for (qsizetype i = 0; i < before.size(); ++i) {
        if (i > 0)
            cursor.insertBlock();
        cursor.insertText(before.at(i), song());
    }
    ReportTextOps::dropTrailingBlankLines(&document);
    QCOMPARE(lines(document), after);
}

void tst_ReportTextOps::choiceRun_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("selected"); // empty: no choice word there
    QTest::newRow("inside a choice word") << 4 << QStringLiteral("回声增强");
    // Position 2 is the boundary between 肝脏 and 回声增强, and the choice word to its right is found.
    QTest::newRow("at the start of a choice word") << 2 << QStringLiteral("回声增强");
    // Position 6 is between 回声增强 and the comma, so the choice word to its left is found.
    QTest::newRow("at the end of a choice word") << 6 << QStringLiteral("回声增强");
    // Position 7 ends the plain comma and starts 无, so the one-character choice on the right is
    // found.
    QTest::newRow("single character choice") << 7 << QStringLiteral("无");
    // Position 1 lies inside plain 肝脏, with no choice on either side.
    QTest::newRow("plain text") << 1 << QString();
    QTest::newRow("start of document") << 0 << QString();
    // Position 10 starts the second paragraph, and the run is 低 alone, not joined with anything
    // before the block break.
    QTest::newRow("does not cross paragraphs") << 10 << QStringLiteral("低");
}

void tst_ReportTextOps::choiceRun()
{
    QFETCH(int, position);
    QFETCH(QString, selected);
    QTextDocument document;
    fillWithChoices(&document);
    // The result is empty where no choice word touches the position, otherwise a start and end
    // pair that is checked by selecting between them.
    const auto run = ReportTextOps::choiceRunAt(document, position);
    if (selected.isEmpty()) {
        QVERIFY(!run);
        return;
    }
    QVERIFY(run);
    QTextCursor cursor(&document);
    cursor.setPosition(run->first);
    cursor.setPosition(run->second, QTextCursor::KeepAnchor);
    QCOMPARE(cursor.selectedText(), selected);
}

void tst_ReportTextOps::clearChoiceMarkupKeepsFonts()
{
    QTextDocument document;
    fillWithChoices(&document);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat bold = song(20);
    bold.setFontWeight(QFont::Bold);
    bold.setFontItalic(true);
    bold.setFontStrikeOut(true);
    // Bold, italic, struck-out text at 20 points is added after the second paragraph to check that
    // clearing resets those styles but keeps the size.
    cursor.insertText("big", bold);
    QCOMPARE(ReportTextOps::clearChoiceMarkup(&document), 0);
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            // Every fragment must end black on white with no underline, italic, strike-out or
            // bold, while its 宋体 family stays.
            QCOMPARE(format.foreground().color(), QColor(0, 0, 0));
            QCOMPARE(format.background().color(), QColor(255, 255, 255));
            QVERIFY(!format.fontUnderline());
            QVERIFY(!format.fontItalic());
            QVERIFY(!format.fontStrikeOut());
            QCOMPARE(format.fontWeight(), int(QFont::Normal));
            QCOMPARE(format.fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
        }
    }
    // Position 4 was inside 回声增强, and with the markup gone no choice run is found there.
    QVERIFY(!ReportTextOps::choiceRunAt(document, 4));
    QCOMPARE(document.find("big").charFormat().fontPointSize(), 20.0);
}

void tst_ReportTextOps::raisedSelectionKeepsSizes()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    // Positions: c 0, m 1, "2" 2, "3" 3, end 4, so the selection from 1 to 4 covers "m23", which
    // mixes 14 and 10 points.
    cursor.insertText("cm", song(14));
    cursor.insertText("23", song(10));
    cursor.setPosition(1);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    ReportTextOps::setVerticalOffset(cursor, 6);
    QTextCursor probe(&document);
    // charFormat at a position reports the character before it, so 2, 3 and 4 probe m, "2" and
    // "3".
    for (const int position : {2, 3, 4}) {
        probe.setPosition(position);
        QCOMPARE(RtfFormat::verticalOffset(probe.charFormat()), 6);
        // The raise is kept as a separate offset, not as superscript alignment, so the font size
        // is not reduced.
        QCOMPARE(probe.charFormat().verticalAlignment(), QTextCharFormat::AlignNormal);
    }
    probe.setPosition(4);
    // The "3" still has 10 points, so raising did not set one size on the whole selection.
    QCOMPARE(probe.charFormat().fontPointSize(), 10.0);
    probe.setPosition(1);
    // Position 1 probes c, outside the selection, which stays unraised.
    QCOMPARE(RtfFormat::verticalOffset(probe.charFormat()), 0);
    QVERIFY(RtfWriter::write(document).contains("\\up6"));
    ReportTextOps::setVerticalOffset(cursor, 0);
    probe.setPosition(3);
    QCOMPARE(RtfFormat::verticalOffset(probe.charFormat()), 0);
    QVERIFY(!RtfWriter::write(document).contains("\\up"));
}

void tst_ReportTextOps::lineSpacing_data()
{
    QTest::addColumn<int>("typed");
    QTest::addColumn<int>("rule");
    QTest::addColumn<QByteArray>("rtf");
    // Typed 0 gives rule 0, which writes no spacing control.
    QTest::newRow("single") << 0 << 0 << QByteArray();
    // Rule 1 writes \sl360\slmult1, a multiple of the 240-twip single line: 360 / 240 = 1.5 lines.
    QTest::newRow("one and a half") << 1 << 1 << QByteArray("\\sl360\\slmult1");
    // 480 / 240 = 2 lines.
    QTest::newRow("double") << 2 << 2 << QByteArray("\\sl480\\slmult1");
    // Typed 7 maps to rule 3, written as \sl1\slmult0; in RTF a positive \sl without the multiple
    // flag means at least that height.
    QTest::newRow("seven is at least") << 7 << 3 << QByteArray("\\sl1\\slmult0");
    // A negative typed value falls back to rule 0, single spacing.
    QTest::newRow("negative is single") << -2 << 0 << QByteArray();
}

void tst_ReportTextOps::lineSpacing()
{
    QFETCH(int, typed);
    QFETCH(int, rule);
    QFETCH(QByteArray, rtf);
    QCOMPARE(ReportTextOps::lineSpacingRule(typed), rule);
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText("a", song());
    cursor.insertBlock();
    cursor.insertText("b", song());
    // The rule is applied to the whole document, so both paragraphs get it.
    ReportTextOps::applyLineSpacing(&document, ReportTextOps::lineSpacingRule(typed));
    const QByteArray written = RtfWriter::write(document);
    if (rtf.isEmpty()) {
        QVERIFY(!written.contains("\\sl"));
    } else {
        // Exactly one occurrence, as the second paragraph inherits the spacing without repeating
        // the control words.
        QCOMPARE(written.count(rtf), 1); // set on the first paragraph, kept by the second
        // The spacing controls come before \fs28, 14 points in half-points, and "a", and "b"
        // follows the paragraph end with no controls of its own.
        QVERIFY(written.contains(rtf + "\\fs28 a\\par\r\nb\\par"));
    }
}

void tst_ReportTextOps::insertAtCaretReplacesSelection()
{
    QTextDocument document;
    fillWithChoices(&document);
    QTextCursor cursor(&document);
    // Selecting 2 to 6 covers exactly 回声增强, so the insert has to replace it rather than add text
    // beside it.
    cursor.setPosition(2);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    ReportTextOps::insertAtCaret(cursor, QStringLiteral("回声减低"));
    QCOMPARE(lines(document).first(), QStringLiteral("肝脏回声减低，无。"));
}

QTEST_MAIN(tst_ReportTextOps)
#include "tst_ReportTextOps.moc"
