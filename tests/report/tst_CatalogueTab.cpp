/*
 * Tests CatalogueTab for its two kinds: phrases, which are edited in a plain memo and stored in
 * citiao, and symbols, which are edited in a rich symbol editor and stored in tsfh. TabFixture
 * connects one tab to a fresh PhraseCatalogue, to a findings ReportEditor that receives inserted
 * entries, and to an edit guard driven by its allowed flag. The tests fill the tab's fields, call
 * add, modify, remove, use or useEntry, and then check three things: the messages caught by
 * MessageRecorder, the editor's text and character formats, and the rows left in the database. One
 * test lets a second PhraseCatalogue on the same connection delete a row, to show how the tab
 * handles a row removed behind its back.
 */
#include "report/CatalogueTab.h"

#include "app/SqlStatement.h"
#include "report/ReportEditor.h"
#include "support/DatabaseFixture.h"
#include "support/MessageRecorder.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableWidget>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>

using namespace sd;
using sd::test::DatabaseFixture;
using sd::test::MessageRecorder;

namespace {

using Kind = CatalogueTab::Kind;

// Returns -1 when the query fails or yields no row, so a broken count can never pass as a real row
// count.
int rowCount(DbConnection &db, const QString &table)
{
    SqlStatement statement(db, QStringLiteral("count"), QStringLiteral("SELECT count(*) AS n FROM ") + table);
    return statement.exec().ok() && statement.next() ? statement.integer(QStringLiteral("n")) : -1;
}

// "cm" followed by a superscript "2", as a user formats it in re_Tsfh.
void typeSquareCentimetre(QTextEdit *editor)
{
    editor->clear();
    QTextCursor cursor(editor->document());
    // The default format leaves "cm" normal; only the "2" gets the raised format, and that is what
    // the symbol tests look for.
    QTextCharFormat plain;
    cursor.insertText(QStringLiteral("cm"), plain);
    QTextCharFormat raised;
    raised.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    cursor.insertText(QStringLiteral("2"), raised);
}

void selectText(ReportEditor &editor, int from, int to)
{
    // The anchor is at from and the position at to, so the editor's selection covers [from, to),
    // which use() then acts on.
    QTextCursor cursor(editor.document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
}

// QTextCursor::charFormat gives the format of the character before the cursor, so moving to
// position + 1 reads the character at position itself.
QTextCharFormat formatAt(const ReportEditor &editor, int position)
{
    QTextCursor cursor(editor.document());
    cursor.setPosition(position + 1);
    return cursor.charFormat();
}

// One tab over a fresh catalogue, inserting into its own findings editor.
struct TabFixture
{
    // catalogue is declared before tab, so it is built first; the lambdas capture this, so the
    // fixture must stay where it was constructed.
    explicit TabFixture(DbConnection &db, Kind kind)
        : catalogue(db, kind)
        , tab(kind)
        , editor(ReportEditor::Role::Findings)
    {
        tab.setCatalogue(&catalogue);
        tab.setEditorSource([this] { return &editor; });
        tab.setEditGuard([this] { return allowed; });
    }
    void fillEntry(const QString &className, const QString &text)
    {
        tab.classEdit()->setText(className);
        // Only the phrase tab has a memo; for symbols "cm²" is typed as "cm" plus a superscript
        // "2" rather than as the single ² character.
        if (tab.memo())
            tab.memo()->setPlainText(text);
        else if (text == QStringLiteral("cm²"))
            typeSquareCentimetre(tab.symbolEditor());
        else
            tab.symbolEditor()->setPlainText(text);
    }

    PhraseCatalogue catalogue;
    CatalogueTab tab;
    ReportEditor editor;
    bool allowed = true;
};

} // namespace

class tst_CatalogueTab : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingInputChangesNothing_data();
    void missingInputChangesNothing();
    void phraseReplacesSelection_data() { DatabaseFixture::addBackendRows(); }
    void phraseReplacesSelection();
    void symbolKeepsFormatAndSelection_data() { DatabaseFixture::addBackendRows(); }
    void symbolKeepsFormatAndSelection();
    void doubleClickedSymbolTakesEditorFormat();
    void changesNeedTheRight();
    void rowDeletedElsewhere_data() { DatabaseFixture::addBackendRows(); }
    void rowDeletedElsewhere();
};

