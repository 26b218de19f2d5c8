#pragma once

#include "core/Result.h"
#include "records/PatientRecord.h"
#include "records/RecordRepository.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <array>

namespace sd {

class ExamFolderGuard;

// The six print-image boxes "img_rpt1".."img_rpt6" (a null image is an empty box).
using PrintImages = std::array<QImage, 6>;

// The images captured into the shown examination, as the save counts and cleans them.
struct CapturedImages
{
    int keptCount = 0;              // "ExFiedInt1": what stays after the save
    QStringList markedForDeletion;  // removed by the same save
};

// A feature's share of the examination record. The record lifecycle reads every part
// when it saves (and compares before leaving a record) and shows every part when a
// record is created, opened or cleared. The part that provides the patient form is read
// first (it gives the whole form); the others add or show their own fields, so the
// order of the others does not matter. Every method has an empty default: a part
// overrides what it holds. GUI thread.
class RecordPart
{
public:
    virtual ~RecordPart() = default;

    // What the part holds; the lifecycle skips a step that no part holds (no form: no
    // form checks; no report texts: the text columns are not written).
    enum Holds { Form = 1, Texts = 2, Images = 4, Format = 8, Captures = 16 };
    virtual int holds() const = 0;
    virtual void read(PatientRecord &form) { (void)form; }
    virtual void show(const PatientRecord &form) { (void)form; }
    // The findings and impression texts.
    virtual void read(ReportTexts &texts) { (void)texts; }
    virtual void show(const ReportTexts &texts) { (void)texts; }
    virtual void read(PrintImages &images) { (void)images; }
    virtual void show(const PrintImages &images) { (void)images; }
    // The chosen report format file name; a shown record's stored `rep_format` (empty
    // for a new record: the default format). The receiver checks the name before use.
    virtual void readReportFormat(QString &format) const { (void)format; }
    virtual void showReportFormat(const QString &stored) { (void)stored; }
    virtual void read(CapturedImages &images) { (void)images; }

    // A part's own columns and files (the measurements): showStored gets the row as
    // opening read it and the record's image folder (empty when it has none); a created
    // record shows an empty row. readColumns adds columns of `patient` to the save's
    // write; writeFiles runs after that write succeeded and writes or removes the part's
    // files of the image folder through guard, logging its own failures.
    virtual void showStored(const StoredRecord &stored, const QString &imageFolder)
    {
        (void)stored;
        (void)imageFolder;
    }
    virtual void readColumns(ColumnValues &columns) { (void)columns; }
    virtual void writeFiles(const ExamFolderGuard &guard) { (void)guard; }

    // A check of the save. Checks run in the order of the save's numbered steps (the
    // step each part gives, not the order of the feature list), after the lifecycle's
    // own checks and before anything is written. A refusal is said through Messages
    // (only the log when autosave is true: no dialogs then) and stops the save.
    virtual int saveCheckStep() const { return 0; } // 0: the part has no check
    virtual Status checkSave(bool autosave)
    {
        (void)autosave;
        return {};
    }
};

} // namespace sd
