/*
 * Carries out the report commands that span both rich editors and the two memos. The constructor
 * builds the shared context menu and the format tool bar, and it routes every editor press through
 * onEditorPressed. That keeps two pieces of state: m_current, which the tool bar follows, and
 * m_target, which the selection, font and background commands read. create docks the tool bar and
 * moves it whenever the wiring switches layout. Menu commands reach onMenuCommand, and other
 * features can take further commands with serveMenuCommand. startUp runs once the window is shown
 * and resets the editors' colours, font and word selection.
 */
#include "window/features/editors/ReportEditorCommands.h"

#include "app/Messages.h"
#include "app/Station.h"
#include "window/features/editors/ReportEditorWiring.h"
#include "window/Tmainform.h"
#include "core/StoredPath.h"
#include "report/ReportEditor.h"
#include "report/ReportEditorSettings.h"
#include "report/ReportFormatToolBar.h"
#include "report/SuggestionList.h"
#include "report/EditorKeys.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QBoxLayout>
#include <QColorDialog>
#include <QContextMenuEvent>
#include <QEvent>
#include <QMainWindow>

namespace sd {

namespace {

// Used as the source title for every log entry these commands write.
const QString editorTitle = QStringLiteral("报告编辑器");

// A press in a memo makes the impression editor the menu target.
class MemoPressFilter : public QObject
{
public:
    // The filter is parented to the memo, so it is destroyed together with the memo.
    MemoPressFilter(std::function<void()> pressed, QObject *parent) : QObject(parent), m_pressed(std::move(pressed)) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Both a plain press and a context-menu request count as a press, so a right-click alone
        // is enough to retarget the menu.
        if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::ContextMenu)
            m_pressed();
        // The event is passed on unchanged, so the memo still handles its own clicks and cursor
        // moves.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_pressed;
};

// Shows an information box for success notices, with the given window as parent.
void information(const QString &text, const QString &title, QWidget *parent)
{
    Messages::Request request;
    request.text = text;
    request.title = title;
    request.icon = Messages::Icon::Information;
    Messages::show(request, parent);
}

} // namespace

ReportEditorCommands::ReportEditorCommands(Station &station, ReportEditorWiring &editors, QWidget *window,
                                           QObject *parent)
    : QObject(parent)
    , m_station(station)
    , m_editors(editors)
    , m_window(window)
    , m_chooseColour([](const QColor &initial, QWidget *dialogParent) {
        // QColorDialog::getColor returns an invalid colour on cancel, which setEditorBackground
        // treats as "keep the colour".
        return QColorDialog::getColor(initial, dialogParent, QStringLiteral("颜色"));
    })
{
    m_menu = new ReportEditorMenu(window);
    m_menu->setEditors(editors.findings(), editors.impression());
    // The phrase library editor comes with the phrases feature.
    m_menu->action(ReportEditorMenu::Command::OpenPhraseLibrary)->setEnabled(false);
    // onMenuCommand handles only the built-in commands; a served command reaches its own receiver
    // through a separate connection to the same signal.
    connect(m_menu, &ReportEditorMenu::commandTriggered, this, &ReportEditorCommands::onMenuCommand);

    m_toolBar = new ReportFormatToolBar(window);
    m_inputMethod = m_toolBar->addAction(QStringLiteral("输入法"));
    m_inputMethod->setObjectName(QStringLiteral("InputMethod"));
    // widgetForAction can return null, and the button is named only when one exists.
    if (QWidget *button = m_toolBar->widgetForAction(m_inputMethod)) {
        button->setObjectName(QStringLiteral("TB_InputMethod"));
        button->setAccessibleName(QStringLiteral("输入法"));
    }
    connect(m_inputMethod, &QAction::triggered, this, &ReportEditorCommands::inputMethodRequested);

    // A missing editor is skipped, so it gets neither the menu nor the press tracking.
    for (ReportEditor *editor : {editors.findings(), editors.impression()}) {
        if (!editor)
            continue;
        editor->setContextMenu(m_menu);
        connect(editor, &ReportEditor::pressed, this, &ReportEditorCommands::onEditorPressed);
    }
    // At construction the findings editor is current, which matches the menu target's default of
    // 0.
    setCurrentEditor(editors.findings());
}

ReportEditorCommands::~ReportEditorCommands() = default;

