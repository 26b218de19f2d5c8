#include "app/DbProcedures.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"
#include "app/WorklistEntry.h"

namespace sd::DbProcedures {

QString markRoomCondition(const QString &placeholder, const QString &alias)
{
    const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    return QStringLiteral("(%2LastEditRoom = :%1 OR (%2LastEditRoom IS NULL AND %2WorkRoomName = :%1))").arg(placeholder, p);
}

Result<int> sp_cleareCapAndWriteStatus(DbConnection &connection, const QString &roomName)
{
    DbTransaction transaction(connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    if (Status locked = transaction.lockKey(roomName); !locked)
        return locked.error();
    // Only rows that carry a mark are touched, so other rooms' and unmarked rows keep
    // their row versions; "> 0" lets both back ends find them by the mark indexes.
    SqlStatement clear(connection, QStringLiteral("sp_cleareCapAndWriteStatus"),
                       QStringLiteral("UPDATE patient SET capReportstatus = 0, WeriteReportStatus = 0 WHERE ")
                           + markRoomCondition(QStringLiteral("RoomName"))
                           + QStringLiteral(" AND (capReportstatus > 0 OR WeriteReportStatus > 0)"));
    clear.bindText(QStringLiteral("RoomName"), roomName);
    if (Status ran = clear.exec(); !ran)
        return ran.error();
    const int cleared = clear.rowsAffected();
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return cleared;
}

Result<int> sp_PrintCountAutoInc(DbConnection &connection, const QString &csid)
{
    DbTransaction transaction(connection);
    if (!transaction.began())
        return transaction.began().error();
    SqlStatement raise(connection, QStringLiteral("sp_PrintCountAutoInc"),
                       QStringLiteral("UPDATE patient SET PrintedCount = COALESCE(PrintedCount, 0) + 1 WHERE csid = :csid"));
    raise.bindText(QStringLiteral("csid"), csid);
    if (Status ran = raise.exec(); !ran)
        return ran.error();
    const int changed = raise.rowsAffected();
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return changed;
}

Result<int> sp_ChangeDengJiState(DbConnection &connection, const QString &accnu, int state)
{
    DbTransaction transaction(connection);
    if (!transaction.began())
        return transaction.began().error();
    SqlStatement change(connection, QStringLiteral("sp_ChangeDengJiState"),
                        QStringLiteral("UPDATE vDengJi SET jcState = :state WHERE Accnu = :accnu "
                                       "AND (jcState IS NULL OR jcState <> :state)"));
    change.bind(QStringLiteral("state"), state).bindText(QStringLiteral("accnu"), accnu);
    if (Status ran = change.exec(); !ran)
        return ran.error();
    const int changed = change.rowsAffected();
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return changed;
}

Result<QString> sp_tmpCap_Add_update(DbConnection &connection, const QString &tmpAccnu, const QString &tname,
                                     const QString &tmppath, int imgCont, const QString &workRoom, bool used,
                                     const QDateTime &now)
{
    DbTransaction transaction(connection);
    if (!transaction.began())
        return transaction.began().error();
    SqlStatement update(connection, QStringLiteral("sp_tmpCap_Add_update"),
                        QStringLiteral("UPDATE tmpCap SET tname = :tname, tmppath = :tmppath, imgCont = :imgCont, "
                                       "WorkRoom = :WorkRoom, used = :used WHERE tmpAccnu = :tmpAccnu"));
    update.bindText(QStringLiteral("tname"), tname)
        .bindText(QStringLiteral("tmppath"), tmppath)
        .bind(QStringLiteral("imgCont"), imgCont)
        .bindText(QStringLiteral("WorkRoom"), workRoom)
        .bindBit(QStringLiteral("used"), used)
        .bindText(QStringLiteral("tmpAccnu"), tmpAccnu);
    if (Status ran = update.exec(); !ran)
        return ran.error();
    if (update.rowsAffected() == 0) {
        SqlStatement insert(connection, QStringLiteral("sp_tmpCap_Add_update insert"),
                            QStringLiteral("INSERT INTO tmpCap (tmpAccnu, tname, tmppath, imgCont, WorkRoom, used, tdate) "
                                           "VALUES (:tmpAccnu, :tname, :tmppath, :imgCont, :WorkRoom, :used, :tdate)"));
        insert.bindText(QStringLiteral("tmpAccnu"), tmpAccnu)
            .bindText(QStringLiteral("tname"), tname)
            .bindText(QStringLiteral("tmppath"), tmppath)
            .bind(QStringLiteral("imgCont"), imgCont)
            .bindText(QStringLiteral("WorkRoom"), workRoom)
            .bindBit(QStringLiteral("used"), used)
            .bindDate(QStringLiteral("tdate"), now);
        if (Status ran = insert.exec(); !ran)
            return ran.error();
    }
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return tmpAccnu;
}

Result<qlonglong> sp_RetToWorkList(DbConnection &connection, const WorklistEntry &entry)
{
    const QList<QPair<QString, QString>> texts = worklistTexts(entry);
    if (Status fits = checkWorklistWidths(entry, QStringLiteral("sp_RetToWorkList")); !fits)
        return fits.error();
    QStringList columns;
    QStringList values;
    for (const auto &text : texts) {
        columns.append(text.first);
        values.append(QLatin1Char(':') + text.first);
    }
    DbTransaction transaction(connection);
    if (!transaction.began())
        return transaction.began().error();
    SqlStatement insert(connection, QStringLiteral("sp_RetToWorkList"),
                        QStringLiteral("INSERT INTO ExamsScheduled (%1, ExamDateAndTime) VALUES (%2, :ExamDateAndTime)")
                                .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
                            + SqlDialect::returning(QStringLiteral("eid")));
    for (const auto &[column, value] : texts)
        insert.bindText(column, value);
    insert.bindDate(QStringLiteral("ExamDateAndTime"), entry.ExamDateAndTime);
    if (Status ran = insert.exec(); !ran)
        return ran.error();
    if (!insert.next())
        return makeError(ErrorCode::DbQueryFailed, QStringLiteral("sp_RetToWorkList: no eid returned"));
    const qlonglong eid = insert.integer64(QStringLiteral("eid"));
    insert.query().finish(); // SQLite commits only once the statement is done
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return eid;
}

} // namespace sd::DbProcedures
