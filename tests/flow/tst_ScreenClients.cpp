/*
 * Checks CallScreenClient and DoorScreenClient against ScreenRecorder, a loopback screen that
 * records every TCP byte and UDP datagram it receives and counts TCP connections. Messages are
 * compared with their GBK encoding byte for byte. Each client writes into a RunLog, which hasEntry
 * searches by title and description prefix. ScreenRecorder::settle waits a while after the awaited
 * bytes arrive so that extra or late traffic would still show up in the comparisons.
 */
#include "app/RunLog.h"
#include "core/GbkCodec.h"
#include "flow/CallScreenClient.h"
#include "flow/DoorScreenClient.h"
#include "support/ScreenRecorder.h"

#include <QSignalSpy>
#include <QTest>
#include <QTcpServer>

using namespace sd;
using sd::test::ScreenRecorder;

// The calling screen and the door screen against a loopback screen that keeps the
// bytes exactly as they came.
class tst_ScreenClients : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callScreenSends_data();
    void callScreenSends();
    void tcpDropsWhileDisconnectedAndReconnects();
    void emptyTextIsRefused_data();
    void emptyTextIsRefused();
    void noHostSendsNothing();
    void connectFailureIsToldOnce();
    void doorScreen_data();
    void doorScreen();

private:
    // The title must match exactly, while the description only has to start with the text, so
    // trailing detail in a log entry does not matter.
    static bool hasEntry(const RunLog &log, const QString &title, const QString &text)
    {
        for (const RunLog::Entry &entry : log.entries()) {
            if (entry.title == title && entry.description.startsWith(text))
                return true;
        }
        return false;
    }
};

void tst_ScreenClients::callScreenSends_data()
{
    QTest::addColumn<bool>("udp");
    QTest::addColumn<QString>("text");
    // The same call text is sent over both UDP and TCP, and the voice and test texts cover the
    // other kinds of message.
    const QString call = QStringLiteral("ZDHJ^ZDID:1042^PDHM:17^NAME:张三^ZSNM:超声一室");
    QTest::newRow("udp call") << true << call;
    QTest::newRow("tcp call") << false << call;
    QTest::newRow("udp voice") << true << QStringLiteral("HINT请张三到超声一室");
    QTest::newRow("tcp test text") << false << QStringLiteral("发送消息测试！");
}

// One message is one write of its GBK bytes, no terminator; with UDP chosen it goes as
// one datagram to port + 1 and nothing goes over TCP.
void tst_ScreenClients::callScreenSends()
{
    QFETCH(bool, udp);
    QFETCH(QString, text);
    ScreenRecorder screen;
    QVERIFY(screen.listen());
    RunLog log;
    CallScreenClient client(log);
    // The peer's port is the TCP port, and UDP datagrams go to this port + 1.
    client.setPeer(QStringLiteral("127.0.0.1"), screen.tcpPort());
    // TCP needs a live connection before a send counts as Sent, so the test connects first and
    // waits up to 3 seconds.
    if (!udp) {
        client.connectNow();
        QVERIFY(QTest::qWaitFor([&] { return client.isConnected(); }, 3000));
    }
    QCOMPARE(client.send(text, udp), CallScreenClient::SendResult::Sent);
    const QByteArray expected = GbkCodec::encode(text);
    if (udp) {
        QVERIFY(screen.waitForDatagrams(1));
        ScreenRecorder::settle(100);
        // Exactly one datagram, with the message's GBK bytes and nothing added.
        QCOMPARE(screen.datagrams, QList<QByteArray>{expected});
        QCOMPARE(screen.tcpConnections, 0);
        QVERIFY(screen.tcpBytes.isEmpty());
    } else {
        QVERIFY(screen.waitForTcpBytes(expected.size()));
        ScreenRecorder::settle(100);
        QCOMPARE(screen.tcpBytes, expected);
        QVERIFY(screen.datagrams.isEmpty());
    }
}

// A message while the TCP connection is down is dropped, never kept for later; the send
// opens the connection, and the next message goes.
void tst_ScreenClients::tcpDropsWhileDisconnectedAndReconnects()
{
    ScreenRecorder screen;
    QVERIFY(screen.listen());
    RunLog log;
    CallScreenClient client(log);
    client.setPeer(QStringLiteral("127.0.0.1"), screen.tcpPort());
    QCOMPARE(client.send(QStringLiteral("ZDHJ^ZDID:1^PDHM:1^NAME:甲^ZSNM:一室"), false), CallScreenClient::SendResult::NotConnected);
    QVERIFY(screen.waitForConnections(1));
    QVERIFY(QTest::qWaitFor([&] { return client.isConnected(); }, 3000));
    QCOMPARE(client.send(QStringLiteral("ZDHJ^ZDID:2^PDHM:2^NAME:乙^ZSNM:一室"), false), CallScreenClient::SendResult::Sent);
    const QByteArray second = GbkCodec::encode(QStringLiteral("ZDHJ^ZDID:2^PDHM:2^NAME:乙^ZSNM:一室"));
    QVERIFY(screen.waitForTcpBytes(second.size()));
    ScreenRecorder::settle(100);
    // Only the second message's bytes arrive, because the first one was dropped.
    QCOMPARE(screen.tcpBytes, second);
}

