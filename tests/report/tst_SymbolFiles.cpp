/*
 * Tests the symbol and phrase-library windows. SymbolFiles::layout cuts a list into rows of a
 * given column count. TteshuForm shows one .kvr file per tab in a single grid and passes the
 * chosen cell to a callback. LibraryAppend refuses selections GBK cannot encode. QuickSymbolPanel
 * emits a signal for each clicked label and makes the label under the mouse blink. Teditcikuform
 * edits a phrase library, counts its entries, saves it as GBK and asks before closing with unsaved
 * edits. The helpers write GBK files with CRLF line ends and find a tab by its caption.
 */
#include "report/SymbolWindow.h"

#include "core/GbkCodec.h"
#include "report/PhraseLibraryEditor.h"
#include "report/QuickSymbolPanel.h"
#include "report/SuggestionList.h"
#include "support/MessageRecorder.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;
using sd::test::MessageRecorder;

namespace {

// Entries are 符0 to 符{count-1}, so a cell's text tells which list position it came from.
QStringList numbered(int count)
{
    QStringList entries;
    for (int k = 0; k < count; ++k)
        entries.append(QStringLiteral("符%1").arg(k));
    return entries;
}

// QVERIFY in a void helper only returns from the helper; the failure is still recorded for the
// test.
void writeGbk(const QString &path, const QStringList &lines)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (const QString &line : lines)
        file.write(GbkCodec::encode(line) + "\r\n");
}

// Gives an empty array when the file cannot be opened.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns -1 when no tab has that caption.
int tabIndex(const QString &caption)
{
    for (int index = 0; index < SymbolFiles::tabs().size(); ++index) {
        if (SymbolFiles::tabs().at(index).caption == caption)
            return index;
    }
    return -1;
}

} // namespace

class tst_SymbolFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layout_data();
    void layout();
    void windowShowsTheFiles();
    void appendedSymbolIsListedLast_data();
    void appendedSymbolIsListedLast();
    void chosenCellIsInserted();
    void quickPanelHandsOnCaptions();
    void libraryEditorCountsAndSaves();
    void libraryEditorCloseQuestion_data();
    void libraryEditorCloseQuestion();
};

// rows is the entry count divided by the column count, rounded up, and lastRow is what is left
// over. For example, 27 on 13 gives rows of 13, 13 and 1, 12 on 5 gives 5, 5 and 2, and an empty
// list gives no rows.
void tst_SymbolFiles::layout_data()
{
    QTest::addColumn<int>("entries");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("lastRow");
    QTest::newRow("27 on 13 columns") << 27 << 13 << 3 << 1;
    QTest::newRow("12 on 5 columns") << 12 << 5 << 3 << 2;
    QTest::newRow("exactly one row") << 13 << 13 << 1 << 13;
    QTest::newRow("empty file") << 0 << 13 << 0 << 0;
}

void tst_SymbolFiles::layout()
{
    QFETCH(int, entries);
    QFETCH(int, columns);
    QFETCH(int, rows);
    QFETCH(int, lastRow);
    const QStringList list = numbered(entries);
    const QList<QStringList> laid = SymbolFiles::layout(list, columns);
    QCOMPARE(laid.size(), rows);
    if (rows > 0)
        QCOMPARE(laid.last().size(), lastRow);
    // Entry k must sit at row k / columns, column k % columns. For example, k = 26 with 13 columns
    // lands at row 2, column 0.
    for (int k = 0; k < entries; ++k)
        QCOMPARE(laid.at(k / columns).at(k % columns), list.at(k));
}

// 数学符号 holds 27 entries on 13 columns and 自定义 holds 12 on 5. No file is written for 标点符号.
void tst_SymbolFiles::windowShowsTheFiles()
{
    QTemporaryDir folder;
    writeGbk(folder.filePath(QStringLiteral("数学符号.kvr")), numbered(27));
    writeGbk(folder.filePath(QStringLiteral("自定义符号.kvr")), numbered(12));
    TteshuForm form(folder.path(), {});
    QCOMPARE(form.windowTitle(), QStringLiteral("插入特殊符号"));
    QCOMPARE(form.pages()->count(), 6);

    form.pages()->setCurrentIndex(tabIndex(QStringLiteral("数学符号")));
    QCOMPARE(form.grid()->columnCount(), 13);
    QCOMPARE(form.grid()->rowCount(), 3);
    QCOMPARE(form.grid()->item(2, 0)->text(), QStringLiteral("符26"));
    // Cells past the last entry have no item at all.
    QVERIFY(!form.grid()->item(2, 1));
    // One grid is moved onto whichever tab page is current.
    QCOMPARE(form.grid()->parentWidget(), form.pages()->currentWidget());

    form.pages()->setCurrentIndex(tabIndex(QStringLiteral("自定义")));
    QCOMPARE(form.grid()->columnCount(), 5);
    QCOMPARE(form.grid()->rowCount(), 3);
    QCOMPARE(form.grid()->columnWidth(0), 79);
    QCOMPARE(form.grid()->rowHeight(0), 20);
    QCOMPARE(form.grid()->item(2, 1)->text(), QStringLiteral("符11"));
    QCOMPARE(form.grid()->parentWidget(), form.pages()->currentWidget());

    // A missing file leaves the grid empty.
    form.pages()->setCurrentIndex(tabIndex(QStringLiteral("标点符号")));
    // The missing 标点符号.kvr leaves the grid empty.
    QCOMPARE(form.grid()->rowCount(), 0);
}

