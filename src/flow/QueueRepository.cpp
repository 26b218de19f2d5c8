/*
 * Reads and writes the queue tables for the work list. list builds each of the four lists from
 * queue_duiLieingView with SQL shaped by the list and the filter, then sorts the waiting lists in
 * memory. hold claims an entry for a room with a guarded update. The other methods are single
 * statements for states, remarks, priorities, transfers, image paths and room status, and most
 * writes run in their own transaction through runInOwnTransaction. When a SQL folder is set, list
 * and the call-state updates write an inspection copy of their statement there and ignore whether
 * that worked.
 */
#include "flow/QueueRepository.h"

#include "app/DbConnection.h"
#include "app/DbProcedures.h"
#include "app/DbTransaction.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"

#include <algorithm>

namespace sd {

namespace {

// The grids' columns: caption (or field name of a hidden column) and its expression.
struct ListColumn
{
    const char *caption;
    const char *expression;
};

// The order here is binding: selectList aliases the expressions c0, c1, ... in this order, and
// list reads the values back by position under these captions, so adding or moving a column
// changes both at once. A call state other than 0, 1 or 2 shows as NULL.
const ListColumn listColumns[] = {
    {"zdlid", "zdlid"},
    {"排队号", "PaiDuiHao"},
    {"病人姓名", "PatientName"},
    {"性别", "sex"},
    {"年龄", "age"},
    {"来源", "PatientFrom"},
    {"呼叫状态", "CASE hjstate WHEN 0 THEN '等待呼叫' WHEN 1 THEN '正在呼叫' WHEN 2 THEN '呼叫完成' END"},
    {"备注", "beizhu"},
    {"检查部位", "CheckPart"},
    {"最后呼叫", "LastHjroom"},
    {"诊室", "roomName"},
    {"单位", "ageunit"},
    {"yxid", "yxid"},
    {"登记时间", "statTime"},
    {"优先级", "yxjName"},
    {"是否预约", "CASE WHEN IsPred = 1 THEN '是' ELSE '否' END"},
    {"dlid", "dlid"},
    {"指定医生", "Doctor"},
    {"排队状态", "PDStatite"},
    {"His号", "FullHisNo"},
    {"队列", "DLName"},
    {"moneyS", "moneyS"},
    {"临床诊断", "LinChuang_ZhengDuan"},
    {"临床医生", "linchuang_Doctor"},
    {"档案号", "DangAnHao"},
    {"住院号", "ZhuYuanHao"},
    {"床号", "Bed_Hao"},
    {"youxianji", "youxianji"},
    {"roomid", "roomid"},
    {"联系方式", "LianXiFangShi"},
    {"hjstate", "hjstate"},
    {"items", "items"},
};

// For the accepted list, LastEditDate becomes the last positional column. It matches the extra
// "LastEditDate" caption that list appends.
QString selectList(bool withEditDate)
{
    QStringList parts;
    int i = 0;
    for (const ListColumn &column : listColumns)
        parts.append(QStringLiteral("%1 AS c%2").arg(QString::fromUtf8(column.expression)).arg(i++));
    if (withEditDate)
        parts.append(QStringLiteral("LastEditDate AS c%1").arg(i));
    return QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" FROM queue_duiLieingView");
}

// Runs the statement and converts the first row's column to T. With no row, or a NULL there as
// min() gives when nothing matches, it returns fallback.
template<class T>
Result<T> single(SqlStatement &statement, const QString &column, T fallback)
{
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    if (!statement.next() || statement.isNull(column))
        return fallback;
    return statement.value(column).value<T>();
}

// Keeps only the success or error of runInOwnTransaction and drops its integer.
Status inTransaction(DbConnection &connection, SqlStatement &statement)
{
    if (Result<int> ran = runInOwnTransaction(connection, statement); !ran)
        return ran.error();
    return {};
}

} // namespace

// Returns -1 when no column has that caption.
int QueueTable::column(const QString &name) const
{
    return int(columns.indexOf(name));
}

