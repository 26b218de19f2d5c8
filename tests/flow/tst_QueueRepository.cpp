/*
 * Exercises QueueRepository and DbProcedures against fixture databases seeded through
 * queuefixture's addRooms and addEntry helpers. In that seed, room 1 is the public room, room 2 is
 * 超声一室, room 3 is 超声二室, and queue 2 is 妇科队列. The tests cover room and queue lookups, the four work
 * lists under filter options, holding an entry for a room, turning an arrival into a patient
 * record, and the procedures that change an entry's state. Two tests start two threads, each on
 * its own connection, to show that every entry is held or received by exactly one room.
 */
#include "QueueFixtureRows.h"

#include "app/DbProcedures.h"
#include "flow/QueueRepository.h"
#include "support/DatabaseFixture.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace sd;
using namespace sd::test;
using queuefixture::Entry;

class tst_QueueRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roomBinding_data() { DatabaseFixture::addBackendRows(); }
    void roomBinding();
    void lists_data();
    void lists();
    void hold_data();
    void hold();
    void twoStationsHoldOnce_data() { DatabaseFixture::addBackendRows(); }
    void twoStationsHoldOnce();
    void arrival_data() { DatabaseFixture::addBackendRows(); }
    void arrival();
    void arrivalRefused_data();
    void arrivalRefused();
    void twoStationsReceiveOnce_data() { DatabaseFixture::addBackendRows(); }
    void twoStationsReceiveOnce();
    void stateProcedures_data() { DatabaseFixture::addBackendRows(); }
    void stateProcedures();
    void roomStatusByItsId_data() { DatabaseFixture::addBackendRows(); }
    void roomStatusByItsId();
};

namespace {

// Collects the zdlid column of each row in table order, so a list's contents and sort order can be
// compared in one go.
QList<int> ids(const QueueTable &table)
{
    QList<int> list;
    for (int row = 0; row < table.rows.size(); ++row)
        list.append(table.value(row, QStringLiteral("zdlid")).toInt());
    return list;
}

// The query must name its result column n. Failure or an empty result gives -1, which no expected
// count equals.
int count(DbConnection &db, const QString &sql)
{
    SqlStatement statement(db, QStringLiteral("count"), sql);
    if (!statement.exec().ok() || !statement.next())
        return -1;
    return statement.integer(QStringLiteral("n"));
}

QString text(DbConnection &db, const QString &sql)
{
    SqlStatement statement(db, QStringLiteral("text"), sql);
    if (!statement.exec().ok() || !statement.next())
        return QStringLiteral("<none>");
    return statement.text(QStringLiteral("v"));
}

} // namespace

void tst_QueueRepository::roomBinding()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(queuefixture::addRooms(fixture.connection()));
    QueueRepository repository(fixture.connection());
    // The public room is the seed's room 1.
    QCOMPARE(repository.publicRoomId().valueOr(-9), 1);
    const TQeueRoom room = repository.loadRoom(QStringLiteral("超声二室")).valueOr({});
    QCOMPARE(room.roomid, 3);
    QCOMPARE(room.roomName, QStringLiteral("超声二室"));
    QCOMPARE(room.dlid, 1);
    // A name that matches no room ends with roomid -1 rather than a room from somewhere else.
    QCOMPARE(repository.loadRoom(QStringLiteral("无此诊室")).valueOr({}).roomid, -1);
    QCOMPARE(repository.queueNames().valueOr({}), (QStringList{QStringLiteral("超声队列"), QStringLiteral("妇科队列")}));
    QCOMPARE(repository.queueIdByName(QStringLiteral("妇科队列")).valueOr(-9), 2);
    // 不限 is not the name of any queue, so the lookup gives -1.
    QCOMPARE(repository.queueIdByName(QStringLiteral("不限")).valueOr(-9), -1);
}

