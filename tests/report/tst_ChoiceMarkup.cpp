/*
 * Checks ChoiceMarkup, which finds bracketed choice groups such as "[a|b|c]" in report text and
 * turns them into marked, clickable words. scan only locates groups with their offsets and
 * alternatives. apply rewrites a QTextDocument so that each group shows its first alternative in
 * the choice look, and it gathers the group texts; formatAt and isChoiceFormat read that look
 * back. choiceRunAt finds the marked run at a cursor position, alternativesFor lists what a click
 * may offer, and replaceChoice swaps the word while keeping the look, so the tests of those three
 * run apply first.
 */
#include "report/ChoiceMarkup.h"

#include <QTest>
#include <QTextDocument>

using namespace sd;

class tst_ChoiceMarkup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void scan_data();
    void scan();
    void apply_data();
    void apply();
    void applyKeepsTemplateFont();
    void groupListHoldsEachGroupOnce();
    void alternatives_data();
    void alternatives();
    void clickSelectsGreenRun_data();
    void clickSelectsGreenRun();
    void choosingAnAlternativeKeepsTheChoiceLook();
};

// Each row gives a template, the group texts scan must return in order, and their first
// alternatives joined by commas, which is empty when nothing is found. The rows show that "[]",
// "[右]" and "[|有]" stay plain text while "[有|]" is a group, since only its later alternative is
// empty.
void tst_ChoiceMarkup::scan_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("firstAlternatives");

    QTest::newRow("liver") << QStringLiteral("肝脏[大小正常|增大|缩小]，回声均匀")
                           << QStringList{QStringLiteral("[大小正常|增大|缩小]")} << QStringLiteral("大小正常");
    QTest::newRow("two groups") << QStringLiteral("[左|右]叶[低|等]回声")
                                << QStringList{QStringLiteral("[左|右]"), QStringLiteral("[低|等]")}
                                << QStringLiteral("左,低");
    QTest::newRow("no markup") << QStringLiteral("回声均匀") << QStringList{} << QString();
    QTest::newRow("empty brackets stay") << QStringLiteral("a[]b") << QStringList{} << QString();
    QTest::newRow("word without bar stays") << QStringLiteral("肝[右]叶") << QStringList{} << QString();
    // The scan must not take a later group's "|" for a literal's: A[x]B[c|d].
    QTest::newRow("mend: literal then group") << QStringLiteral("A[x]B[c|d]") << QStringList{QStringLiteral("[c|d]")}
                                              << QStringLiteral("c");
    QTest::newRow("mend: empty then group") << QStringLiteral("[]x[a|b]") << QStringList{QStringLiteral("[a|b]")}
                                            << QStringLiteral("a");
    QTest::newRow("mend: scan goes on after literal") << QStringLiteral("[a|b][x][c|d]")
                                                      << QStringList{QStringLiteral("[a|b]"), QStringLiteral("[c|d]")}
                                                      << QStringLiteral("a,c");
    QTest::newRow("bar outside brackets") << QStringLiteral("[x] a|b") << QStringList{} << QString();
    // Without a closing bracket there is no group, even though a bar is present.
    QTest::newRow("unclosed bracket") << QStringLiteral("[a|b") << QStringList{} << QString();
    // With nested brackets the innermost "[" before the "]" opens the group, so "[a" stays
    // literal.
    QTest::newRow("inner bracket opens the group") << QStringLiteral("[a[b|c]") << QStringList{QStringLiteral("[b|c]")}
                                                   << QStringLiteral("b");
    QTest::newRow("empty first alternative stays") << QStringLiteral("[|有]") << QStringList{} << QString();
    QTest::newRow("empty later alternative") << QStringLiteral("[有|]") << QStringList{QStringLiteral("[有|]")}
                                             << QStringLiteral("有");
}

// Besides the texts, each found group must point back into the template: for "[左|右]叶[低|等]回声" the
// groups start at 0 and 6, each with length 5.
void tst_ChoiceMarkup::scan()
{
    QFETCH(QString, text);
    QFETCH(QStringList, groups);
    QFETCH(QString, firstAlternatives);

    const QList<ChoiceGroup> found = ChoiceMarkup::scan(text);
    QStringList texts;
    QStringList firsts;
    for (const ChoiceGroup &group : found) {
        texts.append(group.text);
        // first() assumes every found group has at least one alternative.
        firsts.append(group.alternatives.first());
        QCOMPARE(text.mid(group.start, group.length), group.text);
    }
    QCOMPARE(texts, groups);
    QCOMPARE(firsts.join(QLatin1Char(',')), firstAlternatives);
}