// Returns an invalid QVariant when the row or the column is out of range, including a row shorter
// than the captions.
QVariant QueueTable::value(int row, const QString &name) const
{
    const int at = column(name);
    if (row < 0 || row >= rows.size() || at < 0 || at >= rows.at(row).size())
        return {};
    return rows.at(row).at(at);
}

QueueRepository::QueueRepository(DbConnection &connection, QString sqlFolder)
    : m_connection(connection), m_sqlFolder(std::move(sqlFolder))
{
}

// Three-way order of queue numbers: two integers compare by value, an integer comes before a text,
// and two texts compare as trimmed strings. Examples: ("12", "9") gives 1, (" 3", "A1") gives -1
// and ("B", "A") gives a positive value.
int QueueRepository::compareNumbers(const QString &a, const QString &b)
{
    bool aNumber = false;
    bool bNumber = false;
    const qlonglong x = a.trimmed().toLongLong(&aNumber);
    const qlonglong y = b.trimmed().toLongLong(&bNumber);
    if (aNumber && bNumber)
        return x < y ? -1 : (x > y ? 1 : 0);
    if (aNumber != bNumber)
        return aNumber ? -1 : 1; // numbers before texts
    return a.trimmed().compare(b.trimmed());
}

// Returns -1 when no room is named "公共诊室".
Result<int> QueueRepository::publicRoomId()
{
    SqlStatement statement(m_connection, QStringLiteral("queue publicRoom"),
                           QStringLiteral("SELECT min(roomid) AS roomid FROM queue_room WHERE roomname = :name"));
    statement.bindText(QStringLiteral("name"), QStringLiteral("公共诊室"));
    return single<int>(statement, QStringLiteral("roomid"), -1);
}

// Reads the room bound to the workstation site. A site without a row or with a NULL roomid yields
// a default-constructed room, as does a roomid without a queue_room row. roomid and dlid are read
// with -1 as their fallback.
Result<TQeueRoom> QueueRepository::loadRoom(const QString &siteName)
{
    TQeueRoom room;
    SqlStatement site(m_connection, QStringLiteral("queue workroom"),
                      QStringLiteral("SELECT roomid FROM workroom WHERE workroomname = :name"));
    site.bindText(QStringLiteral("name"), siteName);
    Result<int> id = single<int>(site, QStringLiteral("roomid"), -1);
    if (!id)
        return id.error();
    if (id.value() < 0)
        return room;
    SqlStatement statement(m_connection, QStringLiteral("queue room"), QStringLiteral("SELECT * FROM queue_room WHERE roomid = :id"));
    statement.bind(QStringLiteral("id"), id.value());
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    if (!statement.next())
        return room;
    room.roomid = statement.integer(QStringLiteral("roomid"), -1);
    room.roomBianHao = statement.text(QStringLiteral("roomBianHao"));
    room.roomName = statement.text(QStringLiteral("roomName")).trimmed();
    room.RoomJianShu = statement.text(QStringLiteral("RoomJianShu"));
    room.DisplayOrder = statement.integer(QStringLiteral("DisplayOrder"));
    room.status = statement.text(QStringLiteral("status"));
    room.dlid = statement.integer(QStringLiteral("dlid"), -1);
    return room;
}

