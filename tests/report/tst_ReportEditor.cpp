/*
 * Tests ReportEditor, the rich text editor for report text, together with its format toolbar and
 * context menu. fillWithChoice builds a shared document in which positions 0–2 are plain 14-point
 * text, 2–6 are a run marked in the choice colour, underline and background, and 6–7 hold the full
 * stop; several tests rely on these positions. Text moves through RTF: rtf() writes the document,
 * setRtf loads bytes, and RtfReader reads bytes into a bare QTextDocument so formats can be
 * checked. The toolbar and menu widgets are found by object name, so those names are checked as
 * well.
 */
#include "report/ReportEditor.h"
#include "report/ReportEditorMenu.h"
#include "report/ReportFormatToolBar.h"
#include "report/ReportTextOps.h"
#include "report/rtf/RtfFormat.h"
#include "report/rtf/RtfReader.h"
#include "support/ReportEditorInput.h"

#include <QAction>
#include <QComboBox>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace sd;

namespace {

void fillWithChoice(ReportEditor *editor)
{
    QTextCursor cursor(editor->document());
    QTextCharFormat plain;
    plain.setFontPointSize(14);
    cursor.insertText(QStringLiteral("肝脏"), plain);
    QTextCharFormat green = plain;
    // This colour, underline and background together make up the marking that choiceRunAt and
    // click selection look for.
    green.setForeground(ReportTextOps::choiceColor());
    green.setFontUnderline(true);
    green.setBackground(ReportTextOps::choiceBackground());
    cursor.insertText(QStringLiteral("回声增强"), green);
    cursor.insertText(QStringLiteral("。"), plain);
}

} // namespace

class tst_ReportEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void namesAndDefaults();
    void rtfRoundTrip();
    void typedTextKeepsDefaultFont_data();
    void typedTextKeepsDefaultFont();
    void clickSelectsChoiceWord_data();
    void clickSelectsChoiceWord();
    void toolBarAppliesAndRefreshes();
    void fontListOffersStoredFamilies();
    void lineSpacingBoxCapsAtThree();
    void menuCommands();
};

void tst_ReportEditor::namesAndDefaults()
{
    // Each role fixes both the object name and the accessible name.
    ReportEditor findings(ReportEditor::Role::Findings);
    ReportEditor impression(ReportEditor::Role::Impression);
    QCOMPARE(findings.objectName(), QStringLiteral("r_t"));
    QCOMPARE(findings.accessibleName(), QStringLiteral("超声表现"));
    QCOMPARE(impression.objectName(), QStringLiteral("r_bgts"));
    QCOMPARE(impression.accessibleName(), QStringLiteral("超声提示"));
    QTest::keyClicks(&findings, "abc");
    const QByteArray rtf = findings.rtf();
    // RTF font sizes are in half-points, so \fs28 is the 14-point default, and the absence of \f1
    // shows the typed text refers only to the first font table entry.
    QVERIFY(rtf.contains("\\fs28 abc\\par"));
    QVERIFY(!rtf.contains("\\f1"));
}

void tst_ReportEditor::rtfRoundTrip()
{
    ReportEditor editor(ReportEditor::Role::Findings);
    fillWithChoice(&editor);
    const QByteArray rtf = editor.rtf();
    ReportEditor other(ReportEditor::Role::Impression);
    QVERIFY(other.setRtf(rtf).ok());
    // Loading RTF must not mark the document as modified, and writing it again must give the same
    // bytes.
    QVERIFY(!other.document()->isModified());
    QCOMPARE(other.rtf(), rtf);
    QCOMPARE(other.plainText(), QStringLiteral("肝脏回声增强。"));
    // Bytes that are not RTF are taken as plain text, with the CRLF kept.
    QVERIFY(other.setRtf("older record\r\nplain").ok());
    QCOMPARE(other.plainText(), QStringLiteral("older record\r\nplain"));
}

