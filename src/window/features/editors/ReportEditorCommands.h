#pragma once

#include "report/ReportEditorMenu.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QWidget;

namespace sd {

class ReportEditor;
class ReportEditorWiring;
class ReportFormatToolBar;
class Station;
class Tmainform;

// The commands of the report editors that reach beyond one editor: the formatting tool
// bar `ToolBar_Re` and the context menu `redpop` on both editors and both memos, which
// editor they act on, the default font and background colours kept in config.xml, the
// phrase and symbol libraries, the word-selection switch, and the paste requests of
// other programs.
//
// Two editor references decide where a command acts. The current editor (r_t at start,
// then the rich editor last pressed) takes the tool bar, the clipboard commands, undo,
// select-all and delete. The menu target (0 findings, 1 impression; a press in r_t sets
// 0, a press in r_bgts or a click in R_JY_memo / Memo_Other1 sets 1) takes the commands
// that read the selection for a library or the default font, and the background colour.
class ReportEditorCommands : public QObject
{
    Q_OBJECT

public:
    // Station-folder files the library commands append to.
    static QString phraseLibraryFile() { return QStringLiteral("智能词库\\Lumora超声词库.txt"); }
    static QString symbolFile() { return QStringLiteral("特殊符号\\自定义符号.kvr"); }

    // window: parent of dialogs and message boxes.
    ReportEditorCommands(Station &station, ReportEditorWiring &editors, QWidget *window, QObject *parent = nullptr);
    ~ReportEditorCommands() override;
    // The same for the main window: the tool bar in its tool dock (above the editors on
    // "填写报告"), and the paste messages of the window's IPC hub.
    static ReportEditorCommands *create(Tmainform &window, Station &station, ReportEditorWiring &editors);

    ReportEditorMenu *menu() const { return m_menu; }
    // A feature that serves one of the menu's commands (the phrase library editor for
    // "打开智能词库") takes it: the item is enabled and run is called on its trigger,
    // while receiver lives.
    void serveMenuCommand(ReportEditorMenu::Command command, QObject *receiver, std::function<void()> run);
    ReportFormatToolBar *toolBar() const { return m_toolBar; }
    // "输入法" of the tool bar.
    QAction *inputMethodAction() const { return m_inputMethod; }

    ReportEditor *currentEditor() const { return m_current; }
    void setCurrentEditor(ReportEditor *editor);
    int menuTarget() const { return m_target; }
    ReportEditor *targetEditor() const;

    // A memo that shares the context menu; a click in it makes the impression editor
    // the menu target.
    void attachMemo(QWidget *memo);

    // After the main window is shown: ApplyEditorColours, the current editor r_t and the
    // tool bar showing it, ApplyDefaultFont; the word-selection switch starts off
    // whatever "/config/模板" "ModSend_HintSelected" says (it is read, not used).
    void startUp();
    void ApplyEditorColours();
    void ApplyDefaultFont();

    // The word-selection switch (the settings dialog turns it on for the run).
    bool wordSelection() const { return m_wordSelection; }
    void setWordSelection(bool on);

    // "将选中字符的字体设为默认".
    void saveSelectionFontAsDefault();
    // "设置编辑器底色".
    void setEditorBackground();
    // "添加选中词条到智能词库" / "添加选中字符到特殊符号".
    void addSelectionToLibrary(const QString &relativeFile, const QString &successText);

    // A text message of another program: "tietu..." or "tistr..." pastes the clipboard
    // at the start of r_t. True when the message was one of these.
    bool pasteRequest(const QString &payload);

    // The colour dialog; returns an invalid colour when cancelled. Tests replace it.
    using ColourChooser = std::function<QColor(const QColor &initial, QWidget *parent)>;
    void setColourChooser(ColourChooser chooser) { m_chooseColour = std::move(chooser); }

Q_SIGNALS:
    // "选择系统默认的输入法" or the tool bar's "输入法".
    void inputMethodRequested();

private:
    void onMenuCommand(ReportEditorMenu::Command command);
    void onEditorPressed(ReportEditor *editor);

    Station &m_station;
    ReportEditorWiring &m_editors;
    QPointer<QWidget> m_window;
    ReportEditorMenu *m_menu = nullptr;
    ReportFormatToolBar *m_toolBar = nullptr;
    QAction *m_inputMethod = nullptr;
    QPointer<ReportEditor> m_current;
    int m_target = 0;
    bool m_wordSelection = false;
    ColourChooser m_chooseColour;
};

} // namespace sd
