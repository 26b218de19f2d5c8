/*
 * Tests QueueController's calls from queue rows to the bytes the screens receive. Queue rows go
 * into a fixture database, recorders stand in as the calling screen and the door screen, and
 * Station wires a repository, both screen clients and the controller onto one run log. Each test
 * binds the controller to 超声一室 (room id 2) and then makes a directed, sequential or repeat call.
 * It checks the GBK datagrams and TCP bytes received, the messages shown, and "hjstate|lastRoomId"
 * read back from Queue_ZiDuiLie. The data-driven rows repeat for every backend.
 */
#include "QueueFixtureRows.h"

#include "app/RunLog.h"
#include "core/GbkCodec.h"
#include "flow/CallScreenClient.h"
#include "flow/DoorScreenClient.h"
#include "flow/QueueController.h"
#include "support/DatabaseFixture.h"
#include "support/MessageRecorder.h"
#include "support/ScreenRecorder.h"

#include <QSignalSpy>
#include <QTest>

using namespace sd;
using namespace sd::test;
using queuefixture::Entry;

// The work list's calls from the database to the bytes on the screens.
class tst_QueueController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void directedCallSendsOneDatagram_data() { DatabaseFixture::addBackendRows(); }
    void directedCallSendsOneDatagram();
    void sequentialCallOrder_data();
    void sequentialCallOrder();
    void refusedCalls_data();
    void refusedCalls();
    void noScreenStillUpdatesDoorScreen_data() { DatabaseFixture::addBackendRows(); }
    void noScreenStillUpdatesDoorScreen();
    void repeatRightAfterStart_data() { DatabaseFixture::addBackendRows(); }
    void repeatRightAfterStart();
};

namespace {

// Members are built in declared order: the log first, because both clients and the controller take
// it, and the controller last, because it takes the repository and both clients.
struct Station
{
    explicit Station(DbConnection &db, quint16 callPort, quint16 doorPort = 0)
        : repository(db), callScreen(log), doorScreen(log), controller(repository, callScreen, doorScreen, log)
    {
        callScreen.setPeer(QStringLiteral("127.0.0.1"), callPort);
        // A door port of 0 leaves the door screen client off.
        doorScreen.start(doorPort != 0, QStringLiteral("127.0.0.1"), doorPort);
        // Matches queue 1 of the fixture rows.
        controller.options().queueName = QStringLiteral("超声队列");
    }
    RunLog log;
    QueueRepository repository;
    CallScreenClient callScreen;
    DoorScreenClient doorScreen;
    QueueController controller;
};

// Returns, for example, "1|2" after room 2 called the entry, and an empty string when the row is
// missing or the query fails.
QString hjState(DbConnection &db, int id)
{
    SqlStatement statement(db, QStringLiteral("state"),
                           QStringLiteral("SELECT hjstate, lastRoomId FROM Queue_ZiDuiLie WHERE ZDLID = :id"));
    statement.bind(QStringLiteral("id"), id);
    if (!statement.exec().ok() || !statement.next())
        return {};
    return QStringLiteral("%1|%2").arg(statement.integer(QStringLiteral("hjstate"))).arg(statement.integer(QStringLiteral("lastRoomId")));
}

} // namespace

