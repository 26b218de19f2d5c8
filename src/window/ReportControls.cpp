/*
 * Keeps the list of report controls with their optional conditions, and sets each control's
 * enabled state from the lock flag and its condition. setLocked also records the lock in the
 * command registry's state. ApplyPrintLock hands the decision to an installed rule.
 */
#include "window/ReportControls.h"

#include "window/CommandRegistry.h"

#include <QWidget>

namespace sd {

ReportControls::ReportControls(CommandRegistry &commands, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
{
}

// A null control is ignored. Registering a known control again only replaces or clears its
// condition, and every call applies the current state at once.
void ReportControls::add(QWidget *control, Condition condition)
{
    if (!control)
        return;
    if (!contains(control)) {
        m_controls.append(control);
        // A destroyed control's condition goes with it (its address may be reused).
        connect(control, &QObject::destroyed, this, [this, control] { m_conditions.remove(control); });
    }
    if (condition)
        m_conditions.insert(control, std::move(condition));
    else
        m_conditions.remove(control);
    apply(control);
}

void ReportControls::add(const QList<QWidget *> &controls)
{
    for (QWidget *control : controls)
        add(control);
}

bool ReportControls::contains(const QWidget *control) const
{
    for (const QPointer<QWidget> &known : m_controls)
        if (known == control)
            return true;
    return false;
}

void ReportControls::apply(QWidget *control) const
{
    const auto condition = m_conditions.constFind(control);
    // A control without a condition counts as its condition holding, so only the lock decides its
    // state.
    const bool own = condition == m_conditions.constEnd() || (*condition)();
    control->setEnabled(!m_locked && own);
}

void ReportControls::refresh()
{
    // Destroyed controls leave null QPointers behind. Removing them first keeps apply from
    // dereferencing null.
    m_controls.removeAll(nullptr);
    for (const QPointer<QWidget> &control : std::as_const(m_controls))
        apply(control);
}

void ReportControls::setLocked(bool locked)
{
    m_locked = locked;
    refresh();
    m_commands.update([locked](CommandState &state) { state.reportLocked = locked; });
}

void ReportControls::ApplyPrintLock(const QString &csid)
{
    // With a rule installed nothing here changes the lock; the rule alone decides.
    if (m_rule)
        m_rule(csid);
    else
        setLocked(false);
}

} // namespace sd
