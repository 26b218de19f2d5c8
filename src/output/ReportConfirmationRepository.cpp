/*
 * Runs the queries behind the report-confirmation grids and the report release on the main
 * connection. master() checks the site's select list with checkSelectList() and builds the
 * statement with masterStatement(). It binds exactly the placeholders that masterStatement()
 * added, runs the statement inside a read-only transaction and requires every masterColumns() name
 * in the result. detail() and releaseReport() use fixed statements. readAll() turns any executed
 * statement into column names and value rows for the grids.
 */
#include "output/ReportConfirmationRepository.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"

#include <QSqlQuery>

namespace sd {

namespace {

// Copies every row value by column index into a grid result; if the column names were empty before
// the first row, they are read again after the rows have been fetched.
Result<ConfirmationRows> readAll(SqlStatement &statement)
{
    ConfirmationRows result;
    result.columns = statement.columns();
    const int columns = int(result.columns.size());
    QSqlQuery &query = statement.query();
    while (statement.next()) {
        QVariantList row;
        row.reserve(columns);
        for (int column = 0; column < columns; ++column)
            row.append(query.value(column));
        result.rows.append(std::move(row));
    }
    if (result.columns.isEmpty())
        result.columns = statement.columns();
    // finish() releases the driver's result once every row is read, before master() rolls its
    // transaction back.
    query.finish();
    return result;
}

} // namespace

// A linear search without case; with duplicate names the first index wins.
int ConfirmationRows::column(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

const QString &ReportConfirmationRepository::selectListEntry()
{
    static const QString name = QStringLiteral("确费查询左侧sql列");
    return name;
}

const QStringList &ReportConfirmationRepository::masterColumns()
{
    static const QStringList columns = {QStringLiteral("超声号"), QStringLiteral("姓名"), QStringLiteral("病人id"),
                                        QStringLiteral("性别"), QStringLiteral("年龄"), QStringLiteral("病人来源"),
                                        QStringLiteral("工号"), QStringLiteral("确费状态"), QStringLiteral("诊室"),
                                        QStringLiteral("日期"), QStringLiteral("accnu")};
    return columns;
}

const QString &ReportConfirmationRepository::anyRoom()
{
    static const QString text = QStringLiteral("不限");
    return text;
}

Result<QString> ReportConfirmationRepository::checkSelectList(const QString &selectList)
{
    const QString list = selectList.trimmed();
    auto refused = [&list](const QString &why) {
        return makeError(ErrorCode::DbStatementRefused,
                         QStringLiteral("%1: %2: %3").arg(selectListEntry(), why, list.simplified().left(200)));
    };
    if (list.isEmpty())
        return refused(QStringLiteral("missing"));
    // The seventh character must be whitespace, so "select a, b" passes while "select*",
    // "selection" or a bare "select" are refused.
    if (!list.startsWith(QLatin1String("select"), Qt::CaseInsensitive) || list.size() < 7 || !list.at(6).isSpace())
        return refused(QStringLiteral("not a select list"));
    // Any ";" is refused, even inside a quoted text, so the text can only be one statement.
    if (list.contains(QLatin1Char(';')))
        return refused(QStringLiteral("\";\""));
    if (list.contains(QLatin1String("--")) || list.contains(QLatin1String("/*")))
        return refused(QStringLiteral("comment"));
    return list;
}

QString ReportConfirmationRepository::masterStatement(const QString &selectList, const ConfirmationConditions &conditions)
{
    // The checked list is completed with the view and a day range on baogaoriqi; master() binds
    // that range as dayFrom and dayTo.
    QString sql = selectList + QStringLiteral("\n from  v_patient_ItemStatus where ")
                  + SqlDialect::dayRangeCondition(QStringLiteral("baogaoriqi"), QStringLiteral("day"));
    if (!conditions.number.trimmed().isEmpty())
        sql += QStringLiteral(" and accnu = :accnu");
    if (!conditions.name.trimmed().isEmpty())
        sql += QStringLiteral(" and name = :name");
    // Each condition here is tested exactly as master() tests it before binding, so every
    // placeholder added gets a value and no value is bound without one; a room equal to anyRoom()
    // adds nothing.
    if (!conditions.room.trimmed().isEmpty() && conditions.room.trimmed() != anyRoom())
        sql += QStringLiteral(" and WorkRoomName = :room");
    if (!conditions.userNumber.trimmed().isEmpty())
        sql += QStringLiteral(" and DocGH = :docgh");
    if (!conditions.status.trimmed().isEmpty())
        sql += QStringLiteral(" and feetagall = :status");
    return sql;
}

Result<ConfirmationRows> ReportConfirmationRepository::master(const QString &selectList,
                                                              const ConfirmationConditions &conditions,
                                                              const QString &sqlFolder)
{
    const Result<QString> list = checkSelectList(selectList);
    if (!list)
        return list.error();
    SqlStatement statement(m_main, QStringLiteral("查询确费状态主表"), masterStatement(list.value(), conditions));
    const auto range = SqlDialect::dayRange(conditions.from, conditions.to);
    statement.bindText(QStringLiteral("dayFrom"), range.first).bindText(QStringLiteral("dayTo"), range.second);
    if (const QString number = conditions.number.trimmed(); !number.isEmpty())
        statement.bindText(QStringLiteral("accnu"), number);
    if (const QString name = conditions.name.trimmed(); !name.isEmpty())
        statement.bindText(QStringLiteral("name"), name);
    if (const QString room = conditions.room.trimmed(); !room.isEmpty() && room != anyRoom())
        statement.bindText(QStringLiteral("room"), room);
    if (const QString number = conditions.userNumber.trimmed(); !number.isEmpty())
        statement.bindText(QStringLiteral("docgh"), number);
    if (const QString status = conditions.status.trimmed(); !status.isEmpty())
        statement.bindText(QStringLiteral("status"), status);
    // The inspection file is written before the run and its failure is ignored, so the query still
    // runs.
    if (!sqlFolder.isEmpty())
        (void)statement.writeInspection(sqlFolder, QStringLiteral("查询确费状态主表.sql"));
    // The select list is the site's: it runs where nothing can be written.
    DbTransaction transaction(m_main, DbTransaction::Mode::ReadOnly);
    if (!transaction.began())
        return transaction.began().error();
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    Result<ConfirmationRows> rows = readAll(statement);
    // The transaction is rolled back right after reading, whether or not the read worked, since it
    // only fences off writes; the column check below needs no connection.
    transaction.rollback();
    if (!rows)
        return rows;
    // The grid shows and acts on these columns; a list without one is the site's error.
    for (const QString &column : masterColumns()) {
        if (rows.value().column(column) < 0)
            return makeError(ErrorCode::DbStatementRefused,
                             QStringLiteral("%1: no column \"%2\"").arg(selectListEntry(), column));
    }
    return rows;
}

// No read-only transaction here: the statement is fixed, and accnu is bound as given, without
// trimming.
Result<ConfirmationRows> ReportConfirmationRepository::detail(const QString &accnu)
{
    SqlStatement statement(m_main, QStringLiteral("查询确费状态明细"),
                           QStringLiteral("SELECT studyid AS 申请单号, Itemid AS 项目编号, itemname AS 项目名称, "
                                          "(CASE feeTag WHEN '0' THEN '否' WHEN '1' THEN '是' END) AS 确费状态, accnu "
                                          "FROM v_patient_ItemStatus WHERE accnu = :accnu"));
    statement.bindText(QStringLiteral("accnu"), accnu);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    return readAll(statement);
}

Status ReportConfirmationRepository::releaseReport(const QString &csid)
{
    if (!m_main.isOpen())
        return makeError(ErrorCode::DbConnectFailed, QStringLiteral("releaseReport: no connection"));
    SqlStatement update(m_main, QStringLiteral("releaseReport"),
                        QStringLiteral("UPDATE patient SET ReportState = 0 WHERE csid = :csid"));
    update.bindText(QStringLiteral("csid"), csid);
    if (Status ran = update.exec(); !ran)
        return ran;
    // Zero rows changed means no record has that csid; every row that has it is reset.
    if (update.rowsAffected() < 1)
        return makeError(ErrorCode::ReportRecordMissing, QStringLiteral("patient csid=%1").arg(csid));
    return {};
}

} // namespace sd
