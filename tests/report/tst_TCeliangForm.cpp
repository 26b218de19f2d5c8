/*
 * Exercises the measurement-table form against a temporary folder of RTF files. Helpers build a
 * table with QTextDocument, encode it through RtfCodec, write it to disk and read cell texts back
 * out of a decoded document. Each test seeds the folder, drives the form's buttons by object name,
 * then checks the files on disk and the message boxes captured by MessageRecorder. The cases cover
 * adding from the library start file, refusing a name already taken, editing and saving, deleting,
 * refusing empty or path-escaping names, the edit-right guard, and sending the table as a
 * fragment.
 */
#include "app/RightsGuard.h"
#include "app/TLoginQX.h"
#include "report/MeasurementTemplates.h"
#include "report/TCeliangForm.h"
#include "report/rtf/RtfCodec.h"
#include "support/MessageRecorder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTextTable>

using namespace sd;

namespace {

// Fills one table row by row. Cell i goes to row i / columns and column i % columns, so four cells
// with two columns give a 2x2 table with cell 3 at (1,1). Integer division sizes the table, so
// cells that do not fill a whole row get no row. Only the RTF bytes of the codec result are
// returned.
QByteArray tableRtf(const QStringList &cells, int columns)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextTable *table = cursor.insertTable(int(cells.size() / columns), columns);
    for (int i = 0; i < cells.size(); ++i)
        table->cellAt(i / columns, i % columns).firstCursorPosition().insertText(cells.at(i));
    return RtfCodec::fromDocument(document).rtf;
}

// Lists every cell's text row by row, for each table that is a direct child frame of the root
// frame. Text outside tables and nested tables are ignored. An empty cell adds an empty string, so
// the list lines up one-to-one with what tableRtf was given.
QStringList cellTexts(const QTextDocument &document)
{
    QStringList texts;
    for (QTextFrame *frame : document.rootFrame()->childFrames()) {
        if (auto *table = qobject_cast<QTextTable *>(frame)) {
            for (int row = 0; row < table->rows(); ++row) {
                for (int column = 0; column < table->columns(); ++column) {
                    // The cursor is anchored at the cell's first position and extended to its
                    // last, so selectedText covers exactly that one cell.
                    QTextCursor from = table->cellAt(row, column).firstCursorPosition();
                    from.setPosition(table->cellAt(row, column).lastPosition(), QTextCursor::KeepAnchor);
                    texts.append(from.selectedText());
                }
            }
        }
    }
    return texts;
}

// Reports FileWriteFailed with the path when the file cannot be opened or a short write occurs. A
// default Status means success. WriteOnly truncates any existing file, which the duplicate-name
// step relies on to replace content.
Status write(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return makeError(ErrorCode::FileWriteFailed, path);
    return {};
}

// Returns null when no button has that object name; the tests pass the result straight to
// mouseClick.
QPushButton *buttonOf(QWidget &form, const char *name)
{
    return form.findChild<QPushButton *>(QString::fromLatin1(name));
}

} // namespace

class tst_TCeliangForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Registering the type lets QSignalSpy keep the sendRequested argument as a QVariant that
    // sendHandsOverTheTable later converts back.
    void initTestCase() { qRegisterMetaType<QTextDocumentFragment>(); }
    void libraryAddSaveDelete();
    void emptyAndBadNamesRefused_data();
    void emptyAndBadNamesRefused();
    void changesNeedTheEditRight();
    void sendHandsOverTheTable();
};

