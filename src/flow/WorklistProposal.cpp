/*
 * Builds a proposed worklist entry from a patient record, and picks the Latin name to register.
 * Names and physicians are trimmed, and birth date and sex are derived by helper functions.
 */
#include "flow/WorklistProposal.h"

#include "flow/BirthDate.h"
#include "flow/HanyuPinyin.h"

namespace sd {

WorklistEntry proposeWorklistEntry(const PatientRecord &record, const QString &csid, const QString &room,
                                   const QString &aeTitle, const QDateTime &now)
{
    WorklistEntry entry;
    entry.AccessionNumber = csid;
    // A blank PACS patient id, including one of only spaces, falls back to the examination number.
    entry.PatientID = record.Ris_PatientId.trimmed().isEmpty() ? csid : record.Ris_PatientId.trimmed();
    entry.Surname = record.name.trimmed();
    if (!entry.Surname.isEmpty())
        entry.Forename = HanyuPinyin::fromName(entry.Surname).toLower();
    entry.Sex = worklistSex(record.sex);
    const QDate born = birthDateFromAge(record.age, record.ageunit, now);
    // An invalid date, such as one from an age that is not a number, leaves DateOfBirth empty.
    if (born.isValid())
        entry.DateOfBirth = born.toString(QStringLiteral("yyyy-MM-dd"));
    entry.ReferringPhysician = record.shenqingdoc.trimmed();
    entry.PerformingPhysician = record.jianchadoc.trimmed();
    entry.Modality = QStringLiteral("US");
    entry.ExamRoom = room;
    entry.AE_Title = aeTitle;
    entry.ExamDateAndTime = now;
    return entry;
}

QString registeredForename(const QString &forenameBox, const QString &surname)
{
    const QString typed = forenameBox.trimmed();
    // Text typed in the box, once trimmed, is kept as typed; only a blank box is replaced by the
    // Pinyin of surname.
    return typed.isEmpty() ? HanyuPinyin::fromName(surname) : typed;
}

} // namespace sd
