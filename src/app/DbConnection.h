#pragma once

#include "app/DbLink.h"
#include "app/SqlDialect.h"
#include "core/Result.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>

#include <algorithm>
#include <functional>

namespace sd {

// One database connection opened from a link. Each object owns its own Qt connection
// name, removed when it is destroyed. Use on one thread (the GUI thread for the
// station's connections). Every SqlStatement on it must be gone before it is closed.
//
// A connection that was opened stays wanted until close(): when the server restarts or
// drops the session, the next statement (SqlStatement::exec, DbTransaction) finds it
// with ensureUsable() and opens it again from the same link, so no action of the station
// runs on a dead session. Each reopening counts up generation(); statements prepared on
// an older generation prepare again.
class DbConnection
{
public:
    enum class Create { No, Yes };
    enum class Probe {
        // Probes only when the last statement is longer ago than probeAfterIdle() or failed.
        WhenIdle,
        Always,
    };
    // After every reconnect attempt: ok, or the failure (DbConnectFailed, detail
    // without secrets). The data module logs it and tells the user.
    using ReconnectNotice = std::function<void(const Status &outcome)>;
    // Told of each statement just before it goes to the server: the statement's name
    // (SqlStatement::name(), "probe" for liveness checks, "transaction" for the
    // statements a DbTransaction runs itself) and its SQL text without values. For tests that count
    // what a use case asks of the database; nothing else sets it.
    using StatementObserver = std::function<void(const QString &name, const QString &sql)>;

    static constexpr int defaultProbeAfterIdleMs = 1000;
    // A failed reconnect is not tried again within this time: a save of many statements
    // against a server that is down fails at once instead of waiting on each one.
    static constexpr int defaultRetryAfterFailureMs = 3000;

    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection &) = delete;
    DbConnection &operator=(const DbConnection &) = delete;

    // Opens link. An SQLite file that does not exist is an error unless create is Yes
    // (sonodesk-admin init-db). A legacy password in the link is used, never logged.
    Status open(const DbLink &link, Create create = Create::No);
    void close();
    bool isOpen() const;

    const DbLink &link() const { return m_link; }
    DbProvider provider() const { return m_link.provider; }
    SqlDialect dialect() const { return SqlDialect(m_link.provider); }
    QSqlDatabase database() const;
    QString connectionName() const { return m_name; }

    // The name of the database: PostgreSQL's current_database(), SQLite's file base name.
    Result<QString> databaseName();

    // The check before a statement: outside a transaction, a wanted connection that is
    // closed, or whose probe ("SELECT 1") fails, is opened again from its link. Inside a
    // transaction nothing is done (the transaction's own statements fail and it rolls
    // back). A connection never opened, or closed by close(), is left alone. Fails with
    // DbConnectFailed when the reconnect fails.
    Status ensureUsable(Probe probe = Probe::WhenIdle);
    // Runs sql (no values) as a liveness check; the failure names the statement.
    Status probe(const QString &sql = QStringLiteral("SELECT 1"));
    // Closes the session and opens it again from the same link (the statements' queries
    // are prepared again). Reports to the notice.
    Status reconnect();
    int generation() const { return m_generation; }

    void setReconnectNotice(ReconnectNotice notice) { m_notice = std::move(notice); }
    void setProbeAfterIdle(int milliseconds) { m_probeAfterIdleMs = milliseconds; }
    void setRetryAfterFailure(int milliseconds) { m_retryAfterFailureMs = milliseconds; }
    // Replaces the observer; an empty one stops observing. Statements run through
    // SqlStatement, probe() and DbTransaction are seen; the data module's list models
    // query the driver directly and are not.
    void setStatementObserver(StatementObserver observer) { m_observer = std::move(observer); }

    // Kept by SqlStatement and DbTransaction.
    void noteStatement(bool succeeded);
    // Before a statement runs: tells the observer, when there is one.
    void noteExecution(const QString &name, const QString &sql) const
    {
        if (m_observer)
            m_observer(name, sql);
    }
    void enterTransaction() { ++m_transactions; }
    void leaveTransaction() { m_transactions = std::max(0, m_transactions - 1); }

private:
    Status openDatabase(QSqlDatabase &db);

    QString m_name;
    DbLink m_link;
    bool m_wanted = false;
    int m_generation = 0;
    int m_transactions = 0;
    int m_probeAfterIdleMs = defaultProbeAfterIdleMs;
    int m_retryAfterFailureMs = defaultRetryAfterFailureMs;
    QElapsedTimer m_lastGood;
    QElapsedTimer m_lastFailedReconnect;
    ReconnectNotice m_notice;
    StatementObserver m_observer;
};

} // namespace sd
