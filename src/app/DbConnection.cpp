/*
 * Wraps one named Qt SQL connection to SQLite or PostgreSQL and keeps it alive across dropped
 * sessions. open registers and opens the connection and marks it wanted. Before each statement,
 * SqlStatement and DbTransaction call ensureUsable, which probes an idle or failed session and
 * calls reconnect when needed. They report results through noteStatement, which keeps the idle
 * timer deciding whether to probe. Reopening reuses the registered name, counts up the generation
 * and resets the transaction count; close clears the wanted flag so nothing reopens it.
 */
#include "app/DbConnection.h"

#include "app/SqlStatement.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>

namespace sd {

namespace {

// Shared by every DbConnection in the process and atomic, so objects created on different threads
// still get distinct names: "sonodesk-0", "sonodesk-1" and so on.
QAtomicInt connectionCounter;

} // namespace

DbConnection::DbConnection()
    : m_name(QStringLiteral("sonodesk-%1").arg(connectionCounter.fetchAndAddRelaxed(1)))
{
}

DbConnection::~DbConnection()
{
    close();
}

Status DbConnection::open(const DbLink &link, Create create)
{
    // Closing first lets open be called again on the same object: the old registration under
    // m_name is removed before a new one is added under that name.
    close();
    m_link = link;
    QSqlDatabase db;
    if (link.provider == DbProvider::SQLite) {
        // Without this check the SQLite driver would create an empty file at a mistyped path;
        // ":memory:" has no file and is exempt.
        if (create == Create::No && link.dataSource != QLatin1String(":memory:") && !QFileInfo::exists(link.dataSource))
            return makeError(ErrorCode::DbConnectFailed, QStringLiteral("%1: database file not found").arg(link.dataSource));
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        db.setDatabaseName(link.dataSource);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    } else {
        db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(link.dataSource);
        db.setPort(link.port);
        db.setDatabaseName(link.database);
        db.setUserName(link.user);
        if (link.hasLegacyPassword)
            db.setPassword(link.legacyPassword);
        db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=sonodesk"));
    }
    if (!db.isValid()) {
        const QString detail = QStringLiteral("%1: Qt SQL driver missing").arg(link.describe());
        // The local handle is released before removeDatabase, since Qt warns about, and keeps, a
        // connection while a QSqlDatabase copy of it is still alive; close does the same with its
        // inner scope.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return makeError(ErrorCode::DbConnectFailed, detail);
    }
    if (Status opened = openDatabase(db); !opened) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return opened;
    }
    // Set only after a successful open, so a failed open leaves the object unwanted and
    // ensureUsable then does nothing.
    m_wanted = true;
    return {};
}

Status DbConnection::openDatabase(QSqlDatabase &db)
{
    if (!db.open())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("%1: %2").arg(m_link.describe(), db.lastError().text()));
    ++m_generation;
    m_transactions = 0;
    m_lastGood.start();
    if (m_link.provider == DbProvider::SQLite) {
        // Stations on one file wait for each other instead of failing at once.
        QSqlQuery pragma(db);
        (void)pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    }
    return {};
}

Status DbConnection::ensureUsable(Probe probe)
{
    if (!m_wanted || m_transactions > 0)
        return {};
    if (isOpen()) {
        // With the default 1000 ms, a statement that succeeded 400 ms ago skips the probe under
        // WhenIdle, while one 1500 ms ago gets "SELECT 1" first; a zero setting or a failed last
        // statement always probes.
        const bool fresh = m_probeAfterIdleMs > 0 && m_lastGood.isValid() && !m_lastGood.hasExpired(m_probeAfterIdleMs);
        if (probe == Probe::WhenIdle && fresh)
            return {};
        if (this->probe())
            return {};
    }
    // Within 3000 ms (the default) of a failed reconnect, the call fails at once without
    // contacting the server again.
    if (m_retryAfterFailureMs > 0 && m_lastFailedReconnect.isValid() && !m_lastFailedReconnect.hasExpired(m_retryAfterFailureMs))
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("%1: not connected").arg(m_link.describe()));
    return reconnect();
}

Status DbConnection::probe(const QString &sql)
{
    noteExecution(QStringLiteral("probe"), sql);
    QSqlQuery query(database());
    if (!query.exec(sql)) {
        // Invalidating makes the next ensureUsable probe even under WhenIdle.
        m_lastGood.invalidate();
        return makeError(ErrorCode::DbQueryFailed, QStringLiteral("%1: %2").arg(sql, query.lastError().text()));
    }
    m_lastGood.start();
    return {};
}

Status DbConnection::reconnect()
{
    Status outcome;
    const bool sqliteFile = m_link.provider == DbProvider::SQLite && m_link.dataSource != QLatin1String(":memory:");
    if (!m_wanted) {
        outcome = makeError(ErrorCode::DbConnectFailed, QStringLiteral("%1: closed").arg(m_link.describe()));
    } else if (sqliteFile && !QFileInfo::exists(m_link.dataSource)) {
        // Opening would create an empty database in its place.
        database().close();
        outcome = makeError(ErrorCode::DbConnectFailed, QStringLiteral("%1: database file not found").arg(m_link.dataSource));
    } else {
        // The same registered connection is closed and opened: every QSqlDatabase handle
        // of it (the long-lived models too) stays valid and reaches the new session.
        QSqlDatabase db = database();
        db.close();
        if (Status opened = openDatabase(db); !opened)
            outcome = makeError(ErrorCode::DbConnectFailed, opened.error().detail);
    }
    // A Status is true on success: a success clears the retry window, and a failure starts it.
    if (outcome)
        m_lastFailedReconnect.invalidate();
    else
        m_lastFailedReconnect.start();
    if (m_notice)
        m_notice(outcome);
    return outcome;
}

void DbConnection::noteStatement(bool succeeded)
{
    if (succeeded)
        m_lastGood.start();
    else
        m_lastGood.invalidate();
}

void DbConnection::close()
{
    m_wanted = false;
    m_transactions = 0;
    m_lastGood.invalidate();
    if (!QSqlDatabase::contains(m_name))
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_name, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_name);
}

bool DbConnection::isOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

QSqlDatabase DbConnection::database() const
{
    return QSqlDatabase::database(m_name, false);
}

Result<QString> DbConnection::databaseName()
{
    if (m_link.provider == DbProvider::SQLite)
        return QFileInfo(m_link.dataSource).completeBaseName();
    SqlStatement statement(*this, QStringLiteral("databaseName"), QStringLiteral("SELECT current_database() AS name"));
    if (Status run = statement.exec(); !run)
        return run.error();
    if (!statement.next())
        return makeError(ErrorCode::DbNotFound, QStringLiteral("databaseName"));
    return statement.text(QStringLiteral("name"));
}

} // namespace sd