// Each row gives the template, the plain text apply must leave, and the marked runs in order;
// literals such as "[x]" or "[]" stay as typed and get no mark.
void tst_ChoiceMarkup::apply_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("marked");

    QTest::newRow("liver") << QStringLiteral("肝脏[大小正常|增大|缩小]，回声均匀") << QStringLiteral("肝脏大小正常，回声均匀")
                           << QStringList{QStringLiteral("大小正常")};
    QTest::newRow("mend: literal kept") << QStringLiteral("A[x]B[c|d]") << QStringLiteral("A[x]Bc")
                                        << QStringList{QStringLiteral("c")};
    QTest::newRow("two lines") << QStringLiteral("[左|右]肾\n[未见分离|轻度分离]")
                               << QStringLiteral("左肾\n未见分离")
                               << QStringList{QStringLiteral("左"), QStringLiteral("未见分离")};
    QTest::newRow("empty brackets") << QStringLiteral("a[]b") << QStringLiteral("a[]b") << QStringList{};
}

void tst_ChoiceMarkup::apply()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QFETCH(QStringList, marked);

    QTextDocument document;
    document.setPlainText(text);
    QStringList groups;
    // apply rewrites the document in place, and the group list is filled as a side output.
    ChoiceMarkup::apply(&document, &groups);
    QCOMPARE(document.toPlainText(), shown);

    // Every marked word, and nothing else, has the choice look.
    QStringList runs;
    QString run;
    // characterCount includes the closing paragraph separator, so the last real character is at
    // characterCount() - 2. Any unmarked character ends a run, including the separator between two
    // lines, which is how "two lines" yields two runs.
    for (int i = 0; i < document.characterCount() - 1; ++i) {
        QTextCharFormat format;
        const bool inChoice = ChoiceMarkup::formatAt(&document, i, &format) && ChoiceMarkup::isChoiceFormat(format);
        if (inChoice) {
            run += document.characterAt(i);
            // The choice look is a light yellow background (255, 255, 147) with underline, checked
            // on every marked character.
            QCOMPARE(format.background().color(), QColor(255, 255, 147));
            QVERIFY(format.fontUnderline());
        } else if (!run.isEmpty()) {
            runs.append(run);
            run.clear();
        }
    }
    // A run that reaches the end of the text has no unmarked character after it, so it is added
    // here.
    if (!run.isEmpty())
        runs.append(run);
    QCOMPARE(runs, marked);
}

void tst_ChoiceMarkup::applyKeepsTemplateFont()
{
    QTextDocument document;
    // The group is bold in the template. After apply, position 1 holds the first character of 增大,
    // which must keep the bold weight while taking the choice look.
    document.setHtml(QStringLiteral("<p>肝<b>[增大|缩小]</b></p>"));
    ChoiceMarkup::apply(&document, nullptr);
    QTextCharFormat format;
    QVERIFY(ChoiceMarkup::formatAt(&document, 1, &format));
    QVERIFY(ChoiceMarkup::isChoiceFormat(format));
    QCOMPARE(format.fontWeight(), int(QFont::Bold));
}

void tst_ChoiceMarkup::groupListHoldsEachGroupOnce()
{
    QTextDocument findings;
    // findings has two "[左|右]" groups and impression repeats that group, so the list must still
    // end with each group text only once.
    findings.setPlainText(QStringLiteral("[左|右]肾，[左|右]输尿管"));
    QTextDocument impression;
    impression.setPlainText(QStringLiteral("[左|右]肾结石[可能|待排]"));
    QStringList groups;
    // apply returns how many groups it replaced in that document, counting repeats. The list takes
    // each group text once across both calls, in the order first seen.
    QCOMPARE(ChoiceMarkup::apply(&findings, &groups), 2);
    QCOMPARE(ChoiceMarkup::apply(&impression, &groups), 2);
    QCOMPARE(groups, (QStringList{QStringLiteral("[左|右]"), QStringLiteral("[可能|待排]")}));
    QCOMPARE(findings.toPlainText(), QStringLiteral("左肾，左输尿管"));
}

