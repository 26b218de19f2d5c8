#include "app/DbProcedures.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/SqlStatement.h"

namespace sd::DbProcedures {

Result<int> sp_cleareCapAndWriteStatus(DbConnection &connection, const QString &roomName)
{
    DbTransaction transaction(connection);
    if (!transaction.began())
        return transaction.began().error();
    // Only rows that carry a mark are touched, so other rooms' and unmarked rows keep
    // their row versions.
    SqlStatement clear(connection, QStringLiteral("sp_cleareCapAndWriteStatus"),
                       QStringLiteral("UPDATE patient SET capReportstatus = 0, WeriteReportStatus = 0 WHERE WorkRoomName = :RoomName "
                                      "AND (capReportstatus <> 0 OR WeriteReportStatus <> 0)"));
    clear.bindText(QStringLiteral("RoomName"), roomName);
    if (Status ran = clear.exec(); !ran)
        return ran.error();
    const int cleared = clear.rowsAffected();
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return cleared;
}

} // namespace sd::DbProcedures