void tst_CatalogueTab::missingInputChangesNothing_data()
{
    QTest::addColumn<QString>("backend");
    // The kind is stored as an int and turned back into Kind in the test; modify chooses modify()
    // over add(), and message is the one text the tab must show.
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("modify");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    for (const QString &backend : DatabaseFixture::backends()) {
        // The backend name is converted to Latin-1 because addRow takes printf-style %s arguments.
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/phrase modify, no class", b.constData())
            << backend << int(Kind::Phrases) << true << QStringLiteral("  ") << QStringLiteral("新内容")
            << QStringLiteral("词条分类为空");
        QTest::addRow("%s/phrase add, no text", b.constData())
            << backend << int(Kind::Phrases) << false << QStringLiteral("肝脏") << QString() << QStringLiteral("词条内容为空");
        QTest::addRow("%s/symbol modify, no class", b.constData())
            << backend << int(Kind::Symbols) << true << QString() << QStringLiteral("cm²") << QStringLiteral("符号分类为空");
        QTest::addRow("%s/symbol add, no text", b.constData())
            << backend << int(Kind::Symbols) << false << QStringLiteral("单位") << QString() << QStringLiteral("符号内容为空");
    }
}

void tst_CatalogueTab::missingInputChangesNothing()
{
    QFETCH(int, kind);
    QFETCH(bool, modify);
    QFETCH(QString, className);
    QFETCH(QString, text);
    QFETCH(QString, message);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TabFixture f(fixture.connection(), Kind(kind));
    const QString table = Kind(kind) == Kind::Phrases ? QStringLiteral("citiao") : QStringLiteral("tsfh");

    // First stores a valid 旧类/旧内容 entry without any message, then selects it so modify has a
    // current row to change.
    f.fillEntry(QStringLiteral("旧类"), QStringLiteral("旧内容"));
    {
        MessageRecorder none;
        f.tab.add();
        QVERIFY(none.texts.isEmpty());
    }
    f.tab.selectClass(QStringLiteral("旧类"));
    f.tab.selectEntry(0);
    const QList<CatalogueEntry> before = f.tab.shownEntries();
    QCOMPARE(before.size(), 1);

    f.fillEntry(className, text);
    MessageRecorder messages;
    if (modify)
        f.tab.modify();
    else
        f.tab.add();
    // Exactly one message, the row count still 1 and the stored value unchanged show that the
    // rejected input touched nothing.
    QCOMPARE(messages.texts, QStringList{message});
    QCOMPARE(rowCount(fixture.connection(), table), 1);
    const QList<CatalogueEntry> after = f.catalogue.entries(QStringLiteral("旧类")).value();
    QCOMPARE(after.size(), 1);
    QCOMPARE(after.first().value, before.first().value);
}

// "使用" on the phrase tab replaces the current editor's selection with the phrase as
// plain text; a double-click on the phrase does the same.
void tst_CatalogueTab::phraseReplacesSelection()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TabFixture f(fixture.connection(), Kind::Phrases);
    f.fillEntry(QStringLiteral("肝脏"), QStringLiteral("形态"));
    f.tab.add();
    // The \r\n in the stored phrase must arrive in the editor as a single line break, which gives
    // the two blocks checked below.
    f.fillEntry(QStringLiteral("肝脏"), QStringLiteral("回声\r\n均匀"));
    f.tab.add();
    QCOMPARE(f.tab.classes(), QStringList{QStringLiteral("肝脏")});
    f.tab.selectClass(QStringLiteral("肝脏"));
    QCOMPARE(f.tab.grid()->rowCount(), 2);

    f.editor.setPlainText(QStringLiteral("肝脏大小正常"));
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCursor(f.editor.document()).mergeCharFormat(bold);
    f.tab.selectEntry(0);
    // Positions 2 to 4 cover 大小 in 肝脏大小正常, so the replacement gives 肝脏形态正常.
    selectText(f.editor, 2, 4);
    f.tab.use();
    QCOMPARE(f.editor.toPlainText(), QStringLiteral("肝脏形态正常"));

    // The same range now covers 形态, which useEntry(1) replaces with the two-line phrase.
    selectText(f.editor, 2, 4);
    f.tab.useEntry(1);
    QCOMPARE(f.editor.toPlainText(), QStringLiteral("肝脏回声\n均匀正常"));
    QCOMPARE(f.editor.document()->blockCount(), 2);
}