void tst_QueueRepository::lists_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("list");
    QTest::addColumn<bool>("notLimited");
    QTest::addColumn<bool>("onlyThisRoom");
    QTest::addColumn<QList<int>>("expected");
    for (const QString &backend : DatabaseFixture::backends()) {
        // The list kind is stored as an int because the column type is int. lists() casts it back
        // with QueueList(list).
        auto row = [&](const char *tag, QueueList list, bool notLimited, bool only, QList<int> expected) {
            QTest::addRow("%s/%s", qPrintable(backend), tag) << backend << int(list) << notLimited << only << expected;
        };
        // 9 before 10 (numbers), priority 普通 before 憋尿; 104 another room holds, 105
        // is assigned to another room, 106 is of another queue, 107 was deleted; 108 has
        // no appointment mark at all.
        row("normal: numeric order, held and foreign entries hidden", QueueList::Normal, false, false, {102, 101, 108, 103});
        // Dropping the queue limit adds 106 from queue 2. Its number 4 places it first, before 9.
        row("normal: every queue", QueueList::Normal, true, false, {106, 102, 101, 108, 103});
        // Of all the entries, only 108 is assigned to room 2, the room the filter names.
        row("normal: only entries assigned to this room", QueueList::Normal, false, true, {108});
        row("emergency", QueueList::Emergency, false, false, {110});
        row("appointment", QueueList::Appointment, false, false, {120});
        // 130 was accepted by room 2 and appears here. 131 was accepted by room 3 and stays out.
        row("accepted by this room", QueueList::Accepted, false, false, {130});
    }
}

void tst_QueueRepository::lists()
{
    QFETCH(int, list);
    QFETCH(bool, notLimited);
    QFETCH(bool, onlyThisRoom);
    QFETCH(QList<int>, expected);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(queuefixture::addRooms(db));
    // Each entry is inserted through queuefixture::addEntry. Reading the rows against the list
    // comments, the fourth value 3 marks 憋尿 priority, the fifth marks an appointment, and then
    // come the state, the last room, the queue and the assigned room.
    for (const Entry &e : {Entry{101, "10", "十号"}, Entry{102, "9", "九号"}, Entry{103, "2", "憋尿者", 3},
                           Entry{104, "1", "他室呼叫", 1, 0, "排队中", 3}, Entry{105, "3", "指定他室", 1, 0, "排队中", -1, 1, 3},
                           Entry{106, "4", "妇科", 1, 0, "排队中", -1, 2}, Entry{107, "5", "已删除", 1, 0, "删除", 0},
                           Entry{108, "11", "指定本室", 1, 0, "排队中", -1, 1, 2}, Entry{110, "20", "急诊者", 2},
                           Entry{120, "30", "预约者", 1, 1}, Entry{130, "40", "已受理", 1, 0, "受理", 2},
                           Entry{131, "41", "他室受理", 1, 0, "受理", 3}})
        QVERIFY(queuefixture::addEntry(db, e));
    // Clearing 108's appointment mark after insertion makes the lists treat NULL like "not an
    // appointment". 108 must still show up in the normal and only-this-room lists.
    QVERIFY(queuefixture::run(db, QStringLiteral("UPDATE Queue_ZiDuiLie SET IsPred = NULL WHERE ZDLID = 108")));
    QueueRepository repository(db, fixture.folder());
    QueueListFilter filter;
    filter.queueId = 1;
    filter.notLimited = notLimited;
    filter.onlyThisRoom = onlyThisRoom;
    filter.roomId = 2;
    filter.publicRoomId = 1;
    filter.emergencyLevel = repository.emergencyLevel().valueOr({});
    // Every list depends on this level, so a changed seed fails here first instead of showing up
    // as a wrongly split list.
    QCOMPARE(filter.emergencyLevel, std::optional<int>(9));
    Result<QueueTable> table = repository.list(QueueList(list), filter);
    // The ternary calls error() only on failure, and its log text becomes the failure message.
    QVERIFY2(table.ok(), qPrintable(table.ok() ? QString() : table.error().logText()));
    QCOMPARE(ids(table.value()), expected);
    if (!expected.isEmpty()) {
        // The first row of each non-empty list must carry the 等待呼叫 call status and a room name.
        QCOMPARE(table.value().text(0, QStringLiteral("呼叫状态")), QStringLiteral("等待呼叫"));
        QVERIFY(!table.value().text(0, QStringLiteral("诊室")).isEmpty());
    }
}

