#pragma once

#include "app/WorklistEntry.h"

#include <QDate>
#include <QString>

#include "dcmtk/config/osconfig.h" // first of DCMTK's headers

#include "dcmtk/dcmdata/dcdatset.h"

#include <memory>

namespace sd::WorklistAnswer {

// The examination days a worklist query asks for (Scheduled Procedure Step Start Date
// of its step: "YYYYMMDD", "YYYYMMDD-YYYYMMDD", "-YYYYMMDD", "YYYYMMDD-"); an invalid
// end is open. ok is false for a date the service cannot read (it then answers with a
// failure rather than with every entry).
struct DayRange
{
    QDate first;
    QDate last;
    bool ok = true;
};
DayRange requestedDays(DcmItem &request);

// Whether entry answers the query request: patient name (the Latin form, the Chinese
// form or the whole value), patient id, accession number and sex, and of the scheduled
// step modality, station AE title and start date. An empty key matches everything;
// "*" and "?" are wildcards; letters match without regard to case.
bool matches(const WorklistEntry &entry, DcmItem &request);

// The answer for entry: every key of request (and of its scheduled step) with the
// entry's value, empty where the entry has none. The patient name is the Latin form,
// followed by "=" and the Chinese form when there is one; a value outside ASCII makes
// the answer's character set "ISO_IR 192" (UTF-8).
std::unique_ptr<DcmDataset> build(const WorklistEntry &entry, DcmItem &request);

// Whether a DICOM pattern ("*", "?" wildcards) matches text, without regard to case.
bool wildcardMatch(const QString &pattern, const QString &text);

} // namespace sd::WorklistAnswer
