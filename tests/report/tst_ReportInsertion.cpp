/*
 * Qt Test cases check how ReportInsertion writes template text into a findings document and an
 * impression document. The modes case drives write over a table of old contents and the two flags
 * of ReportInsertionMode, impressionOnly and append, then compares the plain text of both
 * documents. The other cases call appendContent and replaceContent directly. They check that
 * inserted text does not take on the old character format and that each call can be undone in one
 * undo step.
 */
#include "report/ReportInsertion.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace sd;

class tst_ReportInsertion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void modes_data();
    void modes();
    void newTextTakesTheDefaultFormat();
    void eachWriteIsOneUndoStep();
};

void tst_ReportInsertion::modes_data()
{
    QTest::addColumn<bool>("impressionOnly");
    QTest::addColumn<bool>("append");
    QTest::addColumn<QString>("oldFindings");
    QTest::addColumn<QString>("oldImpression");
    QTest::addColumn<QString>("findings");
    QTest::addColumn<QString>("impression");

    // Template texts: findings "F1\r\nF2", impression "I".
    QTest::newRow("both, replace") << false << false << QStringLiteral("old") << QStringLiteral("X")
                                   << QStringLiteral("F1\nF2") << QStringLiteral("I");
    // Append puts the template after the old text on a new line, so findings "old" becomes
    // "old\nF1\nF2", and impression "X" becomes "X\nI".
    QTest::newRow("both, append") << false << true << QStringLiteral("old") << QStringLiteral("X")
                                  << QStringLiteral("old\nF1\nF2") << QStringLiteral("X\nI");
    // Appending into empty documents adds no leading blank line, so the result equals a plain
    // replace.
    QTest::newRow("both, append into empty") << false << true << QString() << QString()
                                             << QStringLiteral("F1\nF2") << QStringLiteral("I");
    // A trailing empty line in the old findings is kept: "old\n" plus the template gives
    // "old\n\nF1\nF2".
    QTest::newRow("both, append keeps trailing empty line") << false << true << QStringLiteral("old\n")
                                                            << QStringLiteral("X") << QStringLiteral("old\n\nF1\nF2")
                                                            << QStringLiteral("X\nI");
    // With impressionOnly set, the findings document keeps its old text, and only the impression
    // is replaced.
    QTest::newRow("impression only, replace") << true << false << QStringLiteral("old") << QStringLiteral("X")
                                              << QStringLiteral("old") << QStringLiteral("I");
    // In impression-only append the new text follows one blank line, "X" becoming "X\n\nI", unlike
    // the single break when both documents are written.
    QTest::newRow("impression only, append") << true << true << QStringLiteral("old") << QStringLiteral("X")
                                             << QStringLiteral("old") << QStringLiteral("X\n\nI");
    // An empty old impression gets no blank line before the new text.
    QTest::newRow("impression only, append into empty") << true << true << QStringLiteral("old") << QString()
                                                        << QStringLiteral("old") << QStringLiteral("I");
    // The blank line comes after the last line of multi-line old text, and the empty findings stay
    // empty.
    QTest::newRow("impression only, multi-line old")
        << true << true << QString() << QStringLiteral("X1\nX2") << QString() << QStringLiteral("X1\nX2\n\nI");
}

void tst_ReportInsertion::modes()
{
    QFETCH(bool, impressionOnly);
    QFETCH(bool, append);
    QFETCH(QString, oldFindings);
    QFETCH(QString, oldImpression);
    QFETCH(QString, findings);
    QFETCH(QString, impression);

    QTextDocument findingsDocument;
    findingsDocument.setPlainText(oldFindings);
    QTextDocument impressionDocument;
    impressionDocument.setPlainText(oldImpression);
    // The findings template uses \r\n while the expected results use \n, so each row also checks
    // that \r\n becomes a single paragraph break.
    ReportInsertion::write(&findingsDocument, &impressionDocument, QStringLiteral("F1\r\nF2"), QStringLiteral("I"),
                           ReportInsertionMode{impressionOnly, append});
    QCOMPARE(findingsDocument.toPlainText(), findings);
    QCOMPARE(impressionDocument.toPlainText(), impression);
}

void tst_ReportInsertion::newTextTakesTheDefaultFormat()
{
    QTextDocument document;
    // The old paragraph is bold and green, so any carry-over of its format into new text shows in
    // the checks below.
    document.setHtml(QStringLiteral("<p><b><span style=\"color:#008000\">旧</span></b></p>"));
    ReportInsertion::appendContent(&document, QStringLiteral("新"), false);
    QCOMPARE(document.toPlainText(), QStringLiteral("旧\n新"));

    // The old content keeps its look; the new text has none of it.
    const QTextBlock first = document.firstBlock();
    QCOMPARE(first.begin().fragment().charFormat().fontWeight(), int(QFont::Bold));
    const QTextCharFormat added = document.lastBlock().begin().fragment().charFormat();
    // New text must not take the bold weight or the foreground brush of the fragment before it,
    // although a cursor at that position would normally pick up that format.
    QVERIFY(added.fontWeight() != int(QFont::Bold));
    QVERIFY(!added.hasProperty(QTextFormat::ForegroundBrush));

    // Replacing the whole content must also start from a default format rather than the format of
    // the text it replaces.
    ReportInsertion::replaceContent(&document, QStringLiteral("替换"));
    const QTextCharFormat replaced = document.firstBlock().begin().fragment().charFormat();
    QVERIFY(replaced.fontWeight() != int(QFont::Bold));
    QVERIFY(!replaced.hasProperty(QTextFormat::ForegroundBrush));
}

void tst_ReportInsertion::eachWriteIsOneUndoStep()
{
    QTextDocument document;
    QTextCursor typing(&document);
    // Text typed through a separate cursor forms its own undo step, so the undo below shows
    // whether the replace was one step.
    typing.insertText(QStringLiteral("医生输入"));
    ReportInsertion::replaceContent(&document, QStringLiteral("A\nB"));
    QCOMPARE(document.toPlainText(), QStringLiteral("A\nB"));
    // One undo must bring back the typed text, which needs the removal and the insertion of
    // replaceContent to form a single step.
    document.undo();
    QCOMPARE(document.toPlainText(), QStringLiteral("医生输入"));
    ReportInsertion::appendContent(&document, QStringLiteral("C\nD"), true);
    // The two-line append also has to vanish with a single undo.
    document.undo();
    QCOMPARE(document.toPlainText(), QStringLiteral("医生输入"));
}

QTEST_GUILESS_MAIN(tst_ReportInsertion)
#include "tst_ReportInsertion.moc"