void tst_QueueRepository::hold_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("lastRoom");
    QTest::addColumn<bool>("held");
    QTest::addColumn<QString>("holder");
    for (const QString &backend : DatabaseFixture::backends()) {
        // A free entry and one already held by this room (room 2) can both be held. The second
        // case shows that re-holding by the same room is allowed.
        QTest::addRow("%s/free", qPrintable(backend)) << backend << "排队中" << -1 << true << "";
        QTest::addRow("%s/held by this room", qPrintable(backend)) << backend << "排队中" << 2 << true << "";
        // When room 3 holds the entry, the refusal names that room. A deleted entry is refused
        // without naming any holder.
        QTest::addRow("%s/held by another room", qPrintable(backend)) << backend << "排队中" << 3 << false << "超声二室";
        QTest::addRow("%s/deleted at the desk", qPrintable(backend)) << backend << "删除" << -1 << false << "";
        QTest::addRow("%s/accepted elsewhere", qPrintable(backend)) << backend << "受理" << 3 << false << "超声二室";
    }
}

void tst_QueueRepository::hold()
{
    QFETCH(QString, state);
    QFETCH(int, lastRoom);
    QFETCH(bool, held);
    QFETCH(QString, holder);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(queuefixture::addRooms(db));
    // The number and name are padded with spaces to make sure that padding does not disturb
    // holding.
    QVERIFY(queuefixture::addEntry(db, Entry{1042, " 17 ", "张三 ", 1, 0, state, lastRoom}));
    QueueRepository repository(db);
    // Room 2 asks for the hold. A failed call becomes a default QueueHold, which the comparisons
    // then reject.
    const QueueHold outcome = repository.hold(1042, 2).valueOr({});
    QCOMPARE(outcome.held, held);
    QCOMPARE(outcome.holderRoom, holder);
    // A successful hold leaves lastRoomId 2 with hjstate 1 on the entry. A refusal must leave no
    // row in that state.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM Queue_ZiDuiLie WHERE lastRoomId = 2 AND hjstate = 1")), held ? 1 : 0);
}

// Two stations call the same entry at the same moment, each on its own connection: one
// holds it, the other is told which room called it.
void tst_QueueRepository::twoStationsHoldOnce()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(queuefixture::addRooms(fixture.connection()));
    // Forty entries give the two threads enough overlap for their holds to collide.
    constexpr int entries = 40;
    for (int i = 1; i <= entries; ++i)
        QVERIFY(queuefixture::addEntry(fixture.connection(), Entry{i, QString::number(i), QStringLiteral("病人%1").arg(i)}));
    // ready acts as a barrier. Each thread counts itself once its connection is open, and a thread
    // that fails to connect still counts itself so the other does not spin forever.
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    // Each thread writes only to its own slot, picked by index, so these lists need no lock. They
    // are read only after both joins.
    QList<int> wins[2];
    QStringList holders[2];
    auto station = [&](int index, int room) {
        DbConnection connection;
        if (!connection.open(fixture.link()).ok()) {
            ++failures;
            ++ready;
            return;
        }
        QueueRepository repository(connection);
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        for (int i = 1; i <= entries; ++i) {
            // Both stations walk the entries in the same order, so they compete for the same row
            // at nearly the same time.
            Result<QueueHold> held = repository.hold(i, room);
            if (!held) {
                ++failures;
                continue;
            }
            if (held.value().held)
                wins[index].append(i);
            else
                holders[index].append(held.value().holderRoom);
        }
    };
    std::thread first(station, 0, 2);
    std::thread second(station, 1, 3);
    first.join();
    second.join();
    QCOMPARE(failures.load(), 0);
    // Every entry was won exactly once across the two stations, and no entry was won by both.
    QCOMPARE(wins[0].size() + wins[1].size(), entries);
    for (int i : std::as_const(wins[0]))
        QVERIFY(!wins[1].contains(i));
    // Each loss of station 0 (room 2) is a win of station 1, and a loss never names station 0's
    // own room. Every loss of station 1 names 超声一室.
    QVERIFY(holders[0].size() == wins[1].size() && !holders[0].contains(QStringLiteral("超声一室")));
    for (const QString &room : std::as_const(holders[1]))
        QCOMPARE(room, QStringLiteral("超声一室"));
    // The rows marked with room 2 equal station 0's wins, so a losing hold did not overwrite the
    // winner's room.
    QCOMPARE(count(fixture.connection(), QStringLiteral("SELECT count(*) AS n FROM Queue_ZiDuiLie WHERE lastRoomId = 2")),
             int(wins[0].size()));
}

