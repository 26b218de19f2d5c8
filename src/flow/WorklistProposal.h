#pragma once

#include "app/WorklistEntry.h"
#include "records/PatientRecord.h"

#include <QDateTime>
#include <QString>

namespace sd {

// The worklist entry the registration window proposes for the shown examination:
// accession number ← the examination number csid; patient id ← the PACS patient id
// (Ris_PatientId), or csid when that is empty; name ← name; Latin name ← the name in
// lower-case Hanyu Pinyin (empty for an empty name); sex ← worklistSex; birth date ←
// birthDateFromAge of age and its unit ("yyyy-MM-dd", empty when the age is not a
// number); referring physician ← requesting doctor; performing physician ← examining
// doctor; modality "US"; room ← room; no study UID; AE title ← aeTitle
// ("Pacs_workListScu_AE"); examination time ← now.
WorklistEntry proposeWorklistEntry(const PatientRecord &record, const QString &csid, const QString &room,
                                   const QString &aeTitle, const QDateTime &now);

// The Latin name registered for surname when the Latin name box was left empty: the
// name in upper-case Hanyu Pinyin.
QString registeredForename(const QString &forenameBox, const QString &surname);

} // namespace sd
