#pragma once

#include "core/Result.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace sd {

class DbConnection;

// What "查询" of "报告确认状态查询" asks for; an empty text adds no condition, and the
// room "不限" none either.
struct ConfirmationConditions
{
    QString number;     // "超声号": accnu
    QString name;       // "姓名"
    QString room;       // "诊室": WorkRoomName
    QString userNumber; // "工号": DocGH
    QString status;     // "状态": feetagall ("完成" / "未完成")
    QDate from;
    QDate to;
};

// A result for a grid: the column names as the statement gives them, and the rows.
struct ConfirmationRows
{
    QStringList columns;
    QList<QVariantList> rows;
    // The index of column name (without case); -1 when absent.
    int column(const QString &name) const;
};

// The SQL of the report states and the confirmation view, on the main connection:
// the examinations and request items of the hospital's view `v_patient_ItemStatus`,
// and the release of a printed report. Every value is bound. GUI thread.
class ReportConfirmationRepository
{
public:
    explicit ReportConfirmationRepository(DbConnection &main) : m_main(main) {}

    // The dictionary entry holding the left grid's select list.
    static const QString &selectListEntry();
    // The columns the select list must give (the widths of the left grid are theirs).
    static const QStringList &masterColumns();
    static const QString &anyRoom(); // "不限"

    // The site's select list, checked: it starts with "select", holds no ";" and no
    // comment (it is one SELECT list, completed here by the view and the conditions).
    // DbStatementRefused otherwise.
    static Result<QString> checkSelectList(const QString &selectList);
    // The statement for selectList and conditions (the values are bound by master()).
    static QString masterStatement(const QString &selectList, const ConfirmationConditions &conditions);

    // The left grid: runs the statement read-only, after writing it with its values to
    // sqlFolder/"查询确费状态主表.sql" (no file when sqlFolder is empty). A result
    // without one of masterColumns() is DbStatementRefused.
    Result<ConfirmationRows> master(const QString &selectList, const ConfirmationConditions &conditions,
                                    const QString &sqlFolder);
    // The right grid: the request items of examination accnu ("申请单号", "项目编号",
    // "项目名称", "确费状态" as "是"/"否", accnu).
    Result<ConfirmationRows> detail(const QString &accnu);

    // The release of a printed report: ReportState of the record numbered csid back to
    // 0 (PrintedCount and DoubleCheck stay). ReportRecordMissing when no row has the
    // number; does nothing (DbConnectFailed) while the connection is not open.
    Status releaseReport(const QString &csid);

private:
    DbConnection &m_main;
};

} // namespace sd
