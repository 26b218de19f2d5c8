#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;

namespace sd {

class CommandRegistry;

// The report controls: what the print lock closes on a printed record, on the main
// window. A feature registers its own when it builds them (the patient form's fields,
// the print-image boxes, the advice and critical-value memos, the report-title picker,
// the template tree, the measurement controls, and those of features built later);
// registering is how a control declares that the lock applies to it. The findings and
// impression editors are not report controls.
//
// The lock is the session's state: setLocked is applied at the print lock's occasions
// and also sets the commands' reportLocked state. A control registered later takes the
// state at once. A control may name a condition of its own (a right, a toggle); it is
// then enabled only while unlocked AND its condition holds, and its feature calls
// refresh() when the condition changes. Nothing else enables or disables a report
// control. Owned by the window; GUI thread.
class ReportControls : public QObject
{
    Q_OBJECT

public:
    using Condition = std::function<bool()>;
    // The print lock of the record numbered csid: reads its print count and the user's
    // right and locks or unlocks (installed by the printing feature).
    using LockRule = std::function<void(const QString &csid)>;

    explicit ReportControls(CommandRegistry &commands, QObject *parent = nullptr);

    // Registers control (again: replaces its condition) and gives it the lock's state.
    void add(QWidget *control, Condition condition = {});
    void add(const QList<QWidget *> &controls);
    bool contains(const QWidget *control) const;
    // Enables (locked false) or disables every report control and records the state.
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }
    // Applies every control's state again.
    void refresh();

    // The print lock's occasions call this (a record handed over by a registration
    // window, the queue's commands, a record opened from the record search ...).
    // Without an installed rule the controls are unlocked.
    void ApplyPrintLock(const QString &csid);
    void setLockRule(LockRule rule) { m_rule = std::move(rule); }

private:
    void apply(QWidget *control) const;

    CommandRegistry &m_commands;
    QList<QPointer<QWidget>> m_controls;
    QHash<const QWidget *, Condition> m_conditions;
    LockRule m_rule;
    bool m_locked = false;
};

} // namespace sd
