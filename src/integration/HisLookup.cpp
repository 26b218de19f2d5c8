/*
 * Runs a HIS look-up from request to answer. lookUp empties the patient file, sends GetMzinfo with
 * a fresh request id and remembers the id with its record in m_pending. lookUpByCard first has the
 * provider read the card, then calls lookUp with that number. When the provider signals
 * patientFileReady, onPatientFileReady matches the id to a pending look-up, checks the record is
 * still shown, reads the file and emits answered or failed. m_pending is kept to maxPending
 * entries, and the id counter m_next only grows.
 */
#include "integration/HisLookup.h"

#include "app/RunLog.h"
#include "integration/HisCodes.h"
#include "integration/HisProvider.h"

namespace sd {

namespace {

const QString &title()
{
    static const QString text = QStringLiteral("HIS接口");
    return text;
}

// Look-ups nobody answered are forgotten beyond this many.
constexpr int maxPending = 16;

} // namespace

HisLookup::HisLookup(HisProvider &provider, QString folder, std::function<qlonglong()> shownRecord, RunLog *log,
                     QObject *parent)
    : QObject(parent)
    , m_provider(&provider)
    , m_folder(std::move(folder))
    , m_shownRecord(std::move(shownRecord))
    , m_log(log)
{
    connect(&provider, &HisProvider::patientFileReady, this, &HisLookup::onPatientFileReady);
}

QString HisLookup::fileName() const
{
    return HisPatientFile::path(m_folder);
}

void HisLookup::log(const QString &text, bool failure) const
{
    if (!m_log)
        return;
    if (failure)
        m_log->error(title(), text);
    else
        m_log->add(title(), text);
}

Status HisLookup::lookUp(qlonglong recordId, const QString &numberClass, const QString &number)
{
    if (!m_provider || !m_provider->isConnected())
        return makeError(ErrorCode::HisBridgeMissing, QStringLiteral("GetMzinfo"));
    // A file that cannot be emptied stops the look-up before anything is sent.
    if (const Status prepared = HisPatientFile::prepare(fileName()); !prepared)
        return prepared;
    // Record 42 with m_next at 7 gives "42-7"; the counter keeps two look-ups of one record apart.
    const QString requestId = QStringLiteral("%1-%2").arg(recordId).arg(m_next++);
    const QString hisNumber = HisCodes::hisNumber(numberClass, number);
    if (const Status sent = m_provider->GetMzinfo(requestId, hisNumber); !sent)
        return sent;
    // Remembered only after the send succeeded. Beyond maxPending the oldest entries go, and an
    // answer for one of them is then dropped as unknown.
    m_pending.append({requestId, recordId});
    while (m_pending.size() > maxPending)
        m_pending.removeFirst();
    log(QStringLiteral("GetMzinfo %1 (%2)").arg(hisNumber, requestId));
    return {};
}

Status HisLookup::lookUpByCard(qlonglong recordId, const QString &numberClass,
                               std::function<void(const QString &)> cardRead)
{
    if (!m_provider || !m_provider->isConnected())
        return makeError(ErrorCode::HisBridgeMissing, QStringLiteral("ReadYBCard"));
    // The card answer comes later, possibly after this object is gone; the guard makes the
    // callback do nothing then.
    QPointer<HisLookup> self(this);
    return m_provider->ReadYBCard([self, recordId, numberClass, cardRead](const Result<QString> &number) {
        if (!self)
            return;
        if (!number) {
            self->log(QStringLiteral("ReadYBCard: ") + number.error().logText(), true);
            Q_EMIT self->failed(number.error());
            return;
        }
        if (self->m_shownRecord() != recordId) {
            self->log(QStringLiteral("ReadYBCard: the card was read after record %1 was left; not used").arg(recordId));
            return;
        }
        self->log(QStringLiteral("ReadYBCard: ") + number.value());
        if (cardRead)
            cardRead(number.value());
        // The outer Status was returned long ago, so a failing look-up here can only be reported
        // through failed().
        if (const Status asked = self->lookUp(recordId, numberClass, number.value()); !asked) {
            self->log(asked.error().logText(), true);
            Q_EMIT self->failed(asked.error());
        }
    });
}

Result<HisPatientData> HisLookup::readFile() const
{
    return HisPatientFile::read(fileName());
}

void HisLookup::onPatientFileReady(const QString &requestId)
{
    // An answer without an id (an older HIS program) belongs to the last look-up.
    qsizetype index = -1;
    // Searched from the newest entry, so an empty id takes the most recent look-up.
    for (qsizetype i = m_pending.size() - 1; i >= 0; --i) {
        if (requestId.isEmpty() || m_pending.at(i).requestId == requestId) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        log(QStringLiteral("1125 for no look-up of this station (%1): dropped").arg(requestId), true);
        return;
    }
    const Pending pending = m_pending.takeAt(index);
    // Older look-ups of the same record are answered by this one.
    m_pending.removeIf([&pending](const Pending &other) { return other.recordId == pending.recordId; });
    // The entry is already removed, so a late answer for a record that was left cannot match a
    // second time.
    if (m_shownRecord() != pending.recordId) {
        log(QStringLiteral("1125 for record %1, which is no longer shown (%2): dropped").arg(pending.recordId).arg(pending.requestId),
            true);
        return;
    }
    const Result<HisPatientData> data = readFile();
    if (!data) {
        log(data.error().logText(), true);
        Q_EMIT failed(data.error());
        return;
    }
    log(QStringLiteral("1125 %1: %2").arg(pending.requestId, data.value().name));
    Q_EMIT answered(pending.recordId, data.value());
}

} // namespace sd
