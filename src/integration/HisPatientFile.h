#pragma once

#include "core/Result.h"
#include "records/PatientRecord.h"

#include <QDateTime>
#include <QString>

namespace sd {

// The patient as the HIS wrote it into "HisPatient.ini" (GBK): section "his" and the
// keys named at each member; "guid" PatientGuid, "sqd" HBsqdid, "fee" SumMoney. Missing
// keys give empty text (itemid "0", SumMoney "0").
struct HisPatientData
{
    QString name;            // name
    QString sex;             // sex
    QString birthDay;        // birthDay
    QString department;      // KDKS
    QString doctor;          // KDYS
    QString diagnosis;       // LCZD
    QString bed;             // BedNo
    QString ward;            // BingQu
    QString phone;           // phone
    QString address;         // Address
    QString insuranceNumber; // YBKH
    QString outPatientNumber;   // MZH
    QString inPatientNumber;    // zyh
    QString examinationNumber;  // tjh
    QString hisPatientId;    // His_pid
    QString hisItemId;       // itemid
    QString pacsPatientId;   // PacsPatientID
    QString idCardNumber;    // idCardNum
    QString examPart;        // KDMC
    QString patientGuid;     // [guid] PatientGuid: the patient's request forms
    QString requestGroupId;  // [sqd] HBsqdid
    QString fee;             // [fee] SumMoney
};

namespace HisPatientFile {

// "HisPatient.ini" in folder.
QString path(const QString &folder);

// Before a look-up the file holds only "[his接口]" (an old answer must not be read as
// the new one). Written atomically.
Status prepare(const QString &fileName);

// Reads the file (a missing file reads as empty values).
Result<HisPatientData> read(const QString &fileName);

// The age in whole years from birthDay to now: calendar years, one less while this
// year's birthday has not come yet. 0 for a missing date (it reads as 1899), a date
// that is not one, or one in the future.
int ageFrom(const QString &birthDay, const QDateTime &now);

// Sets the fields of form that the file fills. The number comes from MZH ("门诊号",
// "就诊卡"), zyh ("住院号") or tjh ("体检号") by the form's number class; with
// "绿色通道" the number keeps what was typed.
void apply(const HisPatientData &data, const QDateTime &now, PatientRecord &form);

} // namespace HisPatientFile

} // namespace sd
