#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QIcon;
class QKeySequence;

namespace sd {

// What the enable rules of the window's commands read. One copy, in the registry; the
// examination session and the print lock write it, and every rule is evaluated again
// when it changes.
struct CommandState
{
    bool recordOpen = false;    // an examination is shown
    bool unsaved = false;       // it has edits not yet saved
    bool lockedByOther = false; // another station's user holds its lock
    bool reportLocked = false;  // the print lock holds the report controls
    // The examining-doctor check lets the user edit the shown record (another doctor's
    // record without the right is shown read-only).
    bool editingAllowed = true;
    // "保存" is offered: off for a record just created and after printing, on after an
    // edit, a save, an opening, an unlocked print lock and "获取管理权限".
    bool saveOffered = false;

    bool operator==(const CommandState &) const = default;
};

// A command's enable rule: true when its controls are enabled in state.
using EnableRule = std::function<bool(const CommandState &state)>;

namespace Rules {
EnableRule always();
// A command whose feature is not in the build: shown with its caption, never enabled.
EnableRule never();
EnableRule recordOpen();
// "保存": CommandState::saveOffered.
EnableRule saveOffered();
// A record is shown and the user may edit it.
EnableRule recordEditable();
} // namespace Rules

// The window's commands by id. The id is the system's control name and the objectName
// of the command's first control; a command may have more controls (a tool button and a
// menu item with their own names, e.g. "TB_Save" and "N_FileSave"), which share its
// caption, trigger the same handlers and follow the same enable rule. Each command has
// exactly one rule; nothing else enables or disables its controls. Features declare
// the commands they own, connect to them by id and place them in the window's menus
// and tool bars through the actions this gives. GUI thread; the window owns it.
class CommandRegistry : public QObject
{
    Q_OBJECT

public:
    explicit CommandRegistry(QObject *parent = nullptr);
    ~CommandRegistry() override;

    // Declares id with its caption and rule (empty rule: always enabled) and returns its
    // first control. Declaring an id that exists changes its rule and returns the same
    // control (a feature takes over a command the window shows for it). A rule that reads
    // an object's state names it as owner: once the owner is gone the command is disabled
    // and the rule is not called again.
    QAction *declare(const QString &id, const QString &caption, EnableRule rule = {}, const QObject *owner = nullptr);
    // A further control of id named controlName (same handlers and rule; the caption of
    // id unless caption is given).
    QAction *addControl(const QString &id, const QString &controlName, const QString &caption = {});
    void setRule(const QString &id, EnableRule rule);
    // The first control of id (or the control named so); null when unknown.
    QAction *action(const QString &idOrControl) const;
    bool contains(const QString &id) const { return m_commands.contains(id); }
    // Runs handler (while context lives) when any control of id is triggered.
    void onTriggered(const QString &id, QObject *context, std::function<void()> handler);
    // Shows or hides every control of id (settings and rights decide which commands a
    // site offers; a hidden control is also disabled).
    void setVisible(const QString &id, bool visible);
    void setCaption(const QString &id, const QString &caption);
    void setShortcut(const QString &id, const QKeySequence &shortcut);
    void setIcon(const QString &id, const QIcon &icon);
    void trigger(const QString &id);
    bool isEnabled(const QString &id) const;

    // A place of the window that is enabled like a command (a right-panel tab): apply
    // receives the rule's verdict when it changes (a tab disabled again would move the
    // tab bar's selection). Declaring a place again replaces its
    // rule (the feature that owns the place takes it over).
    void declarePlace(const QString &id, std::function<void(bool enabled)> apply, EnableRule rule,
                      const QObject *owner = nullptr);

    const CommandState &state() const { return m_state; }
    // Replaces the state and applies every rule; a changed state is announced.
    void setState(const CommandState &state);
    // Changes part of the state: change(state) on a copy, then setState.
    void update(const std::function<void(CommandState &state)> &change);
    // Applies every rule again (a rule that also reads its feature's own state: the
    // feature calls this when that changes).
    void refresh();

Q_SIGNALS:
    void stateChanged(const sd::CommandState &state);

private:
    struct Command
    {
        QList<QPointer<QAction>> controls;
        EnableRule rule;
        QPointer<const QObject> owner;
        bool owned = false;
    };
    void apply(Command &command);
    struct Place
    {
        std::function<void(bool enabled)> apply;
        EnableRule rule;
        QPointer<const QObject> owner;
        bool owned = false;
        int applied = -1; // the verdict last given to apply (-1: none yet)
    };
    void apply(Place &place);

    QHash<QString, Command> m_commands;
    QHash<QString, Place> m_places;
    QHash<QString, QString> m_controlToId;
    CommandState m_state;
};

} // namespace sd
