#pragma once

#include <QString>

namespace sd {

// The codes the hospital's systems expect for the station's kinds.
namespace HisCodes {

// The number the HIS look-up is asked for: "门诊号" "M", "住院号" "Z", "体检号" "T",
// "就诊卡" "C" before the number; "绿色通道" (and anything else) none.
QString hisNumber(const QString &numberClass, const QString &number);

// The source code of the web services: "门诊" "M", "住院" "Z", "体检" "Z" (the HIS
// keeps physical examinations with the in-patients), anything else "M".
QString sourceCode(const QString &patientSource);

} // namespace HisCodes

} // namespace sd
