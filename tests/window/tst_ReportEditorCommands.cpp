/*
 * Qt Test cases drive the report editor commands against a real station folder, with the capture
 * page and the report page on real widgets. Each case builds a CommandStation, which writes
 * config.xml, opens the station on that folder, and then builds the wiring, the memos and the
 * commands in that order, because each one is made from the ones before it. Cases press widgets,
 * fill editors with selections, and trigger menu or tool-bar actions or paste requests. They then
 * check the current editor, the settings in memory and on disk, the list files and the editor
 * text. MessageRecorder collects the messages the commands raise, so their texts, titles and icons
 * can be compared.
 */
#include "app/Station.h"
#include "app/TSystemParams.h"
#include "window/CapturePage.h"
#include "window/features/editors/ReportEditorCommands.h"
#include "window/features/editors/ReportEditorWiring.h"
#include "window/features/editors/ReportMemos.h"
#include "core/GbkCodec.h"
#include "core/LineListFile.h"
#include "report/ReportEditor.h"
#include "report/ReportEditorMenu.h"
#include "report/ReportFormatToolBar.h"
#include "report/ReportTextOps.h"
#include "support/MessageRecorder.h"
#include "support/ReportEditorInput.h"
#include "support/TestData.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <memory>

using namespace sd;
using sd::test::MessageRecorder;

namespace {

// A station folder with config.xml, the capture page with the report page beside it,
// the wired editors, memos and commands. The colour dialog answers `colour`.
struct CommandStation
{
    // Root of the station: config.xml and the list and library files the commands read and write
    // sit here. QTemporaryDir removes the folder when the fixture is destroyed.
    QTemporaryDir folder;
    // Opened on the folder in the constructor. Its settings are the in-memory copy, which can
    // differ from config.xml until the settings are saved, as backgroundWrittenWithoutSaving
    // shows.
    Station station;
    // Owns both pages once they are added as tabs. It is also the parent handed to the commands,
    // and the widget whose descendants emptyClipboardPastesNothing searches by object name.
    QTabWidget pages;
    // Owned by pages after addTab reparents it. The fixture keeps only a plain pointer.
    CapturePage *capturePage = nullptr;
    QWidget *reportPage = nullptr;
    // Declared after station and pages, so it is destroyed before them. Members are destroyed in
    // reverse order, so commands go first, then memos, then the wiring they were built from.
    std::unique_ptr<ReportEditorWiring> editors;
    std::unique_ptr<ReportMemos> memos;
    std::unique_ptr<ReportEditorCommands> commands;
    // Returned by the stubbed colour chooser. An invalid QColor plays the part of a cancelled
    // dialog.
    QColor colour;

    // configBody is pasted inside the config element, so an empty string gives an empty config.
    // extraMemo decides whether the capture page shows its extra memo panel.
    explicit CommandStation(const QString &configBody = QString(), bool extraMemo = true)
    {
        // If the file cannot be opened, nothing is written and the station opens on a folder
        // without config.xml.
        QFile config(folder.filePath(QStringLiteral("config.xml")));
        if (config.open(QIODevice::WriteOnly))
            config.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>%1</config>\n")
                             .arg(configBody)
                             .toUtf8());
        config.close();
        (void)station.open(folder.path());
        capturePage = new CapturePage;
        capturePage->setExtraMemo(extraMemo, QStringLiteral(" 危机值"));
        pages.addTab(capturePage, QStringLiteral("新病人"));
        reportPage = new QWidget;
        reportPage->setObjectName(QStringLiteral("ts_WriteReport"));
        pages.addTab(reportPage, QStringLiteral("填写报告"));
        // The wiring must exist before the memos and the commands; the commands take it by
        // reference.
        editors = std::make_unique<ReportEditorWiring>(*capturePage, reportPage, nullptr);
        memos = std::make_unique<ReportMemos>(*capturePage, station);
        commands = std::make_unique<ReportEditorCommands>(station, *editors, &pages);
        // Both memos are attached so that pressing in them updates the commands' menu target,
        // which menuTargetFollowsPresses checks.
        commands->attachMemo(memos->advice());
        commands->attachMemo(memos->criticalValues());
        // The lambda captures this and reads colour when it is called, so a case can set colour
        // after construction and before it triggers SetBackground.
        commands->setColourChooser([this](const QColor &, QWidget *) { return colour; });
        // Shown at a fixed size so that visibility checks, geometry checks and synthetic mouse
        // presses act on widgets that are actually laid out.
        pages.resize(1000, 700);
        pages.show();
    }

    ReportEditor *findings() const { return editors->findings(); }
    ReportEditor *impression() const { return editors->impression(); }

    QString filePath(const QString &relative) const { return folder.filePath(relative); }
    // config.xml as it is on disk now.
    QString savedSetting(const QString &section, const QString &key)
    {
        TSystemParams onDisk;
        if (!onDisk.LoadFromFile(filePath(QStringLiteral("config.xml"))))
            return QStringLiteral("<unreadable>");
        return onDisk.ReadString(section, key, QStringLiteral("<absent>"));
    }
    // Makes one bottom page current by object name. Editors on hidden pages cannot be pressed, and
    // the suggestion list reloads its file when ts_QiTa is shown.
    void showBottomPage(const QString &name)
    {
        capturePage->bottomPages->setCurrentWidget(capturePage->bottomPages->findChild<QWidget *>(name));
    }
};

