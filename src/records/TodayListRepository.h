#pragma once

#include "core/Result.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace sd {

class DbConnection;

// What the today list shows: the room (or every room), the LastEditDate days from..to
// (whole days), records not yet printed only, and part of the name.
struct TodayListFilter
{
    QString roomName;
    QDate from;
    QDate to;
    bool allRooms = false;      // 全部诊室
    bool unprintedOnly = false; // 未打印: DoubleCheck = 1
    QString name;               // 姓名, matched anywhere in `name`
};

// The quick-search types in the order of the picker.
enum class QuickSearchKind { Outpatient, Inpatient, PhysicalExam, PatientId };

// A list result: the statement's column names as the back end gives them and every
// row (fully read; the statement is finished when this exists).
struct TodayListRows
{
    QStringList columns;
    QList<QVariantList> rows;
};

// A list read by its keys: the id of every listed row in list order, and the rows of the
// first ones read in full. Without usable keys (the statement gives no integer "id"
// column that names its rows) the list is read whole instead: keyed is false, ids is
// empty and first holds every row.
struct TodayListKeyed
{
    bool keyed = false;
    QList<qlonglong> ids;
    TodayListRows first; // the rows of ids[0 .. first.rows.size()) when keyed
};

// The statements of the today list. The list's base statement is site configuration
// (dictionary entry "sql_TodayList") or the built-in one; only a single SELECT is
// accepted, and it runs in a read-only transaction that is rolled back (PostgreSQL
// SET TRANSACTION READ ONLY; SQLite PRAGMA query_only in a transaction), so a
// statement that tries to write fails and changes nothing. The filters are bound
// values appended to it. Each run writes its inspection copy to sqlFolder first.
// Use on the connection's thread.
class TodayListRepository
{
public:
    TodayListRepository(DbConnection &connection, QString sqlFolder);

    // The built-in base statement (used when "sql_TodayList" is empty). It also returns
    // the two room marks, which the grid draws.
    static QString builtInStatement();
    // base checked and made ready for the appended conditions: trimmed, one trailing
    // ";" dropped. DbStatementRefused unless it is exactly one SELECT (or WITH ...
    // SELECT) statement: a second statement, a writing statement behind WITH, and
    // SELECT ... INTO are refused.
    static Result<QString> checkSiteStatement(const QString &base);

    static QString quickSearchColumn(QuickSearchKind kind);

    // The list (inspection file "Today1sql.sql"), newest record first.
    Result<TodayListRows> search(const QString &base, const TodayListFilter &filter);
    // The same list by keys (see TodayListKeyed): one statement reads only the ids of
    // every row, newest first, and the rows of the first firstRows of them are read in
    // full. The inspection copy is the list statement, as for search().
    Result<TodayListKeyed> searchKeyed(const QString &base, const TodayListFilter &filter, int firstRows);
    // The rows of ids (a run of a keyed list: newest first, a key repeated only where the
    // statement gives several rows for one record) in the order of ids, read by the base
    // statement. skip: how many rows of ids.first() came before the run. A key the
    // statement no longer gives yields a row of nulls, so that rows never shift.
    Result<TodayListRows> rowsOf(const QString &base, const QList<qlonglong> &ids, int skip = 0);

    // The records whose out-patient, in-patient, physical-examination number or
    // patient id equals text (inspection file "Today1sql_quick.sql"), newest first.
    Result<TodayListRows> quickSearch(const QString &base, QuickSearchKind kind, const QString &text);

private:
    // rowsOf() inside the caller's transaction; checked: the checked base statement.
    Result<TodayListRows> readRowsOf(const QString &checked, const QList<qlonglong> &ids, int skip);

    DbConnection &m_connection;
    QString m_sqlFolder;
};

} // namespace sd
