/*
 * Builds the shared context menu of the report editors from a table of fifteen commands, naming
 * each action and wiring it to run() with its own command. run() applies clipboard, undo,
 * select-all and delete to whichever editor was last made current, clears the choice markup in
 * both editors for the stop command, ignores two commands and signals the rest to be carried out
 * elsewhere. Call setEditors() before the menu is used so that a current editor exists. The
 * QPointer members become null when an editor is destroyed, and each editor branch checks for
 * that.
 */
#include "report/ReportEditorMenu.h"

#include "report/ReportEditor.h"

#include <QTextCursor>

namespace sd {

ReportEditorMenu::ReportEditorMenu(QWidget *parent) : QMenu(parent)
{
    setObjectName(QStringLiteral("redpop"));
    // The table follows the order of Command, so the action at index i belongs to the command
    // whose value is i. action() depends on this.
    const struct
    {
        Command command;
        const char *name;
        QString caption;
    } items[] = {
        {Command::StopChoiceSelection, "N_StopChoice", QStringLiteral("停用词条选择功能")},
        {Command::AddToPhraseLibrary, "N_AddPhrase", QStringLiteral("添加选中词条到智能词库")},
        {Command::OpenPhraseLibrary, "N_OpenPhrases", QStringLiteral("打开智能词库")},
        {Command::Copy, "N_Copy", QStringLiteral("复制")},
        {Command::Paste, "N_Paste", QStringLiteral("粘贴")},
        {Command::Cut, "N_Cut", QStringLiteral("剪切")},
        {Command::Undo, "N_Undo", QStringLiteral("撤消")},
        {Command::SelectAll, "N_SelectAll", QStringLiteral("全选")},
        {Command::Delete, "N_Delete", QStringLiteral("删除")},
        {Command::AddToSymbols, "N_AddSymbol", QStringLiteral("添加选中字符到特殊符号")},
        {Command::SaveFontAsDefault, "N_DefaultFont", QStringLiteral("将选中字符的字体设为默认")},
        {Command::ChooseInputMethod, "N_InputMethod", QStringLiteral("选择系统默认的输入法")},
        {Command::CloseInputMethod, "N_CloseInputMethod", QStringLiteral("关闭输入法")},
        {Command::SetBackground, "N_Background", QStringLiteral("设置编辑器底色")},
        {Command::ReportFontSize, "N_ReportFontSize", QStringLiteral("报告单字号更改")},
    };
    for (const auto &item : items) {
        QAction *action = addAction(item.caption);
        action->setObjectName(QString::fromLatin1(item.name));
        const Command command = item.command;
        // The command is captured by value, so each action runs its own command.
        connect(action, &QAction::triggered, this, [this, command] { run(command); });
        m_actions.append(action);
    }
}

void ReportEditorMenu::setEditors(ReportEditor *findings, ReportEditor *impression)
{
    m_findings = findings;
    m_impression = impression;
    // A current editor chosen earlier is kept; the findings editor becomes current only when there
    // is none.
    if (!m_current)
        m_current = findings;
}

QAction *ReportEditorMenu::action(Command command) const
{
    // QList::value gives a null pointer for an index outside the list instead of failing.
    return m_actions.value(static_cast<int>(command));
}

void ReportEditorMenu::run(Command command)
{
    // Read once from the QPointer: it is null when no editor was set or the current one was
    // destroyed.
    ReportEditor *editor = m_current;
    switch (command) {
    case Command::StopChoiceSelection:
        for (ReportEditor *target : {m_findings.data(), m_impression.data()}) {
            if (target)
                target->clearChoiceMarkup();
        }
        break;
    case Command::Copy:
        if (editor)
            editor->copy();
        break;
    case Command::Paste:
        if (editor)
            editor->paste();
        break;
    case Command::Cut:
        if (editor)
            editor->cut();
        break;
    case Command::Undo:
        if (editor)
            editor->undo();
        break;
    case Command::SelectAll:
        if (editor)
            editor->selectAll();
        break;
    case Command::Delete:
        // textCursor() returns a copy, but that copy still edits the same document, so the
        // selection is removed from the editor. Without a selection nothing changes.
        if (editor)
            editor->textCursor().removeSelectedText();
        break;
    case Command::CloseInputMethod:
    case Command::ReportFontSize:
        break; // these items do nothing
    default:
        // AddToPhraseLibrary, OpenPhraseLibrary, AddToSymbols, SaveFontAsDefault,
        // ChooseInputMethod and SetBackground reach this branch.
        Q_EMIT commandTriggered(command);
        break;
    }
}

} // namespace sd