// Returns the distinct non-empty names in dlid order; a name shared by several queues appears
// once, at its first place.
Result<QStringList> QueueRepository::queueNames()
{
    Result<QList<QPair<int, QString>>> all = queues();
    if (!all)
        return all.error();
    QStringList names;
    for (const auto &[id, name] : all.value()) {
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names;
}

Result<QList<QPair<int, QString>>> QueueRepository::queues()
{
    SqlStatement statement(m_connection, QStringLiteral("queue queues"), QStringLiteral("SELECT dlid, dlname FROM queue_DuiLie ORDER BY dlid"));
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QList<QPair<int, QString>> list;
    while (statement.next())
        list.append({statement.integer(QStringLiteral("dlid")), statement.text(QStringLiteral("dlname")).trimmed()});
    return list;
}

// Compares the trimmed name through the dialect's trimmed-equality expression and takes the lowest
// dlid, or -1 when none matches.
Result<int> QueueRepository::queueIdByName(const QString &name)
{
    SqlStatement statement(m_connection, QStringLiteral("queue byName"),
                           QStringLiteral("SELECT min(dlid) AS dlid FROM queue_DuiLie WHERE ") + SqlDialect::trimmedEquals(QStringLiteral("dlname"), QStringLiteral("name")));
    statement.bindText(QStringLiteral("name"), name.trimmed());
    return single<int>(statement, QStringLiteral("dlid"), -1);
}

Result<QString> QueueRepository::queueNameById(int dlid)
{
    SqlStatement statement(m_connection, QStringLiteral("queue byId"), QStringLiteral("SELECT dlname FROM queue_DuiLie WHERE dlid = :id"));
    statement.bind(QStringLiteral("id"), dlid);
    Result<QString> name = single<QString>(statement, QStringLiteral("dlname"), QString());
    if (!name)
        return name;
    return name.value().trimmed();
}

// Gives an empty optional when there is no "急诊" priority or its level is NULL. With several rows
// of that name, only the first row returned is read.
Result<std::optional<int>> QueueRepository::emergencyLevel()
{
    SqlStatement statement(m_connection, QStringLiteral("queue emergencyLevel"),
                           QStringLiteral("SELECT youxianji FROM Queue_YouXianJi WHERE yxjName = :name"));
    statement.bindText(QStringLiteral("name"), QStringLiteral("急诊"));
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    if (!statement.next() || statement.isNull(QStringLiteral("youxianji")))
        return std::optional<int>();
    return std::optional<int>(statement.integer(QStringLiteral("youxianji")));
}

// Accepted takes the entries this room accepted, newest LastEditDate first. The three waiting
// lists take "排队中" entries of the chosen queue, or of any queue when notLimited, and of this room
// alone or also of the public room. They split by appointment flag and emergency level and leave
// out entries another room holds.
Result<QueueTable> QueueRepository::list(QueueList which, const QueueListFilter &filter)
{
    const bool accepted = which == QueueList::Accepted;
    QString sql = selectList(accepted);
    QString file;
    if (accepted) {
        sql += QStringLiteral(" WHERE PDStatite = '受理' AND lastRoomId = :room ORDER BY LastEditDate DESC");
        file = QStringLiteral("sql-yj.txt");
    } else {
        sql += QStringLiteral(" WHERE PDStatite = '排队中'");
        if (!filter.notLimited)
            sql += QStringLiteral(" AND dlid = :queue");
        sql += filter.onlyThisRoom ? QStringLiteral(" AND roomid = :room")
                                   : QStringLiteral(" AND (roomid = :public OR roomid = :room)");
        // An entry without priority or appointment mark counts as a normal one.
        if (which == QueueList::Normal) {
            // With the emergency level unknown, no level condition is added, so every waiting
            // entry without an appointment is normal. The IS NULL test is needed because youxianji
            // <> :level is not true for NULL.
            if (filter.emergencyLevel)
                sql += QStringLiteral(" AND (youxianji IS NULL OR youxianji <> :level)");
            sql += QStringLiteral(" AND COALESCE(IsPred, 0) <> 1");
            file = QStringLiteral("sql_dj.txt");
        } else if (which == QueueList::Emergency) {
            // With no emergency level, 1 = 0 leaves the emergency list empty.
            sql += filter.emergencyLevel ? QStringLiteral(" AND youxianji = :level") : QStringLiteral(" AND 1 = 0");
            sql += QStringLiteral(" AND COALESCE(IsPred, 0) <> 1");
            file = QStringLiteral("sql_jz.txt");
        } else {
            sql += QStringLiteral(" AND IsPred = 1");
            // appointmentFilter 1 keeps appointments timed at or after now, 2 those at or before
            // now, and 0 keeps all of them.
            if (filter.appointmentFilter == 1)
                sql += QStringLiteral(" AND statTime >= :now");
            else if (filter.appointmentFilter == 2)
                sql += QStringLiteral(" AND statTime <= :now");
            file = QStringLiteral("sql_yy.txt");
        }
        // An entry another room holds is not this room's to call.
        sql += QStringLiteral(" AND (lastRoomId = :room OR lastRoomId = -1 OR lastRoomId IS NULL)");
    }
    SqlStatement statement(m_connection, QStringLiteral("queue list ") + file, sql);
    // :room is bound for every list. :queue is bound only when the queue is limited, :public only
    // when the public room counts, and :level only outside the appointment list, whose SQL has no
    // level condition.
    statement.bind(QStringLiteral("room"), filter.roomId);
    if (!accepted) {
        if (!filter.notLimited)
            statement.bind(QStringLiteral("queue"), filter.queueId);
        if (!filter.onlyThisRoom)
            statement.bind(QStringLiteral("public"), filter.publicRoomId);
        if (filter.emergencyLevel && which != QueueList::Appointment)
            statement.bind(QStringLiteral("level"), *filter.emergencyLevel);
        if (which == QueueList::Appointment && filter.appointmentFilter > 0)
            statement.bindText(QStringLiteral("now"), SqlDialect::dateText(filter.now.isValid() ? filter.now : QDateTime::currentDateTime()));
    }
    // The inspection file takes the same name as the list's statement label.
    if (!m_sqlFolder.isEmpty())
        (void)statement.writeInspection(m_sqlFolder, file);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QueueTable table;
    for (const ListColumn &column : listColumns)
        table.columns.append(QString::fromUtf8(column.caption));
    if (accepted)
        table.columns.append(QStringLiteral("LastEditDate"));
    while (statement.next()) {
        QVariantList row;
        for (int i = 0; i < table.columns.size(); ++i) {
            QVariant value = statement.query().value(i);
            // 登记时间 and LastEditDate go through the dialect's date conversion and become
            // "yyyy-MM-dd HH:mm:ss" text, or NULL when they can't be read.
            if (table.columns.at(i) == QStringLiteral("登记时间") || table.columns.at(i) == QLatin1String("LastEditDate")) {
                const QDateTime when = SqlDialect::toDateTime(value);
                value = when.isValid() ? QVariant(when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))) : QVariant();
            }
            row.append(value);
        }
        table.rows.append(row);
    }
    if (!accepted) {
        const int priority = table.column(QStringLiteral("yxid"));
        const int number = table.column(QStringLiteral("排队号"));
        // Sorts on the yxid column, not on youxianji: NULL first, then ascending yxid, then
        // compareNumbers on 排队号, and stable_sort keeps query order for ties. Example: (1,"10"),
        // (NULL,"7"), (1,"2") becomes (NULL,"7"), (1,"2"), (1,"10").
        std::stable_sort(table.rows.begin(), table.rows.end(), [&](const QVariantList &a, const QVariantList &b) {
            const bool aNull = a.at(priority).isNull();
            const bool bNull = b.at(priority).isNull();
            if (aNull != bNull)
                return aNull; // no priority first, as the database sorts NULL low
            if (!aNull && a.at(priority).toInt() != b.at(priority).toInt())
                return a.at(priority).toInt() < b.at(priority).toInt();
            return compareNumbers(a.at(number).toString(), b.at(number).toString()) < 0;
        });
    }
    return table;
}

