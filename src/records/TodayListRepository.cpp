#include "records/TodayListRepository.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>

namespace sd {

namespace {

// Words at the top level of a statement (outside literals, quoted names, comments
// and parentheses), upper-cased, and whether anything but white space or comments
// follows the first ";". Enough to tell one SELECT from anything else; the read-only
// transaction is the real guard.
struct StatementShape
{
    QString firstWord;
    QStringList topWords;
    bool moreAfterSemicolon = false;
    bool unterminated = false;
    qsizetype semicolon = -1;
};

StatementShape shapeOf(const QString &sql)
{
    StatementShape shape;
    int depth = 0;
    QString word;
    auto endWord = [&] {
        if (word.isEmpty())
            return;
        if (shape.firstWord.isEmpty())
            shape.firstWord = word.toUpper();
        if (depth == 0)
            shape.topWords.append(word.toUpper());
        word.clear();
    };
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql.at(i);
        if (c.isLetterOrNumber() || c == QLatin1Char('_')) {
            if (shape.semicolon >= 0) {
                shape.moreAfterSemicolon = true;
                return shape;
            }
            word += c;
            continue;
        }
        endWord();
        const QChar next = i + 1 < n ? sql.at(i + 1) : QChar();
        if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
            while (i < n && sql.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
            if (end < 0) {
                shape.unterminated = true;
                return shape;
            }
            i = end + 1;
            continue;
        }
        if (c.isSpace())
            continue;
        if (shape.semicolon >= 0) {
            shape.moreAfterSemicolon = true;
            return shape;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('[') || c == QLatin1Char('`')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            qsizetype j = i + 1;
            for (;;) {
                j = sql.indexOf(close, j);
                if (j < 0) {
                    shape.unterminated = true;
                    return shape;
                }
                // A doubled quote is the quote itself.
                if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                    j += 2;
                    continue;
                }
                break;
            }
            i = j;
            continue;
        }
        if (c == QLatin1Char('('))
            ++depth;
        else if (c == QLatin1Char(')'))
            depth = qMax(0, depth - 1);
        else if (c == QLatin1Char(';'))
            shape.semicolon = i;
    }
    endWord();
    return shape;
}

Error refused(const QString &why, const QString &sql)
{
    return makeError(ErrorCode::DbStatementRefused, QStringLiteral("sql_TodayList: %1: %2").arg(why, sql.simplified().left(200)));
}

Result<TodayListRows> readAll(SqlStatement &statement)
{
    TodayListRows result;
    bool first = true;
    int columns = 0;
    QSqlQuery &query = statement.query();
    while (statement.next()) {
        if (first) {
            result.columns = statement.columns();
            columns = int(result.columns.size());
            first = false;
        }
        QVariantList row;
        row.reserve(columns);
        for (int column = 0; column < columns; ++column)
            row.append(query.value(column));
        result.rows.append(std::move(row));
    }
    if (first)
        result.columns = statement.columns();
    return result;
}

// Runs work in a read-only transaction that is always rolled back; work finishes its
// statements.
template <typename Work>
auto inReadOnly(DbConnection &connection, Work work) -> decltype(work())
{
    DbTransaction transaction(connection, DbTransaction::Mode::ReadOnly);
    if (!transaction.began())
        return transaction.began().error();
    auto result = work();
    transaction.rollback();
    return result;
}

// Executes statement and reads every row (inside a transaction of the caller's).
Result<TodayListRows> execAndRead(SqlStatement &statement)
{
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    Result<TodayListRows> rows = readAll(statement);
    statement.query().finish();
    return rows;
}

// Runs statement in a read-only transaction that is always rolled back.
Result<TodayListRows> runReadOnly(DbConnection &connection, SqlStatement &statement)
{
    return inReadOnly(connection, [&] { return execAndRead(statement); });
}

// The list's conditions after the base statement, without the order.
QString filterClause(const SqlDialect &dialect, const TodayListFilter &filter)
{
    QString sql = filter.allRooms ? QStringLiteral(" WHERE 1=1") : QStringLiteral(" WHERE LastEditRoom = :room");
    // A record not yet printed has DoubleCheck set; printing clears it.
    if (filter.unprintedOnly)
        sql += QStringLiteral(" AND DoubleCheck = 1");
    // Whole days: from the start of `from` to before the start of the day after `to`,
    // so every time of the last day (23:59:59 and fractions) is inside.
    sql += QStringLiteral(" AND ") + SqlDialect::dayRangeCondition(QStringLiteral("LastEditDate"), QStringLiteral("day"));
    if (!filter.name.trimmed().isEmpty())
        sql += QStringLiteral(" AND ") + dialect.likeCondition(QStringLiteral("name"), QStringLiteral("name"));
    return sql;
}