// "增加" copies "bak.bak" under the typed name, never over an existing table; a click
// shows a table read-only until "开启编辑表格功能"; "修改" saves the edited table;
// "删除" removes the chosen one and says so.
void tst_TCeliangForm::libraryAddSaveDelete()
{
    QTemporaryDir folder;
    test::MessageRecorder messages;
    const QStringList start{QStringLiteral("项目"), QStringLiteral("数值"), QStringLiteral("左室内径"), QString()};
    QVERIFY(write(folder.filePath(MeasurementTemplates::libraryStart), tableRtf(start, 2)).ok());
    QVERIFY(write(folder.filePath(QStringLiteral("产科.rtf")), tableRtf({QStringLiteral("双顶径"), QStringLiteral("mm")}, 2)).ok());
    TCeliangForm form(folder.path());
    // The folder holds the start file and 产科.rtf but only one entry is listed, so the library
    // start file is not offered as a table.
    QCOMPARE(form.tables()->count(), 1);

    form.nameEdit()->setText(QStringLiteral("心脏"));
    QTest::mouseClick(buttonOf(form, "Btn_TableAdd"), Qt::LeftButton);
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    // Equal sizes check that the new table was copied from the library start file.
    QCOMPARE(QFile(folder.filePath(QStringLiteral("心脏.rtf"))).size(), QFile(folder.filePath(MeasurementTemplates::libraryStart)).size());
    QCOMPARE(form.tables()->count(), 2);
    // List entries carry a leading space before the file name, and showTable later takes the same
    // spaced form.
    QCOMPARE(form.tables()->currentItem()->text(), QStringLiteral(" 心脏.rtf"));
    QCOMPARE(cellTexts(*form.editor()->document()), start);
    QVERIFY(form.editor()->isReadOnly());

    // The same name again keeps the table there.
    QVERIFY(write(folder.filePath(QStringLiteral("心脏.rtf")), tableRtf({QStringLiteral("已填"), QStringLiteral("45")}, 2)).ok());
    QTest::mouseClick(buttonOf(form, "Btn_TableAdd"), Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY(messages.texts.first().startsWith(QStringLiteral("测量表格已存在")));
    QTextDocument kept;
    QFile keptFile(folder.filePath(QStringLiteral("心脏.rtf")));
    QVERIFY(keptFile.open(QIODevice::ReadOnly));
    QVERIFY(RtfCodec::toDocument(keptFile.readAll(), &kept).ok());
    QCOMPARE(cellTexts(kept), (QStringList{QStringLiteral("已填"), QStringLiteral("45")}));

    // Edited and saved under its name.
    QVERIFY(form.showTable(QStringLiteral(" 心脏.rtf")).ok());
    form.findChild<QCheckBox *>(QStringLiteral("Chk_TableEdit"))->setChecked(true);
    QVERIFY(!form.editor()->isReadOnly());
    // The editor cursor need not sit inside the table after showTable, so the fallback starts a
    // fresh cursor at the document start and moves to the next block, where the table's first cell
    // begins.
    QTextTable *table = form.editor()->textCursor().currentTable();
    if (!table) {
        QTextCursor cursor(form.editor()->document());
        cursor.movePosition(QTextCursor::NextBlock);
        table = cursor.currentTable();
    }
    QVERIFY(table);
    // Appends to cell (0,1), turning "45" into "45mm" as checked at 133.
    table->cellAt(0, 1).lastCursorPosition().insertText(QStringLiteral("mm"));
    QTest::mouseClick(buttonOf(form, "Btn_TableModify"), Qt::LeftButton);
    QFile saved(folder.filePath(QStringLiteral("心脏.rtf")));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QTextDocument reread;
    QVERIFY(RtfCodec::toDocument(saved.readAll(), &reread).ok());
    QCOMPARE(cellTexts(reread), (QStringList{QStringLiteral("已填"), QStringLiteral("45mm")}));

    // Deleted.
    messages.texts.clear();
    QTest::mouseClick(buttonOf(form, "Btn_TableDelete"), Qt::LeftButton);
    QCOMPARE(messages.texts, QStringList{QStringLiteral("表格删除成功!")});
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("心脏.rtf"))));
    // Only 产科.rtf remains listed, and the editor is emptied along with the removal.
    QCOMPARE(form.tables()->count(), 1);
    QVERIFY(form.editor()->document()->isEmpty());
}

void tst_TCeliangForm::emptyAndBadNamesRefused_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // what the box starts with
    // A lone space is used for add and a null string for save; both must be refused as empty
    // names.
    QTest::addRow("add without a name") << QStringLiteral("Btn_TableAdd") << QStringLiteral(" ") << QStringLiteral("测量表格名称为空!");
    QTest::addRow("save without a name") << QStringLiteral("Btn_TableModify") << QString() << QStringLiteral("表格名称为空,请输入表格名称!");
    // A parent-directory hop and a subfolder separator are both refused, so a name must resolve to
    // a plain file inside the folder.
    QTest::addRow("add outside the folder") << QStringLiteral("Btn_TableAdd") << QStringLiteral("../心脏") << QStringLiteral("路径不安全");
    QTest::addRow("save outside the folder") << QStringLiteral("Btn_TableModify") << QStringLiteral("sub/心脏") << QStringLiteral("路径不安全");
}

