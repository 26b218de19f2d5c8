/*
 * Runs the periodic network and server checks off the GUI thread and turns their results into
 * logged errors and, after repeated failures, a fatal signal. A single-shot timer fires runCheck,
 * which reads the NetCheck settings and hands the probing to QtConcurrent. The watcher brings the
 * outcome back to finishCheck, which updates the failure counters and only then re-arms the timer,
 * so checks never overlap.
 */
#include "app/ConnectionWatchdog.h"

#include "app/Station.h"
#include "app/StationKeys.h"

#include <QTcpSocket>
#include <QtConcurrent/QtConcurrentRun>

namespace sd {

ConnectionWatchdog::ConnectionWatchdog(Station &station, QObject *parent)
    : QObject(parent)
    , m_station(station)
    , m_probe(&ConnectionWatchdog::tcpProbe)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(intervalMs);
    connect(&m_timer, &QTimer::timeout, this, &ConnectionWatchdog::runCheck);
    connect(&m_watcher, &QFutureWatcher<Outcome>::finished, this, &ConnectionWatchdog::finishCheck);
}

ConnectionWatchdog::~ConnectionWatchdog()
{
    stop();
    // Waiting keeps a check still running on the pool from delivering its result to a watcher that
    // is already destroyed.
    m_watcher.waitForFinished();
}

void ConnectionWatchdog::start()
{
    m_running = true;
    m_timer.start();
}

void ConnectionWatchdog::stop()
{
    m_running = false;
    m_timer.stop();
}

bool ConnectionWatchdog::tcpProbe(const QString &host, int port, int timeoutMs, QString *error)
{
    QTcpSocket socket;
    socket.connectToHost(host, quint16(port));
    if (!socket.waitForConnected(timeoutMs)) {
        if (error)
            *error = socket.errorString();
        return false;
    }
    socket.disconnectFromHost();
    return true;
}

void ConnectionWatchdog::runCheck()
{
    if (!m_running)
        return;
    TSystemParams &settings = m_station.settings();
    const StationKeys &keys = stationKeys();
    const bool echo = settings.read(keys.checkNetConnect);
    const bool port = settings.read(keys.checkSqlServerPort);
    if (!echo && !port) {
        // The timer is re-armed even with both checks off, so turning a check on in the settings
        // takes effect within one interval.
        m_timer.start();
        return;
    }
    const QString host = settings.read(keys.netCheckServerIp);
    const QString portText = settings.read(keys.netCheckServerPort);
    // Port text such as "abc" becomes -1, which the worker reports as a failed port check instead
    // of probing.
    const int serverPort = TSystemParams::parseInteger(portText).value_or(-1);
    ++m_checksRun;
    // Copied on the GUI thread, so a setProbe call during a check cannot change the function the
    // pool thread uses.
    const Probe probe = m_probe;
    m_watcher.setFuture(QtConcurrent::run([=]() {
        Outcome outcome;
        if (echo) {
            outcome.echoRan = true;
            outcome.echoOk = probe(host, echoPort, echoTimeoutMs, &outcome.echoError);
        }
        if (port) {
            outcome.portRan = true;
            if (serverPort <= 0 || serverPort > 65535) {
                outcome.portOk = false;
                outcome.portError = QStringLiteral("s_ServerPort \"%1\" is not a port number").arg(portText);
            } else {
                outcome.portOk = probe(host, serverPort, portTimeoutMs, &outcome.portError);
            }
        }
        return outcome;
    }));
}

void ConnectionWatchdog::finishCheck()
{
    const Outcome outcome = m_watcher.result();
    RunLog &log = m_station.log();
    if (outcome.echoRan) {
        if (outcome.echoOk) {
            // Only consecutive failures count: fail, fail, success, fail leaves the counter at 1.
            m_echoFailures = 0;
        } else {
            ++m_echoFailures;
            log.error(QStringLiteral("EchoToDBCheck"), outcome.echoError);
        }
    }
    if (outcome.portRan) {
        if (outcome.portOk) {
            m_portFailures = 0;
        } else {
            ++m_portFailures;
            log.error(QStringLiteral("telnetToDBCheck"), outcome.portError);
        }
    }
    Q_EMIT checked();
    // Echo is tested first, so when both counters reach three in the same check the network
    // message is emitted.
    if (m_echoFailures >= failuresToAct) {
        stop();
        Q_EMIT fatal(QStringLiteral("系统检测到网络连接不稳定，网络连接已断开，程序将退出，等待网络稳定后，再登录!"));
        return;
    }
    if (m_portFailures >= failuresToAct) {
        stop();
        Q_EMIT fatal(QStringLiteral("系统检测到服务器连接异常，程序将退出，等待正常后，再登录"));
        return;
    }
    // A slot of checked() that called stop() leaves m_running false, and no further check is
    // scheduled.
    if (m_running)
        m_timer.start();
}

} // namespace sd
