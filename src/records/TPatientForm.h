#pragma once

#include "records/PatientRecord.h"

#include <QHash>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDateTimeEdit;
class QLabel;
class QLineEdit;
class QScrollArea;

namespace sd {

// The patient form of the tab "病人资料": one control per field of PatientRecord, named
// "patient_cs_" + column. Thin: it shows and returns values, keeps the Enter-key order,
// filters the age key and reports edits; the record lifecycle decides everything else.
class TPatientForm : public QWidget
{
    Q_OBJECT

public:
    explicit TPatientForm(QWidget *parent = nullptr);

    PatientRecord values() const;
    // Shows form without reporting edits.
    void showRecord(const PatientRecord &form);

    // Pick lists.
    void setDepartments(const QStringList &items);
    void setRequestingDoctors(const QStringList &items);
    void setClinicalDiagnoses(const QStringList &items);
    void setAuxiliaryDiagnoses(const QStringList &items);
    void setDeviceModels(const QStringList &items);
    void setUserNames(const QStringList &items);
    // Puts name into the examining-doctor field (an edit of the shown record).
    void setExaminingDoctor(const QString &name);
    void setNumberClassEnabled(bool enabled);
    // The examination-number field: read-only unless number editing is switched on (a
    // double-click on its label toggles it).
    void setNumberEditable(bool editable);
    bool isNumberEditable() const;
    // The "超 声 号:" label, for its pop-up menu.
    QLabel *numberLabel() const { return m_numberLabel; }
    void scrollToTop();

    // The control of a column ("name", "csid" ...), for wiring and tests.
    QWidget *field(const QString &column) const { return m_fields.value(column); }
    // The caption label beside a column's control ("审核医生:" of "shenhedoc"); null
    // for a control without one.
    QLabel *labelOf(const QString &column) const;
    // The fields the print lock closes on a printed record (every patient field of the
    // report; not the examination number, and not the number class, whose picker record
    // creation and opening disable after the lock).
    QList<QWidget *> reportControls() const;
    // The name's button "姓     名:" opens the quick list of earlier examinations when
    // the feature that provides it is present (quickListRequested); otherwise it is a
    // plain, disabled caption.
    void setQuickListOffered(bool offered);
    // The positive flag ("阴性"/"阳性"), as the report preview sets it.
    void setPositiveFlag(const QString &value);

    // Placeholder names that a click into the name field clears.
    static bool isPlaceholderName(const QString &name);

Q_SIGNALS:
    // Any field changed by the user (MarkEdited).
    void edited();
    // The name field was left with name (instant name update).
    void nameEdited(const QString &name);
    // A requesting department was chosen: the doctor list is to be refilled.
    void departmentChosen(const QString &department);
    void reportingDoctorChosen(const QString &name);
    // The number field's label was double-clicked (edit toggle of the number).
    void numberLabelDoubleClicked();
    // The user chose in the positive-flag list (it counts as touched even unchanged).
    void positiveFlagActivated();
    // The name's button was pressed: the quick list of earlier examinations.
    void quickListRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *line(const QString &column, const QString &caption);
    QComboBox *combo(const QString &column, const QString &caption, const QStringList &items, bool editable);
    void focusNext(QWidget *from);

    QScrollArea *m_scroll = nullptr;
    QWidget *m_body = nullptr;
    QHash<QString, QWidget *> m_fields;
    QHash<QWidget *, QWidget *> m_enterOrder;
    QLabel *m_numberLabel = nullptr;
    QWidget *m_nameButton = nullptr;
    QDateTimeEdit *m_date = nullptr;
    QDateEdit *m_lastPeriod = nullptr;
    QCheckBox *m_repeatCheck = nullptr;
    QCheckBox *m_followUp = nullptr;
    PatientRecord m_kept; // values without a control here (memos, ids, parts, fee)
    bool m_showing = false;
};

} // namespace sd
