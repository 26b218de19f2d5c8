#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

namespace sd {

class Station;

// Watches the network and the database server while the station runs. Every 3000 ms,
// counted from the end of the previous check, it reads "/config/NetCheck":
//   "B_CheckNetconect": reach "s_ServerIp" on the echo port (time-out 8000 ms);
//   "B_CheckSqlServerPort": reach "s_ServerIp" on "s_ServerPort" (time-out 12000 ms).
// The checks run on a pool thread and report back through a QFutureWatcher, so the
// window never waits on them. A failure is logged ("EchoToDBCheck", "telnetToDBCheck");
// only three failed checks of a kind in a row raise fatal() with the message to show
// (one failed packet does not end a working station). With both checks off nothing runs.
// Lives on the GUI thread.
class ConnectionWatchdog : public QObject
{
    Q_OBJECT

public:
    // Reaches host:port within timeoutMs; on failure fills *error. Runs on a pool thread.
    using Probe = std::function<bool(const QString &host, int port, int timeoutMs, QString *error)>;

    static constexpr int intervalMs = 3000;
    static constexpr int echoPort = 7;
    static constexpr int echoTimeoutMs = 8000;
    static constexpr int portTimeoutMs = 12000;
    static constexpr int failuresToAct = 3;

    explicit ConnectionWatchdog(Station &station, QObject *parent = nullptr);
    ~ConnectionWatchdog() override;

    void setProbe(Probe probe) { m_probe = std::move(probe); }
    void setInterval(int milliseconds) { m_timer.setInterval(milliseconds); }
    void start();
    void stop();
    int checksRun() const { return m_checksRun; }

    // A plain TCP connect with a time-out.
    static bool tcpProbe(const QString &host, int port, int timeoutMs, QString *error);

Q_SIGNALS:
    // The station must end: show text, end the helper programs, quit.
    void fatal(const QString &text);
    void checked();

private:
    struct Outcome
    {
        bool echoRan = false;
        bool echoOk = true;
        QString echoError;
        bool portRan = false;
        bool portOk = true;
        QString portError;
    };

    void runCheck();
    void finishCheck();

    Station &m_station;
    QTimer m_timer;
    Probe m_probe;
    QFutureWatcher<Outcome> m_watcher;
    int m_echoFailures = 0;
    int m_portFailures = 0;
    int m_checksRun = 0;
    bool m_running = false;
};

} // namespace sd
