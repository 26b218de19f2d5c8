#pragma once

#include <QString>

namespace sd {

// Which number a queue entry brings into an examination record, from the three numbers
// the desk may have entered (门诊号 menzhenhao, 住院号 ZhuYuanHao, 档案号 DanganHao).
// Empty numberClass, number or source: the record keeps what it has.
struct QueueNumberKind
{
    QString numberClass; // "门诊号", "体检号", "住院号"
    QString number;
    QString source; // "门诊", "体检", "住院"
    // No number at all: the record's own patient id becomes the out-patient number.
    bool numberIsRecordPatientId = false;

    static QueueNumberKind decide(const QString &menzhenhao, const QString &zhuYuanHao, const QString &danganHao);
};

} // namespace sd