// Returns DbNotFound when the view has no row for zdlid. appointment is true only for IsPred 1.
Result<QueueCallEntry> QueueRepository::callEntry(int zdlid)
{
    SqlStatement statement(m_connection, QStringLiteral("queue callEntry"),
                           QStringLiteral("SELECT zdlid, PaiDuiHao, PatientName, yxjName, IsPred FROM queue_duiLieingView WHERE zdlid = :id"));
    statement.bind(QStringLiteral("id"), zdlid);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    if (!statement.next())
        return makeError(ErrorCode::DbNotFound, QStringLiteral("queue entry %1").arg(zdlid));
    QueueCallEntry entry;
    entry.zdlid = zdlid;
    entry.number = statement.text(QStringLiteral("PaiDuiHao")).trimmed();
    entry.name = statement.text(QStringLiteral("PatientName")).trimmed();
    entry.priority = statement.text(QStringLiteral("yxjName")).trimmed();
    entry.appointment = statement.integer(QStringLiteral("IsPred")) == 1;
    return entry;
}

// The update matches only while the entry is still "排队中" and held by no room or by roomId, so one
// affected row means held. Otherwise, in the same transaction, holderRoom gets the name of the
// room in lastRoomId. It stays empty when lastRoomId joins no room, for example -1 on an entry
// that is no longer waiting.
Result<QueueHold> QueueRepository::hold(int zdlid, int roomId)
{
    DbTransaction transaction(m_connection);
    if (!transaction.began())
        return transaction.began().error();
    SqlStatement take(m_connection, QStringLiteral("queue hold"),
                      QStringLiteral("UPDATE Queue_ZiDuiLie SET hjstate = 1, lastRoomId = :room WHERE ZDLID = :id "
                                     "AND PDStatite = '排队中' AND (lastRoomId IS NULL OR lastRoomId = -1 OR lastRoomId = :room)"));
    take.bind(QStringLiteral("room"), roomId).bind(QStringLiteral("id"), zdlid);
    if (!m_sqlFolder.isEmpty())
        (void)take.writeInspection(m_sqlFolder, QStringLiteral("Update_hjState.sql"));
    if (Status ran = take.exec(); !ran)
        return ran.error();
    QueueHold outcome;
    outcome.held = take.rowsAffected() == 1;
    if (!outcome.held) {
        SqlStatement holder(m_connection, QStringLiteral("queue holder"),
                            QStringLiteral("SELECT b.roomName FROM Queue_ZiDuiLie a JOIN Queue_Room b ON a.lastRoomId = b.roomid "
                                           "WHERE a.ZDLID = :id"));
        holder.bind(QStringLiteral("id"), zdlid);
        if (Status ran = holder.exec(); !ran)
            return ran.error();
        if (holder.next())
            outcome.holderRoom = holder.text(QStringLiteral("roomName")).trimmed();
    }
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return outcome;
}