void tst_ChoiceMarkup::alternatives_data()
{
    QTest::addColumn<QStringList>("groups");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QStringList>("offered");

    // The rows show the alternatives of each group that has the clicked word among its
    // alternatives, in group order with repeats dropped: clicking 低 with "[低|等]" and "[低|高]" gives
    // 低, 等, 高. An unknown word or an empty click gives an empty list.
    const QStringList liver{QStringLiteral("[大小正常|增大|缩小]"), QStringLiteral("[均匀|欠均匀]")};
    QTest::newRow("liver size") << liver << QStringLiteral("大小正常")
                                << QStringList{QStringLiteral("大小正常"), QStringLiteral("增大"), QStringLiteral("缩小")};
    QTest::newRow("clicked word inside a longer alternative")
        << liver << QStringLiteral("均匀") << QStringList{QStringLiteral("均匀"), QStringLiteral("欠均匀")};
    QTest::newRow("word of no group") << liver << QStringLiteral("肝") << QStringList{};
    QTest::newRow("empty click") << liver << QString() << QStringList{};
    QTest::newRow("duplicates dropped")
        << QStringList{QStringLiteral("[低|等]"), QStringLiteral("[低|高]")} << QStringLiteral("低")
        << QStringList{QStringLiteral("低"), QStringLiteral("等"), QStringLiteral("高")};
}

void tst_ChoiceMarkup::alternatives()
{
    QFETCH(QStringList, groups);
    QFETCH(QString, clicked);
    QFETCH(QStringList, offered);
    QCOMPARE(ChoiceMarkup::alternativesFor(groups, clicked), offered);
}

void tst_ChoiceMarkup::clickSelectsGreenRun_data()
{
    // Positions lie between characters: 6 sits right after 常, so a click just past the run still
    // finds it, while 0 is before 肝 and 11 is after 匀 at the end of the text.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("selected");

    // 肝脏大小正常，回声均匀 with 大小正常 marked (positions 2..5).
    QTest::newRow("inside") << 3 << QStringLiteral("大小正常");
    QTest::newRow("at start") << 2 << QStringLiteral("大小正常");
    QTest::newRow("just after") << 6 << QStringLiteral("大小正常");
    QTest::newRow("plain text") << 0 << QString();
    QTest::newRow("end of text") << 11 << QString();
}

void tst_ChoiceMarkup::clickSelectsGreenRun()
{
    QFETCH(int, position);
    QFETCH(QString, selected);

    QTextDocument document;
    document.setPlainText(QStringLiteral("肝脏[大小正常|增大|缩小]，回声均匀"));
    ChoiceMarkup::apply(&document, nullptr);
    const QTextCursor run = ChoiceMarkup::choiceRunAt(&document, position);
    // A null cursor means there is no marked run at that position, and it is mapped to an empty
    // string here.
    QCOMPARE(run.isNull() ? QString() : run.selectedText(), selected);
}

void tst_ChoiceMarkup::choosingAnAlternativeKeepsTheChoiceLook()
{
    QTextDocument document;
    document.setPlainText(QStringLiteral("肝脏[大小正常|增大|缩小]，回声均匀"));
    ChoiceMarkup::apply(&document, nullptr);
    // Position 3 lies inside 大小正常, so the cursor selects that whole run and replaceChoice puts 增大
    // in its place.
    ChoiceMarkup::replaceChoice(ChoiceMarkup::choiceRunAt(&document, 3), QStringLiteral("增大"));
    QCOMPARE(document.toPlainText(), QStringLiteral("肝脏增大，回声均匀"));
    // Position 2 is the start of the new word. Finding it again shows the replacement kept the
    // choice look, so the word can be changed a second time.
    const QTextCursor again = ChoiceMarkup::choiceRunAt(&document, 2);
    QCOMPARE(again.selectedText(), QStringLiteral("增大"));
}

QTEST_GUILESS_MAIN(tst_ChoiceMarkup)
#include "tst_ChoiceMarkup.moc"
