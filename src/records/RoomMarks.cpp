#include "records/RoomMarks.h"

#include "app/DbConnection.h"
#include "app/DbProcedures.h"
#include "app/DbTransaction.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"
#include "core/StoredPath.h"
#include "core/Utilities.h"


namespace sd {

RoomMarks::RoomMarks(DbConnection &connection, QString roomName, QString localImageRoot)
    : m_connection(connection)
    , m_roomName(std::move(roomName))
    , m_imageRoot(std::move(localImageRoot))
{
}

QString RoomMarks::column(Mark mark)
{
    return mark == Mark::Capture ? QStringLiteral("capReportstatus") : QStringLiteral("WeriteReportStatus");
}

Status RoomMarks::SetCaptureMark(const QString &csid, bool take)
{
    return setMark(Mark::Capture, csid, take);
}

Status RoomMarks::SetWritingMark(const QString &csid, bool take)
{
    return setMark(Mark::Writing, csid, take);
}

Status RoomMarks::setMark(Mark mark, const QString &csid, bool take)
{
    // Giving the mark back to the room's holder after clearing everyone else leaves a
    // room with one holder exactly as it was.
    if (!take)
        return {};
    if (csid.trimmed().isEmpty())
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("SetMark: empty csid"));
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began();
    if (Status locked = transaction.lockKey(m_roomName); !locked)
        return locked;
    // One statement: the record takes the mark and every other holder of the room
    // loses it. Only rows that change (the record and current holders) are written.
    // When csid is no record of the room the EXISTS fails for every row and nothing
    // changes; otherwise csid's own row is always among the affected rows. The holders
    // are found by the mark's index ("> 0"), not by scanning the room's records.
    const QString name = column(mark);
    const QString room = DbProcedures::markRoomCondition(QStringLiteral("room"));
    SqlStatement move(m_connection, mark == Mark::Capture ? QStringLiteral("SetCaptureMark") : QStringLiteral("SetWritingMark"),
                      QStringLiteral("UPDATE patient SET %1 = CASE WHEN csid = :csid THEN 1 ELSE 0 END "
                                     "WHERE %2 AND (%1 > 0 OR csid = :csid) "
                                     "AND EXISTS (SELECT 1 FROM patient p WHERE p.csid = :csid AND %3)")
                          .arg(name, room, DbProcedures::markRoomCondition(QStringLiteral("room"), QStringLiteral("p"))));
    move.bindText(QStringLiteral("csid"), csid).bindText(QStringLiteral("room"), m_roomName);
    if (Status ran = move.exec(); !ran)
        return ran;
    if (move.rowsAffected() == 0)
        return makeError(ErrorCode::RecordNotInRoom, QStringLiteral("%1 %2 room %3").arg(move.name(), csid, m_roomName));
    return transaction.commit();
}

Result<int> RoomMarks::ClearMarks(const QString &csid)
{
    DbTransaction transaction(m_connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    if (Status locked = transaction.lockKey(m_roomName); !locked)
        return locked.error();
    SqlStatement clear(m_connection, QStringLiteral("ClearMarks"),
                       QStringLiteral("UPDATE patient SET WeriteReportStatus = 0, capReportstatus = 0 WHERE csid = :csid AND ")
                           + DbProcedures::markRoomCondition(QStringLiteral("room")));
    clear.bindText(QStringLiteral("csid"), csid).bindText(QStringLiteral("room"), m_roomName);
    if (Status ran = clear.exec(); !ran)
        return ran.error();
    const int cleared = clear.rowsAffected();
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return cleared;
}

Result<int> RoomMarks::clearRoom()
{
    return DbProcedures::sp_cleareCapAndWriteStatus(m_connection, m_roomName);
}

Result<TcurrentCapPatientInfo> RoomMarks::ReadCaptureTarget()
{
    return readTarget(Mark::Capture);
}

Result<TcurrentWritePatientINfo> RoomMarks::ReadWritingTarget()
{
    return readTarget(Mark::Writing);
}

Result<RoomMarkTarget> RoomMarks::readTarget(Mark mark)
{
    // Newest first: should older data hold two marks, the record touched last wins.
    SqlStatement read(m_connection, mark == Mark::Capture ? QStringLiteral("ReadCaptureTarget") : QStringLiteral("ReadWritingTarget"),
                      QStringLiteral("SELECT csid, name, imagepath FROM patient WHERE ") + DbProcedures::markRoomCondition(QStringLiteral("room"))
                          + QStringLiteral(" AND ") + column(mark) + QStringLiteral(" = 1 ORDER BY LastEditDate DESC, id DESC")
                          + SqlDialect::limit(1));
    read.bindText(QStringLiteral("room"), m_roomName);
    if (Status ran = read.exec(); !ran)
        return ran.error();
    RoomMarkTarget target;
    target.folder = m_imageRoot;
    if (!read.next())
        return target;
    target.csid = read.text(QStringLiteral("csid")).trimmed();
    target.name = read.text(QStringLiteral("name")).trimmed();
    target.imagePath = read.text(QStringLiteral("imagepath")).trimmed();
    if (!target.imagePath.isEmpty()) {
        // An unsafe stored path is shown as the root and counts nothing; captureFolder
        // refuses it.
        if (Result<QString> native = captureFolder(target))
            target.folder = native.value();
    }
    if (target.folder != m_imageRoot)
        target.imageCount = CountFiles(target.folder, QStringLiteral("c"), QStringLiteral("jpg"));
    return target;
}

Result<QString> RoomMarks::captureFolder(const TcurrentCapPatientInfo &target) const
{
    if (!target.hasRecord())
        return makeError(ErrorCode::NoCaptureTarget, QStringLiteral("no record holds the capture mark in %1").arg(m_roomName));
    if (target.imagePath.isEmpty())
        return makeError(ErrorCode::UnsafePath, QStringLiteral("%1 has no image path").arg(target.csid));
    Result<QString> sub = StoredPath::recordSubPath(target.imagePath, m_serverRoot);
    if (!sub)
        return sub.error();
    if (sub.value().isEmpty())
        return makeError(ErrorCode::UnsafePath, QStringLiteral("%1 has no image path").arg(target.csid));
    return StoredPath::toNative(m_imageRoot, sub.value());
}

} // namespace sd
