/*
 * Creates the triage desk's queue rows straight in the database. addRoom and addEntry each open an
 * immediate transaction, take the "queue desk" key lock and call ensureBasics, which seeds the
 * priorities when their table is empty, then finds or inserts the named queue and the public room
 * "公共诊室". Lookups go through idOf, which maps a missing or NULL id to -1. Inserts go through
 * insertReturning, which reads back the generated key. Each helper returns its first database
 * error at once, and the public functions then return before commit.
 */
#include "flow/QueueDesk.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"

namespace sd::QueueDesk {

namespace {

// Runs a query that yields one column named id. A min() query yields one NULL row when nothing
// matches, and this turns that row into -1, so callers test value() >= 0 to tell found from
// missing.
Result<int> idOf(DbConnection &connection, const QString &sql, const QString &name)
{
    SqlStatement statement(connection, QStringLiteral("desk find"), sql);
    statement.bindText(QStringLiteral("name"), name);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    if (!statement.next() || statement.isNull(QStringLiteral("id")))
        return -1;
    return statement.integer(QStringLiteral("id"));
}

// Appends the dialect's returning clause for key so the insert itself yields a row, binds each
// name/value pair and reads key from that row. An insert that yields no row becomes DbQueryFailed.
Result<int> insertReturning(DbConnection &connection, const QString &sql, const QList<QPair<QString, QVariant>> &values,
                            const QString &key)
{
    SqlStatement statement(connection, QStringLiteral("desk insert"), sql + SqlDialect::returning(key));
    for (const auto &[name, value] : values)
        statement.bind(name, value);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    if (!statement.next())
        return makeError(ErrorCode::DbQueryFailed, QStringLiteral("desk insert: no id returned"));
    return statement.integer(key);
}

// Seeds the standard priorities only when the table has no rows at all. If any row exists, even
// one outside the four names, nothing is added, so a missing "普通" stays missing.
Status ensurePriorities(DbConnection &connection)
{
    {
        SqlStatement count(connection, QStringLiteral("desk priorities"), QStringLiteral("SELECT count(*) AS n FROM Queue_YouXianJi"));
        if (Status ran = count.exec(); !ran)
            return ran;
        if (count.next() && count.integer(QStringLiteral("n")) > 0)
            return {};
    }
    const QList<QPair<QString, int>> standard = {{QStringLiteral("普通"), 0}, {QStringLiteral("急诊"), 9},
                                                 {QStringLiteral("预约"), 0}, {QStringLiteral("憋尿"), 1}};
    for (const auto &[name, level] : standard) {
        SqlStatement insert(connection, QStringLiteral("desk priority"),
                            QStringLiteral("INSERT INTO Queue_YouXianJi (yxjName, youxianji) VALUES (:name, :level)"));
        insert.bindText(QStringLiteral("name"), name).bind(QStringLiteral("level"), level);
        // A failed insert returns at once and leaves the earlier inserts of the loop to the
        // caller's transaction.
        if (Status ran = insert.exec(); !ran)
            return ran;
    }
    return {};
}

// Finds the queue by its exact name. When it is absent, the queue is inserted with the id of "普通"
// as its default priority, or with a null integer when that priority does not exist.
Result<int> ensureQueue(DbConnection &connection, const QString &queueName)
{
    Result<int> id = idOf(connection, QStringLiteral("SELECT min(dlid) AS id FROM Queue_DuiLie WHERE dlname = :name"), queueName);
    // Passes on both a failure and a found id; only -1 goes on to create the queue.
    if (!id || id.value() >= 0)
        return id;
    Result<int> normal = idOf(connection, QStringLiteral("SELECT min(yxid) AS id FROM Queue_YouXianJi WHERE yxjName = :name"),
                              QStringLiteral("普通"));
    if (!normal)
        return normal;
    return insertReturning(connection, QStringLiteral("INSERT INTO Queue_DuiLie (dlname, Defaultyxj) VALUES (:name, :priority)"),
                           {{QStringLiteral("name"), queueName},
                            {QStringLiteral("priority"), normal.value() >= 0 ? QVariant(normal.value()) : QVariant(QMetaType(QMetaType::Int))}},
                           QStringLiteral("dlid"));
}

// Finds a room by its exact name, and an existing room comes back with its own queue even when
// queueId differs. A new room gets its name as its number too, status "空闲", display order 0 and
// queueId.
Result<int> ensureRoom(DbConnection &connection, const QString &roomName, int queueId)
{
    Result<int> id = idOf(connection, QStringLiteral("SELECT min(roomid) AS id FROM Queue_Room WHERE roomName = :name"), roomName);
    if (!id || id.value() >= 0)
        return id;
    return insertReturning(connection,
                           QStringLiteral("INSERT INTO Queue_Room (roomName, roomBianHao, status, dlid, DisplayOrder) "
                                          "VALUES (:name, :name, '空闲', :queue, 0)"),
                           {{QStringLiteral("name"), roomName}, {QStringLiteral("queue"), queueId}}, QStringLiteral("roomid"));
}

// The queue, the priorities and the public room.
Result<int> ensureBasics(DbConnection &connection, const QString &queueName)
{
    if (Status made = ensurePriorities(connection); !made)
        return made.error();
    Result<int> queue = ensureQueue(connection, queueName);
    if (!queue)
        return queue;
    // The public room joins the given queue only when it is created here. The caller receives the
    // queue id, not the room id.
    Result<int> publicRoom = ensureRoom(connection, QStringLiteral("公共诊室"), queue.value());
    if (!publicRoom)
        return publicRoom.error();
    return queue;
}

} // namespace

Result<int> addRoom(DbConnection &connection, const QString &roomName, const QString &queueName)
{
    if (roomName.trimmed().isEmpty())
        return makeError(ErrorCode::DbStatementRefused, QStringLiteral("a queue room needs a name"));
    // Immediate mode together with the shared "queue desk" key makes addRoom and addEntry take
    // turns.
    DbTransaction transaction(connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    if (Status locked = transaction.lockKey(QStringLiteral("queue desk")); !locked)
        return locked.error();
    Result<int> queue = ensureBasics(connection, queueName);
    if (!queue)
        return queue;
    Result<int> room = ensureRoom(connection, roomName.trimmed(), queue.value());
    if (!room)
        return room;
    {
        // Points every site with the room's name at the room. When no WorkRoom row matched, one is
        // inserted, so calling addRoom again for the same name updates the site row instead of
        // adding a second one.
        SqlStatement bind(connection, QStringLiteral("desk bind site"),
                          QStringLiteral("UPDATE WorkRoom SET roomid = :room WHERE WorkRoomName = :name"));
        bind.bind(QStringLiteral("room"), room.value()).bindText(QStringLiteral("name"), roomName.trimmed());
        if (Status ran = bind.exec(); !ran)
            return ran.error();
        if (bind.rowsAffected() == 0) {
            SqlStatement insert(connection, QStringLiteral("desk add site"),
                                QStringLiteral("INSERT INTO WorkRoom (WorkRoomName, roomid) VALUES (:name, :room)"));
            insert.bindText(QStringLiteral("name"), roomName.trimmed()).bind(QStringLiteral("room"), room.value());
            if (Status ran = insert.exec(); !ran)
                return ran.error();
        }
    }
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return room;
}

Result<Added> addEntry(DbConnection &connection, const Entry &entry)
{
    if (entry.name.trimmed().isEmpty())
        return makeError(ErrorCode::DbStatementRefused, QStringLiteral("a queue entry needs the patient's name"));
    DbTransaction transaction(connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    // Numbers are drawn one desk at a time.
    if (Status locked = transaction.lockKey(QStringLiteral("queue desk")); !locked)
        return locked.error();
    Result<int> queue = ensureBasics(connection, entry.queueName);
    if (!queue)
        return queue.error();
    // Unlike the queue and the room, the priority is never created. An unknown name ends the call
    // with DbNotFound before the entry is inserted.
    Result<int> priority = idOf(connection, QStringLiteral("SELECT min(yxid) AS id FROM Queue_YouXianJi WHERE yxjName = :name"),
                                entry.priority);
    if (!priority)
        return priority.error();
    if (priority.value() < 0)
        return makeError(ErrorCode::DbNotFound, QStringLiteral("priority \"%1\" does not exist").arg(entry.priority));
    // Stays a null integer when no room name is given. A given name is found, or created in the
    // entry's queue.
    QVariant room(QMetaType(QMetaType::Int));
    if (!entry.roomName.trimmed().isEmpty()) {
        Result<int> assigned = ensureRoom(connection, entry.roomName.trimmed(), queue.value());
        if (!assigned)
            return assigned.error();
        room = assigned.value();
    }
    Added added;
    added.number = entry.number.trimmed();
    // Scans every entry of the queue whatever its state, and a number that is not an integer
    // counts as 0. Example: "3", " 07" and "A2" give highest 7, so the new number is "8"; an empty
    // queue gives "1".
    if (added.number.isEmpty()) {
        SqlStatement numbers(connection, QStringLiteral("desk numbers"), QStringLiteral("SELECT PaiDuiHao FROM Queue_ZiDuiLie WHERE dlid = :queue"));
        numbers.bind(QStringLiteral("queue"), queue.value());
        if (Status ran = numbers.exec(); !ran)
            return ran.error();
        int highest = 0;
        while (numbers.next())
            highest = qMax(highest, numbers.text(QStringLiteral("PaiDuiHao")).trimmed().toInt());
        added.number = QString::number(highest + 1);
    }
    // One time stamp, the given time or else now, fills both statTime and LastEditDate.
    const QString now = SqlDialect::dateText(entry.time.isValid() ? entry.time : QDateTime::currentDateTime());
    // The entry starts as "排队中" with call state 0, lastRoomId -1 and transfer state 0. The
    // appointment flag is stored as 1 or 0.
    Result<int> id = insertReturning(
        connection,
        QStringLiteral("INSERT INTO Queue_ZiDuiLie (PaiDuiHao, PatientName, sex, age, ageunit, CheckPart, items, menzhenhao, "
                       "ZhuYuanHao, dlid, yxid, IsPred, PDStatite, hjstate, lastRoomId, roomid, statTime, LastEditDate, "
                       "zhuanZhenState) VALUES (:number, :name, :sex, :age, :unit, :part, :items, :outpatient, :inpatient, "
                       ":queue, :priority, :appointment, '排队中', 0, -1, :room, :time, :time, 0)"),
        {{QStringLiteral("number"), added.number},
         {QStringLiteral("name"), entry.name.trimmed()},
         {QStringLiteral("sex"), entry.sex},
         {QStringLiteral("age"), entry.age},
         {QStringLiteral("unit"), entry.ageUnit},
         {QStringLiteral("part"), entry.checkPart},
         {QStringLiteral("items"), entry.items},
         {QStringLiteral("outpatient"), entry.outpatientNumber},
         {QStringLiteral("inpatient"), entry.inpatientNumber},
         {QStringLiteral("queue"), queue.value()},
         {QStringLiteral("priority"), priority.value()},
         {QStringLiteral("appointment"), entry.appointment ? 1 : 0},
         {QStringLiteral("room"), room},
         {QStringLiteral("time"), now}},
        QStringLiteral("ZDLID"));
    if (!id)
        return id.error();
    added.zdlid = id.value();
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return added;
}

} // namespace sd::QueueDesk
