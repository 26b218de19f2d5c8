#pragma once

#include "flow/RequestFormRepository.h"
#include "records/PatientRecord.h"

#include <QDateTime>

namespace sd {

// What a request form puts into the examination record it is bound to.
namespace RequestFormFill {

// The number kind of a patient source: "门诊" → "门诊号", "住院" → "住院号", "体检" →
// "体检号", anything else → "门诊号".
QString numberClassOf(const QString &source);

// From `interface_patient`: number kind and number, PACS patient id, name, sex, age in
// whole years (0 for a missing date, which reads as 1899) with the unit "岁", visit
// card, source, identity card, insurance number, address and phone.
void applyPatient(const InterfacePatient &patient, const QDateTime &now, PatientRecord &form);
// From the form: HIS patient id ← Studyid, exam part ← stuname, requesting department
// and doctor.
void applyForm(const RequestForm &requestForm, PatientRecord &form);
// From an item: HIS item id and exam part.
void applyItem(const RequestItem &item, PatientRecord &form);

} // namespace RequestFormFill

} // namespace sd