// The symbol keeps its superscript through the database and goes in at the start of the
// selection, leaving the selected text in place.
void tst_CatalogueTab::symbolKeepsFormatAndSelection()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TabFixture f(fixture.connection(), Kind::Symbols);
    f.fillEntry(QStringLiteral("单位"), QStringLiteral("cm²"));
    f.tab.add();
    // Clearing the symbol editor means the inserted symbol can only come from the stored row, so
    // the superscript must have survived the database.
    f.tab.symbolEditor()->clear();
    f.tab.selectClass(QStringLiteral("单位"));
    QCOMPARE(f.tab.grid()->rowCount(), 1);
    // The grid shows the symbol as plain text, with the superscript dropped.
    QCOMPARE(f.tab.grid()->item(0, 0)->text(), QStringLiteral("cm2"));
    f.tab.selectEntry(0);

    f.editor.setPlainText(QStringLiteral("面积约正常"));
    // Positions 3 to 5 select 正常 in 面积约正常; the symbol goes in at position 3 and 正常 stays after it.
    selectText(f.editor, 3, 5);
    f.tab.use();
    QCOMPARE(f.editor.toPlainText(), QStringLiteral("面积约cm2正常"));
    QCOMPARE(f.editor.document()->blockCount(), 1);
    // In 面积约cm2正常 the positions 3, 4, 5 and 6 are c, m, 2 and 正, so only the 2 may be raised.
    QCOMPARE(formatAt(f.editor, 5).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    QCOMPARE(formatAt(f.editor, 4).verticalAlignment(), QTextCharFormat::AlignNormal);
    QCOMPARE(formatAt(f.editor, 6).verticalAlignment(), QTextCharFormat::AlignNormal);
}

// A double-clicked symbol takes the offered font, size and colour; its superscript part
// stays raised, and re_Tsfh keeps the symbol as stored.
void tst_CatalogueTab::doubleClickedSymbolTakesEditorFormat()
{
    DatabaseFixture fixture;
    // Only the sqlite backend runs here, because this test has no _data rows.
    QVERIFY(fixture.open(QStringLiteral("sqlite")).ok());
    TabFixture f(fixture.connection(), Kind::Symbols);
    QTextCharFormat offered;
    offered.setFontFamilies(QStringList{QStringLiteral("黑体")});
    offered.setFontPointSize(20);
    offered.setForeground(QColor(Qt::red));
    offered.setFontWeight(QFont::Bold);
    f.tab.setFormatSource([offered] { return offered; });
    f.fillEntry(QStringLiteral("单位"), QStringLiteral("cm²"));
    f.tab.add();
    f.tab.selectClass(QStringLiteral("单位"));

    f.editor.setPlainText(QStringLiteral("约"));
    QTextCursor end(f.editor.document());
    end.movePosition(QTextCursor::End);
    f.editor.setTextCursor(end);
    f.tab.useEntry(0);
    QCOMPARE(f.editor.toPlainText(), QStringLiteral("约cm2"));
    // Positions 1 to 3 are c, m and 2 of 约cm2, and each must carry the offered family, size,
    // colour and weight.
    for (int position : {1, 2, 3}) {
        const QTextCharFormat format = formatAt(f.editor, position);
        QCOMPARE(format.fontPointSize(), 20.0);
        QCOMPARE(format.foreground().color(), QColor(Qt::red));
        QCOMPARE(format.fontWeight(), int(QFont::Bold));
        QCOMPARE(format.fontFamilies().toStringList(), QStringList{QStringLiteral("黑体")});
    }
    QCOMPARE(formatAt(f.editor, 3).verticalAlignment(), QTextCharFormat::AlignSuperScript);
    // Position 1 reads the symbol editor's first character, which must keep its own size, so the
    // offered format was applied only to the inserted copy.
    QTextCursor symbol(f.tab.symbolEditor()->document());
    symbol.setPosition(1);
    QVERIFY(symbol.charFormat().fontPointSize() != 20.0);
}