// Writes the call state and the holding room together, whatever the entry's queue state.
Status QueueRepository::setCallState(int zdlid, int hjstate, int roomId)
{
    SqlStatement statement(m_connection, QStringLiteral("queue callState"),
                           QStringLiteral("UPDATE Queue_ZiDuiLie SET hjstate = :h, lastRoomId = :room WHERE ZDLID = :id"));
    statement.bind(QStringLiteral("h"), hjstate).bind(QStringLiteral("room"), roomId).bind(QStringLiteral("id"), zdlid);
    if (!m_sqlFolder.isEmpty())
        (void)statement.writeInspection(m_sqlFolder, QStringLiteral("Update_hjState.sql"));
    return inTransaction(m_connection, statement);
}

// Three steps, each committed on its own: the stored procedure changes the queue state, "受理" then
// stamps LastEditDate for the accepted list's order, and last the call state and room are set. A
// failure stops the sequence and leaves the earlier steps in place.
Status QueueRepository::changeState(int zdlid, const QString &state, int hjstate, int roomId)
{
    Result<int> changed = DbProcedures::sp_Queue_Change_PaiDuiStatus(m_connection, state, zdlid);
    if (!changed)
        return changed.error();
    if (state == QStringLiteral("受理")) {
        SqlStatement stamp(m_connection, QStringLiteral("queue acceptedAt"),
                           QStringLiteral("UPDATE Queue_ZiDuiLie SET LastEditDate = :now WHERE ZDLID = :id"));
        stamp.bindText(QStringLiteral("now"), SqlDialect::dateText(QDateTime::currentDateTime())).bind(QStringLiteral("id"), zdlid);
        if (Status ran = inTransaction(m_connection, stamp); !ran)
            return ran;
    }
    return setCallState(zdlid, hjstate, roomId);
}

