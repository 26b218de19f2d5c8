#pragma once

#include "core/Result.h"

namespace sd {

class DbConnection;

// A transaction on a connection for the life of the object: begun on construction,
// rolled back on destruction unless commit() succeeded. Check began() first.
class DbTransaction
{
public:
    explicit DbTransaction(DbConnection &connection);
    ~DbTransaction();
    DbTransaction(const DbTransaction &) = delete;
    DbTransaction &operator=(const DbTransaction &) = delete;

    // Failure to begin (detail names the connection).
    const Status &began() const { return m_began; }
    Status commit();
    void rollback();

private:
    DbConnection &m_connection;
    Status m_began;
    bool m_open = false;
};

} // namespace sd