void tst_ReportEditor::typedTextKeepsDefaultFont_data()
{
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<bool>("newRecord");
    // The stored RTF lost the configured style and colour of typed text, so the
    // printout differed from the screen.
    QTest::newRow("style lost: bold, new record") << true << false << false << QColor() << true;
    QTest::newRow("style lost: italic, new record") << false << true << false << QColor() << true;
    QTest::newRow("style lost: underline, new record") << false << false << true << QColor() << true;
    QTest::newRow("colour lost: red, new record") << false << false << false << QColor(255, 0, 0) << true;
    QTest::newRow("style and colour lost: bold italic blue") << true << true << false << QColor(0, 0, 255) << true;
    QTest::newRow("bold blue, typed at once") << true << false << false << QColor(0, 0, 255) << false;
    QTest::newRow("plain black stays automatic") << false << false << false << QColor(0, 0, 0) << true;
}

void tst_ReportEditor::typedTextKeepsDefaultFont()
{
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(QColor, color);
    QFETCH(bool, newRecord);
    ReportEditor editor(ReportEditor::Role::Findings);
    ReportEditorSettings::EditorFont font;
    font.size = 12;
    font.bold = bold;
    font.italic = italic;
    font.underline = underline;
    font.color = color;
    // The default font must reach typed text both right after applyDefaultFont and after setRtf
    // has replaced the document.
    editor.applyDefaultFont(font);
    if (newRecord)
        QVERIFY(editor.setRtf(QByteArray()).ok()); // a new or opened record replaces the text
    editor.show();
    editor.setFocus();
    QTest::keyClicks(&editor, "abc");
    QCOMPARE(editor.toPlainText(), QStringLiteral("abc"));

    const QByteArray rtf = editor.rtf();
    QTextDocument stored;
    QVERIFY(RtfReader::read(rtf, &stored).ok());
    QTextCursor probe(&stored);
    // QTextCursor::charFormat gives the format of the character before the position, so position 2
    // reads the "b".
    probe.setPosition(2);
    const QTextCharFormat read = probe.charFormat();
    // Any weight of DemiBold or above counts as bold.
    QCOMPARE(read.fontWeight() >= QFont::DemiBold, bold);
    QCOMPARE(read.fontItalic(), italic);
    QCOMPARE(read.fontUnderline(), underline);
    QCOMPARE(read.fontPointSize(), 12.0);
    // An invalid colour and black are both expected to write no foreground, which leaves the text
    // in the automatic colour.
    const bool coloured = color.isValid() && color != QColor(Qt::black);
    QCOMPARE(read.foreground().style() != Qt::NoBrush, coloured);
    if (coloured)
        QCOMPARE(read.foreground().color().rgb(), color.rgb());
    // Read back into an editor with the default font, the text looks as it did.
    ReportEditor reopened(ReportEditor::Role::Findings);
    QVERIFY(reopened.setRtf(rtf).ok());
    // A fresh editor reloading the bytes must write them back unchanged, so nothing depends on the
    // first editor's default font.
    QCOMPARE(reopened.rtf(), rtf);
}

void tst_ReportEditor::clickSelectsChoiceWord_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("selected");
    // Position 4 lies inside the choice run at 2–6, and position 1 lies in the plain text before
    // it.
    QTest::newRow("in green text") << true << 4 << QStringLiteral("回声增强");
    QTest::newRow("in plain text") << true << 1 << QString();
    QTest::newRow("switch off") << false << 4 << QString();
}

void tst_ReportEditor::clickSelectsChoiceWord()
{
    QFETCH(bool, enabled);
    QFETCH(int, position);
    QFETCH(QString, selected);
    ReportEditor editor(ReportEditor::Role::Findings);
    editor.resize(400, 200);
    editor.show();
    QVERIFY(QTest::qWaitForWindowExposed(&editor));
    fillWithChoice(&editor);
    editor.setChoiceSelectionEnabled(enabled);
    QSignalSpy pressed(&editor, &ReportEditor::pressed);
    test::clickAt(&editor, position);
    // pressed fires once per click whether or not a choice was selected.
    QCOMPARE(pressed.count(), 1);
    QCOMPARE(editor.textCursor().selectedText(), selected);
    QCOMPARE(editor.lastChoice(), selected);
    if (!selected.isEmpty()) {
        QTest::keyClicks(&editor, QStringLiteral("x"));
        // The whole selected run is replaced, so "肝脏回声增强。" becomes "肝脏x。".
        QCOMPARE(editor.plainText(), QStringLiteral("肝脏x。"));
    }
}

