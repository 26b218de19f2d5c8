#include "records/TodayListRepository.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"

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
    while (statement.next()) {
        if (first) {
            result.columns = statement.columns();
            first = false;
        }
        QVariantList row;
        row.reserve(result.columns.size());
        for (int column = 0; column < result.columns.size(); ++column)
            row.append(statement.query().value(column));
        result.rows.append(std::move(row));
    }
    if (first)
        result.columns = statement.columns();
    return result;
}

// Runs statement in a read-only transaction that is always rolled back.
Result<TodayListRows> runReadOnly(DbConnection &connection, SqlStatement &statement)
{
    DbTransaction transaction(connection, DbTransaction::Mode::ReadOnly);
    if (!transaction.began())
        return transaction.began().error();
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    Result<TodayListRows> rows = readAll(statement);
    statement.query().finish();
    transaction.rollback();
    return rows;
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
    const SqlDialect dialect = m_connection.dialect();
    QString sql = checked.value() + (filter.allRooms ? QStringLiteral(" WHERE 1=1") : QStringLiteral(" WHERE LastEditRoom = :room"));
    // A record not yet printed has DoubleCheck set; printing clears it.
    if (filter.unprintedOnly)
        sql += QStringLiteral(" AND DoubleCheck = 1");
    // Whole days: from the start of `from` to before the start of the day after `to`,
    // so every time of the last day (23:59:59 and fractions) is inside.
    sql += QStringLiteral(" AND ") + SqlDialect::dayRangeCondition(QStringLiteral("LastEditDate"), QStringLiteral("day"));
    const QString name = filter.name.trimmed();
    if (!name.isEmpty())
        sql += QStringLiteral(" AND ") + dialect.likeCondition(QStringLiteral("name"), QStringLiteral("name"));
    sql += QStringLiteral(" ORDER BY id DESC");

    SqlStatement statement(m_connection, QStringLiteral("Btn_today_Select"), sql);
    if (!filter.allRooms)
        statement.bindText(QStringLiteral("room"), filter.roomName);
    const auto range = SqlDialect::dayRange(filter.from, filter.to);
    statement.bindText(QStringLiteral("dayFrom"), range.first).bindText(QStringLiteral("dayTo"), range.second);
    if (!name.isEmpty())
        statement.bindText(QStringLiteral("name"), SqlDialect::likeContains(name));
    if (!m_sqlFolder.isEmpty())
        (void)statement.writeInspection(m_sqlFolder, QStringLiteral("Today1sql.sql"));
    return runReadOnly(m_connection, statement);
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