// Text in the editor with characters [from, to) selected.
void selectText(ReportEditor *editor, const QString &text, int from, int to, const QTextCharFormat &format = {})
{
    // The text is inserted with the given format. Anchoring at `from` and moving to `to` with
    // KeepAnchor selects [from, to), so equal ends give an empty selection. For example, "肝脏回声"
    // with 1 and 3 selects the two middle characters.
    editor->clear();
    QTextCursor cursor(editor->document());
    cursor.insertText(text, format);
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    editor->setTextCursor(cursor);
}

void press(QWidget *widget)
{
    // Scroll areas receive mouse events on their viewport. A click sent to the editor widget
    // itself would not reach the editor's press handling.
    QWidget *target = widget;
    if (auto *area = qobject_cast<QAbstractScrollArea *>(widget))
        target = area->viewport();
    // A full press and release at (5,5), inside any visible widget.
    QTest::mousePress(target, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(5, 5));
}

} // namespace

// Qt Test runs the private slots in the order they are declared here. Each xxx_data slot supplies
// the rows for the slot of the same name.
class tst_ReportEditorCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void menuTargetFollowsPresses_data();
    void menuTargetFollowsPresses();
    void selectionFontSavedAsDefault_data();
    void selectionFontSavedAsDefault();
    void startUpAppliesStoredFontAndColours();
    void backgroundWrittenWithoutSaving_data();
    void backgroundWrittenWithoutSaving();
    void selectionAddedToLibrary_data();
    void selectionAddedToLibrary();
    void suggestionsReloadedAndEdited();
    void suggestionPanelMovesWithTheEditors();
    void suggestionDoubleClickAppendsLine_data();
    void suggestionDoubleClickAppendsLine();
    void pasteRequests_data();
    void pasteRequests();
    void pastedPictureLandsAtStart();
    void emptyClipboardPastesNothing_data();
    void emptyClipboardPastesNothing();
    void wordSelectionSwitch_data();
    void wordSelectionSwitch();
    void editorsRichWidthCentred_data();
    void editorsRichWidthCentred();
    void criticalValueMemoFollowsExtraPanel_data();
    void criticalValueMemoFollowsExtraPanel();
};

void tst_ReportEditorCommands::menuTargetFollowsPresses_data()
{
    // pressed is an object name. target is the expected menuTarget, 0 after r_t and 1 otherwise.
    // current is the name of the editor that should be current afterwards.
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<int>("target");
    QTest::addColumn<QString>("current");
    QTest::newRow("findings") << QStringLiteral("r_t") << 0 << QStringLiteral("r_t");
    QTest::newRow("impression") << QStringLiteral("r_bgts") << 1 << QStringLiteral("r_bgts");
    // A memo is no rich editor: the current editor stays what it was.
    QTest::newRow("advice memo") << QStringLiteral("R_JY_memo") << 1 << QStringLiteral("r_t");
    QTest::newRow("critical value memo") << QStringLiteral("Memo_Other1") << 1 << QStringLiteral("r_t");
}

void tst_ReportEditorCommands::menuTargetFollowsPresses()
{
    QFETCH(QString, pressed);
    QFETCH(int, target);
    QFETCH(QString, current);
    CommandStation s;
    // A fresh station starts with target 0 and the findings editor current.
    QCOMPARE(s.commands->menuTarget(), 0);
    QCOMPARE(s.commands->currentEditor(), s.findings());
    // The memo names begin with R or M and live on ts_QiTa. r_t is on ts_SuoJian and r_bgts is on
    // ts_TiShi, so the right page is shown before pressing.
    const bool memo = pressed.startsWith(QLatin1Char('R')) || pressed.startsWith(QLatin1Char('M'));
    s.showBottomPage(memo ? QStringLiteral("ts_QiTa") : (pressed == QLatin1String("r_t") ? QStringLiteral("ts_SuoJian")
                                                                                         : QStringLiteral("ts_TiShi")));
    auto *widget = s.capturePage->findChild<QWidget *>(pressed);
    QVERIFY(widget);
    press(widget);
    // The commands, the tool bar and the popup menu must all agree on the current editor after the
    // press.
    QCOMPARE(s.commands->menuTarget(), target);
    QCOMPARE(s.commands->currentEditor()->objectName(), current);
    QCOMPARE(s.commands->toolBar()->editor()->objectName(), current);
    QCOMPARE(s.commands->menu()->currentEditor()->objectName(), current);
}

void tst_ReportEditorCommands::selectionFontSavedAsDefault_data()
{
    // style is the expected text for config.xml: the set style flags in brackets, or [] when none
    // is set.
    QTest::addColumn<bool>("inImpression");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QString>("style");
    QTest::newRow("bold underline in findings") << false << true << false << true << QStringLiteral("[fsBold,fsUnderline]");
    QTest::newRow("italic in impression") << true << false << true << false << QStringLiteral("[fsItalic]");
    QTest::newRow("plain") << false << false << false << false << QStringLiteral("[]");
}

