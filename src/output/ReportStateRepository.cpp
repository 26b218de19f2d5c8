/*
 * Runs report printing's reads and writes on the patient table through named SqlStatements on the
 * main connection, with every value bound as a parameter. Reads pick a row by id or by csid, and
 * updates change one record's state columns. The print count is raised through a stored procedure
 * rather than an UPDATE. Every method returns its failure as a Status or Result, passing a
 * statement's own error through unchanged.
 */
#include "output/ReportStateRepository.h"

#include "app/DbConnection.h"
#include "app/DbProcedures.h"
#include "app/SqlStatement.h"

namespace sd {

const QString &ReportStateRepository::recordRowStatement()
{
    static const QString name = QStringLiteral("reportRecordRow");
    return name;
}

Result<QVariantMap> ReportStateRepository::recordRow(qlonglong id)
{
    // Every column comes back under the name the driver gives it, and the statement runs under
    // recordRowStatement's name.
    SqlStatement select(m_main, recordRowStatement(), QStringLiteral("SELECT * FROM patient WHERE id = :id"));
    select.bind(QStringLiteral("id"), id);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    // Here a missing row is an error, unlike in printedCount, where it counts as 0.
    if (!select.next())
        return makeError(ErrorCode::ReportRecordMissing, QStringLiteral("patient id=%1").arg(id));
    QVariantMap row;
    for (const QString &column : select.columns())
        row.insert(column, select.value(column));
    return row;
}

Result<int> ReportStateRepository::printedCount(const QString &csid)
{
    SqlStatement select(m_main, QStringLiteral("printedCount"),
                        QStringLiteral("SELECT PrintedCount FROM patient WHERE csid = :csid"));
    select.bindText(QStringLiteral("csid"), csid);
    if (Status ran = select.exec(); !ran)
        return ran.error();
    // A missing row and a NULL count both give 0, so a record's first print is numbered 1 by
    // callers that add one.
    if (!select.next() || select.isNull(QStringLiteral("PrintedCount")))
        return 0;
    return select.integer(QStringLiteral("PrintedCount"));
}

Status ReportStateRepository::increasePrintCount(const QString &csid)
{
    // Only the procedure's success or failure is kept; the number it returns is dropped.
    const Result<int> raised = DbProcedures::sp_PrintCountAutoInc(m_main, csid);
    if (!raised)
        return raised.error();
    return {};
}

Status ReportStateRepository::MarkReportPrinted(qlonglong id)
{
    // With the connection closed this returns success without writing anything, so a caller can't
    // tell it from a real update.
    if (!m_main.isOpen())
        return {};
    // A single UPDATE changes all the state columns together, so no column is left in its old
    // state beside the new ReportState.
    SqlStatement mark(m_main, QStringLiteral("MarkReportPrinted"),
                      QStringLiteral("UPDATE patient SET ReportState = 1, State = 0, uptoris = 0, "
                                     "ImgUpLoadtoCSServer = 0, DoubleCheck = 0, uptozjk = 0, "
                                     "WeriteReportStatus = 0, capReportstatus = 0 WHERE id = :id"));
    mark.bind(QStringLiteral("id"), id);
    return mark.exec();
}

Status ReportStateRepository::setPositiveFlag(const QString &csid, const QString &value)
{
    SqlStatement update(m_main, QStringLiteral("setPositiveFlag"),
                        QStringLiteral("UPDATE patient SET yinyangxing = :yinyangxing WHERE csid = :csid"));
    update.bindText(QStringLiteral("yinyangxing"), value);
    update.bindText(QStringLiteral("csid"), csid);
    return update.exec();
}

Status ReportStateRepository::setExtraField(const QString &csid, int index, bool value)
{
    // Any index other than 0 or 1 fails with InvalidArgument before the database is touched.
    if (index != 0 && index != 1)
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("extra field %1").arg(index));
    // The column comes from this fixed pair, never from outside.
    const QString sql = index == 0 ? QStringLiteral("UPDATE patient SET ExFieldBit0 = :value WHERE csid = :csid")
                                   : QStringLiteral("UPDATE patient SET ExFieldBit1 = :value WHERE csid = :csid");
    SqlStatement update(m_main, QStringLiteral("setExtraField"), sql);
    update.bindBit(QStringLiteral("value"), value);
    update.bindText(QStringLiteral("csid"), csid);
    return update.exec();
}

} // namespace sd
