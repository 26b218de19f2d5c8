#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace sd {

class DbConnection;

// The workstation's queue room (`TQeueRoom`); roomid -1 when the site has none.
struct TQeueRoom
{
    int roomid = -1;
    QString roomBianHao;
    QString roomName;
    QString RoomJianShu;
    int DisplayOrder = 0;
    QString status;
    int dlid = -1;
};

enum class QueueList { Normal, Emergency, Appointment, Accepted };

// What the waiting lists select.
struct QueueListFilter
{
    int queueId = -1;
    bool notLimited = false;   // "不限": every queue
    bool onlyThisRoom = false; // "仅显示  本诊室  的排队病人"
    int roomId = -1;
    int publicRoomId = -1;
    // `youxianji` of "急诊"; none: no entry counts as an emergency.
    std::optional<int> emergencyLevel;
    int appointmentFilter = 0; // "预约检索条件": 0 all, 1 time >= now, 2 time <= now
    QDateTime now;
};

// One list as the grids show it: the column captions of the station ("排队号", "病人姓名"
// ...; hidden columns by their field names) and the rows' values in that order.
struct QueueTable
{
    QStringList columns;
    QList<QVariantList> rows;

    int column(const QString &name) const;
    QVariant value(int row, const QString &column) const;
    QString text(int row, const QString &column) const { return value(row, column).toString(); }
};

// The entry a call announces.
struct QueueCallEntry
{
    int zdlid = -1;
    QString number; // trimmed
    QString name;   // trimmed
    QString priority;
    bool appointment = false;
};

// The outcome of taking an entry for a call.
struct QueueHold
{
    bool held = false;
    // Not held: the room that holds it (empty when none does, e.g. no longer waiting).
    QString holderRoom;
};

// The queue's statements on the examination database. Every value is bound; each
// writing function is one transaction. GUI thread.
class QueueRepository
{
public:
    // sqlFolder: the "sql" inspection folder (empty: no inspection files).
    QueueRepository(DbConnection &connection, QString sqlFolder = {});

    Result<int> publicRoomId();
    // The room bound to the site WorkRoomName (workroom.roomid).
    Result<TQeueRoom> loadRoom(const QString &siteName);
    // Distinct trimmed non-empty queue names.
    Result<QStringList> queueNames();
    Result<int> queueIdByName(const QString &name); // -1: none
    Result<QString> queueNameById(int dlid);
    Result<std::optional<int>> emergencyLevel();

    // A list (ordered: priority id, then queue number as a number; accepted: the latest
    // first), written to its inspection file first.
    Result<QueueTable> list(QueueList which, const QueueListFilter &filter);

    Result<QueueCallEntry> callEntry(int zdlid);
    // Holds entry zdlid for roomId and marks it being called (hjstate 1) in one
    // conditional UPDATE: only a waiting ("排队中") entry that no room or this room holds.
    // Of two stations taking the same entry at once, one gets it.
    Result<QueueHold> hold(int zdlid, int roomId);
    // Call state and holding room.
    Status setCallState(int zdlid, int hjstate, int roomId);
    // A queue state change ("受理", "暂停", "删除", "排队中") with its call state and room.
    Status changeState(int zdlid, const QString &state, int hjstate, int roomId);
    // "备注消息": the remark, back to the queue, no room.
    Status setRemark(int zdlid, const QString &remark);

    Result<QStringList> remarks();
    Status addRemark(const QString &order, const QString &text);
    Status deleteRemark(const QString &text);

    Result<bool> priorityExists(const QString &name);
    Result<QStringList> priorityNames();
    Result<int> priorityId(const QString &name); // -1: none
    // The queues with their ids, and the default priority name of one.
    Result<QList<QPair<int, QString>>> queues();
    Result<QString> defaultPriorityName(int dlid);
    // "转诊": queue and priority changed, zhuanZhenState 1, number kept.
    Result<int> transfer(int zdlid, int dlid, int yxid);

    Result<QString> entryImagePath(int zdlid);
    Status setEntryImagePath(int zdlid, const QString &path);
    // The entry's row (Queue_ZiDuiLie) by lower-case column name; empty when none.
    Result<QVariantMap> entryValues(int zdlid);

    // "载入基本信息到病例": the record numbered csid takes the entry's image folder.
    Status bindRecordImages(const QString &csid, const QString &subImagePath);

    // Busy ("忙碌") or idle ("空闲"), of the room by its id.
    Result<int> setRoomStatus(int roomId, const QString &status);
    Result<QString> roomStatus(int roomId);

    static int compareNumbers(const QString &a, const QString &b);
    DbConnection &connection() { return m_connection; }

private:
    DbConnection &m_connection;
    QString m_sqlFolder;
};

} // namespace sd
