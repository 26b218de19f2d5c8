#pragma once

#include <QMenu>
#include <QPointer>

namespace sd {

class ReportEditor;

// The context menu of the report editors and memos ("redpop"). Clipboard, undo,
// select-all and delete act on the current editor; "停用词条选择功能" clears the choice
// markup of the findings editor, then of the impression editor. Commands that need
// libraries, settings or other windows are signalled for the main window to carry out.
class ReportEditorMenu : public QMenu
{
    Q_OBJECT

public:
    enum class Command {
        StopChoiceSelection,
        AddToPhraseLibrary,
        OpenPhraseLibrary,
        Copy,
        Paste,
        Cut,
        Undo,
        SelectAll,
        Delete,
        AddToSymbols,
        SaveFontAsDefault,
        ChooseInputMethod,
        CloseInputMethod,
        SetBackground,
        ReportFontSize,
    };
    Q_ENUM(Command)

    explicit ReportEditorMenu(QWidget *parent = nullptr);

    void setEditors(ReportEditor *findings, ReportEditor *impression);
    void setCurrentEditor(ReportEditor *editor) { m_current = editor; }
    ReportEditor *currentEditor() const { return m_current; }
    QAction *action(Command command) const;

Q_SIGNALS:
    // A command this menu does not carry out itself.
    void commandTriggered(sd::ReportEditorMenu::Command command);

private:
    void run(Command command);

    QPointer<ReportEditor> m_findings;
    QPointer<ReportEditor> m_impression;
    QPointer<ReportEditor> m_current;
    QList<QAction *> m_actions;
};

} // namespace sd