void tst_ReportEditorCommands::selectionFontSavedAsDefault()
{
    QFETCH(bool, inImpression);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    QFETCH(bool, underline);
    QFETCH(QString, style);
    CommandStation s;
    QTextCharFormat format;
    // A 20-point 黑体 font in pure blue, which is expected to be written as clBlue below.
    format.setFontFamilies(QStringList{QStringLiteral("黑体")});
    format.setFontPointSize(20);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(italic);
    format.setFontUnderline(underline);
    format.setForeground(QColor(0, 0, 255));
    ReportEditor *source = inImpression ? s.impression() : s.findings();
    ReportEditor *other = inImpression ? s.findings() : s.impression();
    s.showBottomPage(inImpression ? QStringLiteral("ts_TiShi") : QStringLiteral("ts_SuoJian"));
    // The source editor is pressed first to become current. The selection is made afterwards
    // because a press moves the caret.
    press(source);
    selectText(source, QStringLiteral("肝脏回声"), 1, 3, format);
    // The other editor's selection must not be what is read.
    selectText(other, QStringLiteral("plain"), 0, 5);

    MessageRecorder messages;
    // SaveFontAsDefault reads the current editor's selection and reports through a single
    // information message.
    s.commands->menu()->action(ReportEditorMenu::Command::SaveFontAsDefault)->trigger();
    QCOMPARE(messages.texts, QStringList{QStringLiteral("    当前选中的字符已成功保存为默认的字体!重新启动程序生效")});
    QCOMPARE(messages.requests.first().title, QStringLiteral("保存默认的字体格式"));
    QCOMPARE(messages.requests.first().icon, Messages::Icon::Information);
    // Written and saved to config.xml at once.
    const QString section = QStringLiteral("/config/Font");
    // Read back from disk, which shows the font was saved at once and not only set in memory.
    QCOMPARE(s.savedSetting(section, QStringLiteral("name")), QStringLiteral("黑体"));
    QCOMPARE(s.savedSetting(section, QStringLiteral("Size")), QStringLiteral("20"));
    QCOMPARE(s.savedSetting(section, QStringLiteral("color")), QStringLiteral("clBlue"));
    QCOMPARE(s.savedSetting(section, QStringLiteral("style")), style);
    // Both editors switch at once.
    for (ReportEditor *editor : {s.findings(), s.impression()}) {
        // Size and weight are checked on the document's default font. Italic is checked on the
        // current char format instead.
        QCOMPARE(editor->document()->defaultFont().pointSize(), 20);
        QCOMPARE(editor->document()->defaultFont().bold(), bold);
        QCOMPARE(editor->currentCharFormat().fontItalic(), italic);
    }
}

void tst_ReportEditorCommands::startUpAppliesStoredFontAndColours()
{
    // Stored font, editor colours and the word-selection flag are all in config.xml before startUp
    // runs. The findings editor takes sj_color and the impression editor takes ts_color.
    CommandStation s(QStringLiteral("<Font name=\"黑体\" Size=\"16\" color=\"clRed\" style=\"[fsItalic]\"/>"
                                    "<Richedit sj_color=\"$0080FFFF\" ts_color=\"clWindow\"/>"
                                    "<模板 ModSend_HintSelected=\"True\"/>"));
    // The impression editor is made current first, so the next check shows that startUp resets the
    // current editor to findings.
    press(s.impression());
    s.commands->startUp();
    QCOMPARE(s.commands->currentEditor(), s.findings());
    // "$0080FFFF" must come out as red FF, green FF, blue 80, so the stored text lists blue, green
    // and red after the leading 00.
    QCOMPARE(s.findings()->background().rgb(), QColor(0xFF, 0xFF, 0x80).rgb());
    // clWindow maps to the application palette's Base colour.
    QCOMPARE(s.impression()->background().rgb(), QApplication::palette().color(QPalette::Base).rgb());
    for (ReportEditor *editor : {s.findings(), s.impression()}) {
        QCOMPARE(editor->document()->defaultFont().pointSize(), 16);
        QVERIFY(editor->document()->defaultFont().italic());
        QVERIFY(!editor->document()->defaultFont().bold());
        // The stored clRed reaches the char format as (255,0,0) in both editors.
        QCOMPARE(editor->currentCharFormat().foreground().color().rgb(), QColor(255, 0, 0).rgb());
    }
    // The stored word-selection setting does not switch it on for the run.
    QVERIFY(!s.commands->wordSelection());
    // The findings editor's choice selection follows the switch and is off as well.
    QVERIFY(!s.findings()->choiceSelectionEnabled());
}

