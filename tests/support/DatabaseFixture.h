#pragma once

#include "app/DbConnection.h"
#include "app/DbLink.h"
#include "core/Result.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace sd::test {

// Runs one database test body on both back ends. The _data() function adds one row per
// back end (tags "sqlite" and "postgres", or "sqlite/<case>" and "postgres/<case>");
// the test function opens a fresh database for its row with SD_OPEN_DATABASE:
//   SQLite: a new file in a temporary folder;
//   PostgreSQL: CREATE DATABASE sd_test_<pid>_<n>_<random> on the server that
//   SONODESK_TEST_PG names (a libpq "key=value" string), dropped when the fixture ends.
// Without SONODESK_TEST_PG the PostgreSQL rows are skipped, unless SONODESK_REQUIRE_PG is
// set (scripts/test sets it), in which case they fail.
class DatabaseFixture
{
public:
    DatabaseFixture();
    ~DatabaseFixture();
    DatabaseFixture(const DatabaseFixture &) = delete;
    DatabaseFixture &operator=(const DatabaseFixture &) = delete;

    static QStringList backends() { return {QStringLiteral("sqlite"), QStringLiteral("postgres")}; }
    // Adds the column "backend" and one row per back end.
    static void addBackendRows();
    // The back end of the current data row (the tag up to the first "/").
    static QString currentBackend();
    static bool postgresAvailable();
    static bool postgresRequired();
    // The server named by SONODESK_TEST_PG, as a link to its maintenance database, and a
    // statement run there (CREATE/DROP DATABASE). Also used by the benchmarks.
    static DbLink postgresAdminLink();
    static Status postgresAdminRun(const QString &sql);

    // Creates a fresh database for backend ("sqlite" or "postgres") and opens
    // connection() on it; withSchema runs the schema creation.
    Status open(const QString &backend, bool withSchema = true);

    DbConnection &connection() { return *m_connection; }
    // A link that opens the same database (for code that opens its own connections).
    const DbLink &link() const { return m_link; }
    // Writes a link file for link() to path.
    Status writeLinkFile(const QString &path) const;
    // A writable scratch folder for the test (station folders, link files).
    QString folder() const { return m_folder.path(); }

    // The server drops victim's session, as a server restart does: PostgreSQL ends every
    // other session on this database; SQLite closes victim's handle. connection() stays.
    Status dropSession(DbConnection &victim);
    // As dropSession, and no new session can be opened afterwards (the server is gone):
    // PostgreSQL refuses connections to this database; SQLite's file is removed.
    Status refuseSessions(DbConnection &victim);

private:
    void dropDatabase();

    QTemporaryDir m_folder;
    std::unique_ptr<DbConnection> m_connection;
    DbLink m_link;
    QString m_pgDatabase;
};

} // namespace sd::test

// Opens a fresh database for the current row, or skips/fails the PostgreSQL row.
#define SD_OPEN_DATABASE(fixture, withSchema)                                                         \
    do {                                                                                              \
        const QString sdBackend = sd::test::DatabaseFixture::currentBackend();                        \
        if (sdBackend == QLatin1String("postgres") && !sd::test::DatabaseFixture::postgresAvailable()) { \
            if (sd::test::DatabaseFixture::postgresRequired())                                        \
                QFAIL("SONODESK_TEST_PG is not set but SONODESK_REQUIRE_PG demands PostgreSQL");      \
            QSKIP("SONODESK_TEST_PG is not set: PostgreSQL row skipped");                             \
        }                                                                                             \
        const sd::Status sdOpened = (fixture).open(sdBackend, withSchema);                            \
        QVERIFY2(sdOpened.ok(), qPrintable(sdOpened.error().logText()));                              \
    } while (false)