void tst_ReportEditor::toolBarAppliesAndRefreshes()
{
    ReportEditor editor(ReportEditor::Role::Findings);
    ReportFormatToolBar toolBar;
    QCOMPARE(toolBar.objectName(), QStringLiteral("ToolBar_Re"));
    fillWithChoice(&editor);
    toolBar.setEditor(&editor);
    // The flag is cleared so the check below can show that moving the caret only refreshes the
    // toolbar and writes no format.
    editor.document()->setModified(false);
    QAction *bold = toolBar.findChild<QAction *>("Bold");
    QVERIFY(bold);
    // Caret refresh shows the format without writing it back.
    QTextCursor cursor = editor.textCursor();
    // Position 4 is in the choice run, which is not bold, so Bold stays unchecked.
    cursor.setPosition(4);
    editor.setTextCursor(cursor);
    QVERIFY(!bold->isChecked());
    QVERIFY(!editor.document()->isModified());
    cursor.setPosition(0);
    // Bold applies only to the selection 0–2, so the probe at 1 reads character 0 as bold and the
    // probe at 3 reads character 2 as normal.
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    bold->trigger();
    QTextCursor probe(editor.document());
    probe.setPosition(1);
    QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Bold));
    probe.setPosition(3);
    QCOMPARE(probe.charFormat().fontWeight(), int(QFont::Normal));
    // Superscript goes to the same selection; character 1 gets a vertical offset of 6 and keeps
    // its 14-point size.
    toolBar.findChild<QAction *>("SuperScript")->trigger();
    probe.setPosition(2);
    QCOMPARE(RtfFormat::verticalOffset(probe.charFormat()), 6);
    QCOMPARE(probe.charFormat().fontPointSize(), 14.0);
    toolBar.findChild<QAction *>("AlignCenter")->trigger();
    // Only the horizontal bits are compared, so the vertical flags do not matter.
    QCOMPARE(editor.document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // The Bullet action toggles, so the first trigger makes a list and the second removes it.
    toolBar.findChild<QAction *>("Bullet")->trigger();
    QVERIFY(editor.document()->begin().textList());
    toolBar.findChild<QAction *>("Bullet")->trigger();
    QVERIFY(!editor.document()->begin().textList());
}