void tst_ReportEditorCommands::backgroundWrittenWithoutSaving_data()
{
    QTest::addColumn<bool>("inImpression");
    // chosen is what the colour chooser returns. The two texts are the expected sj_color and
    // ts_color values in memory.
    QTest::addColumn<QColor>("chosen");
    QTest::addColumn<QString>("findingsText");
    QTest::addColumn<QString>("impressionText");
    QTest::newRow("findings red") << false << QColor(255, 0, 0) << QStringLiteral("clRed") << QStringLiteral("clWindow");
    // (0x12,0x34,0x56) is written as "$00563412": blue, green, red, the same byte order as in
    // startUp.
    QTest::newRow("impression custom") << true << QColor(0x12, 0x34, 0x56) << QStringLiteral("clWindow")
                                       << QStringLiteral("$00563412");
    // An invalid colour still shows the success message and writes clWindow for the findings
    // editor.
    QTest::newRow("cancelled still writes") << false << QColor() << QStringLiteral("clWindow")
                                            << QStringLiteral("clWindow");
}

void tst_ReportEditorCommands::backgroundWrittenWithoutSaving()
{
    QFETCH(bool, inImpression);
    QFETCH(QColor, chosen);
    QFETCH(QString, findingsText);
    QFETCH(QString, impressionText);
    CommandStation s;
    s.showBottomPage(inImpression ? QStringLiteral("ts_TiShi") : QStringLiteral("ts_SuoJian"));
    press(inImpression ? s.impression() : s.findings());
    s.colour = chosen;
    MessageRecorder messages;
    // SetBackground applies to the editor made current by the press above.
    s.commands->menu()->action(ReportEditorMenu::Command::SetBackground)->trigger();
    QCOMPARE(messages.texts, QStringList{QStringLiteral("    设置编辑器底色成功!")});
    QCOMPARE(messages.requests.first().title, QStringLiteral("设置"));
    const QString section = QStringLiteral("/config/Richedit");
    // These reads come from the station's in-memory settings, so they see the value before any
    // save.
    QCOMPARE(s.station.settings().ReadString(section, QStringLiteral("sj_color"), {}), findingsText);
    QCOMPARE(s.station.settings().ReadString(section, QStringLiteral("ts_color"), {}), impressionText);
    // Not saved: config.xml gets them with the next save of the settings.
    QCOMPARE(s.savedSetting(section, QStringLiteral("sj_color")), QStringLiteral("<absent>"));
    QCOMPARE(s.savedSetting(section, QStringLiteral("ts_color")), QStringLiteral("<absent>"));
    // The editor's background is compared only for a valid colour; the cancelled row leaves it
    // unchecked.
    if (chosen.isValid())
        QCOMPARE((inImpression ? s.impression() : s.findings())->background().rgb(), chosen.rgb());
}

void tst_ReportEditorCommands::selectionAddedToLibrary_data()
{
    // command holds a ReportEditorMenu::Command as an int. lines is the expected file content,
    // with "<missing>" when the file does not exist afterwards.
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("pressed");
    QTest::addColumn<bool>("emptySelection");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("lines");
    const int phrase = int(ReportEditorMenu::Command::AddToPhraseLibrary);
    const int symbol = int(ReportEditorMenu::Command::AddToSymbols);
    const QString phraseFile = QStringLiteral("智能词库/Lumora超声词库.txt");
    const QString symbolFile = QStringLiteral("特殊符号/自定义符号.kvr");
    const QString old = QStringLiteral("旧词条");
    QTest::newRow("phrase from findings") << phrase << phraseFile << true << QStringLiteral("r_t") << false
                                          << QStringList{QStringLiteral("添加词条到智能词库成功")}
                                          << QStringList{old, QStringLiteral("肝脏")};
    // A press on the advice memo sets target 1, so the impression editor's selection is added and
    // the memo's own selection is ignored.
    QTest::newRow("memo click adds the impression's selection")
        << phrase << phraseFile << true << QStringLiteral("R_JY_memo") << false
        << QStringList{QStringLiteral("添加词条到智能词库成功")} << QStringList{old, QStringLiteral("未见")};
    // With no library file, nothing is created and no message is raised.
    QTest::newRow("missing library: nothing, no message") << phrase << phraseFile << false << QStringLiteral("r_t")
                                                          << false << QStringList() << QStringList{QStringLiteral("<missing>")};
    QTest::newRow("empty selection") << phrase << phraseFile << true << QStringLiteral("r_t") << true
                                     << QStringList{QStringLiteral("selstring=空")} << QStringList{old};
    QTest::newRow("symbol from impression") << symbol << symbolFile << true << QStringLiteral("r_bgts") << false
                                            << QStringList{QStringLiteral("添加词条到特殊符号成功")}
                                            << QStringList{old, QStringLiteral("未见")};
    // The empty-selection message appears even though this library file is missing, so the
    // selection is checked before the file.
    QTest::newRow("symbol empty selection") << symbol << symbolFile << false << QStringLiteral("r_t") << true
                                            << QStringList{QStringLiteral("selstring=空")}
                                            << QStringList{QStringLiteral("<missing>")};
}

