/*
 * Wraps one QSqlQuery under a name. The placeholders are scanned once when the statement is made,
 * values are collected by name through bind*, and exec() checks that both sets match before it
 * touches the database. It then makes sure the connection is usable and rebuilds the query when
 * the connection's generation has changed. Statements with placeholders are prepared once per
 * query and rebound on every run. The readers look up columns by name in the current row.
 */
#include "app/SqlStatement.h"

#include "app/DbConnection.h"
#include "app/SqlDialect.h"

#include <QDir>
#include <QSaveFile>
#include <QSet>
#include <QSqlError>
#include <QSqlRecord>

#include <algorithm>

namespace sd {

SqlStatement::SqlStatement(DbConnection &connection, QString name, QString sql)
    : m_connection(&connection)
    , m_generation(connection.generation())
    , m_name(std::move(name))
    , m_sql(std::move(sql))
    , m_query(connection.database())
    , m_placeholders(placeholders(m_sql))
{
    // Rows are read once, in order, through next(); nothing scrolls back.
    m_query.setForwardOnly(true);
}

QStringList SqlStatement::placeholders(const QString &sql)
{
    QStringList names;
    QSet<QString> seen;
    QChar quote;
    const qsizetype n = sql.size();
    // Text inside '...' or "..." is skipped, so a colon in a literal is no placeholder. A doubled
    // quote closes the literal and opens it again, which keeps the state right. Example: "SELECT
    // a::text FROM t WHERE b = :id AND c = ':x' OR d = :id" gives ["id"].
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c != QLatin1Char(':') || i + 1 >= n)
            continue;
        if (sql.at(i + 1) == QLatin1Char(':')) { // a "::" cast
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
            ++j;
        if (j > i + 1) {
            const QString name = sql.mid(i + 1, j - i - 1);
            if (!seen.contains(name)) {
                seen.insert(name);
                names.append(name);
            }
            // Jumps to the end of the name; the loop's ++i then resumes just after it.
            i = j - 1;
        }
    }
    return names;
}

SqlStatement &SqlStatement::bind(const QString &placeholder, const QVariant &value)
{
    // Binding a name again replaces its value in place, so m_bound keeps one entry per name in
    // first-bind order. Entries are never removed, so the indices held in m_boundAt stay valid.
    if (const auto at = m_boundAt.constFind(placeholder); at != m_boundAt.cend()) {
        m_bound[at.value()].second = value;
        return *this;
    }
    m_boundAt.insert(placeholder, m_bound.size());
    m_bound.append({placeholder, value});
    return *this;
}

SqlStatement &SqlStatement::bindText(const QString &placeholder, const QString &value)
{
    // A null QString binds a typed NULL, while an empty but non-null string binds ''.
    return bind(placeholder, value.isNull() ? SqlDialect::nullText() : QVariant(value));
}

SqlStatement &SqlStatement::bindDate(const QString &placeholder, const QDateTime &value)
{
    return bind(placeholder, SqlDialect::dateValue(value));
}

SqlStatement &SqlStatement::bindBit(const QString &placeholder, bool value)
{
    return bind(placeholder, SqlDialect::bit(value));
}

Error SqlStatement::failure(ErrorCode code, const QString &what) const
{
    return makeError(code, QStringLiteral("%1: %2").arg(m_name, what));
}

Status SqlStatement::exec()
{
    // Unbound placeholders are refused here, before any connection check or database call.
    for (const QString &name : std::as_const(m_placeholders)) {
        if (!m_boundAt.contains(name))
            return failure(ErrorCode::DbStatementRefused, QStringLiteral(":%1 not bound").arg(name));
    }
    // Every placeholder is bound and names are unique on both sides: equal counts mean
    // that nothing bound is missing from the statement.
    if (m_bound.size() != m_placeholders.size()) {
        for (const auto &entry : std::as_const(m_bound)) {
            if (!m_placeholders.contains(entry.first))
                return failure(ErrorCode::DbStatementRefused, QStringLiteral(":%1 is not in the statement").arg(entry.first));
        }
    }
    // ensureUsable() runs before the generation test, so a reopen it performs is caught just
    // below.
    if (Status usable = m_connection->ensureUsable(); !usable)
        return failure(ErrorCode::DbConnectFailed, usable.error().detail);
    if (m_generation != m_connection->generation()) {
        // The connection was opened again since this statement was made or prepared.
        m_query = QSqlQuery(m_connection->database());
        m_query.setForwardOnly(true);
        // Cleared so that prepareAndExec() prepares the new query before binding.
        m_prepared = false;
        m_generation = m_connection->generation();
    }
    m_connection->noteExecution(m_name, m_sql);
    // Without values nothing is prepared: PostgreSQL prepares only data statements, and
    // the schema's DDL has no values to bind.
    const bool ran = m_placeholders.isEmpty() ? m_query.exec(m_sql) : prepareAndExec();
    // Runs whether the statement succeeded or failed, with the outcome passed in.
    m_connection->noteStatement(ran);
    if (!ran) {
        const QSqlError error = m_query.lastError();
        const QString native = error.nativeErrorCode();
        // PostgreSQL 23505, SQLite SQLITE_CONSTRAINT_UNIQUE / _PRIMARYKEY.
        const bool duplicate = native == QLatin1String("23505") || native == QLatin1String("2067")
                               || native == QLatin1String("1555")
                               || error.databaseText().contains(QLatin1String("UNIQUE constraint failed"));
        // Unique-key violations get their own code, so callers can tell a clash from other
        // failures.
        return failure(duplicate ? ErrorCode::DbDuplicateKey : ErrorCode::DbQueryFailed, error.text());
    }
    return {};
}

