#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace sd {

class DbConnection;

// One named SQL statement on a connection: SQL text with named ":placeholders", every
// value bound by name (nothing is concatenated into the text), typed reads of columns
// by name without case (PostgreSQL returns lower-case names). Failures are Results whose
// detail starts with the statement's name. A placeholder left unbound is refused before
// the statement reaches the database. Before it runs, outside a transaction, the
// connection is checked and reopened when the server dropped it (DbConnection::
// ensureUsable); a connection that cannot be reopened fails with DbConnectFailed.
class SqlStatement
{
public:
    SqlStatement(DbConnection &connection, QString name, QString sql);

    const QString &name() const { return m_name; }
    const QString &sql() const { return m_sql; }

    // name without the leading ":".
    SqlStatement &bind(const QString &placeholder, const QVariant &value);
    SqlStatement &bindText(const QString &placeholder, const QString &value);
    // Bound as "yyyy-MM-dd HH:mm:ss" text; an invalid date binds NULL.
    SqlStatement &bindDate(const QString &placeholder, const QDateTime &value);
    SqlStatement &bindBit(const QString &placeholder, bool value);

    Status exec();
    bool next();

    bool has(const QString &column) const;
    QVariant value(const QString &column) const;
    bool isNull(const QString &column) const;
    QString text(const QString &column) const;
    int integer(const QString &column, int fallback = 0) const;
    qlonglong integer64(const QString &column, qlonglong fallback = 0) const;
    double number(const QString &column) const;
    bool bit(const QString &column) const;
    QDateTime dateTime(const QString &column) const;
    // The row's column names as the back end gives them.
    QStringList columns() const;

    int rowsAffected() const;
    QSqlQuery &query() { return m_query; }

    // The statement and its bound values, as written to the "sql" inspection folder.
    QString inspectionText() const;
    // Writes inspectionText() to folder/fileName (overwriting); failure is only logged
    // by the caller, never stops the statement.
    Status writeInspection(const QString &folder, const QString &fileName) const;

    // The named placeholders of sql in order of first appearance (quoted text skipped).
    static QStringList placeholders(const QString &sql);

private:
    Error failure(ErrorCode code, const QString &what) const;
    bool prepareAndExec();

    DbConnection *m_connection;
    int m_generation;
    QString m_name;
    QString m_sql;
    QSqlQuery m_query;
    QList<QPair<QString, QVariant>> m_bound;
    QHash<QString, qsizetype> m_boundAt; // index into m_bound by name
    QStringList m_placeholders;
    bool m_prepared = false;
};

} // namespace sd
