#pragma once

#include "app/WorklistEntry.h"

#include <QDate>
#include <QDialog>
#include <QList>

#include <functional>

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace sd {

class DbConnection;
class WorklistRegistration;

// "设备登记(WorkList)": the worklist entry of the shown examination in boxes, the day's
// entries of the room in a grid, and "登记" (a new entry from the boxes), "修改" (the
// chosen row takes the boxes' values; disabled until a row is chosen), "删除" (the
// chosen row, after asking), "查询" (the registration date's entries of the room) and
// "退出". Choosing a row shows its values in the boxes. Thin: WorklistRegistration
// decides; the form shows its rows and reports its failures, which leave the boxes as
// they are.
class TRegWorkListForm : public QDialog
{
    Q_OBJECT

public:
    TRegWorkListForm(DbConnection &connection, QWidget *parent = nullptr);
    ~TRegWorkListForm() override;

    // Where "worklist.sql" (the listing statement) is written; empty: nowhere.
    void setInspectionFolder(const QString &folder);
    // The clock ("now" of a registration); the tests set it.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The room box's choices ("Room_filterString" split at ",").
    void setRooms(const QStringList &rooms);
    // Fills the boxes from entry (its time sets the registration date).
    void setEntry(const WorklistEntry &entry);
    // The entry the boxes describe (eid 0, time now, Latin name as typed).
    WorklistEntry entryFromBoxes() const;

    // The buttons.
    void RegClick();    // "登记"
    void ModifyClick(); // "修改"
    void DeleteClick(); // "删除"
    void QueryClick();  // "查询"

    QTableWidget *grid() const { return m_grid; }
    // The rows as listed.
    const QList<WorklistEntry> &rows() const;
    // The row chosen (its eid), 0 when none.
    qlonglong chosenEid() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *line(const QString &name, const QString &caption);
    void showRows();
    void choose(int row);
    void refreshButtons();
    void reportFailure(const Error &error, const QString &what);
    QDate listedDay() const;
    QString listedRoom() const;

    std::unique_ptr<WorklistRegistration> m_registration;
    std::function<QDateTime()> m_clock;

    QLineEdit *m_accession = nullptr;
    QLineEdit *m_patientId = nullptr;
    QLineEdit *m_surname = nullptr;
    QLineEdit *m_forename = nullptr;
    QComboBox *m_sex = nullptr;
    QDateEdit *m_birth = nullptr;
    QLineEdit *m_referring = nullptr;
    QLineEdit *m_performing = nullptr;
    QComboBox *m_modality = nullptr;
    QComboBox *m_room = nullptr;
    QLineEdit *m_studyUid = nullptr;
    QLineEdit *m_aeTitle = nullptr;
    QDateEdit *m_registrationDate = nullptr;
    QTableWidget *m_grid = nullptr;
    QPushButton *m_reg = nullptr;
    QPushButton *m_modify = nullptr;
    QPushButton *m_delete = nullptr;
};

} // namespace sd
