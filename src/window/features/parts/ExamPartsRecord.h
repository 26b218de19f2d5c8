#pragma once

#include "core/Money.h"
#include "records/RecordPart.h"
#include "report/ExamItemsRepository.h"
#include "report/ExamPartSelection.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

class QWidget;

namespace sd {

class CurrentExamination;
class HospitalItemFields;
class PartCatalogue;
class RecordLifecycle;
class RunLog;

// The four examination descriptors and their pick lists.
struct ExamDescriptors
{
    QString category; // exam_dalei, JCDaLei
    QString method;   // exam_Method, jcMethod
    QString route;    // exam_tujing, jcTuJing
    QString itemName; // exam_ItemName, ItemName
    QStringList categories;
    QStringList methods;
    QStringList routes;
    QStringList itemNames;
};

// What the part dialog hands over on "确认".
struct PartChoice
{
    ExamPartSelection selection;
    ExamDescriptors descriptors;
};

// A row of the item list `lv_part`.
struct ExamItemRow
{
    ExamItem item;
    bool ticked = false;
};

// The examination parts' share of the record: the part text (jianchapart, "|" between
// parts), the part count (partnum), the fee (money), the four descriptors (kept in the
// record's JCResult row) and the items of the combined request with their binding to
// this examination (`lv_part`). Confirming the part dialog and ticking items decide
// here; messages go through Messages. The panel renders the state (changed,
// itemsChanged). GUI thread.
class ExamPartsRecord : public QObject, public RecordPart
{
    Q_OBJECT

public:
    struct Services
    {
        CurrentExamination *examination = nullptr;
        PartCatalogue *catalogue = nullptr;      // template database; may be null
        ExamItemsRepository *items = nullptr;    // examination database; may be null
        HospitalItemFields *fields = nullptr;    // the form's hospital fields; may be null
        RunLog *log = nullptr;
        QString sqlFolder;                       // the station's "sql" folder
    };
    // How the item list loads: shown with a record, reloaded after "确认" (neither is a
    // tick change), or applied from the hospital system (items not examined yet may be
    // taken, and the parts follow the ticks).
    enum class ItemLoad { Show, AfterConfirm, Apply };

    ExamPartsRecord(Services services, QObject *parent = nullptr);

    // Joins the record's save and showing.
    void join(RecordLifecycle &lifecycle);

    QString partText() const { return m_partText; }
    int partCount() const { return m_count; }
    Money fee() const { return m_fee; }
    const ExamDescriptors &descriptors() const { return m_descriptors; }
    const QList<ExamItemRow> &items() const { return m_items; }
    // The shown record was created by "新病例(采集+写报告)" and has no parts yet: the
    // part dialog ticks the last combination.
    bool offersLastCombination() const { return m_createdFull && m_partText.trimmed().isEmpty(); }

    // Settings, read where the station reads them.
    void setEasyHisPort(bool on) { m_easyHisPort = on; }
    void setAutoSelectNotExamined(bool on) { m_autoSelect = on; }
    void setDefaultDescriptors(const ExamDescriptors &defaults) { m_defaults = defaults; }

    // "确认" of the part dialog. Nothing ticked: the message, and nothing changes.
    Status confirm(const PartChoice &choice, QWidget *parent = nullptr);
    // The part text typed on the panel.
    void setPartText(const QString &text);
    void setDescriptors(const ExamDescriptors &descriptors);

    // Loads the items of the combined request hbsqdid.
    void loadItems(const QString &hbsqdid, ItemLoad load);
    // The user ticks (ticked true) or unticks row; returns the row's tick afterwards
    // (a declined or failed change keeps the old one).
    bool setItemTicked(int row, bool ticked, QWidget *parent = nullptr);
    // The list timer's work: the parts follow the ticked items (also run by the timer
    // that a tick change starts).
    void applyItemTicks();

    using RecordPart::read;
    using RecordPart::show;
    int holds() const override { return 0; }
    void read(PatientRecord &form) override;
    void show(const PatientRecord &form) override;
    void readColumns(ColumnValues &columns) override;

Q_SIGNALS:
    void changed();
    void itemsChanged();
    // The right-hand panel is to show "模板术语" (after "确认").
    void templateTermsRequested();

private:
    void log(const QString &text);
    void markEdited();
    QString csid() const;

    Services m_services;
    QString m_partText;
    int m_count = 0;
    Money m_fee;
    ExamDescriptors m_descriptors;
    ExamDescriptors m_defaults;
    QList<ExamItemRow> m_items;
    QString m_itemsOf; // the combined id the list shows
    bool m_easyHisPort = false;
    bool m_autoSelect = false;
    bool m_createdFull = false;
    QTimer m_listTimer;
};

} // namespace sd
