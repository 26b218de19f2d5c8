#include "app/DbTransaction.h"

#include "app/DbConnection.h"
#include "app/SqlStatement.h"

#include <QSqlError>
#include <QSqlQuery>

namespace sd {

namespace {

// Notes sql on the connection, executes it directly and turns a driver failure into DbQueryFailed
// carrying the statement and the driver's text.
Status run(DbConnection &connection, const QString &sql)
{
    connection.noteExecution(QStringLiteral("transaction"), sql);
    QSqlQuery query(connection.database());
    if (!query.exec(sql))
        return makeError(ErrorCode::DbQueryFailed, QStringLiteral("%1: %2").arg(sql, query.lastError().text()));
    return {};
}

} // namespace

DbTransaction::DbTransaction(DbConnection &connection, Mode mode)
    : m_connection(connection)
{
    // A dropped session is reopened before the transaction, never inside it.
    if (Status usable = m_connection.ensureUsable(); !usable) {
        // The failure stays in m_began with m_open false, so commit() returns it and the
        // destructor's rollback does nothing.
        m_began = usable;
        return;
    }
    QSqlDatabase db = m_connection.database();
    const bool sqlite = m_connection.provider() == DbProvider::SQLite;
    if (sqlite && mode == Mode::Immediate) {
        // QSQLITE's transaction() issues a plain BEGIN; its commit() and rollback() only
        // issue COMMIT and ROLLBACK, so a BEGIN IMMEDIATE of our own pairs with them.
        m_began = run(m_connection, QStringLiteral("BEGIN IMMEDIATE"));
        m_open = m_began.ok();
        m_connection.noteStatement(m_open);
    } else if (db.transaction()) {
        m_open = true;
    } else {
        m_connection.noteStatement(false);
        m_began = makeError(ErrorCode::DbQueryFailed, QStringLiteral("begin transaction: %1").arg(db.lastError().text()));
    }
    if (m_open)
        m_connection.enterTransaction();
    // Default and Immediate are finished here; only a ReadOnly transaction that actually opened
    // goes on to the read-only switch.
    if (!m_open || mode != Mode::ReadOnly)
        return;
    if (sqlite) {
        m_began = run(m_connection, QStringLiteral("PRAGMA query_only = 1"));
        m_queryOnly = m_began.ok();
    } else {
        m_began = run(m_connection, QStringLiteral("SET TRANSACTION READ ONLY"));
    }
    // A read-only transaction whose switch failed is rolled back at once, and began() reports the
    // switch's failure.
    if (!m_began.ok())
        rollback();
}

DbTransaction::~DbTransaction()
{
    rollback();
}

Status DbTransaction::commit()
{
    // Without an open transaction this returns the begin failure if there was one, otherwise a
    // plain error (a second commit, or a commit after rollback).
    if (!m_open)
        return m_began.ok() ? makeError(ErrorCode::DbQueryFailed, QStringLiteral("commit: no open transaction")) : m_began;
    // Reset inside the transaction, before COMMIT, so the connection accepts writes afterwards.
    restoreQueryOnly();
    QSqlDatabase db = m_connection.database();
    if (!db.commit()) {
        const QString text = db.lastError().text();
        m_connection.noteStatement(false);
        // A failed commit still rolls back and leaves the transaction, so the destructor has
        // nothing left to do.
        rollback();
        return makeError(ErrorCode::DbQueryFailed, QStringLiteral("commit: %1").arg(text));
    }
    m_open = false;
    m_connection.leaveTransaction();
    return {};
}

void DbTransaction::rollback()
{
    restoreQueryOnly();
    if (!m_open)
        return;
    // Cleared before the driver's rollback, so a later call (the destructor after an explicit
    // rollback or commit) returns early.
    m_open = false;
    m_connection.leaveTransaction();
    m_connection.database().rollback();
}

Status DbTransaction::lockKey(const QString &key)
{
    if (!m_open)
        return makeError(ErrorCode::DbQueryFailed, QStringLiteral("lockKey: no open transaction"));
    // Only PostgreSQL takes a lock. hashtext maps the key to an integer, so two different keys
    // that hash alike also serialise each other.
    if (m_connection.provider() != DbProvider::PostgreSQL)
        return {};
    SqlStatement lock(m_connection, QStringLiteral("lockKey"), QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(:key))"));
    lock.bindText(QStringLiteral("key"), key);
    return lock.exec();
}

void DbTransaction::restoreQueryOnly()
{
    if (!m_queryOnly)
        return;
    // Cleared first so the reset runs once; its failure is ignored because the transaction is
    // ending anyway.
    m_queryOnly = false;
    // The connection outlives the transaction: later statements on it must write again.
    (void)run(m_connection, QStringLiteral("PRAGMA query_only = 0"));
}

Result<int> runInOwnTransaction(DbConnection &connection, SqlStatement &statement)
{
    DbTransaction transaction(connection);
    if (!transaction.began())
        return transaction.began().error();
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // Read before commit, while the statement still holds the count of the rows it changed.
    const int changed = statement.rowsAffected();
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return changed;
}

} // namespace sd