ReportEditorCommands *ReportEditorCommands::create(Tmainform &window, Station &station, ReportEditorWiring &editors)
{
    // The window is both the dialog parent and the QObject parent, so the commands object lives as
    // long as the window.
    auto *commands = new ReportEditorCommands(station, editors, &window, &window);
    ReportFormatToolBar *toolBar = commands->toolBar();
    window.addToolBar(Qt::TopToolBarArea, toolBar);
    // In the report layout the tool bar sits above the editors, in the capture layout in
    // the main tool dock.
    connect(&editors, &ReportEditorWiring::layoutChanged, commands, [&window, &editors, toolBar](bool report) {
        auto *column = editors.reportPage() ? qobject_cast<QBoxLayout *>(editors.reportPage()->layout()) : nullptr;
        // If the report layout is asked for but the page has no box layout, the tool bar stays
        // where it is.
        if (report && column) {
            window.removeToolBar(toolBar);
            // Index 0 puts the tool bar above both editor rows of the report column.
            column->insertWidget(0, toolBar);
        } else if (!report) {
            if (column)
                column->removeWidget(toolBar);
            window.addToolBar(Qt::TopToolBarArea, toolBar);
        }
        toolBar->show();
    });
    // The bool that pasteRequest returns is not used by this connection.
    connect(&window, &Tmainform::textMessage, commands, &ReportEditorCommands::pasteRequest);
    return commands;
}

ReportEditor *ReportEditorCommands::targetEditor() const
{
    // Any target other than 0 selects the impression editor, and either result may be null.
    return m_target == 0 ? m_editors.findings() : m_editors.impression();
}

void ReportEditorCommands::setCurrentEditor(ReportEditor *editor)
{
    m_current = editor;
    m_menu->setCurrentEditor(editor);
    m_toolBar->setEditor(editor);
}

void ReportEditorCommands::onEditorPressed(ReportEditor *editor)
{
    setCurrentEditor(editor);
    // The current editor follows every press, but the target becomes 1 only for the impression
    // role; a null editor or any other role sets 0.
    m_target = editor && editor->role() == ReportEditor::Role::Impression ? 1 : 0;
}

void ReportEditorCommands::attachMemo(QWidget *memo)
{
    if (!memo)
        return;
    // A memo press changes only the menu target and leaves m_current alone, so the tool bar keeps
    // acting on the last pressed rich editor.
    auto *filter = new MemoPressFilter([this] { m_target = 1; }, memo);
    memo->installEventFilter(filter);
    // In a scroll area, mouse presses are delivered to the viewport, so the filter is installed
    // there as well.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(memo))
        area->viewport()->installEventFilter(filter);
    // The custom policy replaces the memo's own menu; exec blocks until the shared menu closes,
    // and the chosen item arrives through commandTriggered.
    memo->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(memo, &QWidget::customContextMenuRequested, this, [this, memo](const QPoint &position) {
        m_target = 1;
        m_menu->exec(memo->mapToGlobal(position));
    });
}

void ReportEditorCommands::startUp()
{
    ApplyEditorColours();
    // Resets the current editor to findings, whatever was pressed before startUp.
    setCurrentEditor(m_editors.findings());
    m_toolBar->refresh();
    ApplyDefaultFont();
    // Every run starts with word selection off: the stored setting is read for the
    // settings dialog's sake only.
    (void)m_station.settings().read(templateKeys().hintSelected);
    setWordSelection(false);
}

void ReportEditorCommands::ApplyEditorColours()
{
    // One read of the settings feeds both editors.
    const ReportEditorSettings::EditorColours colours = ReportEditorSettings::editorColours(m_station.settings());
    if (ReportEditor *findings = m_editors.findings())
        findings->setBackground(colours.findings);
    if (ReportEditor *impression = m_editors.impression())
        impression->setBackground(colours.impression);
}

void ReportEditorCommands::ApplyDefaultFont()
{
    const ReportEditorSettings::EditorFont font = ReportEditorSettings::defaultFont(m_station.settings());
    for (ReportEditor *editor : {m_editors.findings(), m_editors.impression()}) {
        if (editor)
            editor->applyDefaultFont(font);
    }
}

void ReportEditorCommands::setWordSelection(bool on)
{
    // The flag is stored even when neither editor exists.
    m_wordSelection = on;
    for (ReportEditor *editor : {m_editors.findings(), m_editors.impression()}) {
        if (editor)
            editor->setChoiceSelectionEnabled(on);
    }
}

void ReportEditorCommands::onMenuCommand(ReportEditorMenu::Command command)
{
    switch (command) {
    case ReportEditorMenu::Command::AddToPhraseLibrary:
        addSelectionToLibrary(phraseLibraryFile(), QStringLiteral("添加词条到智能词库成功"));
        break;
    case ReportEditorMenu::Command::AddToSymbols:
        addSelectionToLibrary(symbolFile(), QStringLiteral("添加词条到特殊符号成功"));
        break;
    case ReportEditorMenu::Command::SaveFontAsDefault:
        saveSelectionFontAsDefault();
        break;
    case ReportEditorMenu::Command::SetBackground:
        setEditorBackground();
        break;
    case ReportEditorMenu::Command::ChooseInputMethod:
        Q_EMIT inputMethodRequested();
        break;
    // OpenPhraseLibrary and any other item are ignored here; served commands are run by their own
    // connections.
    default:
        break;
    }
}

