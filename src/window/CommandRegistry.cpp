/*
 * Keeps one enable rule per window command and per declared place, and evaluates them all against
 * a single CommandState. Features declare commands and places, then set or update the state. Each
 * change runs refresh(), which pushes every rule's verdict into the QAction controls and place
 * callbacks, and then emits stateChanged. Extra controls of a command forward their triggers to
 * its first control, so handlers connect only there. An owner pointer can take a command or place
 * out of evaluation once that object is destroyed.
 */
#include "window/CommandRegistry.h"

#include "core/SoftAssert.h"

#include <QAction>

namespace sd {

namespace Rules {

// Each factory returns a fresh lambda over CommandState; callers keep it by value as an
// EnableRule.
EnableRule always()
{
    return [](const CommandState &) { return true; };
}

EnableRule never()
{
    return [](const CommandState &) { return false; };
}

EnableRule recordOpen()
{
    return [](const CommandState &state) { return state.recordOpen; };
}

EnableRule saveOffered()
{
    return [](const CommandState &state) { return state.saveOffered; };
}

// Both flags are needed: an open record that another doctor's rights leave read-only gives false.
EnableRule recordEditable()
{
    return [](const CommandState &state) { return state.recordOpen && state.editingAllowed; };
}

} // namespace Rules

CommandRegistry::CommandRegistry(QObject *parent)
    : QObject(parent)
{
}

CommandRegistry::~CommandRegistry() = default;

// The caption is only used when the id is new; redeclaring keeps the existing text and controls
// and changes only the rule and owner.
QAction *CommandRegistry::declare(const QString &id, const QString &caption, EnableRule rule, const QObject *owner)
{
    auto found = m_commands.find(id);
    if (found != m_commands.end()) {
        found->rule = rule ? std::move(rule) : Rules::always();
        found->owner = owner;
        found->owned = owner != nullptr;
        apply(*found);
        // The pointer may be null if the first QAction was deleted, since controls holds
        // QPointers.
        return found->controls.isEmpty() ? nullptr : found->controls.first().data();
    }
    // The action is parented to the registry, so it lives as long as the registry does and not as
    // long as the feature.
    auto action = new QAction(caption, this);
    action->setObjectName(id);
    Command command;
    command.controls.append(action);
    command.rule = rule ? std::move(rule) : Rules::always();
    command.owner = owner;
    command.owned = owner != nullptr;
    auto inserted = m_commands.insert(id, std::move(command));
    // Mapping the id to itself lets action() resolve a command id the same way as a control name.
    m_controlToId.insert(id, id);
    apply(*inserted);
    return action;
}

QAction *CommandRegistry::addControl(const QString &id, const QString &controlName, const QString &caption)
{
    auto found = m_commands.find(id);
    SD_ASSERT(found != m_commands.end() && !found->controls.isEmpty(), return nullptr);
    QAction *first = found->controls.first();
    auto control = new QAction(caption.isEmpty() ? first->text() : caption, this);
    control->setObjectName(controlName);
    control->setVisible(first->isVisible());
    // The context is first, so the forwarding stops if the first control is destroyed. Handlers
    // from onTriggered run for this control through first->trigger().
    connect(control, &QAction::triggered, first, [first](bool checked) { first->trigger(); Q_UNUSED(checked) });
    found->controls.append(control);
    m_controlToId.insert(controlName, id);
    apply(*found);
    return control;
}

void CommandRegistry::setRule(const QString &id, EnableRule rule)
{
    auto found = m_commands.find(id);
    SD_ASSERT(found != m_commands.end(), return);
    found->rule = rule ? std::move(rule) : Rules::always();
    // Clearing the owner means the new rule runs even after the old owner's object is gone.
    found->owner = nullptr;
    found->owned = false;
    apply(*found);
}

QAction *CommandRegistry::action(const QString &idOrControl) const
{
    // A name that was never registered finds no command, and null is returned.
    const QString id = m_controlToId.value(idOrControl);
    auto found = m_commands.constFind(id);
    if (found == m_commands.cend())
        return nullptr;
    for (const QPointer<QAction> &control : found->controls)
        if (control && control->objectName() == idOrControl)
            return control;
    return nullptr;
}

void CommandRegistry::onTriggered(const QString &id, QObject *context, std::function<void()> handler)
{
    auto found = m_commands.find(id);
    SD_ASSERT(found != m_commands.end() && !found->controls.isEmpty(), return);
    // Connecting only to the first control is enough, because addControl forwards every other
    // control's trigger to it.
    connect(found->controls.first(), &QAction::triggered, context, [handler = std::move(handler)] { handler(); });
}

void CommandRegistry::setVisible(const QString &id, bool visible)
{
    auto found = m_commands.find(id);
    SD_ASSERT(found != m_commands.end(), return);
    for (const QPointer<QAction> &control : found->controls)
        if (control)
            control->setVisible(visible);
    // The rule is applied again after the visibility change, so the enabled state still comes only
    // from the rule.
    apply(*found);
}

void CommandRegistry::setCaption(const QString &id, const QString &caption)
{
    auto found = m_commands.find(id);
    SD_ASSERT(found != m_commands.end(), return);
    for (const QPointer<QAction> &control : found->controls)
        if (control)
            control->setText(caption);
}

void CommandRegistry::setShortcut(const QString &id, const QKeySequence &shortcut)
{
    // One control carries the shortcut: two would make it ambiguous.
    if (QAction *first = action(id))
        first->setShortcut(shortcut);
}

void CommandRegistry::setIcon(const QString &id, const QIcon &icon)
{
    auto found = m_commands.find(id);
    SD_ASSERT(found != m_commands.end(), return);
    for (const QPointer<QAction> &control : found->controls)
        if (control)
            control->setIcon(icon);
}

void CommandRegistry::trigger(const QString &id)
{
    auto found = m_commands.find(id);
    SD_ASSERT(found != m_commands.end() && !found->controls.isEmpty(), return);
    // A disabled first control is not triggered, so programmatic triggers obey the same rule as
    // clicks.
    if (QAction *first = found->controls.first(); first && first->isEnabled())
        first->trigger();
}

bool CommandRegistry::isEnabled(const QString &id) const
{
    auto found = m_commands.constFind(id);
    return found != m_commands.cend() && !found->controls.isEmpty() && found->controls.first()
           && found->controls.first()->isEnabled();
}

void CommandRegistry::setState(const CommandState &state)
{
    // An unchanged state skips refresh and emits no stateChanged signal.
    if (state == m_state)
        return;
    m_state = state;
    refresh();
    // The signal is emitted after refresh, so listeners already see controls in their new enabled
    // state.
    Q_EMIT stateChanged(m_state);
}

void CommandRegistry::update(const std::function<void(CommandState &state)> &change)
{
    // The change works on a copy; if it alters nothing, setState returns early.
    CommandState state = m_state;
    change(state);
    setState(state);
}

void CommandRegistry::declarePlace(const QString &id, std::function<void(bool enabled)> apply, EnableRule rule,
                                   const QObject *owner)
{
    // operator[] creates the place or replaces a previous declaration in full.
    Place &place = m_places[id];
    place.apply = std::move(apply);
    place.rule = rule ? std::move(rule) : Rules::always();
    place.owner = owner;
    place.owned = owner != nullptr;
    // Resetting to -1 forces the next apply to call the new callback even when the verdict equals
    // an earlier one.
    place.applied = -1;
    // The this-> is needed because the parameter named apply hides the member function.
    this->apply(place);
}

void CommandRegistry::refresh()
{
    for (Command &command : m_commands)
        apply(command);
    for (Place &place : m_places)
        apply(place);
}

void CommandRegistry::apply(Place &place)
{
    if (place.owned && !place.owner)
        return; // its feature is gone: the place is left as it is
    const int verdict = place.rule(m_state) ? 1 : 0;
    // Example: a rule that gives true on two refreshes calls apply(true) once; the second call
    // returns here.
    if (verdict == place.applied)
        return;
    place.applied = verdict;
    place.apply(verdict == 1);
}

void CommandRegistry::apply(Command &command)
{
    // When an owned command's owner is gone, && short-circuits, so the rule is not called and
    // every control is disabled.
    const bool enabled = (!command.owned || command.owner) && command.rule(m_state);
    for (const QPointer<QAction> &control : command.controls)
        if (control)
            control->setEnabled(enabled);
}

} // namespace sd
