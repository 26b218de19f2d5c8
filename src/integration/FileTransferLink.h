#pragma once

#include "core/Result.h"
#include "integration/FileTransferCommand.h"

#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;

namespace sd {

class RunLog;

// The station's connection to its file-transfer companion ("ClientSocket_File"): a TCP
// client to "/config/ImgSR" ip:port that reconnects every 5 s while it is down. Commands
// are written and never answered. A command sent while the link is down goes to an
// ordered outbox file in the station folder and is sent, in order, as soon as the link
// is up again, so a transfer asked for during a restart of the companion still happens.
// Widget-free; GUI thread.
class FileTransferLink : public QObject
{
    Q_OBJECT

public:
    struct Config
    {
        QString host = QStringLiteral("127.0.0.1");
        quint16 port = 5600;
        QString outboxFile;
        int reconnectMilliseconds = 5000;
    };

    FileTransferLink(Config config, RunLog *log, QObject *parent = nullptr);
    ~FileTransferLink() override;

    // Starts the reconnect timer; the first attempt comes with its first tick (the
    // companion started with the station has that long to listen).
    void start();
    // Stops the timer and closes the connection ("关闭socket").
    void stop();
    // Closes and connects again at once (double-click on the status pane).
    void reconnect();
    bool isConnected() const;

    // Sends command now, or keeps it in the outbox while the link is down.
    void send(const FileTransferCommand &command);
    // Sends a raw command text (without "~"). A blank text is refused
    // (TransferCommandRefused, "发送内容为空，抛弃！") and nothing is sent.
    Status sendText(const QString &text);
    // Commands waiting in the outbox.
    int waiting() const;

    static const QString &blankRefusal();

Q_SIGNALS:
    // The status pane's text and hint.
    void paneChanged(const QString &text, const QString &hint);
    // The connection failed; once per outage (the first failure after being up or
    // after the start), not at every reconnect attempt.
    void connectFailed();
    // The companion refused or dropped the connection: it is to be started again.
    void serviceRestartDue();
    // Every command text written to the companion, in order (for the log and tests).
    void commandSent(const QString &text);

private:
    void attempt();
    void onConnected();
    void onDisconnected();
    void onError();
    void write(const QByteArray &bytes);
    void flushOutbox();
    void keep(const QByteArray &bytes);
    void log(const QString &text);
    void setPane(const QString &text);

    Config m_config;
    RunLog *m_log = nullptr;
    QTcpSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
    bool m_outage = false;     // a failure was already told for this outage
    bool m_stopped = true;
};

} // namespace sd
