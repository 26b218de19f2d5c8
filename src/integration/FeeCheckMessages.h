#pragma once

#include "records/PatientRecord.h"

#include <QString>
#include <QStringList>

namespace sd {

// The texts of the fee-check program "防漏费系统接口", a peer of the station's message
// hub (it takes the place of the window of that title): what the station sends and what
// it does with the program's patient answer ("LouFi#..."). The print permission
// ("YZP#..." out, "YYZ#TRUE"/"YYZ#FALSE" back) is asked by the report preview.
namespace FeeCheckMessages {

const QString &peerName();
// The failure shown when no such peer is connected.
const QString &unreachableText();

// After a new record: "TITLE#" + the main window's caption, then "MAX" (the program
// brings its window to the front) and "UPDATA".
QStringList newRecordTexts(const QString &windowCaption);

// The preview's print-permission request: "YZP#xm_" name "#xb_" sex "#nl_" age "#kdys_"
// requesting doctor.
QString printPermissionRequest(const PatientRecord &form);

// Whether text is the program's patient answer (it starts with "LouFi").
bool isPatientAnswer(const QString &text);

// Applies "LouFi#xm_..#xb_..#nl_..#kdys_..#sfls_..#jcbj_.." to form, field by field in
// the order sent: "xm_" name, "xb_" sex, "nl_" age, "kdy" requesting doctor (the text
// after "kdys_"), "sfls_" the number held, "jcbj_" the class held. After every field the
// number becomes the held number when the class is "zy", and is cleared when the class
// is neither "mz" nor "zy" (so an answer whose class comes last keeps a number only for
// "zy"). Other fields are ignored.
void applyPatientAnswer(const QString &text, PatientRecord &form);

} // namespace FeeCheckMessages

} // namespace sd