void tst_CatalogueTab::changesNeedTheRight()
{
    DatabaseFixture fixture;
    QVERIFY(fixture.open(QStringLiteral("sqlite")).ok());
    TabFixture f(fixture.connection(), Kind::Phrases);
    f.fillEntry(QStringLiteral("肝脏"), QStringLiteral("形态"));
    f.tab.add();
    f.tab.selectClass(QStringLiteral("肝脏"));
    f.tab.selectEntry(0);
    // The guard now refuses, so add, modify and remove below must all leave the database as it
    // was.
    f.allowed = false;
    f.fillEntry(QStringLiteral("胆囊"), QStringLiteral("大小"));
    // Answering Yes means remove would go ahead past its confirmation; only the guard can stop it.
    MessageRecorder messages(Messages::Yes);
    f.tab.add();
    f.tab.modify();
    f.tab.remove();
    QVERIFY(messages.texts.isEmpty()); // the guard shows its own refusal
    const QList<CatalogueEntry> rows = f.catalogue.entries(QStringLiteral("肝脏")).value();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value, QStringLiteral("形态"));
    QCOMPARE(rowCount(fixture.connection(), QStringLiteral("citiao")), 1);
}

// Another station deleted the phrase shown here: "修改 " and "删除" say so, change
// nothing and show the list as it now is; "删除" asks first.
void tst_CatalogueTab::rowDeletedElsewhere()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TabFixture f(fixture.connection(), Kind::Phrases);
    f.fillEntry(QStringLiteral("肝脏"), QStringLiteral("形态"));
    f.tab.add();
    f.fillEntry(QStringLiteral("肝脏"), QStringLiteral("大小"));
    f.tab.add();
    f.tab.selectClass(QStringLiteral("肝脏"));
    f.tab.selectEntry(0);
    {
        // Answering No must cancel the removal; the single request must offer a Yes button, and
        // the two rows must remain.
        MessageRecorder no(Messages::No);
        f.tab.remove();
        QCOMPARE(no.requests.size(), 1);
        QVERIFY(no.requests.first().buttons.testFlag(Messages::Yes));
    }
    QCOMPARE(rowCount(fixture.connection(), QStringLiteral("citiao")), 2);

    // A second catalogue on the same connection deletes the row by id while the tab still shows
    // it.
    PhraseCatalogue otherStation(fixture.connection(), PhraseCatalogue::Kind::Phrases);
    QVERIFY(otherStation.remove(f.tab.shownEntries().first().id).value());
    f.tab.selectEntry(0);
    f.tab.memo()->setPlainText(QStringLiteral("改后"));
    MessageRecorder messages(Messages::Yes);
    f.tab.modify();
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(messages.texts.first().contains(QStringLiteral("删除")));
    // The grid is reloaded to the one remaining row, and the database still holds one row, so
    // modify did not recreate the deleted phrase.
    QCOMPARE(f.tab.grid()->rowCount(), 1);
    QCOMPARE(f.tab.grid()->item(0, 0)->text(), QStringLiteral("大小"));
    QCOMPARE(rowCount(fixture.connection(), QStringLiteral("citiao")), 1);
}

// The tab builds widgets, and QTEST_MAIN provides the QApplication they need.
QTEST_MAIN(tst_CatalogueTab)
#include "tst_CatalogueTab.moc"
