/*
 * Issues examination numbers from a rule held in m_rule and persisted through the settings.
 * LoadNumberRule fills m_rule. NextExaminationNumber advances and saves the counter, formats a
 * number and probes the patient table for a free variant. CreateWithNumber wraps that in an insert
 * retry loop. Every draw advances the counter, including draws that end in a suffixed number or in
 * an error after the save.
 */
#include "records/ExaminationNumbers.h"

#include "records/RecordKeys.h"

#include "app/DbConnection.h"
#include "app/SqlStatement.h"
#include "app/TSystemParams.h"
#include "core/LegacyDateFormat.h"

namespace sd {

namespace {


} // namespace

ExaminationNumbers::ExaminationNumbers(TSystemParams &settings, DbConnection &connection)
    : m_settings(settings)
    , m_connection(connection)
{
}

Status ExaminationNumbers::LoadNumberRule()
{
    const RecordKeys &keys = recordKeys();
    Tcsno rule;
    rule.prefix = m_settings.read(keys.numberPrefix);
    rule.separator = m_settings.read(keys.numberSeparator);
    rule.dateFormat = m_settings.read(keys.numberDateFormat);
    // Prefix, separator and date format are taken as read. Only the counter can fail, and then
    // m_rule stays as it was.
    const Result<int> counter = m_settings.read(keys.numberCounter);
    if (!counter)
        return counter.error();
    rule.counter = counter.value();
    m_rule = rule;
    return {};
}

Status ExaminationNumbers::SaveNumberRule()
{
    const RecordKeys &keys = recordKeys();
    m_settings.write(keys.numberCounter, m_rule.counter);
    m_settings.write(keys.numberPrefix, m_rule.prefix);
    m_settings.write(keys.numberSeparator, m_rule.separator);
    m_settings.write(keys.numberDateFormat, m_rule.dateFormat);
    return m_settings.Save();
}

QString ExaminationNumbers::formatNumber(const Tcsno &rule, const QDateTime &when, int counter)
{
    return rule.prefix + rule.separator + LegacyDateFormat::format(when, rule.dateFormat) + rule.separator
           + QString::number(counter);
}

Result<bool> ExaminationNumbers::isTaken(const QString &csid)
{
    SqlStatement statement(m_connection, QStringLiteral("NextExaminationNumber"),
                           QStringLiteral("SELECT count(*) AS n FROM patient WHERE csid = :csid"));
    statement.bindText(QStringLiteral("csid"), csid);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // A query that returns no row counts as free.
    return statement.next() && statement.integer(QStringLiteral("n")) > 0;
}

Result<QString> ExaminationNumbers::NextExaminationNumber(const QDateTime &now)
{
    ++m_rule.counter;
    // Saved before the number is used: a crash after this never reissues it.
    if (Status saved = SaveNumberRule(); !saved)
        return saved.error();
    // Example: prefix "cs", separator "-" and counter 41 become counter 42 and give "cs-" + the
    // date text + "-42".
    const QString number = formatNumber(m_rule, now, m_rule.counter);
    Result<bool> taken = isTaken(number);
    if (!taken)
        return taken.error();
    if (!taken.value())
        return number;
    // A clash appends the time of now, e.g. "_093015" at 09:30:15. A further clash tries
    // "_093015_2" up to "_093015_99", so up to 99 more look-ups follow the first; "_1" is never
    // used.
    const QString timed = number + QLatin1Char('_') + now.toString(QStringLiteral("HHmmss"));
    taken = isTaken(timed);
    if (!taken)
        return taken.error();
    if (!taken.value())
        return timed;
    for (int suffix = 2; suffix <= maxSuffix; ++suffix) {
        const QString candidate = timed + QLatin1Char('_') + QString::number(suffix);
        taken = isTaken(candidate);
        if (!taken)
            return taken.error();
        if (!taken.value())
            return candidate;
    }
    return makeError(ErrorCode::DbDuplicateKey, QStringLiteral("NextExaminationNumber: %1 and its suffixes are taken").arg(number));
}

Result<QString> ExaminationNumbers::CreateWithNumber(const std::function<Status(const QString &csid)> &insert,
                                                     const std::function<QDateTime()> &clock)
{
    Error last = makeError(ErrorCode::DbDuplicateKey, QStringLiteral("CreateWithNumber"));
    for (int attempt = 0; attempt < maxInsertAttempts; ++attempt) {
        // The clock is read anew on each attempt, and each attempt draws a new counter value, so
        // five clashes use up five counter values.
        Result<QString> number = NextExaminationNumber(clock());
        if (!number)
            return number.error();
        const Status inserted = insert(number.value());
        if (inserted)
            return number;
        if (inserted.error().code != ErrorCode::DbDuplicateKey)
            return inserted.error();
        last = inserted.error();
    }
    return last;
}

Status ExaminationNumbers::ResetCounter()
{
    m_rule.counter = 0;
    return SaveNumberRule();
}

} // namespace sd