// Saving a remark releases the entry: lastRoomId becomes -1 here, then changeState puts it back to
// "排队中" with call state 0 and no room.
Status QueueRepository::setRemark(int zdlid, const QString &remark)
{
    SqlStatement statement(m_connection, QStringLiteral("queue remark"),
                           QStringLiteral("UPDATE Queue_ZiDuiLie SET beizhu = :remark, lastRoomId = -1 WHERE ZDLID = :id"));
    statement.bindText(QStringLiteral("remark"), remark).bind(QStringLiteral("id"), zdlid);
    if (Status ran = inTransaction(m_connection, statement); !ran)
        return ran;
    return changeState(zdlid, QStringLiteral("排队中"), 0, -1);
}

// Skips blank texts and exact duplicates and keeps the orderid order.
Result<QStringList> QueueRepository::remarks()
{
    SqlStatement statement(m_connection, QStringLiteral("queue remarks"),
                           QStringLiteral("SELECT speakstr FROM queue_WorkLister_BeiZhu ORDER BY orderid"));
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QStringList list;
    while (statement.next()) {
        const QString text = statement.text(QStringLiteral("speakstr"));
        if (!text.trimmed().isEmpty() && !list.contains(text))
            list.append(text);
    }
    return list;
}

Status QueueRepository::addRemark(const QString &order, const QString &text)
{
    SqlStatement statement(m_connection, QStringLiteral("queue addRemark"),
                           QStringLiteral("INSERT INTO queue_WorkLister_BeiZhu (orderid, speakstr) VALUES (:order, :text)"));
    statement.bindText(QStringLiteral("order"), order).bindText(QStringLiteral("text"), text);
    return inTransaction(m_connection, statement);
}

// Deletes every remark with exactly this text.
Status QueueRepository::deleteRemark(const QString &text)
{
    SqlStatement statement(m_connection, QStringLiteral("queue deleteRemark"),
                           QStringLiteral("DELETE FROM queue_WorkLister_BeiZhu WHERE speakstr = :text"));
    statement.bindText(QStringLiteral("text"), text);
    return inTransaction(m_connection, statement);
}

// A priority exists when priorityId finds an id of 0 or more.
Result<bool> QueueRepository::priorityExists(const QString &name)
{
    Result<int> id = priorityId(name);
    if (!id)
        return id.error();
    return id.value() >= 0;
}

Result<QStringList> QueueRepository::priorityNames()
{
    // GROUP BY lists each name once, sorted by name.
    SqlStatement statement(m_connection, QStringLiteral("queue priorities"),
                           QStringLiteral("SELECT yxjName FROM Queue_YouXianJi GROUP BY yxjName ORDER BY yxjName"));
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QStringList names;
    while (statement.next())
        names.append(statement.text(QStringLiteral("yxjName")));
    return names;
}

Result<int> QueueRepository::priorityId(const QString &name)
{
    SqlStatement statement(m_connection, QStringLiteral("queue priorityId"),
                           QStringLiteral("SELECT min(yxid) AS yxid FROM Queue_YouXianJi WHERE yxjName = :name"));
    statement.bindText(QStringLiteral("name"), name);
    return single<int>(statement, QStringLiteral("yxid"), -1);
}

// Returns an empty string when the queue is missing or its default priority matches no priority
// row.
Result<QString> QueueRepository::defaultPriorityName(int dlid)
{
    SqlStatement statement(m_connection, QStringLiteral("queue defaultPriority"),
                           QStringLiteral("SELECT y.yxjName FROM queue_DuiLie q JOIN Queue_YouXianJi y ON y.yxid = q.Defaultyxj "
                                          "WHERE q.dlid = :id"));
    statement.bind(QStringLiteral("id"), dlid);
    return single<QString>(statement, QStringLiteral("yxjName"), QString());
}

