/*
 * Tests ConnectionWatchdog with a scripted probe in place of the network. The interval is set to 1
 * so checks follow each other at once, and signal spies count the checked and fatal emissions.
 * fatal is expected once, after three failed checks in a row, with a text that depends on which
 * check is switched on. Each failure must add a log entry under that check's title. With both
 * checks off the probe is never called. tcpProbe itself is tested against a real local server.
 */
#include "app/ConnectionWatchdog.h"
#include "app/Station.h"

#include <QAtomicInt>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class tst_ConnectionWatchdog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void actsOnlyAfterThreeFailuresInARow_data();
    void actsOnlyAfterThreeFailuresInARow();
    void bothChecksOffDoesNothing();
    void tcpProbe();
};

void tst_ConnectionWatchdog::actsOnlyAfterThreeFailuresInARow_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("results"); // one letter per check: o ok, f failed
    QTest::addColumn<int>("checksUntilFatal"); // 0: never within the results
    QTest::addColumn<QString>("logTitle");
    QTest::addColumn<QString>("text");
    const QString echoText = QStringLiteral("系统检测到网络连接不稳定，网络连接已断开，程序将退出，等待网络稳定后，再登录!");
    const QString portText = QStringLiteral("系统检测到服务器连接异常，程序将退出，等待正常后，再登录");
    // "ffoffo" never has three failures in a row, and in "offf" the fatal check is the fourth,
    // because the first ok does not count.
    QTest::newRow("echo three failures") << "B_CheckNetconect" << "fff" << 3 << "EchoToDBCheck" << echoText;
    QTest::newRow("echo failure interrupted") << "B_CheckNetconect" << "ffoffo" << 0 << "EchoToDBCheck" << echoText;
    QTest::newRow("port three failures after ok") << "B_CheckSqlServerPort" << "offf" << 4 << "telnetToDBCheck" << portText;
}

void tst_ConnectionWatchdog::actsOnlyAfterThreeFailuresInARow()
{
    QFETCH(QString, key);
    QFETCH(QString, results);
    QFETCH(int, checksUntilFatal);
    QFETCH(QString, logTitle);
    QFETCH(QString, text);
    Station station;
    QVERIFY(station.settings().LoadFromText(QStringLiteral("<config/>")).ok());
    station.settings().WriteBool(QStringLiteral("/config/NetCheck"), key, true);
    station.settings().WriteString(QStringLiteral("/config/NetCheck"), QStringLiteral("s_ServerIp"), QStringLiteral("192.0.2.1"));
    station.settings().WriteString(QStringLiteral("/config/NetCheck"), QStringLiteral("s_ServerPort"), QStringLiteral("5432"));
    ConnectionWatchdog watchdog(station);
    QAtomicInt call;
    // The probe runs under the watchdog's timing, so the call counter is atomic.
    watchdog.setProbe([&](const QString &host, int port, int, QString *error) {
        const int n = call.fetchAndAddOrdered(1);
        // The echo check is expected to reach port 7 and the port check the configured
        // s_ServerPort. A wrong peer answers success, so the expected failures and fatal never
        // come and the test fails.
        if (host != QLatin1String("192.0.2.1") || port != (key == QLatin1String("B_CheckNetconect") ? 7 : 5432)) {
            *error = QStringLiteral("wrong peer");
            return true; // makes the test fail below by never reaching the expected failures
        }
        // Checks past the end of the script succeed, so after "ffoffo" every further check is ok
        // and the run of failures never reaches three.
        const bool ok = n >= results.size() || results.at(n) == QLatin1Char('o');
        if (!ok)
            *error = QStringLiteral("unreachable %1").arg(n);
        return ok;
    });
    watchdog.setInterval(1);
    QSignalSpy fatal(&watchdog, &ConnectionWatchdog::fatal);
    QSignalSpy checked(&watchdog, &ConnectionWatchdog::checked);
    watchdog.start();
    // Without an expected fatal the test waits for two checks past the script: "ffoffo" waits for
    // 8 checks, then confirms that no fatal came.
    const int wanted = checksUntilFatal ? checksUntilFatal : int(results.size()) + 2;
    QTRY_VERIFY_WITH_TIMEOUT(checked.count() >= wanted || fatal.count() > 0, 10000);
    if (checksUntilFatal) {
        QTRY_COMPARE(fatal.count(), 1);
        // Exactly checksUntilFatal checks must have run, so no further check may follow the fatal
        // one.
        QCOMPARE(checked.count(), checksUntilFatal);
        QCOMPARE(fatal.first().first().toString(), text);
    } else {
        QCOMPARE(fatal.count(), 0);
    }
    const QList<RunLog::Entry> entries = station.log().entries();
    const auto failures = std::count_if(entries.cbegin(), entries.cend(), [&](const RunLog::Entry &e) { return e.title == logTitle; });
    // Only failures are logged, once each: "offf" needs exactly three entries under
    // telnetToDBCheck.
    QCOMPARE(int(failures), int(results.count(QLatin1Char('f'))));
    watchdog.stop();
}

void tst_ConnectionWatchdog::bothChecksOffDoesNothing()
{
    Station station;
    // Both switches are written as False, so neither check is enabled.
    QVERIFY(station.settings().LoadFromText(QStringLiteral("<config><NetCheck B_CheckNetconect=\"False\" B_CheckSqlServerPort=\"False\"/></config>")).ok());
    ConnectionWatchdog watchdog(station);
    QAtomicInt calls;
    watchdog.setProbe([&](const QString &, int, int, QString *) {
        calls.fetchAndAddOrdered(1);
        return false;
    });
    watchdog.setInterval(1);
    watchdog.start();
    QTest::qWait(100);
    QCOMPARE(calls.loadAcquire(), 0);
    // checksRun of 0 shows that no check ran at all, beyond the probe never being called.
    QCOMPARE(watchdog.checksRun(), 0);
}

void tst_ConnectionWatchdog::tcpProbe()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    QString error;
    QVERIFY(ConnectionWatchdog::tcpProbe(QStringLiteral("127.0.0.1"), server.serverPort(), 2000, &error));
    const quint16 port = server.serverPort();
    // Once the server is closed, the same port must refuse: tcpProbe returns false and fills the
    // error text.
    server.close();
    QVERIFY(!ConnectionWatchdog::tcpProbe(QStringLiteral("127.0.0.1"), port, 2000, &error));
    QVERIFY(!error.isEmpty());
}

QTEST_GUILESS_MAIN(tst_ConnectionWatchdog)
#include "tst_ConnectionWatchdog.moc"