void tst_TCeliangForm::emptyAndBadNamesRefused()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QTemporaryDir root;
    const QString folder = root.filePath(QStringLiteral("测量"));
    QVERIFY(QDir().mkpath(folder));
    test::MessageRecorder messages;
    TCeliangForm form(folder);
    form.nameEdit()->setText(name);
    QTest::mouseClick(form.findChild<QPushButton *>(button), Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts.first().startsWith(message), qPrintable(messages.texts.first()));
    QVERIFY(QDir(folder).entryList(QDir::Files).isEmpty());
    QVERIFY(QDir(root.path()).entryList(QDir::Files).isEmpty());
}

// Tables are shared: without the edit right nothing is added, saved or removed.
void tst_TCeliangForm::changesNeedTheEditRight()
{
    QTemporaryDir folder;
    test::MessageRecorder messages;
    QVERIFY(write(folder.filePath(QStringLiteral("产科.rtf")), tableRtf({QStringLiteral("双顶径"), QStringLiteral("mm")}, 2)).ok());
    // A default-constructed user is relied on to lack EnableEditMod, so the guard refuses every
    // change.
    TLoginQX user;
    TCeliangForm form(folder.path());
    form.setEditGuard([&user] { return RightsGuard::require(user, Right::EnableEditMod); });
    QVERIFY(form.showTable(QStringLiteral(" 产科.rtf")).ok());
    const QByteArray before = [&] {
        QFile file(folder.filePath(QStringLiteral("产科.rtf")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Editing is enabled and the text replaced directly, without the checkbox, so only the guard
    // on save, add and remove stands between the edit and the disk.
    form.setEditable(true);
    form.editor()->selectAll();
    form.editor()->textCursor().insertText(QStringLiteral("清掉"));
    form.saveTable();
    form.nameEdit()->setText(QStringLiteral("心脏"));
    form.addTable();
    form.removeTable();
    // Three identical refusals, one each for save, add and remove, all shown under the
    // rights-management title.
    QCOMPARE(messages.texts, QStringList(3, QStringLiteral("    您没有权限来执行此操作！")));
    QCOMPARE(messages.requests.first().title, QStringLiteral("权限管理"));
    QFile after(folder.filePath(QStringLiteral("产科.rtf")));
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
    QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("心脏.rtf"))));
}

// "发送" hands over the whole table with its cells; an empty editor sends nothing.
void tst_TCeliangForm::sendHandsOverTheTable()
{
    QTemporaryDir folder;
    test::MessageRecorder messages;
    const QStringList cells{QStringLiteral("股骨长"), QStringLiteral("65mm")};
    QVERIFY(write(folder.filePath(QStringLiteral("产科.rtf")), tableRtf(cells, 2)).ok());
    TCeliangForm form(folder.path());
    QSignalSpy sent(&form, &TCeliangForm::sendRequested);
    form.send();
    // Nothing is loaded yet, so send must not emit.
    QCOMPARE(sent.size(), 0);
    form.tables()->setCurrentRow(0);
    // The table is loaded the way a user would load it: a mouse click at the centre of the first
    // item's rectangle after making that row current.
    QTest::mouseClick(form.tables()->viewport(), Qt::LeftButton, {},
                      form.tables()->visualItemRect(form.tables()->item(0)).center());
    QVERIFY(!form.editor()->document()->isEmpty());
    QTest::mouseClick(buttonOf(form, "Btn_TableSend"), Qt::LeftButton);
    QCOMPARE(sent.size(), 1);
    QTextDocument received;
    // The first argument of the first emission is unwrapped and inserted into a fresh document so
    // cellTexts can read the cells back.
    QTextCursor(&received).insertFragment(sent.first().first().value<QTextDocumentFragment>());
    QCOMPARE(cellTexts(received), cells);
}

QTEST_MAIN(tst_TCeliangForm)
#include "tst_TCeliangForm.moc"
