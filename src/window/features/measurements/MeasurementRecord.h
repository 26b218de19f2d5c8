#pragma once

#include "records/RecordPart.h"

#include <QObject>
#include <QPointer>

namespace sd {

class CurrentExamination;
class MeasurementPage;
class RecordLifecycle;
class Station;

// The measurements' share of the examination record: the text `M_ClData` (CeLiang_txt),
// the chosen grid template (CEGridFileName_mod), the Word table (CeLiang_Rtf and
// "CeLiangWord.rtf"), and the grid ("CeLiang.xml", "CeLiang.txt" and CeLiangGrid as
// CSV, the printed picture "CeLiang.jpg" cut to the template's crop rectangle). Showing
// a record may choose a template from its examined parts, but only into an empty
// measurement. GUI thread.
class MeasurementRecord : public QObject, public RecordPart
{
    Q_OBJECT

public:
    MeasurementRecord(MeasurementPage &page, Station &station, QObject *parent = nullptr);

    // Joins the record's save and showing; edits of the page mark the record edited;
    // the examination's confirmed parts (CurrentExamination::confirmParts) reach
    // partsChanged.
    void join(RecordLifecycle &lifecycle, CurrentExamination &examination);

    // The examined parts changed: the automatic choice, which never replaces stored or
    // edited measurements (grid or Word table).
    void partsChanged(const QString &partText);

    using RecordPart::read;
    using RecordPart::show;
    int holds() const override { return 0; }
    void show(const PatientRecord &form) override;
    void showStored(const StoredRecord &stored, const QString &imageFolder) override;
    void readColumns(ColumnValues &columns) override;
    void writeFiles(const ExamFolderGuard &guard) override;

    // The crop rectangle of the save for template name ("/config/" + name, defaults
    // 0, 20, 700, 300); null when cropping is off ("B_useGridjpgCut" false: the whole
    // grid below its heading band).
    QRect cropFor(const QString &templateName) const;

private:
    QPointer<MeasurementPage> m_page;
    Station &m_station;
    QPointer<CurrentExamination> m_examination;
    QString m_partText;
};

} // namespace sd
