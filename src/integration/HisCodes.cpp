/*
 * Maps the station's number classes and patient sources to the letter codes of the HIS.
 * numberClass only picks a prefix and the number text is kept as given, e.g. 住院号 with 123 gives
 * Z123.
 */
#include "integration/HisCodes.h"

namespace sd {

QString HisCodes::hisNumber(const QString &numberClass, const QString &number)
{
    QString prefix;
    if (numberClass == QStringLiteral("门诊号"))
        prefix = QStringLiteral("M");
    else if (numberClass == QStringLiteral("住院号"))
        prefix = QStringLiteral("Z");
    else if (numberClass == QStringLiteral("体检号"))
        prefix = QStringLiteral("T");
    else if (numberClass == QStringLiteral("就诊卡"))
        prefix = QStringLiteral("C");
    return prefix + number;
}

QString HisCodes::sourceCode(const QString &patientSource)
{
    if (patientSource == QStringLiteral("住院") || patientSource == QStringLiteral("体检"))
        return QStringLiteral("Z");
    return QStringLiteral("M");
}

} // namespace sd