// Entry 1042 (number " 17 ", name "张三 ") called from 超声一室 with UDP (the default):
// exactly the call text in GBK, one datagram to port + 1, nothing over TCP; the door
// screen gets the called patient.
void tst_QueueController::directedCallSendsOneDatagram()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(queuefixture::addRooms(db));
    // The number and name carry blanks; the expected call text has them trimmed.
    QVERIFY(queuefixture::addEntry(db, Entry{1042, " 17 ", "张三 "}));
    ScreenRecorder screen;
    QVERIFY(screen.listen());
    ScreenRecorder door;
    QVERIFY(door.listen());
    MessageRecorder messages;
    Station station(db, screen.tcpPort(), door.tcpPort());
    QVERIFY(station.controller.bindRoom(QStringLiteral("超声一室")).ok());
    // UDP must be the default for the one-datagram checks to hold.
    QVERIFY(station.controller.options().udp);
    QVERIFY(station.controller.refresh());
    // The door screen must be connected before the call so that its bytes reach the recorder.
    QVERIFY(door.waitForConnections(1));
    station.controller.setCurrent(1042);
    station.controller.directedCall();
    QVERIFY(screen.waitForDatagrams(1));
    const QByteArray call = GbkCodec::encode(QStringLiteral("ZDHJ^ZDID:1042^PDHM:17^NAME:张三^ZSNM:超声一室"));
    // The 34 ASCII bytes plus 6 Chinese characters at two GBK bytes each give 46.
    QCOMPARE(call.size(), 46);
    const QByteArray doorText = GbkCodec::encode(QStringLiteral("#WAITOR::NAME=张三&WINID=17#TIP::祝您健康!#"));
    QVERIFY(door.waitForTcpBytes(doorText.size()));
    // Gives late or extra datagrams time to arrive before the exact comparisons.
    ScreenRecorder::settle(150);
    QCOMPARE(screen.datagrams, QList<QByteArray>{call});
    QCOMPARE(screen.tcpConnections, 0);
    QCOMPARE(door.tcpBytes, doorText);
    QVERIFY(messages.texts.isEmpty());
    // "1|2": the entry is marked called, and room id 2 (超声一室) is recorded as the caller.
    QCOMPARE(hjState(db, 1042), QStringLiteral("1|2"));
    QCOMPARE(station.controller.lastCallLabel(), QStringLiteral("排队号: 17 姓名: 张三 诊室: 超声一室 优先级: 普通  预约: 否"));
}

void tst_QueueController::sequentialCallOrder_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QList<Entry>>("entries");
    QTest::addColumn<int>("called"); // -1: nobody
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/emergency before an earlier normal number", qPrintable(backend))
            << backend << QList<Entry>{Entry{1, "1", "普通"}, Entry{2, "50", "急诊", 2}, Entry{3, "2", "预约", 1, 1}} << 2;
        QTest::addRow("%s/appointment before normal", qPrintable(backend))
            << backend << QList<Entry>{Entry{1, "1", "普通"}, Entry{3, "2", "预约", 1, 1}} << 3;
        QTest::addRow("%s/normal by number, 9 before 10", qPrintable(backend))
            << backend << QList<Entry>{Entry{1, "10", "十号"}, Entry{2, "9", "九号"}} << 2;
        QTest::addRow("%s/nobody waiting", qPrintable(backend)) << backend << QList<Entry>{} << -1;
    }
}

void tst_QueueController::sequentialCallOrder()
{
    QFETCH(QList<Entry>, entries);
    QFETCH(int, called);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(queuefixture::addRooms(db));
    for (const Entry &e : entries)
        QVERIFY(queuefixture::addEntry(db, e));
    ScreenRecorder screen;
    QVERIFY(screen.listen());
    MessageRecorder messages;
    Station station(db, screen.tcpPort());
    QVERIFY(station.controller.bindRoom(QStringLiteral("超声一室")).ok());
    station.controller.sequentialCall();
    // -1: nobody waits, so no datagram may arrive.
    if (called < 0) {
        ScreenRecorder::settle(150);
        QVERIFY(screen.datagrams.isEmpty());
        return;
    }
    QVERIFY(screen.waitForDatagrams(1));
    QVERIFY(GbkCodec::decode(screen.datagrams.constFirst()).startsWith(QStringLiteral("ZDHJ^ZDID:%1^").arg(called)));
    QCOMPARE(hjState(db, called), QStringLiteral("1|2"));
    QCOMPARE(station.controller.current(), called);
}

void tst_QueueController::refusedCalls_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("current");
    QTest::addColumn<QString>("message");
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/nothing selected", qPrintable(backend)) << backend << -1 << "请重新选择病人记录";
        QTest::addRow("%s/called by another room", qPrintable(backend)) << backend << 8 << "当前记录已被诊室:超声二室呼叫!";
    }
}

