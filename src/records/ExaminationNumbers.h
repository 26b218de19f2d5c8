#pragma once

#include "core/Result.h"
#include "records/Tcsno.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace sd {

class DbConnection;
class TSystemParams;

// Draws examination numbers from the rule kept in the settings:
//   prefix + separator + now in the date format + separator + counter.
// The counter is saved to config.xml as soon as a number is drawn, so a crash never
// hands the same number out twice. A number already used by any record (of any date)
// gets "_" + hhmmss, and if that is taken too "_2", "_3" ... The unique index on csid
// settles a race between stations: CreateWithNumber draws again when the insert clashes.
class ExaminationNumbers
{
public:
    static constexpr int maxSuffix = 99;
    static constexpr int maxInsertAttempts = 5;

    ExaminationNumbers(TSystemParams &settings, DbConnection &connection);

    // Reads the rule; a "NO" that is not a number is an error and the rule keeps its
    // defaults.
    Status LoadNumberRule();
    // Writes the rule and saves config.xml.
    Status SaveNumberRule();
    Tcsno &rule() { return m_rule; }

    // The number text for counter value counter at when (no database look-up).
    static QString formatNumber(const Tcsno &rule, const QDateTime &when, int counter);

    // Increases and saves the counter, then returns an unused number.
    Result<QString> NextExaminationNumber(const QDateTime &now = QDateTime::currentDateTime());

    // Draws a number and calls insert with it; a DbDuplicateKey from insert (another
    // station took it meanwhile) draws again, up to maxInsertAttempts.
    Result<QString> CreateWithNumber(const std::function<Status(const QString &csid)> &insert,
                                     const std::function<QDateTime()> &clock = &QDateTime::currentDateTime);

    // "初始化超声号" and the dialog's "重置": counter 0, saved at once.
    Status ResetCounter();

private:
    Result<bool> isTaken(const QString &csid);

    TSystemParams &m_settings;
    DbConnection &m_connection;
    Tcsno m_rule;
};

} // namespace sd
