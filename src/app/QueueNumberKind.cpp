/*
 * Chooses the number class, the number and the source from whichever single number of the three,
 * after trimming, is present.
 */
#include "app/QueueNumberKind.h"

namespace sd {

QueueNumberKind QueueNumberKind::decide(const QString &menzhenhao, const QString &zhuYuanHao, const QString &danganHao)
{
    const QString outpatient = menzhenhao.trimmed();
    const QString inpatient = zhuYuanHao.trimmed();
    const QString file = danganHao.trimmed();
    QueueNumberKind kind;
    // Nothing entered: out-patient class and source, with the record's own patient id as the
    // number.
    if (outpatient.isEmpty() && inpatient.isEmpty() && file.isEmpty()) {
        kind.numberClass = QStringLiteral("门诊号");
        kind.source = QStringLiteral("门诊");
        kind.numberIsRecordPatientId = true;
    } else if (outpatient.isEmpty() && inpatient.isEmpty()) {
        kind = {QStringLiteral("体检号"), file, QStringLiteral("体检")};
    } else if (outpatient.isEmpty() && file.isEmpty()) {
        kind = {QStringLiteral("住院号"), inpatient, QStringLiteral("住院")};
    } else if (inpatient.isEmpty() && file.isEmpty()) {
        kind = {QStringLiteral("门诊号"), outpatient, QStringLiteral("门诊")};
    } else if (file.isEmpty()) {
        // Out-patient and in-patient number: the out-patient number, kind and source
        // as they are.
        kind.number = outpatient;
    }
    // Any file number together with another number matches no branch and returns an empty kind,
    // e.g. menzhenhao "M1" with DanganHao "D1", so the record keeps all its values.
    return kind;
}

} // namespace sd