void tst_QueueController::refusedCalls()
{
    QFETCH(int, current);
    QFETCH(QString, message);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(queuefixture::addRooms(db));
    // lastRoom 3 is 超声二室, so a call from 超声一室 is refused naming that room.
    QVERIFY(queuefixture::addEntry(db, Entry{8, "8", "孙八", 1, 0, "排队中", 3}));
    ScreenRecorder screen;
    QVERIFY(screen.listen());
    MessageRecorder messages;
    Station station(db, screen.tcpPort());
    QVERIFY(station.controller.bindRoom(QStringLiteral("超声一室")).ok());
    // -1 means nothing is selected.
    station.controller.setCurrent(current);
    station.controller.directedCall();
    QCOMPARE(messages.texts, QStringList{message});
    ScreenRecorder::settle(150);
    QVERIFY(screen.datagrams.isEmpty());
    // A refused call leaves hjstate 0 and lastRoomId 3 unchanged.
    QCOMPARE(hjState(db, 8), QStringLiteral("0|3"));
}

// "不发送到屏幕": the call updates the database and the door screen; the calling screen
// gets nothing, but a voice message still goes.
void tst_QueueController::noScreenStillUpdatesDoorScreen()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(queuefixture::addRooms(db));
    QVERIFY(queuefixture::addEntry(db, Entry{1, "1", "甲"}));
    QVERIFY(queuefixture::addEntry(db, Entry{2, "2", "乙"}));
    ScreenRecorder screen;
    QVERIFY(screen.listen());
    ScreenRecorder door;
    QVERIFY(door.listen());
    MessageRecorder messages;
    Station station(db, screen.tcpPort(), door.tcpPort());
    QVERIFY(station.controller.bindRoom(QStringLiteral("超声一室")).ok());
    // Set after binding; the next call reads it.
    station.controller.options().noScreen = true;
    QVERIFY(door.waitForConnections(1));
    station.controller.sequentialCall();
    // After the call, the door text lists both entries, the called one first.
    const QByteArray doorText = GbkCodec::encode(QStringLiteral("#WAITOR::NAME=甲&WINID=1#WAITOR::NAME=乙&WINID=2#TIP::祝您健康!#"));
    QVERIFY(door.waitForTcpBytes(doorText.size()));
    QCOMPARE(door.tcpBytes, doorText);
    QCOMPARE(hjState(db, 1), QStringLiteral("1|2"));
    // The voice message still goes to the calling screen with noScreen set, prefixed "HINT".
    QVERIFY(station.controller.voiceMessage(QStringLiteral("请甲到一室")));
    QVERIFY(screen.waitForDatagrams(1));
    ScreenRecorder::settle(100);
    // The voice message is the only datagram, so the call itself sent nothing to that screen.
    QCOMPARE(screen.datagrams, QList<QByteArray>{GbkCodec::encode(QStringLiteral("HINT请甲到一室"))});
    QCOMPARE(messages.texts, QStringList{QStringLiteral("语音信息发送成功")});
}

// A repeat before any call: the empty call text is refused with its message, the empty
// door text only logged, and the buttons are locked for the lock time.
void tst_QueueController::repeatRightAfterStart()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(queuefixture::addRooms(db));
    ScreenRecorder screen;
    QVERIFY(screen.listen());
    ScreenRecorder door;
    QVERIFY(door.listen());
    MessageRecorder messages;
    Station station(db, screen.tcpPort(), door.tcpPort());
    QVERIFY(station.controller.bindRoom(QStringLiteral("超声一室")).ok());
    QSignalSpy repeatLock(&station.controller, &QueueController::repeatLockChanged);
    // No call has happened yet, so the call text is empty.
    station.controller.repeatCall();
    QCOMPARE(messages.texts, QStringList{CallScreenClient::emptyMessage()});
    ScreenRecorder::settle(150);
    QVERIFY(screen.datagrams.isEmpty());
    QVERIFY(door.tcpBytes.isEmpty());
    bool logged = false;
    for (const RunLog::Entry &entry : station.log.entries())
        logged = logged || (entry.title == QStringLiteral("诊室小屏") && entry.description == QStringLiteral("诊室小屏:发送内容为空，抛弃！"));
    QVERIFY(logged);
    // A single repeatLockChanged carrying true: the lock turned on. Its release comes after the
    // lock time, later than this check.
    QCOMPARE(repeatLock.size(), 1);
    QCOMPARE(repeatLock.at(0).at(0).toBool(), true);
}

QTEST_GUILESS_MAIN(tst_QueueController)
#include "tst_QueueController.moc"