void tst_ReportEditorCommands::selectionAddedToLibrary()
{
    QFETCH(int, command);
    QFETCH(QString, file);
    QFETCH(bool, fileExists);
    QFETCH(QString, pressed);
    QFETCH(bool, emptySelection);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, lines);
    CommandStation s;
    // The existing library holds one GBK line ending in CRLF.
    if (fileExists)
        QVERIFY(test::writeGbkFile(s.filePath(file), QStringLiteral("旧词条\r\n")));
    // Both editors get a selection of their first two characters, or an empty one, so the expected
    // lines show which editor was read.
    selectText(s.findings(), QStringLiteral("肝脏形态正常"), 0, emptySelection ? 0 : 2);
    selectText(s.impression(), QStringLiteral("未见异常"), 0, emptySelection ? 0 : 2);
    // The memo is fully selected, and its text never appears in any expected line.
    auto *memo = s.memos->advice();
    memo->setPlainText(QStringLiteral("结合临床"));
    memo->selectAll();
    s.showBottomPage(pressed == QLatin1String("r_t") ? QStringLiteral("ts_SuoJian")
                     : pressed == QLatin1String("r_bgts") ? QStringLiteral("ts_TiShi")
                                                          : QStringLiteral("ts_QiTa"));
    press(s.capturePage->findChild<QWidget *>(pressed));
    // Pressing moves the caret; put the selections back as the doctor made them.
    selectText(s.findings(), QStringLiteral("肝脏形态正常"), 0, emptySelection ? 0 : 2);
    selectText(s.impression(), QStringLiteral("未见异常"), 0, emptySelection ? 0 : 2);
    MessageRecorder recorder;
    // The int from the data column is cast back to the menu command.
    s.commands->menu()->action(ReportEditorMenu::Command(command))->trigger();
    QCOMPARE(recorder.texts, messages);
    // lineListOf reads the library back, so the check covers the file's content and not just the
    // message.
    QCOMPARE(test::lineListOf(s.filePath(file)), lines);
}

void tst_ReportEditorCommands::suggestionsReloadedAndEdited()
{
    CommandStation s;
    // The suggestion list file sits at the station root and is written in GBK.
    const QString path = s.filePath(QStringLiteral("建议.lst"));
    QVERIFY(test::writeGbkFile(path, QStringLiteral("结合临床\r\n建议复查\r\n")));
    QComboBox *list = s.memos->suggestions();
    QCOMPARE(list->objectName(), QStringLiteral("Cbx_itemJianYi"));
    QCOMPARE(list->toolTip(), QStringLiteral("双击 将选中的建议模板增加到报告"));
    // The combo box is empty until ts_QiTa is shown, because the file is loaded when that page is
    // shown.
    QCOMPARE(list->count(), 0);
    s.showBottomPage(QStringLiteral("ts_QiTa"));
    QCOMPARE(list->count(), 2);

    MessageRecorder messages;
    QMenu *menu = s.memos->suggestionMenu();
    QCOMPARE(menu->objectName(), QStringLiteral("Popu_JianYi"));
    // Triggers every action in the popup whose caption matches.
    auto run = [menu](const QString &caption) {
        for (QAction *action : menu->actions()) {
            if (action->text() == caption)
                action->trigger();
        }
    };
    // Adding an entry that is already listed leaves the file unchanged, so there is no duplicate
    // line.
    list->setEditText(QStringLiteral("建议复查"));
    run(QStringLiteral("增加"));
    QCOMPARE(test::lineListOf(path), (QStringList{QStringLiteral("结合临床"), QStringLiteral("建议复查")}));
    list->setEditText(QStringLiteral("定期随访"));
    run(QStringLiteral("增加"));
    // A new entry is appended at the end of the file.
    QCOMPARE(test::lineListOf(path), (QStringList{QStringLiteral("结合临床"), QStringLiteral("建议复查"), QStringLiteral("定期随访")}));
    list->setEditText(QStringLiteral("结合临床"));
    // Deleting removes the line from the file and the item from the combo box.
    run(QStringLiteral("删除"));
    QCOMPARE(test::lineListOf(path), (QStringList{QStringLiteral("建议复查"), QStringLiteral("定期随访")}));
    QCOMPARE(list->findText(QStringLiteral("结合临床")), -1);
    // None of these edits raise a message.
    QVERIFY(messages.texts.isEmpty());

    // Edited elsewhere: shown again when the page is shown again.
    QVERIFY(test::writeGbkFile(path, QStringLiteral("甲\r\n")));
    // Switching to another page and back makes the list reload from disk.
    s.showBottomPage(QStringLiteral("ts_SuoJian"));
    s.showBottomPage(QStringLiteral("ts_QiTa"));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->itemText(0), QStringLiteral("甲"));
    // Missing file: an empty list.
    QVERIFY(QFile::remove(path));
    s.showBottomPage(QStringLiteral("ts_SuoJian"));
    s.showBottomPage(QStringLiteral("ts_QiTa"));
    QCOMPARE(list->count(), 0);
    QVERIFY(messages.texts.isEmpty());
}

void tst_ReportEditorCommands::suggestionDoubleClickAppendsLine_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<QString>("expected");
    // The suggestion is appended as a new line. An empty memo gets the line alone, and a memo that
    // already ends in a line end gets no blank line.
    QTest::newRow("empty memo") << QString() << QStringLiteral("建议复查");
    QTest::newRow("after a line") << QStringLiteral("结合临床") << QStringLiteral("结合临床\n建议复查");
    QTest::newRow("memo ending with a line end") << QStringLiteral("结合临床\n") << QStringLiteral("结合临床\n建议复查");
}

