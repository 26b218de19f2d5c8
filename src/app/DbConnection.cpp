#include "app/DbConnection.h"

#include "app/SqlStatement.h"

#include <QAtomicInt>
#include <QFileInfo>
#include <QSqlError>

namespace sd {

namespace {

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
    close();
    m_link = link;
    QSqlDatabase db;
    if (link.provider == DbProvider::SQLite) {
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
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return makeError(ErrorCode::DbConnectFailed, detail);
    }
    if (!db.open()) {
        const QString detail = QStringLiteral("%1: %2").arg(link.describe(), db.lastError().text());
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
        return makeError(ErrorCode::DbConnectFailed, detail);
    }
    if (link.provider == DbProvider::SQLite) {
        // Stations on one file wait for each other instead of failing at once.
        SqlStatement pragma(*this, QStringLiteral("pragma"), QStringLiteral("PRAGMA journal_mode=WAL"));
        (void)pragma.exec();
    }
    return {};
}

void DbConnection::close()
{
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
