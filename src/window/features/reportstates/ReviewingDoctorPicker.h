#pragma once

#include <QObject>
#include <QPointer>

class QComboBox;
class QLabel;

namespace sd {

class ReportControls;
class Station;
class TPatientForm;

// The reviewing-doctor picker `patient_cs_shenhedoc` ("审核医生"): a report control
// that is enabled only for a user with B_ChangeSheHeDocNameOnEditEditReport, while the
// print lock is open, and while the user has not switched it off: a double-click on
// the label "审核医生" toggles it (for such a user, while unlocked). A new user starts
// with it on. GUI thread; the window owns it.
class ReviewingDoctorPicker : public QObject
{
    Q_OBJECT

public:
    ReviewingDoctorPicker(ReportControls &controls, TPatientForm &form, Station &station, QObject *parent = nullptr);

    // A new user (userSettled): the toggle on again, the right read again.
    void applyUser();
    // The label's double-click.
    void toggle();
    bool isSwitchedOn() const { return m_on; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool allowed() const;

    ReportControls &m_controls;
    Station &m_station;
    QPointer<QComboBox> m_picker;
    QPointer<QLabel> m_label;
    bool m_on = true;
};

} // namespace sd
