/*
 * Copies request-form data into a PatientRecord field by field; each function overwrites only the
 * fields it names and leaves the others.
 */
#include "window/features/requestforms/RequestFormFill.h"

#include "integration/HisPatientFile.h"

namespace sd::RequestFormFill {

QString numberClassOf(const QString &source)
{
    // The source is trimmed before matching, so " 住院 " still gives 住院号. Empty or unknown sources,
    // 门诊 included, give 门诊号.
    const QString text = source.trimmed();
    if (text == QStringLiteral("住院"))
        return QStringLiteral("住院号");
    if (text == QStringLiteral("体检"))
        return QStringLiteral("体检号");
    return QStringLiteral("门诊号");
}

void applyPatient(const InterfacePatient &patient, const QDateTime &now, PatientRecord &form)
{
    form.numberClass = numberClassOf(patient.source);
    form.Ris_PatientId = patient.patientId;
    form.name = patient.name;
    form.sex = patient.sex;
    // The same reading of a birth date as the HIS file's.
    form.age = QString::number(HisPatientFile::ageFrom(patient.birthday, now));
    // The unit is always 岁, matching the whole-year age above.
    form.ageunit = QStringLiteral("岁");
    form.number = patient.number;
    form.JZCardNo = patient.visitCard;
    form.patientsource = patient.source;
    form.idCard = patient.idCard;
    form.shebalhao = patient.insurance;
    form.dizhi = patient.address;
    form.telnum = patient.phone;
}

void applyForm(const RequestForm &requestForm, PatientRecord &form)
{
    form.PatientHISnum = requestForm.studyId;
    // applyItem also writes jianchapart, so calling it after applyForm replaces the form's exam
    // name with the item's name.
    form.jianchapart = requestForm.examName;
    form.songjianpart = requestForm.department;
    form.shenqingdoc = requestForm.doctor;
}

void applyItem(const RequestItem &item, PatientRecord &form)
{
    form.HisItemId = item.itemId;
    form.jianchapart = item.itemName;
}

} // namespace sd::RequestFormFill
