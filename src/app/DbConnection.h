#pragma once

#include "app/DbLink.h"
#include "app/SqlDialect.h"
#include "core/Result.h"

#include <QSqlDatabase>
#include <QString>

namespace sd {

// One database connection opened from a link. Each object owns its own Qt connection
// name, removed when it is destroyed. Use on one thread (the GUI thread for the
// station's connections). Every SqlStatement on it must be gone before it is closed.
class DbConnection
{
public:
    enum class Create { No, Yes };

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

private:
    QString m_name;
    DbLink m_link;
};

} // namespace sd
