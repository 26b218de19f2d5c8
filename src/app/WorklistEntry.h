#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

namespace sd {

// One entry of the DICOM worklist (a row of `ExamsScheduled`): what the station
// registers for the ultrasound machines and the worklist service serves them.
struct WorklistEntry
{
    qlonglong eid = 0; // identity; 0 for an entry not stored yet
    QString AccessionNumber;
    QString PatientID;
    QString Surname;  // the name as written (Chinese characters)
    QString Forename; // the name in Latin letters
    QString Sex;      // "M", "F" or "O"
    QString DateOfBirth; // "yyyy-MM-dd", or empty when unknown
    QString ReferringPhysician;
    QString PerformingPhysician;
    QString Modality;
    QDateTime ExamDateAndTime;
    QString ExamRoom;
    QString StudyUID; // empty until the worklist service gives the entry one
    QString AE_Title; // the scanner the entry is meant for

    bool operator==(const WorklistEntry &) const = default;
};

// The text columns of entry by name, in the table's order (without eid and the date).
QList<QPair<QString, QString>> worklistTexts(const WorklistEntry &entry);

// InvalidArgument (naming the column, prefixed with what) when a value is longer than
// its column of `ExamsScheduled`: such an entry is refused, never cut, so that both back
// ends store the same.
Status checkWorklistWidths(const WorklistEntry &entry, const QString &what);

// The one-letter sex of the worklist: "M" for "男" or "M", "F" for "女" or "F" (either
// case, blanks ignored), else "O".
QString worklistSex(const QString &sex);

} // namespace sd