// µ has no GBK encoding, so appending it must fail.
void tst_SymbolFiles::appendedSymbolIsListedLast_data()
{
    QTest::addColumn<QString>("selection");
    QTest::addColumn<bool>("added");
    QTest::newRow("GBK text") << QStringLiteral("次/分") << true;
    QTest::newRow("not in GBK") << QStringLiteral("µm") << false;
}

// "添加选中字符到特殊符号" appends to the custom file; the "自定义" tab lists the new
// entry last once it is shown again. A selection GBK cannot hold is refused, and the
// file stays as it was (never a "?").
void tst_SymbolFiles::appendedSymbolIsListedLast()
{
    // With 10 entries on 5 columns the grid has 2 rows. An appended 11th entry starts row 3 at (2,
    // 0); a refused one leaves 符9 last at (1, 4).
    QFETCH(QString, selection);
    QFETCH(bool, added);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("自定义符号.kvr"));
    writeGbk(path, numbered(10));
    const QByteArray before = readAll(path);
    Error error;
    const LibraryAppend::Outcome outcome = LibraryAppend::append(path, selection, &error);
    QCOMPARE(outcome == LibraryAppend::Outcome::Added, added);
    // The file gains exactly the GBK bytes of the selection plus CRLF, or stays byte for byte the
    // same.
    if (added)
        QCOMPARE(readAll(path), before + GbkCodec::encode(selection) + "\r\n");
    else
        QCOMPARE(readAll(path), before);

    TteshuForm form(folder.path(), {});
    form.pages()->setCurrentIndex(tabIndex(QStringLiteral("自定义")));
    QCOMPARE(form.grid()->rowCount(), added ? 3 : 2);
    const QTableWidgetItem *last = added ? form.grid()->item(2, 0) : form.grid()->item(1, 4);
    QVERIFY(last);
    QCOMPARE(last->text(), added ? selection : QStringLiteral("符9"));
}

// Tab 0 is expected to show 标点符号.kvr: "，" at (0, 0) and "℃" at (0, 1).
void tst_SymbolFiles::chosenCellIsInserted()
{
    QTemporaryDir folder;
    writeGbk(folder.filePath(QStringLiteral("标点符号.kvr")), {QStringLiteral("，"), QStringLiteral("℃")});
    QStringList inserted;
    TteshuForm form(folder.path(), [&inserted](const QString &text) { inserted.append(text); });
    form.loadTab(0);
    form.selectCell(0, 1);
    QCOMPARE(form.preview(), QStringLiteral("℃"));
    // insertPreview hands the previewed text to the callback given to the constructor.
    form.insertPreview();
    // An empty cell inserts nothing.
    form.selectCell(0, 5);
    QCOMPARE(form.preview(), QString());
    form.insertPreview();
    form.show();
    form.selectCell(0, 0);
    // confirm inserts the selected cell's text and hides the form, so the callback collects ℃ and
    // then ，.
    form.confirm();
    QCOMPARE(inserted, (QStringList{QStringLiteral("℃"), QStringLiteral("，")}));
    QVERIFY(!form.isVisible());
}