// Moves the entry to queue dlid with priority yxid and sets transfer state 1, passing on
// runInOwnTransaction's result.
Result<int> QueueRepository::transfer(int zdlid, int dlid, int yxid)
{
    SqlStatement statement(m_connection, QStringLiteral("queue transfer"),
                           QStringLiteral("UPDATE queue_ziduilie SET dlid = :dlid, zhuanZhenState = 1, yxid = :yxid WHERE zdlid = :id"));
    statement.bind(QStringLiteral("dlid"), dlid).bind(QStringLiteral("yxid"), yxid).bind(QStringLiteral("id"), zdlid);
    return runInOwnTransaction(m_connection, statement);
}

Result<QString> QueueRepository::entryImagePath(int zdlid)
{
    SqlStatement statement(m_connection, QStringLiteral("queue imagePath"),
                           QStringLiteral("SELECT subImagePath FROM Queue_ZiDuiLie WHERE ZDLID = :id"));
    statement.bind(QStringLiteral("id"), zdlid);
    Result<QString> path = single<QString>(statement, QStringLiteral("subImagePath"), QString());
    if (!path)
        return path;
    return path.value().trimmed();
}

Status QueueRepository::setEntryImagePath(int zdlid, const QString &path)
{
    SqlStatement statement(m_connection, QStringLiteral("queue setImagePath"),
                           QStringLiteral("UPDATE Queue_ZiDuiLie SET subImagePath = :path WHERE ZDLID = :id"));
    statement.bindText(QStringLiteral("path"), path).bind(QStringLiteral("id"), zdlid);
    return inTransaction(m_connection, statement);
}

// Keys every column of the entry's row by its lower-cased name, and returns an empty map when the
// entry does not exist.
Result<QVariantMap> QueueRepository::entryValues(int zdlid)
{
    SqlStatement statement(m_connection, QStringLiteral("queue entry"), QStringLiteral("SELECT * FROM queue_ziduilie WHERE zdlid = :id"));
    statement.bind(QStringLiteral("id"), zdlid);
    if (Status ran = statement.exec(); !ran)
        return ran.error();
    QVariantMap values;
    if (!statement.next())
        return values;
    for (const QString &column : statement.columns())
        values.insert(column.toLower(), statement.value(column));
    return values;
}

// Writes subImagePath into imagepath of each patient row with this csid.
Status QueueRepository::bindRecordImages(const QString &csid, const QString &subImagePath)
{
    SqlStatement statement(m_connection, QStringLiteral("queue bindRecordImages"),
                           QStringLiteral("UPDATE patient SET imagepath = :path WHERE csid = :csid"));
    statement.bindText(QStringLiteral("path"), subImagePath).bindText(QStringLiteral("csid"), csid);
    return inTransaction(m_connection, statement);
}

Result<int> QueueRepository::setRoomStatus(int roomId, const QString &status)
{
    SqlStatement statement(m_connection, QStringLiteral("queue roomStatus"),
                           QStringLiteral("UPDATE Queue_room SET status = :status WHERE roomid = :id"));
    statement.bindText(QStringLiteral("status"), status).bind(QStringLiteral("id"), roomId);
    return runInOwnTransaction(m_connection, statement);
}

// Returns an empty string when the room is missing or its status is NULL, and the trimmed status
// otherwise.
Result<QString> QueueRepository::roomStatus(int roomId)
{
    SqlStatement statement(m_connection, QStringLiteral("queue readRoomStatus"),
                           QStringLiteral("SELECT status FROM Queue_room WHERE roomid = :id"));
    statement.bind(QStringLiteral("id"), roomId);
    Result<QString> status = single<QString>(statement, QStringLiteral("status"), QString());
    if (!status)
        return status;
    return status.value().trimmed();
}

} // namespace sd
