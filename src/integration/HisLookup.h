#pragma once

#include "core/Result.h"
#include "integration/HisPatientFile.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

namespace sd {

class HisProvider;
class RunLog;

// The HIS look-up of the shown examination: it empties "HisPatient.ini", asks the HIS
// for the number and, when the HIS says the file holds the answer, reads it and hands
// it on as answered() for the record that asked. An answer for a record that is no
// longer shown (the user moved on while the HIS was slow), or for no look-up of ours,
// is logged and dropped: it never fills another record. GUI thread.
class HisLookup : public QObject
{
    Q_OBJECT

public:
    // folder: the station folder, where "HisPatient.ini" is; shownRecord: the id of
    // the record the station shows now (0: none).
    HisLookup(HisProvider &provider, QString folder, std::function<qlonglong()> shownRecord, RunLog *log,
              QObject *parent = nullptr);

    // Enter in the number box: the look-up of number (typed) of numberClass for the
    // shown record recordId. HisBridgeMissing when the HIS cannot be reached.
    Status lookUp(qlonglong recordId, const QString &numberClass, const QString &number);
    // Ctrl+Enter and "查询": the insurance card is read first; cardRead gets the number
    // (for the number box) before the look-up of it goes out. A reading that fails, or
    // that comes back after the shown record changed, is logged and ends there.
    Status lookUpByCard(qlonglong recordId, const QString &numberClass, std::function<void(const QString &)> cardRead);

    // "测试HIS消息接口文件": whatever the file holds now.
    Result<HisPatientData> readFile() const;
    QString fileName() const;
    int pendingCount() const { return int(m_pending.size()); }

Q_SIGNALS:
    // The HIS answered the look-up of recordId (still the shown record).
    void answered(qlonglong recordId, const sd::HisPatientData &data);
    // A card reading or an answer failed (already logged); for the user.
    void failed(const sd::Error &error);

private:
    void onPatientFileReady(const QString &requestId);
    void log(const QString &text, bool failure = false) const;

    struct Pending
    {
        QString requestId;
        qlonglong recordId = 0;
    };
    QPointer<HisProvider> m_provider;
    QString m_folder;
    std::function<qlonglong()> m_shownRecord;
    RunLog *m_log = nullptr;
    QList<Pending> m_pending;
    quint64 m_next = 1;
};

} // namespace sd