// Label 11 carries mmHg. Clicking it emits symbolChosen with that text, and the more button emits
// moreRequested.
void tst_SymbolFiles::quickPanelHandsOnCaptions()
{
    QuickSymbolPanel panel;
    QCOMPARE(panel.title(), QStringLiteral("特殊符号"));
    QCOMPARE(panel.labels().size(), QuickSymbolPanel::symbols().size());
    QCOMPARE(panel.labels().first()->text(), QStringLiteral("Ⅰ°"));
    QCOMPARE(panel.labels().last()->text(), QStringLiteral("｛｝"));
    QSignalSpy chosen(&panel, &QuickSymbolPanel::symbolChosen);
    QSignalSpy more(&panel, &QuickSymbolPanel::moreRequested);
    QTest::mouseClick(panel.labels().at(11), Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.first().first().toString(), QStringLiteral("mmHg"));
    QTest::mouseClick(panel.moreButton(), Qt::LeftButton);
    QCOMPARE(more.size(), 1);

    // The label under the mouse blinks until the mouse leaves it.
    QuickSymbolLabel *label = panel.labels().first();
    QVERIFY(!label->blinking());
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
    QApplication::sendEvent(label, &enter);
    QVERIFY(label->blinking());
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(label, &leave);
    QVERIFY(!label->blinking());
}

// Three phrases give the count 3, and the save button stays disabled until the memo changes.
void tst_SymbolFiles::libraryEditorCountsAndSaves()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("词库.txt"));
    writeGbk(path, {QStringLiteral("肝脏大小正常"), QStringLiteral("胆囊壁光滑"), QStringLiteral("脾不大")});
    Teditcikuform editor(path);
    QCOMPARE(editor.windowTitle(), QStringLiteral("编辑智能词库"));
    QCOMPARE(editor.countText(), QStringLiteral("当前词库中词条总数为:  3"));
    QVERIFY(!editor.saveButton()->isEnabled());

    editor.memo()->appendPlainText(QStringLiteral("双肾未见异常"));
    QCOMPARE(editor.countText(), QStringLiteral("当前词库中词条总数为:  4"));
    QVERIFY(editor.saveButton()->isEnabled());
    QVERIFY(editor.save());
    QVERIFY(!editor.saveButton()->isEnabled());
    // The file holds every line with CRLF, the last one included.
    QCOMPARE(readAll(path), GbkCodec::encode(QStringLiteral("肝脏大小正常\r\n胆囊壁光滑\r\n脾不大\r\n双肾未见异常\r\n")));

    // A phrase GBK cannot hold: refused, nothing written, still to be saved.
    editor.memo()->appendPlainText(QStringLiteral("µm"));
    MessageRecorder messages;
    // The refused save shows one message naming the phrase and leaves the save button enabled.
    QVERIFY(!editor.save());
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(messages.texts.first().contains(QStringLiteral("µm")));
    QVERIFY(editor.saveButton()->isEnabled());
    QVERIFY(!readAll(path).contains('?'));

    // reload goes back to the four saved entries and clears the unsaved state.
    editor.reload();
    QCOMPARE(editor.entryCount(), 4);
    QVERIFY(!editor.saveButton()->isEnabled());
}

// Rows cover 退出 and window close with each answer; only Yes saves.
void tst_SymbolFiles::libraryEditorCloseQuestion_data()
{
    QTest::addColumn<bool>("byExit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("saved");
    QTest::newRow("退出, yes") << true << int(Messages::Yes) << true;
    QTest::newRow("退出, no") << true << int(Messages::No) << false;
    QTest::newRow("close, yes") << false << int(Messages::Yes) << true;
    QTest::newRow("close, no") << false << int(Messages::No) << false;
}

// The scripted answer is given to MessageRecorder, which records each question as a request.
void tst_SymbolFiles::libraryEditorCloseQuestion()
{
    QFETCH(bool, byExit);
    QFETCH(int, answer);
    QFETCH(bool, saved);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("词库.txt"));
    writeGbk(path, {QStringLiteral("肝脏大小正常")});
    const QByteArray before = readAll(path);
    Teditcikuform editor(path);
    editor.show();
    editor.memo()->appendPlainText(QStringLiteral("脾不大"));
    MessageRecorder messages{Messages::Button(answer)};
    if (byExit)
        editor.exit();
    else
        editor.close();
    // Either path asks exactly one question with this text and title, and hides the window
    // whichever answer is given.
    QCOMPARE(messages.requests.size(), 1);
    QCOMPARE(messages.requests.first().text,
             QStringLiteral("当前词库尚存!\r保存退出，请按 是(Y)\r不保存退出，请按 是(N)"));
    QCOMPARE(messages.requests.first().title, QStringLiteral("提示: 退出词库编辑器!"));
    QVERIFY(!editor.isVisible());
    // On Yes the file gains only the new line; on No it is unchanged.
    QCOMPARE(readAll(path), saved ? before + GbkCodec::encode(QStringLiteral("脾不大\r\n")) : before);
}

QTEST_MAIN(tst_SymbolFiles)
#include "tst_SymbolFiles.moc"
