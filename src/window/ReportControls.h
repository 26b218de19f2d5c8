#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;

namespace sd {

class CommandRegistry;

// The report controls of the main window: what the print lock closes on a printed
// record. Each feature adds its own (the patient form's fields, the print-image boxes,
// the advice and critical-value memos, the report-title picker; later the measurement,
// part and hospital-number controls); the findings and impression editors are not
// report controls. setLocked is applied at the print lock's occasions (creation,
// opening, a user switch, the preview closed, printing) and also sets the commands'
// reportLocked state. Owned by the window.
class ReportControls : public QObject
{
    Q_OBJECT

public:
    explicit ReportControls(CommandRegistry &commands, QObject *parent = nullptr);

    void add(QWidget *control);
    void add(const QList<QWidget *> &controls);
    // Enables (locked false) or disables every report control and records the state.
    void setLocked(bool locked);
    bool isLocked() const { return m_locked; }

private:
    CommandRegistry &m_commands;
    QList<QPointer<QWidget>> m_controls;
    bool m_locked = false;
};

} // namespace sd