void tst_ReportEditor::fontListOffersStoredFamilies()
{
    ReportEditor editor(ReportEditor::Role::Findings);
    QTextCharFormat song;
    // The document uses 宋体, which the family box must list first.
    song.setFontFamilies(QStringList{QStringLiteral("宋体")});
    QTextCursor writer(editor.document());
    writer.insertText(QStringLiteral("肝脏"), song);
    ReportFormatToolBar toolBar;
    toolBar.setEditor(&editor);
    auto *family = toolBar.findChild<QComboBox *>(QStringLiteral("FontName"));
    QVERIFY(family);
    // The families reports name come first, as the user knows them.
    QCOMPARE(family->itemText(0), QStringLiteral("宋体"));
    QVERIFY(family->findText(QStringLiteral("黑体")) > 0);
    QTextCursor cursor = editor.textCursor();
    cursor.setPosition(1);
    editor.setTextCursor(cursor);
    // With the caret at 1, the box shows the family of character 0.
    QCOMPARE(family->currentText(), QStringLiteral("宋体"));

    // Nothing selected: the choice is for what is typed next, the text keeps its font.
    Q_EMIT family->textActivated(QStringLiteral("黑体"));
    QTextCursor probe(editor.document());
    probe.setPosition(1);
    // Positions 1 and 2 read "肝" and "脏", which both keep 宋体.
    QCOMPARE(probe.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("宋体"));
    probe.setPosition(2);
    QCOMPARE(probe.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("宋体"));
    // The caret is still at 1, so the inserted "大" becomes character 1 and the probe at 2 reads it
    // in 黑体.
    editor.insertPlainText(QStringLiteral("大"));
    probe.setPosition(2);
    QCOMPARE(probe.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("黑体"));

    // A selection takes the family at once.
    cursor.setPosition(0);
    cursor.setPosition(1, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    Q_EMIT family->textActivated(QStringLiteral("楷体"));
    // With 0–1 selected, 楷体 goes to character 0 straight away.
    probe.setPosition(1);
    QCOMPARE(probe.charFormat().fontFamilies().toStringList().value(0), QStringLiteral("楷体"));
}

void tst_ReportEditor::lineSpacingBoxCapsAtThree()
{
    ReportEditor editor(ReportEditor::Role::Impression);
    fillWithChoice(&editor);
    ReportFormatToolBar toolBar;
    toolBar.setEditor(&editor);
    auto *spacing = toolBar.findChild<QSpinBox *>("LineSpacing");
    QVERIFY(spacing);
    QCOMPARE(spacing->value(), 0);
    // The box is expected to cap a value of 7 and show 3.
    spacing->setValue(7);
    QCOMPARE(spacing->text(), QStringLiteral("3"));
    // Setting the spacing makes the block use a minimum line height.
    QCOMPARE(editor.document()->begin().blockFormat().lineHeightType(), int(QTextBlockFormat::MinimumHeight));
    // Applying spacing to the whole text must not leave a selection behind in the editor.
    QVERIFY(!editor.textCursor().hasSelection());
}

void tst_ReportEditor::menuCommands()
{
    ReportEditor findings(ReportEditor::Role::Findings);
    ReportEditor impression(ReportEditor::Role::Impression);
    fillWithChoice(&findings);
    fillWithChoice(&impression);
    ReportEditorMenu menu;
    QCOMPARE(menu.objectName(), QStringLiteral("redpop"));
    QStringList captions;
    for (QAction *action : menu.actions())
        captions.append(action->text());
    QCOMPARE(captions.first(), QStringLiteral("停用词条选择功能"));
    QCOMPARE(captions.last(), QStringLiteral("报告单字号更改"));
    // The menu has 15 actions, and its first and last captions are fixed.
    QCOMPARE(captions.size(), 15);
    menu.setEditors(&findings, &impression);
    // This command acts on both editors: neither has a choice run at 4 afterwards, and impression
    // is left with its caret at 0 and no selection.
    menu.action(ReportEditorMenu::Command::StopChoiceSelection)->trigger();
    QVERIFY(!ReportTextOps::choiceRunAt(*findings.document(), 4));
    QVERIFY(!ReportTextOps::choiceRunAt(*impression.document(), 4));
    QVERIFY(!impression.textCursor().hasSelection());
    QCOMPARE(impression.textCursor().position(), 0);

    // Delete acts only on the current editor, removing 2–6 from impression while findings keeps
    // its full text.
    menu.setCurrentEditor(&impression);
    QTextCursor cursor = impression.textCursor();
    cursor.setPosition(2);
    cursor.setPosition(6, QTextCursor::KeepAnchor);
    impression.setTextCursor(cursor);
    menu.action(ReportEditorMenu::Command::Delete)->trigger();
    QCOMPARE(impression.plainText(), QStringLiteral("肝脏。"));
    QCOMPARE(findings.plainText(), QStringLiteral("肝脏回声增强。"));

    QSignalSpy commands(&menu, &ReportEditorMenu::commandTriggered);
    menu.action(ReportEditorMenu::Command::SaveFontAsDefault)->trigger();
    menu.action(ReportEditorMenu::Command::CloseInputMethod)->trigger();
    // Of the two commands triggered, only SaveFontAsDefault is passed out through
    // commandTriggered.
    QCOMPARE(commands.count(), 1);
    QCOMPARE(commands.first().first().value<ReportEditorMenu::Command>(), ReportEditorMenu::Command::SaveFontAsDefault);
}

QTEST_MAIN(tst_ReportEditor)
#include "tst_ReportEditor.moc"