void tst_QueueRepository::arrival()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(queuefixture::addRooms(db));
    QVERIFY(queuefixture::addEntry(db, Entry{1042, " 17 ", "张三 ", 1, 0, "排队中", 2}));
    // These extra columns on the entry are what the patient record is expected to copy.
    QVERIFY(queuefixture::run(db, QStringLiteral(
        "UPDATE Queue_ZiDuiLie SET sex = '男', age = '45', ageunit = '岁', LinChuang_Keshi = '内科', linchuang_Doctor = '张医生', "
        "CheckPart = '肝胆', ZhuYuanHao = 'Z778', address = '北京路1号', idcardNo = '110101', ybkh = 'YB9', itemCodes = 'I1|I2' "
        "WHERE ZDLID = 1042")));
    DbProcedures::HjToPatientRequest request;
    request.uZdlid = 1042;
    request.uaccnu = QStringLiteral("CS20240507-1");
    request.doctor = QStringLiteral("李医生");
    request.baogaodoc = QStringLiteral("王医生");
    request.capReportstatus = 1;
    request.WorkRoomName = QStringLiteral("超声一室");
    request.rep_format = QStringLiteral("A4");
    request.imagepath = QStringLiteral("\\CS\\2024\\05\\07\\0931224711");
    request.roomId = 2;
    // A fixed time keeps the procedure's result the same on every run.
    request.now = QDateTime(QDate(2024, 5, 7), QTime(9, 31, 22));
    Result<DbProcedures::HjToPatientOutcome> made = DbProcedures::sp_HjTo_Patient(db, request);
    QVERIFY2(made.ok(), qPrintable(made.ok() ? QString() : made.error().logText()));
    QVERIFY(!made.value().refused);
    QVERIFY(made.value().patientId > 0);
    // Joining the columns with '|' checks them all in one comparison. age and ageunit join without
    // a separator ("45岁"), and itemCodes keeps its own '|' between I1 and I2.
    QCOMPARE(text(db, QStringLiteral("SELECT name || '|' || sex || '|' || age || ageunit || '|' || songjianpart || '|' || "
                                     "shenqingdoc || '|' || jianchapart || '|' || zhuyuannum || '|' || patientsource || '|' || "
                                     "dizhi || '|' || idCard || '|' || shebalhao || '|' || HisItemId || '|' || jianchadoc || "
                                     "'|' || baogaodoc || '|' || imagepath || '|' || capReportstatus AS v FROM patient "
                                     "WHERE csid = 'CS20240507-1'")),
             QStringLiteral("张三|男|45岁|内科|张医生|肝胆|Z778|住院|北京路1号|110101|YB9|I1|I2|李医生|王医生|\\CS\\2024\\05\\07\\0931224711|1"));
    // Receiving the arrival moves the entry to 受理 with hjstate 2 and records room 2 as its last
    // room.
    QCOMPARE(text(db, QStringLiteral("SELECT PDStatite || '|' || hjstate || '|' || lastRoomId AS v FROM Queue_ZiDuiLie WHERE ZDLID = 1042")),
             QStringLiteral("受理|2|2"));
    // The accepted list's "创建新记录-…" makes a further record and leaves the entry alone.
    request.arrival = false;
    // A fresh accession number keeps the second record apart from the first.
    request.uaccnu = QStringLiteral("CS20240507-2");
    made = DbProcedures::sp_HjTo_Patient(db, request);
    QVERIFY(made.ok() && !made.value().refused);
    // There are now two patient rows, while the entry keeps its state and room from the first
    // arrival.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM patient")), 2);
    QCOMPARE(text(db, QStringLiteral("SELECT PDStatite || '|' || lastRoomId AS v FROM Queue_ZiDuiLie WHERE ZDLID = 1042")),
             QStringLiteral("受理|2"));
}