void ReportEditorCommands::saveSelectionFontAsDefault()
{
    ReportEditor *editor = targetEditor();
    if (!editor)
        return;
    TSystemParams &settings = m_station.settings();
    // The font is written to the settings in memory first; saving then writes it to the settings
    // file.
    ReportEditorSettings::writeDefaultFont(settings, editor->selectionFont());
    // Settings kept only in memory (no config.xml loaded) have nothing to save to.
    if (!settings.fileName().isEmpty()) {
        // If saving fails, the error is logged and shown, and the method returns before the font
        // is reapplied or success is reported.
        if (Status saved = settings.Save(); !saved) {
            m_station.log().error(editorTitle, saved.error().logText());
            Messages::warning(saved.error().userText() + QStringLiteral("\r\n") + saved.error().detail,
                              QStringLiteral("保存默认的字体格式"), m_window);
            return;
        }
    }
    // The default font is reapplied to both editors, not only to the target.
    ApplyDefaultFont();
    information(QStringLiteral("    当前选中的字符已成功保存为默认的字体!重新启动程序生效"),
                QStringLiteral("保存默认的字体格式"), m_window);
}

void ReportEditorCommands::setEditorBackground()
{
    ReportEditor *editor = targetEditor();
    ReportEditor *findings = m_editors.findings();
    ReportEditor *impression = m_editors.impression();
    if (!editor || !findings || !impression)
        return;
    // A missing chooser counts as a cancel.
    const QColor chosen = m_chooseColour ? m_chooseColour(editor->background(), m_window) : QColor();
    if (chosen.isValid())
        editor->setBackground(chosen);
    // Written also after a cancel; config.xml gets them with the next save of the
    // settings document.
    ReportEditorSettings::writeEditorColours(m_station.settings(), {findings->background(), impression->background()});
    // Reapplies from the settings just written, so both editors match the stored pair.
    ApplyEditorColours();
    information(QStringLiteral("    设置编辑器底色成功!"), QStringLiteral("设置"), m_window);
}

void ReportEditorCommands::addSelectionToLibrary(const QString &relativeFile, const QString &successText)
{
    ReportEditor *editor = targetEditor();
    if (!editor)
        return;
    // Qt returns paragraph breaks in the selection as U+2029.
    const QString selection = editor->textCursor().selectedText();
    if (selection.isEmpty()) {
        Messages::information(QStringLiteral("selstring=空"), QStringLiteral("提示"), m_window);
        return;
    }
    // The relative file is resolved against the station folder; a failure is only logged, and the
    // user sees no message.
    const Result<QString> path = StoredPath::toNative(m_station.folder(), relativeFile);
    if (!path) {
        m_station.log().error(editorTitle, path.error().logText());
        return;
    }
    Error error;
    switch (LibraryAppend::append(path.value(), selection, &error)) {
    case LibraryAppend::Outcome::Added:
        Messages::information(successText, QStringLiteral("提示"), m_window);
        break;
    case LibraryAppend::Outcome::Failed:
        m_station.log().error(editorTitle, error.logText());
        Messages::warning(error.userText() + QStringLiteral("\r\n") + error.detail, QStringLiteral("提示"), m_window);
        break;
    // A missing library file is only logged, not shown to the user.
    case LibraryAppend::Outcome::NoLibrary:
        m_station.log().add(editorTitle, QStringLiteral("词库文件不存在: ") + path.value());
        break;
    case LibraryAppend::Outcome::EmptySelection:
        break;
    }
}

bool ReportEditorCommands::pasteRequest(const QString &payload)
{
    // The payload is a zero-terminated text; what follows a NUL is not part of it.
    const QString text = payload.left(payload.indexOf(QChar(0)) < 0 ? payload.size() : payload.indexOf(QChar(0)));
    const QString head = text.left(5);
    // Only the first five characters are compared, so any text that starts with either word is
    // accepted; "tie" gives the head "tie" and is refused.
    if (head != QStringLiteral("tietu") && head != QStringLiteral("tistr"))
        return false;
    ReportEditor *findings = m_editors.findings();
    if (!findings)
        return false;
    m_station.log().add(editorTitle, QStringLiteral("粘贴请求: ") + head);
    // The paste always goes to the findings editor, whatever the current editor or the menu target
    // is.
    findings->pasteAtStart();
    return true;
}

void ReportEditorCommands::serveMenuCommand(ReportEditorMenu::Command command, QObject *receiver,
                                            std::function<void()> run)
{
    // Each call adds another connection, so serving the same command twice runs both callbacks;
    // the connection ends when receiver is destroyed.
    m_menu->action(command)->setEnabled(true);
    connect(m_menu, &ReportEditorMenu::commandTriggered, receiver,
            [command, run = std::move(run)](ReportEditorMenu::Command triggered) {
                if (triggered == command)
                    run();
            });
}

} // namespace sd
