#include "window/ReportControls.h"

#include "window/CommandRegistry.h"

#include <QWidget>

namespace sd {

ReportControls::ReportControls(CommandRegistry &commands, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
{
}

void ReportControls::add(QWidget *control)
{
    if (control && !m_controls.contains(control))
        m_controls.append(control);
}

void ReportControls::add(const QList<QWidget *> &controls)
{
    for (QWidget *control : controls)
        add(control);
}

void ReportControls::setLocked(bool locked)
{
    m_locked = locked;
    for (const QPointer<QWidget> &control : m_controls)
        if (control)
            control->setEnabled(!locked);
    m_commands.update([locked](CommandState &state) { state.reportLocked = locked; });
}

} // namespace sd