void tst_ScreenClients::emptyTextIsRefused_data()
{
    QTest::addColumn<bool>("udp");
    QTest::addColumn<QString>("text");
    // Text of only spaces counts as empty on UDP too. No connection is attempted either, as
    // tcpConnections stays 0.
    QTest::newRow("udp empty") << true << QString();
    QTest::newRow("udp blanks") << true << QStringLiteral("   ");
    QTest::newRow("tcp empty") << false << QString();
}

void tst_ScreenClients::emptyTextIsRefused()
{
    QFETCH(bool, udp);
    QFETCH(QString, text);
    ScreenRecorder screen;
    QVERIFY(screen.listen());
    RunLog log;
    CallScreenClient client(log);
    client.setPeer(QStringLiteral("127.0.0.1"), screen.tcpPort());
    QCOMPARE(client.send(text, udp), CallScreenClient::SendResult::Empty);
    ScreenRecorder::settle(150);
    QVERIFY(screen.datagrams.isEmpty());
    QCOMPARE(screen.tcpConnections, 0);
}

// An empty "Screen_ip" is a station without a calling screen: nothing is sent or tried.
void tst_ScreenClients::noHostSendsNothing()
{
    RunLog log;
    CallScreenClient client(log);
    QSignalSpy status(&client, &CallScreenClient::statusText);
    client.setPeer(QString(), 8192);
    // With an empty host, start emits exactly one statusText (the disabled text), and both
    // transports answer NoHost.
    client.start(true);
    QCOMPARE(status.size(), 1);
    QCOMPARE(status.at(0).at(0).toString(), CallScreenClient::statusDisabled());
    QCOMPARE(client.send(QStringLiteral("HINT测试"), true), CallScreenClient::SendResult::NoHost);
    QCOMPARE(client.send(QStringLiteral("HINT测试"), false), CallScreenClient::SendResult::NoHost);
}

// A calling screen that is off: the timer's attempt tells the failure once; the timer
// stops after its attempt, and sends that reopen the connection only log it.
void tst_ScreenClients::connectFailureIsToldOnce()
{
    // The probe takes a free port and closes it at the end of the block, leaving a port that
    // refuses connections.
    quint16 closedPort = 0;
    {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost));
        closedPort = probe.serverPort();
    }
    RunLog log;
    CallScreenClient client(log);
    QSignalSpy failed(&client, &CallScreenClient::connectFailed);
    client.setPeer(QStringLiteral("127.0.0.1"), closedPort);
    client.start(true);
    // Waits up to 8 seconds for the timer's first connection attempt to fail.
    QVERIFY(failed.wait(8000));
    // Each send still returns NotConnected. Its reopening attempt fails again, but that failure is
    // only logged, not signalled.
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(client.send(QStringLiteral("ZDHJ^ZDID:1^PDHM:1^NAME:甲^ZSNM:一室"), false),
                 CallScreenClient::SendResult::NotConnected);
        ScreenRecorder::settle(200);
    }
    ScreenRecorder::settle(5500); // longer than the reconnect timer's period
    // After more than a full reconnect period, connectFailed has still fired only once, so the
    // timer did not try again.
    QCOMPARE(failed.size(), 1);
    QVERIFY(hasEntry(log, QStringLiteral("ClientSocket1"), QStringLiteral("onError:连接到叫号系统失败!")));
    // "连接叫号系统" asks again and is told again.
    client.connectNow();
    QVERIFY(failed.wait(3000));
    QCOMPARE(failed.size(), 2);
}

void tst_ScreenClients::doorScreen_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("sent");
    QTest::addColumn<QString>("logged");
    // The rows cover a message that is sent and logged with its text, a switched-off door screen,
    // and blank text. The last two send nothing and log why.
    QTest::newRow("sent") << true << QStringLiteral("#WAITOR::NAME=张三&WINID=17#TIP::祝您健康!#") << true
                          << QStringLiteral("发送消息到诊室门前小屏tcp:#WAITOR::NAME=张三&WINID=17#TIP::祝您健康!#");
    QTest::newRow("switched off") << false << QStringLiteral("#TIP::祝您健康!#") << false
                                  << QStringLiteral("系统设置中已关闭小屏！放弃消息发送!");
    QTest::newRow("blank") << true << QStringLiteral("  ") << false << QStringLiteral("诊室小屏:发送内容为空，抛弃！");
}

void tst_ScreenClients::doorScreen()
{
    QFETCH(bool, enabled);
    QFETCH(QString, text);
    QFETCH(bool, sent);
    QFETCH(QString, logged);
    ScreenRecorder door;
    QVERIFY(door.listen());
    RunLog log;
    DoorScreenClient client(log);
    // The client connects only when enabled, which is why the test waits for a connection only in
    // that case.
    client.start(enabled, QStringLiteral("127.0.0.1"), door.tcpPort());
    if (enabled)
        QVERIFY(door.waitForConnections(1));
    ScreenRecorder::settle(100);
    QCOMPARE(client.send(text), sent);
    // When nothing is sent, the recorder must end up with no bytes at all.
    const QByteArray expected = sent ? GbkCodec::encode(text) : QByteArray();
    if (sent)
        QVERIFY(door.waitForTcpBytes(expected.size()));
    ScreenRecorder::settle(100);
    QCOMPARE(door.tcpBytes, expected);
    QVERIFY(hasEntry(log, QStringLiteral("诊室小屏"), logged));
}

QTEST_GUILESS_MAIN(tst_ScreenClients)
#include "tst_ScreenClients.moc"
