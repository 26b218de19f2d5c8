#pragma once

#include "core/Result.h"

#include <QString>

namespace sd {

class DbConnection;
class SqlStatement;

// A transaction on a connection for the life of the object: begun on construction,
// rolled back on destruction unless commit() succeeded. Check began() first.
class DbTransaction
{
public:
    enum class Mode {
        // The back end's plain BEGIN.
        Default,
        // Takes the write lock at once. SQLite: BEGIN IMMEDIATE, so that two stations
        // that read and then write the same rows are serialised before the read (a
        // plain BEGIN would let both read, then fail or interleave at the write).
        // PostgreSQL: a plain BEGIN; serialise with lockKey() inside the transaction.
        Immediate,
        // Nothing may be written: PostgreSQL SET TRANSACTION READ ONLY; SQLite PRAGMA
        // query_only for the life of the transaction. Used for site-configured SELECT
        // statements; such a transaction is meant to be rolled back.
        ReadOnly,
    };

    explicit DbTransaction(DbConnection &connection, Mode mode = Mode::Default);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    // Failure to begin (detail names the connection).
    const Status &began() const { return m_began; }
    Status commit();
    void rollback();

    // Serialises transactions that name the same key until this one ends: PostgreSQL
    // pg_advisory_xact_lock(hashtext(key)); SQLite needs nothing more than Immediate,
    // which already holds the database's write lock.
    Status lockKey(const QString &key);

private:
    void restoreQueryOnly();

    DbConnection &m_connection;
    Status m_began;
    bool m_open = false;
    bool m_queryOnly = false;
};

// Runs statement (prepared and bound on connection) in a transaction of its own and
// returns the rows it changed; nothing is committed when it fails.
Result<int> runInOwnTransaction(DbConnection &connection, SqlStatement &statement);

} // namespace sd
