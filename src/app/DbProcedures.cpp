/*
 * Runs the station's database procedures as parameterised SQL, each through SqlStatement on one
 * DbConnection. The procedures that are a single UPDATE go through changeRows, which builds the
 * statement, lets a lambda bind its values and hands it to runInOwnTransaction. The procedures
 * with several steps open a DbTransaction themselves and return the first failing Status's error
 * before reaching commit. They commit only after every step has succeeded. Races between stations
 * are settled by conditional UPDATEs, and callers judge the outcome by the affected-row counts
 * that come back. markRoomCondition supplies the one WHERE fragment that every room-mark statement
 * shares.
 */
#include "app/DbProcedures.h"

#include "app/DbConnection.h"
#include "app/DbTransaction.h"
#include "app/QueueNumberKind.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"
#include "app/WorklistEntry.h"

#include <functional>

namespace sd::DbProcedures {

namespace {

// One UPDATE in a transaction of its own; bind gives it its values. The rows it changed.
Result<int> changeRows(DbConnection &connection, const QString &name, const QString &sql,
                       const std::function<void(SqlStatement &)> &bind)
{
    // The statement carries a name as well as its SQL text; bind fills the placeholders before the
    // statement runs, so every placeholder in sql must be bound by the lambda the caller passes.
    SqlStatement change(connection, name, sql);
    bind(change);
    // The result is whatever runInOwnTransaction returns for this statement: the changed-row
    // count, or the error of the failing step.
    return runInOwnTransaction(connection, change);
}

} // namespace

// The same placeholder appears twice, so one bound value tests both columns. For example,
// placeholder "RoomName" with alias "p" gives "(p.LastEditRoom = :RoomName OR (p.LastEditRoom IS
// NULL AND p.WorkRoomName = :RoomName))".
QString markRoomCondition(const QString &placeholder, const QString &alias)
{
    // An empty alias gives an empty prefix, which leaves the column names unqualified; any other
    // alias gets a dot appended.
    const QString p = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    // arg(placeholder, p) fills %1 with the placeholder name and %2 with the prefix, which is why
    // the prefix marker comes second in the text.
    return QStringLiteral("(%2LastEditRoom = :%1 OR (%2LastEditRoom IS NULL AND %2WorkRoomName = :%1))").arg(placeholder, p);
}

Result<int> sp_cleareCapAndWriteStatus(DbConnection &connection, const QString &roomName)
{
    // Immediate mode takes the write lock when the transaction begins, rather than at the first
    // write.
    DbTransaction transaction(connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    // The per-room key lock is taken before the UPDATE reads any marks, so a concurrent mark move
    // for the same room waits instead of interleaving with this clear.
    if (Status locked = transaction.lockKey(roomName); !locked)
        return locked.error();
    // Only rows that carry a mark are touched, so other rooms' and unmarked rows keep
    // their row versions; "> 0" lets both back ends find them by the mark indexes.
    SqlStatement clear(connection, QStringLiteral("sp_cleareCapAndWriteStatus"),
                       QStringLiteral("UPDATE patient SET capReportstatus = 0, WeriteReportStatus = 0 WHERE ")
                           + markRoomCondition(QStringLiteral("RoomName"))
                           + QStringLiteral(" AND (capReportstatus > 0 OR WeriteReportStatus > 0)"));
    // The room name is bound once and tested by both branches of markRoomCondition.
    clear.bindText(QStringLiteral("RoomName"), roomName);
    if (Status ran = clear.exec(); !ran)
        return ran.error();
    // The count is read before commit and includes only rows that still had a mark, because of the
    // "> 0" filter; a second call in a row returns 0.
    const int cleared = clear.rowsAffected();
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return cleared;
}

// The database adds the one itself, inside the UPDATE, instead of reading the count and writing it
// back. For example, NULL becomes 1 and 3 becomes 4, whichever station runs first.
Result<int> sp_PrintCountAutoInc(DbConnection &connection, const QString &csid)
{
    return changeRows(connection, QStringLiteral("sp_PrintCountAutoInc"),
                      QStringLiteral("UPDATE patient SET PrintedCount = COALESCE(PrintedCount, 0) + 1 WHERE csid = :csid"),
                      [&](SqlStatement &statement) { statement.bindText(QStringLiteral("csid"), csid); });
}

// Because of the inequality test, a repeat call with the same state changes nothing. For example,
// state 2 returns 0 on a row already at 2, and returns 1 on a row at 1 or NULL. The IS NULL branch
// is needed because "NULL <> 2" is not true in SQL.
Result<int> sp_ChangeDengJiState(DbConnection &connection, const QString &accnu, int state)
{
    return changeRows(connection, QStringLiteral("sp_ChangeDengJiState"),
                      QStringLiteral("UPDATE vDengJi SET jcState = :state WHERE Accnu = :accnu "
                                     "AND (jcState IS NULL OR jcState <> :state)"),
                      [&](SqlStatement &statement) { statement.bind(QStringLiteral("state"), state).bindText(QStringLiteral("accnu"), accnu); });
}

// Update-then-insert in one transaction of the default mode; the key tmpAccnu itself is never
// changed.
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
    // The UPDATE runs first so that an existing entry keeps its row and its tdate.
    if (Status ran = update.exec(); !ran)
        return ran.error();
    // Zero changed rows means no entry has this key, and the insert then runs in the same
    // transaction. A concurrent insert of the same key by another station is stopped only where
    // the tmpcap key index was made unique.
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
    // On success the key passed in is returned unchanged; it is not read back from the table.
    return tmpAccnu;
}

Result<qlonglong> sp_RetToWorkList(DbConnection &connection, const WorklistEntry &entry)
{
    // The column/text pairs drive the column list, the placeholder list and the bindings alike, so
    // the three stay aligned.
    const QList<QPair<QString, QString>> texts = worklistTexts(entry);
    // The width check runs before the transaction begins, so a refused entry never opens one.
    if (Status fits = checkWorklistWidths(entry, QStringLiteral("sp_RetToWorkList")); !fits)
        return fits.error();
    QStringList columns;
    QStringList values;
    // Each column name doubles as its placeholder name. For example, columns "AccessionNumber,
    // PatientID" get the values ":AccessionNumber, :PatientID".
    for (const auto &text : texts) {
        columns.append(text.first);
        values.append(QLatin1Char(':') + text.first);
    }
    DbTransaction transaction(connection);
    if (!transaction.began())
        return transaction.began().error();
    // SqlDialect::returning appends the back end's clause for handing back eid, which is then read
    // as a result row through next().
    SqlStatement insert(connection, QStringLiteral("sp_RetToWorkList"),
                        QStringLiteral("INSERT INTO ExamsScheduled (%1, ExamDateAndTime) VALUES (%2, :ExamDateAndTime)")
                                .arg(columns.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")))
                            + SqlDialect::returning(QStringLiteral("eid")));
    for (const auto &[column, value] : texts)
        insert.bindText(column, value);
    insert.bindDate(QStringLiteral("ExamDateAndTime"), entry.ExamDateAndTime);
    if (Status ran = insert.exec(); !ran)
        return ran.error();
    // No row back means the insert gave no eid; this is reported as an error, and the transaction
    // is not committed.
    if (!insert.next())
        return makeError(ErrorCode::DbQueryFailed, QStringLiteral("sp_RetToWorkList: no eid returned"));
    const qlonglong eid = insert.integer64(QStringLiteral("eid"));
    insert.query().finish(); // SQLite commits only once the statement is done
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return eid;
}

// st is stored as given, with no check against the known queue states; the SQL names its key
// placeholder "zdid".
Result<int> sp_Queue_Change_PaiDuiStatus(DbConnection &connection, const QString &st, int zdlid)
{
    return changeRows(connection, QStringLiteral("sp_Queue_Change_PaiDuiStatus"),
                      QStringLiteral("UPDATE Queue_ZiDuiLie SET PDStatite = :st WHERE ZDLID = :zdid"),
                      [&](SqlStatement &statement) { statement.bindText(QStringLiteral("st"), st).bind(QStringLiteral("zdid"), zdlid); });
}

Result<int> sp_queue_ChangYouXianJI(DbConnection &connection, const QString &yxstr, int tdlid)
{
    // Only the first dash splits the name. For example, "1-A" looks up "A", "A-B-C" looks up
    // "B-C", and "A" with no dash looks up "A".
    const qsizetype dash = yxstr.indexOf(QLatin1Char('-'));
    const QString name = dash < 0 ? yxstr : yxstr.mid(dash + 1);
    // min(yxid) picks one priority when several share the name. The EXISTS guard leaves the entry
    // untouched (0 rows) when no priority has that name, rather than setting yxid to NULL.
    return changeRows(connection, QStringLiteral("sp_queue_ChangYouXianJI"),
                      QStringLiteral("UPDATE Queue_ZiDuiLie SET yxid = (SELECT min(y.yxid) FROM Queue_YouXianJi y "
                                     "WHERE y.yxjName = :name) WHERE ZDLID = :tdlid AND EXISTS "
                                     "(SELECT 1 FROM Queue_YouXianJi y WHERE y.yxjName = :name)"),
                      [&](SqlStatement &statement) { statement.bindText(QStringLiteral("name"), name).bind(QStringLiteral("tdlid"), tdlid); });
}

Result<int> sp_RePaiDui(DbConnection &connection, int zdlid)
{
    // The reset is unconditional, whatever state the entry is in; PaiDuiHao is not in the SET
    // list, so the queue number survives.
    return changeRows(connection, QStringLiteral("sp_RePaiDui"),
                      QStringLiteral("UPDATE Queue_ZiDuiLie SET PDStatite = '排队中', hjstate = 0, lastRoomId = -1 "
                                     "WHERE ZDLID = :zdlid"),
                      [&](SqlStatement &statement) { statement.bind(QStringLiteral("zdlid"), zdlid); });
}

Result<HjToPatientOutcome> sp_HjTo_Patient(DbConnection &connection, const HjToPatientRequest &request)
{
    // SQLite: the write lock from the start, so that the take and the insert are one step.
    DbTransaction transaction(connection, DbTransaction::Mode::Immediate);
    if (!transaction.began())
        return transaction.began().error();
    // now is formatted once, so the take's LastEditDate and the record's three date columns carry
    // the same text. An invalid request.now falls back to the current time.
    const QString now = SqlDialect::dateText(request.now.isValid() ? request.now : QDateTime::currentDateTime());
    // The take: PostgreSQL makes a second station's UPDATE of the same row wait for the
    // first and then test its condition again on the row the first committed.
    const QString takeSql = request.arrival
        ? QStringLiteral("UPDATE Queue_ZiDuiLie SET hjstate = 2, lastRoomId = :room, PDStatite = '受理', "
                         "LastEditDate = :now WHERE ZDLID = :zdlid AND PDStatite = '排队中' "
                         "AND (lastRoomId IS NULL OR lastRoomId = -1 OR lastRoomId = :room)")
        : QStringLiteral("UPDATE Queue_ZiDuiLie SET hjstate = 2 WHERE ZDLID = :zdlid AND PDStatite = '受理' "
                         "AND lastRoomId = :room");
    // Both forms of the take bind room and zdlid; only the arrival form sets LastEditDate and
    // therefore has :now.
    SqlStatement take(connection, QStringLiteral("sp_HjTo_Patient take"), takeSql);
    take.bind(QStringLiteral("room"), request.roomId).bind(QStringLiteral("zdlid"), request.uZdlid);
    if (request.arrival)
        take.bindText(QStringLiteral("now"), now);
    if (Status ran = take.exec(); !ran)
        return ran.error();
    HjToPatientOutcome outcome;
    // Exactly one row must change. Zero means the entry is missing, is in the wrong state, or is
    // held by another room. This is a refusal rather than an error, and the procedure returns
    // before commit, with no record inserted.
    if (take.rowsAffected() != 1) {
        // The inner join gives no row when lastRoomId is -1 or NULL or names no Queue_Room row,
        // and holderRoom then stays empty.
        SqlStatement holder(connection, QStringLiteral("sp_HjTo_Patient holder"),
                            QStringLiteral("SELECT r.roomName FROM Queue_ZiDuiLie a JOIN Queue_Room r ON r.roomid = a.lastRoomId "
                                           "WHERE a.ZDLID = :zdlid"));
        holder.bind(QStringLiteral("zdlid"), request.uZdlid);
        if (Status ran = holder.exec(); !ran)
            return ran.error();
        outcome.refused = true;
        if (holder.next())
            outcome.holderRoom = holder.text(QStringLiteral("roomName")).trimmed();
        return outcome;
    }
    {
        // The entry is read again after the take, inside the same transaction, so the patient
        // values come from the row as this station now holds it.
        SqlStatement entry(connection, QStringLiteral("sp_HjTo_Patient entry"),
                           QStringLiteral("SELECT * FROM Queue_ZiDuiLie WHERE ZDLID = :zdlid"));
        entry.bind(QStringLiteral("zdlid"), request.uZdlid);
        if (Status ran = entry.exec(); !ran)
            return ran.error();
        if (!entry.next())
            return makeError(ErrorCode::DbQueryFailed, QStringLiteral("sp_HjTo_Patient: entry %1 vanished").arg(request.uZdlid));
        // decide is given the entry's three numbers; its numberClass chooses which one of the
        // record's three number columns receives kind.number.
        const QueueNumberKind kind = QueueNumberKind::decide(entry.text(QStringLiteral("menzhenhao")),
                                                             entry.text(QStringLiteral("ZhuYuanHao")),
                                                             entry.text(QStringLiteral("DangAnHao")));
        QString menzhennum;
        QString zhuyuannum;
        QString tiJianNum;
        // For example, class "住院号" puts the number into zhuyuannum. Any class other than "体检号" or
        // "住院号", including an empty one, puts it into menzhennum.
        if (kind.numberClass == QStringLiteral("体检号"))
            tiJianNum = kind.number;
        else if (kind.numberClass == QStringLiteral("住院号"))
            zhuyuannum = kind.number;
        else
            menzhennum = kind.number;
        // With no class but a number, menzhennum keeps kind.number and zhuyuannum also gets the
        // entry's own trimmed ZhuYuanHao.
        if (kind.numberClass.isEmpty() && !kind.number.isEmpty())
            zhuyuannum = entry.text(QStringLiteral("ZhuYuanHao")).trimmed();
        // :now fills baogaoriqi, baogaoshijian and LastEditDate, and :room fills both WorkRoomName
        // and LastEditRoom, so the new record belongs to this room under markRoomCondition. lock,
        // imagenum and PrintedCount start at 0.
        SqlStatement insert(
            connection, QStringLiteral("sp_HjTo_Patient insert"),
            QStringLiteral("INSERT INTO patient (csid, name, sex, age, ageunit, songjianpart, shenqingdoc, bednum, jianchapart, "
                           "linchuanzhenduan, telnum, dizhi, idCard, shebalhao, HisItemId, patientsource, menzhennum, "
                           "zhuyuannum, tiJianNum, jianchadoc, baogaodoc, WorkRoomName, rep_format, imagepath, "
                           "capReportstatus, WeriteReportStatus, baogaoriqi, baogaoshijian, LastEditRoom, LastEditDate, "
                           "lock, imagenum, PrintedCount) VALUES (:csid, :name, :sex, :age, :ageunit, :dept, :reqdoc, :bed, "
                           ":part, :diagnosis, :phone, :address, :idcard, :insurance, :items, :source, :menzhen, :zhuyuan, "
                           ":tijian, :doctor, :baogaodoc, :room, :format, :imagepath, :cap, :write, :now, :now, :room, :now, "
                           "0, 0, 0)")
                + SqlDialect::returning(QStringLiteral("id")));
        // Every entry value is trimmed before it is bound; an absent column name is looked up as
        // given by SqlStatement::text.
        auto value = [&entry](const char *column) { return entry.text(QString::fromLatin1(column)).trimmed(); };
        insert.bindText(QStringLiteral("csid"), request.uaccnu)
            .bindText(QStringLiteral("name"), value("PatientName"))
            .bindText(QStringLiteral("sex"), value("sex"))
            .bindText(QStringLiteral("age"), value("age"))
            .bindText(QStringLiteral("ageunit"), value("ageunit"))
            .bindText(QStringLiteral("dept"), value("LinChuang_Keshi"))
            .bindText(QStringLiteral("reqdoc"), value("linchuang_Doctor"))
            .bindText(QStringLiteral("bed"), value("Bed_Hao"))
            .bindText(QStringLiteral("part"), value("CheckPart"))
            .bindText(QStringLiteral("diagnosis"), value("LinChuang_ZhengDuan"))
            .bindText(QStringLiteral("phone"), value("LianXiFangShi"))
            .bindText(QStringLiteral("address"), value("address"))
            .bindText(QStringLiteral("idcard"), value("idcardNo"))
            .bindText(QStringLiteral("insurance"), value("ybkh"))
            .bindText(QStringLiteral("items"), value("itemCodes"))
            .bindText(QStringLiteral("source"), kind.source)
            .bindText(QStringLiteral("menzhen"), menzhennum)
            .bindText(QStringLiteral("zhuyuan"), zhuyuannum)
            .bindText(QStringLiteral("tijian"), tiJianNum)
            .bindText(QStringLiteral("doctor"), request.doctor)
            .bindText(QStringLiteral("baogaodoc"), request.baogaodoc)
            .bindText(QStringLiteral("room"), request.WorkRoomName)
            .bindText(QStringLiteral("format"), request.rep_format)
            .bindText(QStringLiteral("imagepath"), request.imagepath)
            .bind(QStringLiteral("cap"), request.capReportstatus)
            .bind(QStringLiteral("write"), request.WeriteReportStatus)
            .bindText(QStringLiteral("now"), now);
        if (Status ran = insert.exec(); !ran)
            return ran.error();
        // The returning clause must give back a row; without it the new id is unknown, and the
        // procedure fails before commit.
        if (!insert.next())
            return makeError(ErrorCode::DbQueryFailed, QStringLiteral("sp_HjTo_Patient: no id returned"));
        outcome.patientId = insert.integer64(QStringLiteral("id"));
    }
    // The commit makes the take and the new record visible together; until this point, neither is
    // committed.
    if (Status committed = transaction.commit(); !committed)
        return committed.error();
    return outcome;
}

} // namespace sd::DbProcedures