void bindFilter(SqlStatement &statement, const TodayListFilter &filter)
{
    if (!filter.allRooms)
        statement.bindText(QStringLiteral("room"), filter.roomName);
    const auto range = SqlDialect::dayRange(filter.from, filter.to);
    statement.bindText(QStringLiteral("dayFrom"), range.first).bindText(QStringLiteral("dayTo"), range.second);
    if (const QString name = filter.name.trimmed(); !name.isEmpty())
        statement.bindText(QStringLiteral("name"), SqlDialect::likeContains(name));
}

const QString newestFirst = QStringLiteral(" ORDER BY id DESC");

// The field of the rows' "id" column (without case), -1 when absent.
int idColumnOf(const QStringList &columns)
{
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).compare(QLatin1String("id"), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace

TodayListRepository::TodayListRepository(DbConnection &connection, QString sqlFolder)
    : m_connection(connection)
    , m_sqlFolder(std::move(sqlFolder))
{
}

QString TodayListRepository::builtInStatement()
{
    // The stations' long-standing list, written for both back ends (no [name]
    // brackets), with the two room marks added for the grid.
    return QStringLiteral(
        " SELECT csid, name, jianchapart, PrintedCount AS 打印次数,"
        " CASE SQDScaned WHEN 1 THEN '已扫描' WHEN 0 THEN '未扫描' END AS 申请单,"
        " CASE DoubleCheck WHEN 1 THEN '是' WHEN 0 THEN '否' END AS 重复检查,"
        " sex, age, baogaoriqi, workRoomName, id, capReportstatus, WeriteReportStatus FROM patient ");
}

Result<QString> TodayListRepository::checkSiteStatement(const QString &base)
{
    QString sql = base.trimmed();
    const StatementShape shape = shapeOf(sql);
    if (shape.unterminated)
        return refused(QStringLiteral("unterminated quote or comment"), sql);
    if (shape.moreAfterSemicolon)
        return refused(QStringLiteral("more than one statement"), sql);
    if (shape.firstWord != QLatin1String("SELECT") && shape.firstWord != QLatin1String("WITH"))
        return refused(QStringLiteral("not a SELECT"), sql);
    for (const QString &word : shape.topWords) {
        if (word == QLatin1String("INTO") || word == QLatin1String("INSERT") || word == QLatin1String("UPDATE")
            || word == QLatin1String("DELETE") || word == QLatin1String("REPLACE") || word == QLatin1String("MERGE"))
            return refused(QStringLiteral("writing statement (%1)").arg(word), sql);
    }
    if (shape.semicolon >= 0)
        sql.truncate(shape.semicolon);
    // A line break, not a blank: a site statement may end in a "--" comment.
    return sql + QLatin1Char('\n');
}

QString TodayListRepository::quickSearchColumn(QuickSearchKind kind)
{
    switch (kind) {
    case QuickSearchKind::Outpatient:
        return QStringLiteral("menzhennum");
    case QuickSearchKind::Inpatient:
        return QStringLiteral("zhuyuannum");
    case QuickSearchKind::PhysicalExam:
        return QStringLiteral("tijiannum");
    case QuickSearchKind::PatientId:
        return QStringLiteral("ris_patientid");
    }
    return QStringLiteral("menzhennum");
}

Result<TodayListRows> TodayListRepository::search(const QString &base, const TodayListFilter &filter)
{
    Result<QString> checked = checkSiteStatement(base);
    if (!checked)
        return checked.error();
    SqlStatement statement(m_connection, QStringLiteral("Btn_today_Select"),
                           checked.value() + filterClause(m_connection.dialect(), filter) + newestFirst);
    bindFilter(statement, filter);
    if (!m_sqlFolder.isEmpty())
        (void)statement.writeInspection(m_sqlFolder, QStringLiteral("Today1sql.sql"));
    return runReadOnly(m_connection, statement);
}

Result<TodayListKeyed> TodayListRepository::searchKeyed(const QString &base, const TodayListFilter &filter, int firstRows)
{
    Result<QString> checked = checkSiteStatement(base);
    if (!checked)
        return checked.error();
    const QString listed = checked.value() + filterClause(m_connection.dialect(), filter);
    if (!m_sqlFolder.isEmpty()) {
        SqlStatement inspection(m_connection, QStringLiteral("Btn_today_Select"), listed + newestFirst);
        bindFilter(inspection, filter);
        (void)inspection.writeInspection(m_sqlFolder, QStringLiteral("Today1sql.sql"));
    }
    auto whole = [&]() -> Result<TodayListKeyed> {
        SqlStatement statement(m_connection, QStringLiteral("Btn_today_Select"), listed + newestFirst);
        bindFilter(statement, filter);
        Result<TodayListRows> rows = runReadOnly(m_connection, statement);
        if (!rows)
            return rows.error();
        TodayListKeyed result;
        result.first = std::move(rows.value());
        return result;
    };

    // Only the key column of the listed rows: both back ends fold a plain inner
    // statement into the outer one, so its other columns are never computed (SQLite
    // then reads the keys from the room and date index alone). The keys and the first
    // page are read in one transaction.
    SqlStatement keys(m_connection, QStringLiteral("Btn_today_Select_keys"),
                      QStringLiteral("SELECT sd_list.id FROM (\n") + listed + QStringLiteral("\n) AS sd_list ORDER BY sd_list.id DESC"));
    bindFilter(keys, filter);
    Result<TodayListKeyed> keyed = inReadOnly(m_connection, [&]() -> Result<TodayListKeyed> {
        if (Status ran = keys.exec(); !ran)
            return ran.error();
        TodayListKeyed result;
        QSqlQuery &query = keys.query();
        while (keys.next()) {
            bool ok = false;
            const qlonglong id = query.value(0).toLongLong(&ok);
            if (!ok) {
                query.finish();
                return TodayListKeyed();
            }
            result.ids.append(id);
        }
        query.finish();
        if (result.ids.isEmpty())
            return TodayListKeyed();
        Result<TodayListRows> first = readRowsOf(checked.value(), result.ids.mid(0, qMax(0, firstRows)), 0);
        if (!first)
            return first.error();
        // The statement's id column must name the records it selects by: a site
        // statement whose "id" is something else is read whole.
        const int idColumn = idColumnOf(first.value().columns);
        for (qsizetype i = 0; i < first.value().rows.size(); ++i) {
            bool ok = false;
            if (idColumn < 0 || first.value().rows.at(i).value(idColumn).toLongLong(&ok) != result.ids.at(i) || !ok)
                return TodayListKeyed();
        }
        result.keyed = true;
        result.first = std::move(first.value());
        return result;
    });
    // No id column, one that is not an integer, several, or no row: the list is read
    // whole (which also reports a statement that is broken).
    if (!keyed || !keyed.value().keyed)
        return whole();
    return keyed;
}

Result<TodayListRows> TodayListRepository::rowsOf(const QString &base, const QList<qlonglong> &ids, int skip)
{
    Result<QString> checked = checkSiteStatement(base);
    if (!checked)
        return checked.error();
    return inReadOnly(m_connection, [&] { return readRowsOf(checked.value(), ids, skip); });
}

Result<TodayListRows> TodayListRepository::readRowsOf(const QString &checked, const QList<qlonglong> &ids, int skip)
{
    QList<qlonglong> distinct;
    distinct.reserve(ids.size());
    QSet<qlonglong> seen;
    for (const qlonglong id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            distinct.append(id);
        }
    }
    if (distinct.isEmpty())
        distinct.append(-1); // no row has it; the statement still names the columns
    QString in;
    in.reserve(distinct.size() * 6);
    for (qsizetype i = 0; i < distinct.size(); ++i)
        in += (i ? QStringLiteral(", :k") : QStringLiteral(":k")) + QString::number(i);
    SqlStatement statement(m_connection, QStringLiteral("Btn_today_Select_rows"),
                           checked + QStringLiteral(" WHERE id IN (") + in + QLatin1Char(')') + newestFirst);
    for (qsizetype i = 0; i < distinct.size(); ++i)
        statement.bind(QStringLiteral("k") + QString::number(i), distinct.at(i));
    Result<TodayListRows> read = execAndRead(statement);
    if (!read)
        return read.error();

    // Back into the order of ids; the n-th repeat of a key takes the n-th row of it.
    TodayListRows &found = read.value();
    const int idColumn = idColumnOf(found.columns);
    QHash<qlonglong, QList<qsizetype>> rowsOfKey;
    if (idColumn >= 0) {
        for (qsizetype i = 0; i < found.rows.size(); ++i)
            rowsOfKey[found.rows.at(i).value(idColumn).toLongLong()].append(i);
    }
    TodayListRows result;
    result.columns = found.columns;
    result.rows.reserve(ids.size());
    QHash<qlonglong, int> taken;
    if (!ids.isEmpty())
        taken.insert(ids.first(), qMax(0, skip));
    for (const qlonglong id : ids) {
        const int n = taken.value(id);
        taken.insert(id, n + 1);
        const QList<qsizetype> rows = rowsOfKey.value(id);
        if (n < rows.size())
            result.rows.append(std::move(found.rows[rows.at(n)]));
        else
            result.rows.append(QVariantList(found.columns.size()));
    }
    return result;
}

Result<TodayListRows> TodayListRepository::quickSearch(const QString &base, QuickSearchKind kind, const QString &text)
{
    Result<QString> checked = checkSiteStatement(base);
    if (!checked)
        return checked.error();
    SqlStatement statement(m_connection, QStringLiteral("QuickSearch"),
                           checked.value() + QStringLiteral(" WHERE ") + quickSearchColumn(kind)
                               + QStringLiteral(" = :value ORDER BY id DESC"));
    statement.bindText(QStringLiteral("value"), text.trimmed());
    if (!m_sqlFolder.isEmpty())
        (void)statement.writeInspection(m_sqlFolder, QStringLiteral("Today1sql_quick.sql"));
    return runReadOnly(m_connection, statement);
}

} // namespace sd