void tst_QueueRepository::arrivalRefused_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("lastRoom");
    QTest::addColumn<bool>("arrival");
    QTest::addColumn<QString>("holder");
    for (const QString &backend : DatabaseFixture::backends()) {
        // When another room has called the entry, the refusal names 超声二室. When it was already
        // received here, the refusal names this room, 超声一室.
        QTest::addRow("%s/called by another room", qPrintable(backend)) << backend << "排队中" << 3 << true << "超声二室";
        QTest::addRow("%s/already received here", qPrintable(backend)) << backend << "受理" << 2 << true << "超声一室";
        QTest::addRow("%s/deleted at the desk", qPrintable(backend)) << backend << "删除" << 0 << true << "";
        QTest::addRow("%s/accepted list: accepted by another room", qPrintable(backend)) << backend << "受理" << 3 << false << "超声二室";
        // With arrival false, an entry that was never accepted is refused without naming a holder.
        QTest::addRow("%s/accepted list: still waiting", qPrintable(backend)) << backend << "排队中" << -1 << false << "";
    }
}

void tst_QueueRepository::arrivalRefused()
{
    QFETCH(QString, state);
    QFETCH(int, lastRoom);
    QFETCH(bool, arrival);
    QFETCH(QString, holder);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(queuefixture::addRooms(db));
    QVERIFY(queuefixture::addEntry(db, Entry{7, "7", "赵六", 1, 0, state, lastRoom}));
    DbProcedures::HjToPatientRequest request;
    request.uZdlid = 7;
    request.uaccnu = QStringLiteral("CS-7");
    request.roomId = 2;
    request.arrival = arrival;
    Result<DbProcedures::HjToPatientOutcome> made = DbProcedures::sp_HjTo_Patient(db, request);
    // A refusal is a successful call with refused set, not an error result.
    QVERIFY(made.ok());
    QVERIFY(made.value().refused);
    QCOMPARE(made.value().holderRoom, holder);
    // A refusal writes no patient row and leaves the entry's state and room as they were, for
    // example "删除|0".
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM patient")), 0);
    QCOMPARE(text(db, QStringLiteral("SELECT PDStatite || '|' || lastRoomId AS v FROM Queue_ZiDuiLie WHERE ZDLID = 7")),
             state + QLatin1Char('|') + QString::number(lastRoom));
}

// Two stations press "呼叫到达" for the same patient at once: one examination.
void tst_QueueRepository::twoStationsReceiveOnce()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(queuefixture::addRooms(fixture.connection()));
    constexpr int entries = 25;
    for (int i = 1; i <= entries; ++i)
        QVERIFY(queuefixture::addEntry(fixture.connection(), Entry{i, QString::number(i), QStringLiteral("病人%1").arg(i)}));
    std::atomic<int> ready{0};
    std::atomic<int> failures{0};
    // made counts records created across both threads. Refusals are not counted.
    std::atomic<int> made{0};
    QStringList errors;
    // Both threads may append errors, so the list is guarded. The atomics need no lock.
    std::mutex errorLock;
    auto station = [&](int room) {
        DbConnection connection;
        if (!connection.open(fixture.link()).ok()) {
            ++failures;
            ++ready;
            return;
        }
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        for (int i = 1; i <= entries; ++i) {
            DbProcedures::HjToPatientRequest request;
            request.uZdlid = i;
            // Accession numbers differ per room and entry (for example "R2-5"), so a refusal
            // cannot come from a clashing accession number.
            request.uaccnu = QStringLiteral("R%1-%2").arg(room).arg(i);
            request.roomId = room;
            Result<DbProcedures::HjToPatientOutcome> outcome = DbProcedures::sp_HjTo_Patient(connection, request);
            if (!outcome) {
                ++failures;
                const std::lock_guard<std::mutex> guard(errorLock);
                errors.append(outcome.error().logText());
            } else if (!outcome.value().refused) {
                ++made;
            }
        }
    };
    std::thread first(station, 2);
    std::thread second(station, 3);
    first.join();
    second.join();
    QVERIFY2(failures.load() == 0, qPrintable(errors.join(QLatin1Char('\n'))));
    // Exactly one of the two attempts per entry creates a record, so 25 entries give 25 records
    // and 25 accepted entries.
    QCOMPARE(made.load(), entries);
    QCOMPARE(count(fixture.connection(), QStringLiteral("SELECT count(*) AS n FROM patient")), entries);
    QCOMPARE(count(fixture.connection(), QStringLiteral("SELECT count(*) AS n FROM Queue_ZiDuiLie WHERE PDStatite = '受理'")), entries);
}