void tst_ReportEditorCommands::suggestionDoubleClickAppendsLine()
{
    QFETCH(QString, memo);
    QFETCH(QString, expected);
    CommandStation s;
    s.showBottomPage(QStringLiteral("ts_QiTa"));
    s.memos->advice()->setPlainText(memo);
    QComboBox *list = s.memos->suggestions();
    list->setEditText(QStringLiteral("建议复查"));
    // A double click in the combo box's line edit appends its edit text to the advice memo.
    QTest::mouseDClick(list->lineEdit(), Qt::LeftButton);
    QCOMPARE(s.memos->advice()->toPlainText(), expected);
}

void tst_ReportEditorCommands::pasteRequests_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("handled");
    // The rows set out the rule: a request is handled when the text before any zero character
    // starts with lower-case tietu or tistr. Text after the zero is ignored, and a leading zero,
    // upper case or the four-letter "tiet" are refused.
    QTest::newRow("tietu") << QStringLiteral("tietu") << true;
    QTest::newRow("tistr with more text") << QStringLiteral("tistr1234") << true;
    QTest::newRow("text after the terminator is ignored") << QStringLiteral("tietu") + QChar(0) + QStringLiteral("x") << true;
    QTest::newRow("terminator first") << QChar(0) + QStringLiteral("tietu") << false;
    QTest::newRow("upper case is another message") << QStringLiteral("TIETU") << false;
    QTest::newRow("too short") << QStringLiteral("tiet") << false;
    QTest::newRow("other peer") << QStringLiteral("dbid^12#") << false;
}

void tst_ReportEditorCommands::pasteRequests()
{
    QFETCH(QString, payload);
    QFETCH(bool, handled);
    CommandStation s;
    s.findings()->setPlainText(QStringLiteral("原有文字"));
    // The caret is put at the end of the text, yet the paste lands at the start. The paste target
    // ignores the caret.
    QTextCursor end(s.findings()->document());
    end.movePosition(QTextCursor::End);
    s.findings()->setTextCursor(end);
    s.impression()->setPlainText(QStringLiteral("提示"));
    press(s.impression()); // the current editor does not matter: always r_t
    // Text clipboard, so the handled requests insert plain text.
    QApplication::clipboard()->setText(QStringLiteral("甲状腺"));
    QCOMPARE(s.commands->pasteRequest(payload), handled);
    // For a handled request "甲状腺" goes before "原有文字". The impression editor stays untouched in
    // every row.
    QCOMPARE(s.findings()->toPlainText(), handled ? QStringLiteral("甲状腺原有文字") : QStringLiteral("原有文字"));
    QCOMPARE(s.impression()->toPlainText(), QStringLiteral("提示"));
}

void tst_ReportEditorCommands::pastedPictureLandsAtStart()
{
    CommandStation s;
    s.findings()->setPlainText(QStringLiteral("原有文字"));
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // setMimeData hands this object to the clipboard, which then owns it.
    auto *data = new QMimeData;
    data->setImageData(picture);
    QApplication::clipboard()->setMimeData(data);
    // tietu with an image on the clipboard inserts the picture.
    QVERIFY(s.commands->pasteRequest(QStringLiteral("tietu")));
    QTextCursor probe(s.findings()->document());
    // charFormat returns the format of the character before the cursor, so position 1 probes the
    // first character, which is where the picture sits.
    probe.setPosition(1);
    QVERIFY(probe.charFormat().isImageFormat());
    // The picture takes one character, and the original text follows it unchanged.
    QCOMPARE(s.findings()->toPlainText().mid(1), QStringLiteral("原有文字"));
    // The picture is stored with the report text.
    QVERIFY(s.findings()->rtf().contains("\\pict"));
}

void tst_ReportEditorCommands::emptyClipboardPastesNothing_data()
{
    QTest::addColumn<QString>("way");
    // way selects the paste route: a key press, the tool bar, the popup menu, or a paste request
    // string. target is the widget's object name.
    QTest::addColumn<QString>("target");
    // Each of these crashed the station (and lost the unsaved report) with an empty
    // X clipboard.
    QTest::newRow("crashed: Ctrl+V in r_t") << QStringLiteral("Ctrl+V") << QStringLiteral("r_t");
    QTest::newRow("crashed: Ctrl+V in r_bgts") << QStringLiteral("Ctrl+V") << QStringLiteral("r_bgts");
    QTest::newRow("crashed: tool bar 粘贴") << QStringLiteral("toolbar") << QStringLiteral("r_bgts");
    QTest::newRow("crashed: redpop 粘贴") << QStringLiteral("redpop") << QStringLiteral("r_t");
    QTest::newRow("crashed: tietu message") << QStringLiteral("tietu") << QStringLiteral("r_t");
    QTest::newRow("crashed: tistr message") << QStringLiteral("tistr") << QStringLiteral("r_t");
    QTest::newRow("crashed: Ctrl+V in the advice memo") << QStringLiteral("Ctrl+V") << QStringLiteral("R_JY_memo");
    QTest::newRow("crashed: Ctrl+V in the critical-value memo") << QStringLiteral("Ctrl+V") << QStringLiteral("Memo_Other1");
}