bool SqlStatement::prepareAndExec()
{
    // The prepare is kept across runs, but the values are bound again every time, so changes made
    // with bind() between runs take effect.
    if (!m_prepared) {
        if (!m_query.prepare(m_sql))
            return false;
        m_prepared = true;
    }
    for (const auto &entry : std::as_const(m_bound))
        m_query.bindValue(QLatin1Char(':') + entry.first, entry.second);
    return m_query.exec();
}

bool SqlStatement::next()
{
    // Gives false on a statement that did not run or returned no rows, instead of asking QSqlQuery
    // to move.
    return m_query.isActive() && m_query.isSelect() && m_query.next();
}

bool SqlStatement::has(const QString &column) const
{
    return m_query.record().indexOf(column) >= 0;
}

QVariant SqlStatement::value(const QString &column) const
{
    // QSqlRecord looks names up without case.
    const int index = m_query.record().indexOf(column);
    if (index < 0)
        return {};
    return m_query.value(index);
}

bool SqlStatement::isNull(const QString &column) const
{
    return value(column).isNull();
}

QString SqlStatement::text(const QString &column) const
{
    const QVariant v = value(column);
    // PostgreSQL returns QDateTime; it is turned into storage text so that text() reads the same
    // as SQLite's stored text.
    if (v.metaType().id() == QMetaType::QDateTime)
        return SqlDialect::dateText(v.toDateTime());
    return v.toString();
}

int SqlStatement::integer(const QString &column, int fallback) const
{
    bool ok = false;
    const int result = value(column).toInt(&ok);
    return ok ? result : fallback;
}

qlonglong SqlStatement::integer64(const QString &column, qlonglong fallback) const
{
    bool ok = false;
    const qlonglong result = value(column).toLongLong(&ok);
    return ok ? result : fallback;
}

double SqlStatement::number(const QString &column) const
{
    return value(column).toDouble();
}

bool SqlStatement::bit(const QString &column) const
{
    const QVariant v = value(column);
    // A text bit counts as true for "1", "true" or "t", ignoring case and surrounding blanks; any
    // other text is false. Other types are true when they are not zero.
    if (v.metaType().id() == QMetaType::QString) {
        const QString t = v.toString().trimmed().toLower();
        return t == QLatin1String("1") || t == QLatin1String("true") || t == QLatin1String("t");
    }
    return v.toInt() != 0;
}

QDateTime SqlStatement::dateTime(const QString &column) const
{
    return SqlDialect::toDateTime(value(column));
}

QStringList SqlStatement::columns() const
{
    QStringList names;
    const QSqlRecord record = m_query.record();
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names;
}

int SqlStatement::rowsAffected() const
{
    return m_query.numRowsAffected();
}

QString SqlStatement::inspectionText() const
{
    QString text = m_sql;
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    for (const auto &[name, value] : m_bound) {
        QString shown;
        // A string is shown as an SQL literal with its quotes doubled, so O'Neil becomes
        // 'O''Neil'; other types are shown as their text.
        if (value.isNull())
            shown = QStringLiteral("NULL");
        else if (value.metaType().id() == QMetaType::QString)
            shown = QLatin1Char('\'') + value.toString().replace(QLatin1Char('\''), QLatin1String("''")) + QLatin1Char('\'');
        else
            shown = value.toString();
        text += QStringLiteral("-- :%1 = %2\n").arg(name, shown);
    }
    return text;
}

Status SqlStatement::writeInspection(const QString &folder, const QString &fileName) const
{
    // The result of mkpath is not checked; a folder that cannot be made shows up as the open
    // failure.
    QDir().mkpath(folder);
    // QSaveFile writes a temporary file and renames it on commit(), so a failed write leaves the
    // earlier file in place.
    QSaveFile file(QDir(folder).filePath(fileName));
    if (!file.open(QIODevice::WriteOnly))
        return makeError(ErrorCode::FileWriteFailed, file.fileName());
    file.write(inspectionText().toUtf8());
    if (!file.commit())
        return makeError(ErrorCode::FileWriteFailed, file.fileName());
    return {};
}

} // namespace sd
