/*
 * Gates the reviewing-doctor combo box on the report form. It registers the box with
 * ReportControls under a condition that joins the user's right with this object's own switch, and
 * watches the box's label for double-clicks that flip the switch. Each change of the switch calls
 * refresh, so ReportControls evaluates the condition again. The print lock lives in ReportControls
 * and is checked before any toggle.
 */
#include "window/features/reportstates/ReviewingDoctorPicker.h"

#include "app/Station.h"
#include "records/TPatientForm.h"
#include "window/ReportControls.h"

#include <QComboBox>
#include <QEvent>
#include <QLabel>

namespace sd {

ReviewingDoctorPicker::ReviewingDoctorPicker(ReportControls &controls, TPatientForm &form, Station &station,
                                             QObject *parent)
    : QObject(parent)
    , m_controls(controls)
    , m_station(station)
    , m_picker(qobject_cast<QComboBox *>(form.field(QStringLiteral("shenhedoc"))))
    , m_label(form.labelOf(QStringLiteral("shenhedoc")))
{
    if (m_label)
        m_label->installEventFilter(this);
    if (m_picker)
        m_controls.add(m_picker, [this] { return allowed() && m_on; });
}

bool ReviewingDoctorPicker::allowed() const
{
    return m_station.user().B_ChangeSheHeDocNameOnEditEditReport;
}

void ReviewingDoctorPicker::applyUser()
{
    m_on = true;
    m_controls.refresh();
}

void ReviewingDoctorPicker::toggle()
{
    // The toggle follows the right and the print lock: it opens nothing they close.
    if (!allowed() || m_controls.isLocked())
        return;
    m_on = !m_on;
    m_controls.refresh();
}

bool ReviewingDoctorPicker::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true consumes the double-click, so the label never sees it; every other event
    // passes on to the base filter.
    if (watched == m_label && event->type() == QEvent::MouseButtonDblClick) {
        toggle();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace sd
