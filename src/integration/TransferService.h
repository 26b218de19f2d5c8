#pragma once

#include "integration/FileTransferCommand.h"
#include "integration/FtpClient.h"
#include "integration/TransferJournal.h"
#include "integration/TransferRoots.h"

#include <QHostAddress>
#include <QObject>
#include <QPointer>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

class QTcpServer;
class QTcpSocket;

namespace sd {

// The file-transfer companion's work: it listens on a loopback port, takes commands
// ending "~" from processes of its own user, journals each copy command and carries the
// copies out in order on its own thread. "UP" copies a local folder onto its server
// twin, replacing server files that differ (saves rewrite rpt*.jpg, prints PrtFmt.jpg);
// "DW" copies a server folder onto the local one, never replacing a local file; "FU"
// uploads a local folder to the FTP server; "WB" status lines are logged and handed to
// webStatusHandler (the web service's forwarding); "test" does nothing. Every folder of
// a command must lie inside the roots. Created and used on one thread with an event
// loop; the copies run on the service's worker thread.
class TransferService : public QObject
{
    Q_OBJECT

public:
    struct Config
    {
        QHostAddress address = QHostAddress::LocalHost;
        quint16 port = 5600;
        TransferRoots roots;
        QString journalFolder;
        // FTP uploads; an empty host refuses "FU".
        FtpAccount ftp;
        // Pauses after each copied block (tests and demonstrations of a slow share).
        int paceMilliseconds = 0;
        // Log lines ("title>text"); any thread.
        std::function<void(const QString &title, const QString &text)> log;
    };

    explicit TransferService(Config config, QObject *parent = nullptr);
    ~TransferService() override;

    // Starts listening and finishes what the journal holds. False when the port is taken.
    bool start();
    quint16 port() const;
    // Waits until the queue is empty (tests).
    void waitIdle();

    // Where "WB" lines go once the web service is connected; until then they are logged
    // only. Called on the service's thread.
    std::function<void(const QString &statusText)> webStatusHandler;

    // The uid whose processes may connect (our own; tests may change it).
    void setAllowedUid(uid_t uid) { m_allowedUid = uid; }

private:
    void acceptConnections();
    void readFrom(QTcpSocket *socket);
    void take(const QByteArray &bytes);
    void enqueue(const TransferJournal::Entry &entry);
    void work();
    void carryOut(const FileTransferCommand &command);
    void log(const QString &title, const QString &text) const;

    Config m_config;
    QTcpServer *m_server = nullptr;
    TransferJournal m_journal;
    uid_t m_allowedUid;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<TransferJournal::Entry> m_queue;
    bool m_busy = false;
    bool m_stopping = false;
    std::atomic<bool> m_cancel{false};
    std::thread m_worker;
};

} // namespace sd
