/*
 * Runs a fixed set of SQL statements per catalogue kind against the template database; sqlFor
 * picks the set from the Kind given at construction. Each public method first checks that the
 * connection is open. It then builds a SqlStatement from the kind's text, binds values by name and
 * executes it, and any failed step becomes the returned error. Listing classes trims, deduplicates
 * and sorts in code, and entries trims the class on both sides of the comparison. Update and
 * remove use the affected row count to report whether the row still existed.
 */
#include "report/PhraseCatalogue.h"

#include "app/DbConnection.h"
#include "app/SqlStatement.h"

#include <algorithm>

namespace sd {

namespace {

// The statements of one table. Only these fixed texts reach the database; every value
// is bound.
struct CatalogueSql
{
    const char *classes;
    const char *entries;
    const char *insert;
    const char *update;
    const char *remove;
    // idColumn and classColumn name the result columns that entries() reads, because the key and
    // class columns have different names in the two tables.
    const char *idColumn;
    const char *classColumn;
};

const CatalogueSql phraseSql{
    "SELECT DISTINCT c_Class AS cls FROM citiao",
    "SELECT cid, cvalue, c_Class FROM citiao WHERE TRIM(c_Class) = :cls ORDER BY cid",
    "INSERT INTO citiao (cvalue, c_Class) VALUES (:value, :cls)",
    "UPDATE citiao SET cvalue = :value, c_Class = :cls WHERE cid = :id",
    "DELETE FROM citiao WHERE cid = :id",
    "cid",
    "c_Class",
};

const CatalogueSql symbolSql{
    "SELECT DISTINCT t_Class AS cls FROM tsfh",
    "SELECT fid, tname, cvalue, t_Class FROM tsfh WHERE TRIM(t_Class) = :cls ORDER BY fid",
    "INSERT INTO tsfh (tname, cvalue, t_Class) VALUES (:name, :value, :cls)",
    "UPDATE tsfh SET tname = :name, cvalue = :value, t_Class = :cls WHERE fid = :id",
    "DELETE FROM tsfh WHERE fid = :id",
    "fid",
    "t_Class",
};

const CatalogueSql &sqlFor(PhraseCatalogue::Kind kind)
{
    return kind == PhraseCatalogue::Kind::Phrases ? phraseSql : symbolSql;
}

QString text(const char *sql)
{
    return QString::fromUtf8(sql);
}

// Compares whole code points rather than QString's UTF-16 units, so characters outside the Basic
// Multilingual Plane (stored as surrogate pairs) sort after every BMP character. A prefix sorts
// first, e.g. "AB" before "ABC".
bool codePointLess(const QString &a, const QString &b)
{
    const QList<uint> left = a.toUcs4();
    const QList<uint> right = b.toUcs4();
    return std::lexicographical_compare(left.begin(), left.end(), right.begin(), right.end());
}

} // namespace

PhraseCatalogue::PhraseCatalogue(DbConnection &connection, Kind kind)
    : m_connection(connection)
    , m_kind(kind)
{
}

Status PhraseCatalogue::checkOpen() const
{
    if (!m_connection.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("template database is not open"));
    return {};
}

Result<QStringList> PhraseCatalogue::classes()
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement statement(m_connection, QStringLiteral("catalogueClasses"), text(sqlFor(m_kind).classes));
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QStringList classes;
    // The statement's DISTINCT works on the stored text, so "A " and "A" arrive as two rows.
    // Trimming and then checking contains() merges them, and classes made only of blanks are
    // dropped.
    while (statement.next()) {
        const QString name = statement.text(QStringLiteral("cls")).trimmed();
        if (!name.isEmpty() && !classes.contains(name))
            classes.append(name);
    }
    std::sort(classes.begin(), classes.end(), codePointLess);
    return classes;
}

Result<QList<CatalogueEntry>> PhraseCatalogue::entries(const QString &className)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    const CatalogueSql &sql = sqlFor(m_kind);
    SqlStatement statement(m_connection, QStringLiteral("catalogueEntries"), text(sql.entries));
    // The SQL trims the stored class, so trimming the argument too lets " 肝脏" match a row stored
    // as "肝脏  ".
    statement.bindText(QStringLiteral("cls"), className.trimmed());
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QList<CatalogueEntry> entries;
    while (statement.next()) {
        CatalogueEntry entry;
        // The key column is cid or fid depending on the table, while cvalue is common to both.
        entry.id = statement.integer(text(sql.idColumn));
        entry.value = statement.text(QStringLiteral("cvalue"));
        // Only the symbol statement selects tname; for phrases, name stays empty.
        if (m_kind == Kind::Symbols)
            entry.name = statement.text(QStringLiteral("tname"));
        entry.className = statement.text(text(sql.classColumn));
        entries.append(entry);
    }
    return entries;
}

Status PhraseCatalogue::add(const CatalogueEntry &entry)
{
    if (Status open = checkOpen(); !open)
        return open;
    SqlStatement statement(m_connection, QStringLiteral("catalogueAdd"), text(sqlFor(m_kind).insert));
    statement.bindText(QStringLiteral("value"), entry.value);
    statement.bindText(QStringLiteral("cls"), entry.className);
    if (m_kind == Kind::Symbols)
        statement.bindText(QStringLiteral("name"), entry.name);
    return statement.exec();
}

Result<bool> PhraseCatalogue::update(const CatalogueEntry &entry)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement statement(m_connection, QStringLiteral("catalogueUpdate"), text(sqlFor(m_kind).update));
    statement.bindText(QStringLiteral("value"), entry.value);
    statement.bindText(QStringLiteral("cls"), entry.className);
    if (m_kind == Kind::Symbols)
        statement.bindText(QStringLiteral("name"), entry.name);
    statement.bind(QStringLiteral("id"), entry.id);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // A successful statement that touched no row means entry.id no longer exists; this is reported
    // as false, not as an error.
    return statement.rowsAffected() > 0;
}

Result<bool> PhraseCatalogue::remove(int id)
{
    if (Status open = checkOpen(); !open)
        return open.error();
    SqlStatement statement(m_connection, QStringLiteral("catalogueRemove"), text(sqlFor(m_kind).remove));
    statement.bind(QStringLiteral("id"), id);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    // Zero affected rows after a successful delete is false, not an error.
    return statement.rowsAffected() > 0;
}

} // namespace sd
