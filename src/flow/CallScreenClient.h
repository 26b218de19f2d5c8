#pragma once

#include <QObject>
#include <QString>

class QTimer;
class QUdpSocket;

namespace sd {

class RunLog;
class ScreenLink;

// The calling screen: TCP to "Screen_ip":"port" and, when UDP is chosen, one datagram
// per message to "port" + 1. The connection is tried every 5 s from start() until an
// attempt gets under way; after that it is opened again by connectNow() ("连接叫号系统")
// or by the next TCP send. A failed attempt of the timer or of connectNow() is told
// once through connectFailed (the window shows it); a failed reopening by a send is only
// logged, so a screen that is off never brings a box up at every call. Messages while
// the TCP connection is down are dropped, never queued. An empty host switches the
// calling screen off. GUI thread.
class CallScreenClient : public QObject
{
    Q_OBJECT

public:
    enum class SendResult {
        Sent,
        Empty,        // blank text: "发送内容为空，抛弃！"
        NotConnected, // TCP not connected: dropped (the connection is being reopened)
        NoHost,       // no calling-screen host configured
        Failed,       // "发送数据出错，请检查通讯参数!"
    };

    CallScreenClient(RunLog &log, QObject *parent = nullptr);

    void setPeer(const QString &host, int port);
    QString host() const;
    int port() const;
    // Starts the reconnect timer (5000 ms) when enabled ("B_useJH").
    void start(bool enabled);
    void connectNow();
    bool isConnected() const;
    SendResult send(const QString &text, bool udp);

    static QString statusDisabled() { return QStringLiteral("禁用叫号系统"); }
    static QString emptyMessage() { return QStringLiteral("发送内容为空，抛弃！"); }
    static QString failedMessage() { return QStringLiteral("发送数据出错，请检查通讯参数!"); }
    static QString connectFailedMessage() { return QStringLiteral("连接到叫号系统失败!"); }

Q_SIGNALS:
    // The status pane's text.
    void statusText(const QString &text);
    // An attempt of the timer or of connectNow() failed; show connectFailedMessage().
    void connectFailed();

private:
    void attempt(bool tell);

    RunLog &m_log;
    ScreenLink *m_link;
    QUdpSocket *m_udp;
    QTimer *m_timer;
    bool m_tellFailure = false;
};

} // namespace sd