void tst_ReportEditorCommands::emptyClipboardPastesNothing()
{
    QFETCH(QString, way);
    QFETCH(QString, target);
    CommandStation s;
    s.findings()->setPlainText(QStringLiteral("肝脏大小正常"));
    s.impression()->setPlainText(QStringLiteral("肝脏未见异常"));
    s.memos->advice()->setPlainText(QStringLiteral("随访"));
    s.memos->criticalValues()->setPlainText(QStringLiteral("无"));
    // Searches every descendant of the tab widget, so both the editors and the memos are found by
    // name.
    QWidget *widget = s.pages.findChild<QWidget *>(target);
    QVERIFY(widget);
    // Only rich editors are pressed, which makes them current for the tool bar and the menu. The
    // memos get the key press through focus instead.
    if (auto *editor = qobject_cast<ReportEditor *>(widget))
        press(editor); // the current editor of the tool bar and the menu
    // After clear, depending on the platform, the clipboard may have no mime data at all or mime
    // data with no formats; both count as empty.
    QApplication::clipboard()->clear();
    QVERIFY(QApplication::clipboard()->mimeData() == nullptr || QApplication::clipboard()->mimeData()->formats().isEmpty());

    if (way == QStringLiteral("Ctrl+V")) {
        widget->setFocus();
        QTest::keyClick(widget, Qt::Key_V, Qt::ControlModifier);
    } else if (way == QStringLiteral("toolbar")) {
        auto *paste = s.commands->toolBar()->findChild<QAction *>(QStringLiteral("Paste"));
        QVERIFY(paste);
        paste->trigger();
    } else if (way == QStringLiteral("redpop")) {
        s.commands->menu()->action(ReportEditorMenu::Command::Paste)->trigger();
    } else {
        // Even with nothing to paste, the tietu and tistr requests still report themselves as
        // handled.
        QVERIFY(s.commands->pasteRequest(way));
    }
    // Every route must leave all four texts exactly as they were.
    QCOMPARE(s.findings()->toPlainText(), QStringLiteral("肝脏大小正常"));
    QCOMPARE(s.impression()->toPlainText(), QStringLiteral("肝脏未见异常"));
    QCOMPARE(s.memos->advice()->toPlainText(), QStringLiteral("随访"));
    QCOMPARE(s.memos->criticalValues()->toPlainText(), QStringLiteral("无"));
}

void tst_ReportEditorCommands::wordSelectionSwitch_data()
{
    QTest::addColumn<bool>("on");
    // position is the character index clicked. Green text covers indices 2 to 5 and plain text the
    // rest, so 3 falls inside the green run and 1 falls in the plain text.
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("selected");
    QTest::newRow("on, in green text") << true << 3 << QStringLiteral("回声增强");
    QTest::newRow("on, in plain text") << true << 1 << QString();
    QTest::newRow("off, in green text") << false << 3 << QString();
}

void tst_ReportEditorCommands::wordSelectionSwitch()
{
    QFETCH(bool, on);
    QFETCH(int, position);
    QFETCH(QString, selected);
    // The stored flag is on, yet the case switches word selection explicitly, because startUp
    // alone does not turn it on.
    CommandStation s(QStringLiteral("<模板 ModSend_HintSelected=\"True\"/>"));
    s.commands->startUp();
    s.commands->setWordSelection(on);
    // The switch reaches the impression editor as well as the findings editor.
    QCOMPARE(s.impression()->choiceSelectionEnabled(), on);
    s.showBottomPage(QStringLiteral("ts_SuoJian"));
    ReportEditor *editor = s.findings();
    QTextCursor cursor(editor->document());
    QTextCharFormat plain;
    cursor.insertText(QStringLiteral("肝脏"), plain);
    // A choice run is marked by the choice colour, an underline and the choice background. This
    // run is what a click selects whole.
    QTextCharFormat green = plain;
    green.setForeground(ReportTextOps::choiceColor());
    green.setFontUnderline(true);
    green.setBackground(ReportTextOps::choiceBackground());
    cursor.insertText(QStringLiteral("回声增强"), green);
    cursor.insertText(QStringLiteral("。"), plain);
    // With the switch on, a click at 3 selects the whole green run "回声增强". A click in plain text,
    // or any click with the switch off, leaves no selection.
    test::clickAt(editor, position);
    QCOMPARE(editor->textCursor().selectedText(), selected);
}

void tst_ReportEditorCommands::editorsRichWidthCentred_data()
{
    QTest::addColumn<int>("richWidth");
    QTest::addColumn<bool>("reportLayout");
    // richWidth is the fixed editor width. reportLayout chooses between the report page layout and
    // the capture page layout.
    QTest::newRow("default width, capture layout") << 620 << false;
    QTest::newRow("narrow, capture layout") << 300 << false;
    QTest::newRow("narrow, report layout") << 300 << true;
}