void tst_QueueRepository::stateProcedures()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(queuefixture::addRooms(db));
    // The entry starts accepted in room 2, with spaces around its number.
    QVERIFY(queuefixture::addEntry(db, Entry{5, " 12 ", "钱七", 1, 0, "受理", 2}));
    QueueRepository repository(db);
    // Back to the queue keeps the number.
    QCOMPARE(DbProcedures::sp_RePaiDui(db, 5).valueOr(-1), 1);
    // Back in the queue, hjstate drops to 0 and lastRoomId to -1. The number " 12 " is kept
    // untrimmed.
    QCOMPARE(text(db, QStringLiteral("SELECT PDStatite || '|' || hjstate || '|' || lastRoomId || '|' || PaiDuiHao AS v "
                                     "FROM Queue_ZiDuiLie WHERE ZDLID = 5")),
             QStringLiteral("排队中|0|-1| 12 "));
    // The name looked up is the part after the first "-".
    QCOMPARE(DbProcedures::sp_queue_ChangYouXianJI(db, QStringLiteral("改为-憋尿"), 5).valueOr(-1), 1);
    QCOMPARE(text(db, QStringLiteral("SELECT yxid AS v FROM Queue_ZiDuiLie WHERE ZDLID = 5")), QStringLiteral("3"));
    // A name with no matching priority changes nothing and reports 0, so yxid stays 3.
    QCOMPARE(DbProcedures::sp_queue_ChangYouXianJI(db, QStringLiteral("无此级"), 5).valueOr(-1), 0);
    QCOMPARE(text(db, QStringLiteral("SELECT yxid AS v FROM Queue_ZiDuiLie WHERE ZDLID = 5")), QStringLiteral("3"));
    // A remark with a quote is stored as typed and puts the entry back into the queue.
    QVERIFY(repository.changeState(5, QStringLiteral("暂停"), 0, 2).ok());
    QVERIFY(repository.setRemark(5, QStringLiteral("请'稍候")).ok());
    // The quote is stored exactly as typed. The remark also returned the paused entry to 排队中 and
    // cleared its room to -1.
    QCOMPARE(text(db, QStringLiteral("SELECT beizhu || '|' || PDStatite || '|' || lastRoomId AS v FROM Queue_ZiDuiLie WHERE ZDLID = 5")),
             QStringLiteral("请'稍候|排队中|-1"));
    QVERIFY(repository.changeState(5, QStringLiteral("删除"), 2, 0).ok());
    // In this call the last two arguments end up as hjstate 2 and lastRoomId 0.
    QCOMPARE(text(db, QStringLiteral("SELECT PDStatite || '|' || hjstate || '|' || lastRoomId AS v FROM Queue_ZiDuiLie WHERE ZDLID = 5")),
             QStringLiteral("删除|2|0"));
    // The transfer reports 1, moves the entry to queue 2 with zhuanZhenState 1, and keeps its
    // number untrimmed.
    QCOMPARE(repository.transfer(5, 2, 3).valueOr(-1), 1);
    QCOMPARE(text(db, QStringLiteral("SELECT dlid || '|' || yxid || '|' || zhuanZhenState || '|' || PaiDuiHao AS v "
                                     "FROM Queue_ZiDuiLie WHERE ZDLID = 5")),
             QStringLiteral("2|3|1| 12 "));
}

// Busy and idle change this room's row by its id, never another room of the same name.
void tst_QueueRepository::roomStatusByItsId()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(queuefixture::addRooms(db));
    // A second room with the same name, id 4, in queue 2, starts as 空闲.
    QVERIFY(queuefixture::run(db, QStringLiteral("INSERT INTO Queue_Room (roomid, roomName, dlid, status) VALUES (4, '超声一室', 2, '空闲')")));
    QueueRepository repository(db);
    // The status is set by room id 2 and reports 1, and room 4, which shares the name, stays 空闲.
    QCOMPARE(repository.setRoomStatus(2, QStringLiteral("忙碌")).valueOr(-1), 1);
    QCOMPARE(repository.roomStatus(2).valueOr({}), QStringLiteral("忙碌"));
    QCOMPARE(repository.roomStatus(4).valueOr({}), QStringLiteral("空闲"));
}

QTEST_GUILESS_MAIN(tst_QueueRepository)
#include "tst_QueueRepository.moc"
