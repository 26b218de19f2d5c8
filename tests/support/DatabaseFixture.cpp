/*
 * Gives each test its own database: an SQLite file in a temporary folder, or a PostgreSQL database
 * created through an admin link built from SONODESK_TEST_PG. open() first closes and drops
 * whatever the fixture held before, and the destructor does the same, so PostgreSQL databases do
 * not pile up. dropSession and refuseSessions cut off a connection, or keep new ones out, so that
 * tests can exercise a lost database.
 */
#include "support/DatabaseFixture.h"

#include "app/DbSchema.h"
#include "app/SqlStatement.h"

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

namespace sd::test {

// The server named by SONODESK_TEST_PG, as a link to its maintenance database.
DbLink DatabaseFixture::postgresAdminLink()
{
    DbLink link;
    link.provider = DbProvider::PostgreSQL;
    link.dataSource = QStringLiteral("127.0.0.1");
    link.database = QStringLiteral("postgres");
    link.user = qEnvironmentVariable("USER");
    // Space-separated key=value pairs, for example "host=/tmp port=5433" sets the data source to
    // /tmp and the port to 5433. Parts without '=' and unknown keys are ignored, and values cannot
    // contain spaces.
    const QStringList parts = qEnvironmentVariable("SONODESK_TEST_PG").split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const qsizetype equals = part.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString key = part.left(equals).trimmed();
        const QString value = part.mid(equals + 1).trimmed();
        if (key == QLatin1String("host") || key == QLatin1String("hostaddr"))
            link.dataSource = value;
        else if (key == QLatin1String("port"))
            link.port = value.toInt();
        else if (key == QLatin1String("user"))
            link.user = value;
        else if (key == QLatin1String("dbname"))
            link.database = value;
    }
    return link;
}

// Opens a new admin connection for each statement and returns either the open failure or the
// statement's status.
Status DatabaseFixture::postgresAdminRun(const QString &sql)
{
    DbConnection admin;
    if (Status opened = admin.open(postgresAdminLink()); !opened)
        return opened;
    SqlStatement statement(admin, QStringLiteral("fixture"), sql);
    return statement.exec();
}

namespace {

// Shared by every fixture in the process, so SQLite file names and PostgreSQL database names never
// repeat within a run.
int databaseCounter = 0;

} // namespace

DatabaseFixture::DatabaseFixture() = default;

DatabaseFixture::~DatabaseFixture()
{
    // Closes the test's own connection before its database is dropped.
    m_connection.reset();
    dropDatabase();
}

void DatabaseFixture::addBackendRows()
{
    QTest::addColumn<QString>("backend");
    for (const QString &backend : backends())
        QTest::newRow(qPrintable(backend)) << backend;
}

QString DatabaseFixture::currentBackend()
{
    // A tag such as "postgres/free" gives "postgres"; a tag from addBackendRows has no slash and
    // is returned whole.
    const QString tag = QString::fromUtf8(QTest::currentDataTag());
    return tag.section(QLatin1Char('/'), 0, 0);
}

bool DatabaseFixture::postgresAvailable()
{
    return !qEnvironmentVariable("SONODESK_TEST_PG").isEmpty();
}

bool DatabaseFixture::postgresRequired()
{
    return !qEnvironmentVariable("SONODESK_REQUIRE_PG").isEmpty();
}

Status DatabaseFixture::open(const QString &backend, bool withSchema)
{
    m_connection.reset();
    dropDatabase();
    if (!m_folder.isValid())
        return makeError(ErrorCode::FileWriteFailed, QStringLiteral("temporary folder"));
    if (backend == QLatin1String("sqlite")) {
        m_link = DbLink();
        m_link.provider = DbProvider::SQLite;
        m_link.dataSource = m_folder.filePath(QStringLiteral("test-%1.db").arg(++databaseCounter));
    } else if (backend == QLatin1String("postgres")) {
        // Process id, counter and a random number keep names apart across runs that share one
        // server.
        m_pgDatabase = QStringLiteral("sd_test_%1_%2_%3")
                           .arg(QCoreApplication::applicationPid())
                           .arg(++databaseCounter)
                           .arg(QRandomGenerator::global()->generate() % 1000000);
        if (Status created = postgresAdminRun(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' STRATEGY FILE_COPY").arg(m_pgDatabase));
            !created) {
            // Clearing the name keeps dropDatabase from dropping a database that was never
            // created.
            m_pgDatabase.clear();
            return created;
        }
        m_link = postgresAdminLink();
        m_link.database = m_pgDatabase;
    } else {
        return makeError(ErrorCode::InvalidArgument, backend);
    }
    m_connection = std::make_unique<DbConnection>();
    // Create::Yes is passed so the SQLite file can come into being on first open.
    if (Status opened = m_connection->open(m_link, DbConnection::Create::Yes); !opened)
        return opened;
    if (withSchema) {
        Result<DbSchema::Report> schema = DbSchema::create(*m_connection);
        if (!schema)
            return schema.error();
    }
    return {};
}

Status DatabaseFixture::writeLinkFile(const QString &path) const
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return makeError(ErrorCode::FileWriteFailed, path);
    file.write(DbLinkFile::format(m_link));
    return {};
}

Status DatabaseFixture::dropSession(DbConnection &victim)
{
    // For SQLite, closing the victim's handle is enough to cut the session.
    if (m_link.provider == DbProvider::SQLite) {
        victim.database().close();
        return {};
    }
    // Uses the fixture's own connection to end every other session on the test database, including
    // the victim's, so open() must have succeeded.
    QSqlQuery terminate(m_connection->database());
    if (!terminate.exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                       "WHERE datname = current_database() AND pid <> pg_backend_pid()")))
        return makeError(ErrorCode::DbQueryFailed, terminate.lastError().text());
    return {};
}

Status DatabaseFixture::refuseSessions(DbConnection &victim)
{
    if (m_link.provider == DbProvider::SQLite) {
        victim.database().close();
        // The database file and its -wal and -shm files are deleted, so a reconnect cannot reach
        // the old data.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
            QFile::remove(m_link.dataSource + suffix);
        return {};
    }
    // New connections are refused first, so a terminated session cannot simply reconnect.
    if (Status refused = postgresAdminRun(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(m_pgDatabase)); !refused)
        return refused;
    return dropSession(victim);
}

void DatabaseFixture::dropDatabase()
{
    if (m_pgDatabase.isEmpty())
        return;
    // A failure is only logged, because this also runs from the destructor. The name is then
    // cleared so a second call does nothing.
    const Status dropped = postgresAdminRun(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_pgDatabase));
    if (!dropped)
        qWarning("DatabaseFixture: %s", qPrintable(dropped.error().logText()));
    m_pgDatabase.clear();
}

} // namespace sd::test