void tst_ReportEditorCommands::editorsRichWidthCentred()
{
    QFETCH(int, richWidth);
    QFETCH(bool, reportLayout);
    CommandStation s;
    s.editors->setRichWidth(richWidth);
    s.editors->setReportLayout(reportLayout);
    s.showBottomPage(QStringLiteral("ts_SuoJian"));
    s.pages.resize(1400, 900);
    if (!reportLayout)
        s.capturePage->bottomPages->setGeometry(0, 0, 1300, 400);
    // Lets the resizes and layout requests take effect before geometry is read.
    QApplication::processEvents();
    ReportEditor *editor = s.findings();
    QWidget *host = editor->parentWidget();
    host->layout()->activate();
    // The host must be well wider than the editor, otherwise centring could not be told apart from
    // filling the host.
    QVERIFY2(host->width() > richWidth + 100, qPrintable(QString::number(host->width())));
    QCOMPARE(editor->width(), richWidth);
    // Centred in the room right of the vertical caption (if the host has it), and
    // nearly as high as the host.
    int roomLeft = 0;
    // A direct child label named after the host plus "_Caption" narrows the room on the left to
    // its right edge.
    if (auto *caption = host->findChild<QLabel *>(host->objectName() + QStringLiteral("_Caption"), Qt::FindDirectChildrenOnly))
        roomLeft = caption->geometry().right();
    // For example, a caption ending at 20 in a host 1300 wide gives a room centre of 660. The
    // editor's centre must then lie within 10 pixels of it.
    const int roomCentre = (roomLeft + host->width()) / 2;
    QVERIFY2(qAbs(editor->geometry().center().x() - roomCentre) <= 10,
             qPrintable(QStringLiteral("editor %1..%2, room %3..%4")
                            .arg(editor->geometry().left())
                            .arg(editor->geometry().right())
                            .arg(roomLeft)
                            .arg(host->width())));
    // The editor fills the host's height apart from a margin of under 20 pixels.
    QVERIFY(editor->height() > host->height() - 20);
}

void tst_ReportEditorCommands::criticalValueMemoFollowsExtraPanel_data()
{
    QTest::addColumn<bool>("extra");
    QTest::newRow("extra panel on") << true;
    QTest::newRow("extra panel off") << false;
}

void tst_ReportEditorCommands::criticalValueMemoFollowsExtraPanel()
{
    QFETCH(bool, extra);
    CommandStation s(QString(), extra);
    s.showBottomPage(QStringLiteral("ts_QiTa"));
    // The critical-value memo is visible only when the extra panel is on. Its accessible name
    // carries the title passed to setExtraMemo.
    QCOMPARE(s.memos->criticalValues()->isVisible(), extra);
    QCOMPARE(s.memos->criticalValues()->accessibleName(), QStringLiteral(" 危机值"));
    QVERIFY(s.memos->advice()->isVisible());
    // Changing the setting on a running page updates the memo's visibility at once.
    s.capturePage->setExtraMemo(!extra, QStringLiteral(" 危机值"));
    QCOMPARE(s.memos->criticalValues()->isVisible(), !extra);
}

void tst_ReportEditorCommands::suggestionPanelMovesWithTheEditors()
{
    CommandStation s;
    // Joining the wiring's layout lets the memos move when the wiring switches layouts.
    s.memos->joinLayout(*s.editors);
    QFile list(s.filePath(QStringLiteral("建议.lst")));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // The list gets one line for the report layout to load.
    list.write(QStringLiteral("三月后复查\r\n").toUtf8());
    list.close();
    QWidget *otherPage = s.capturePage->bottomPages->findChild<QWidget *>(QStringLiteral("ts_QiTa"));
    QVERIFY(otherPage);
    // The advice memo starts on the ts_QiTa page.
    QVERIFY(otherPage->isAncestorOf(s.memos->advice()));

    // The report layout: the panel below the editors, the list read afresh.
    s.editors->setReportLayout(true);
    // Switching to the report layout reparents the advice memo and the suggestion list into the
    // report page.
    QVERIFY(s.reportPage->isAncestorOf(s.memos->advice()));
    QVERIFY(s.reportPage->isAncestorOf(s.memos->suggestions()));
    // The list was read afresh during the switch, so the new line is its first item.
    QCOMPARE(s.memos->suggestions()->findText(QStringLiteral("三月后复查")), 0);
    QVERIFY(!otherPage->isAncestorOf(s.memos->advice()));
    // The critical-value memo stays on "其它".
    QVERIFY(otherPage->isAncestorOf(s.memos->criticalValues()));

    // Switching back returns the advice memo to ts_QiTa.
    s.editors->setReportLayout(false);
    QVERIFY(otherPage->isAncestorOf(s.memos->advice()));
    QVERIFY(!s.reportPage->isAncestorOf(s.memos->advice()));
}

// QTEST_MAIN supplies main with a QApplication, which the widgets and clipboard need. The moc
// include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(tst_ReportEditorCommands)
#include "tst_ReportEditorCommands.moc"
