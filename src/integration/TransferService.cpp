/*
 * Accepts commands over loopback TCP and carries out copies on a worker thread. On the event-loop
 * thread, acceptConnections checks each peer's owner, readFrom splits the stream at "~", and take
 * validates, journals and enqueues a command. The worker takes entries from a mutex-guarded queue,
 * runs each through FolderCopy or FtpClient, and then removes its journal file. The destructor
 * ends the worker through m_stopping and m_cancel, which leaves an interrupted entry in the
 * journal.
 */
#include "integration/TransferService.h"

#include "integration/FolderCopy.h"
#include "platform/LoopbackPeer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <unistd.h>

namespace sd {

namespace {

const QString title = QStringLiteral("ImgSR");

} // namespace

// Only connections from processes owned by this uid are accepted, unless setAllowedUid changes it.
TransferService::TransferService(Config config, QObject *parent)
    : QObject(parent)
    , m_config(std::move(config))
    , m_journal(m_config.journalFolder)
    , m_allowedUid(::getuid())
{
}

TransferService::~TransferService()
{
    {
        // m_stopping is set under the mutex so the worker's wait predicate cannot miss it.
        // m_cancel then cuts short any copy in progress, and join waits for the worker to return.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_cancel = true;
    m_wake.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

void TransferService::log(const QString &title, const QString &text) const
{
    if (m_config.log)
        m_config.log(title, text);
}

bool TransferService::start()
{
    m_server = new QTcpServer(this);
    // A failed listen returns before the worker starts, so nothing from the journal runs.
    if (!m_server->listen(m_config.address, m_config.port)) {
        log(title, QStringLiteral("listen %1:%2 failed: %3").arg(m_config.address.toString()).arg(m_config.port).arg(m_server->errorString()));
        return false;
    }
    connect(m_server, &QTcpServer::newConnection, this, &TransferService::acceptConnections);
    log(title, QStringLiteral("listening on %1:%2, roots %3").arg(m_config.address.toString()).arg(m_server->serverPort())
                   .arg(m_config.roots.roots().join(QLatin1Char(';'))));
    const QList<TransferJournal::Entry> pending = m_journal.pending();
    if (!pending.isEmpty())
        log(title, QStringLiteral("finishing %1 journalled command(s)").arg(pending.size()));
    // Journal entries are queued before start returns, so they run ahead of any command from a
    // connection, which only arrives later through the event loop.
    m_worker = std::thread([this] { work(); });
    for (const TransferJournal::Entry &entry : pending)
        enqueue(entry);
    return true;
}

quint16 TransferService::port() const
{
    // 0 before start.
    return m_server ? m_server->serverPort() : 0;
}

void TransferService::waitIdle()
{
    std::unique_lock lock(m_mutex);
    // The worker signals m_idle whenever it finds the queue empty with m_busy cleared, so this
    // returns only after the last entry is carried out.
    m_idle.wait(lock, [this] { return m_queue.empty() && !m_busy; });
}

void TransferService::acceptConnections()
{
    // Drains every waiting connection in one call. Each socket is parented to the service, so it
    // is deleted with the service even if it never disconnects.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        const std::optional<uid_t> owner =
            LoopbackPeer::ownerOf(socket->peerAddress(), socket->peerPort(), socket->localAddress(), socket->localPort());
        // A peer whose owner cannot be found is refused the same way as one owned by another user.
        if (!owner || *owner != m_allowedUid) {
            log(title, QStringLiteral("connection from %1:%2 refused: not a process of this user")
                           .arg(socket->peerAddress().toString()).arg(socket->peerPort()));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void TransferService::readFrom(QTcpSocket *socket)
{
    // Bytes after the last "~" wait on the socket's "pending" property until the rest arrives. For
    // example, "UP a b~DW c" takes "UP a b" and keeps "DW c".
    QByteArray buffer = socket->property("pending").toByteArray() + socket->readAll();
    for (qsizetype end = buffer.indexOf('~'); end >= 0; end = buffer.indexOf('~')) {
        take(buffer.left(end));
        buffer.remove(0, end + 1);
    }
    // Only the unterminated remainder is bounded; commands already ended by "~" in this read have
    // been taken.
    if (buffer.size() > FileTransferCommand::maxLength) {
        log(title, QStringLiteral("command longer than %1 bytes: connection closed").arg(FileTransferCommand::maxLength));
        socket->abort();
        return;
    }
    socket->setProperty("pending", buffer);
}

void TransferService::take(const QByteArray &bytes)
{
    // Skips empty pieces, such as the one between "~~".
    if (bytes.trimmed().isEmpty())
        return;
    Result<FileTransferCommand> parsed = FileTransferCommand::parse(bytes);
    if (!parsed) {
        log(title, QStringLiteral("refused: ") + parsed.error().logText());
        return;
    }
    const FileTransferCommand &command = parsed.value();
    // Test and WB end here and are never journalled. Copy commands are checked against the roots
    // first, so a refused path never reaches the journal.
    switch (command.kind) {
    case FileTransferCommand::Kind::Test:
        return;
    case FileTransferCommand::Kind::WebStatus:
        log(QStringLiteral("WB"), command.webStatus);
        if (webStatusHandler)
            webStatusHandler(command.webStatus);
        return;
    case FileTransferCommand::Kind::FtpUpload:
        if (m_config.ftp.host.trimmed().isEmpty()) {
            log(title, QStringLiteral("FU refused: no FTP server configured"));
            return;
        }
        // Only the local source is checked; the FU target names a folder on the FTP server.
        if (Result<QString> checked = m_config.roots.check(command.source); !checked) {
            log(title, QStringLiteral("refused: ") + checked.error().logText());
            return;
        }
        break;
    case FileTransferCommand::Kind::Upload:
    case FileTransferCommand::Kind::Download:
        for (const QString &path : {command.source, command.target}) {
            if (Result<QString> checked = m_config.roots.check(path); !checked) {
                log(title, QStringLiteral("refused: ") + checked.error().logText());
                return;
            }
        }
        break;
    }
    // The raw bytes are journalled, and the worker parses them again.
    Result<TransferJournal::Entry> journalled = m_journal.add(bytes);
    if (!journalled) {
        log(title, QStringLiteral("journal: ") + journalled.error().logText());
        return;
    }
    log(title, QStringLiteral("accepted: ") + command.text());
    enqueue(journalled.value());
}

void TransferService::enqueue(const TransferJournal::Entry &entry)
{
    {
        std::lock_guard lock(m_mutex);
        m_queue.push_back(entry);
    }
    m_wake.notify_one();
}

void TransferService::work()
{
    for (;;) {
        TransferJournal::Entry entry;
        {
            std::unique_lock lock(m_mutex);
            m_busy = false;
            if (m_queue.empty())
                m_idle.notify_all();
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // On stopping, entries still queued stay in the journal and run at the next start.
            if (m_stopping)
                return;
            entry = m_queue.front();
            m_queue.pop_front();
            m_busy = true;
        }
        // An entry that no longer parses is removed without being carried out.
        Result<FileTransferCommand> parsed = FileTransferCommand::parse(entry.command);
        if (parsed)
            carryOut(parsed.value());
        // A copy cut short by the service's end stays journalled and is finished next time.
        if (!m_cancel)
            m_journal.done(entry);
    }
}

void TransferService::carryOut(const FileTransferCommand &command)
{
    FolderCopyOptions options;
    options.cancel = &m_cancel;
    if (m_config.paceMilliseconds > 0) {
        const int pace = m_config.paceMilliseconds;
        // Each progress report from the copy sleeps for the pace, which slows the copy block by
        // block.
        options.progressed = [pace](qint64) { std::this_thread::sleep_for(std::chrono::milliseconds(pace)); };
    }
    if (command.kind == FileTransferCommand::Kind::FtpUpload) {
        FtpClient client(m_config.ftp);
        client.setCancel(&m_cancel);
        // The FU target is mapped through remoteFolder before the upload.
        const Status sent = client.uploadFolder(command.source, client.remoteFolder(command.target));
        log(QStringLiteral("FU"), sent ? command.text() + QStringLiteral(" done") : sent.error().logText());
        return;
    }
    // UP replaces server files that differ; DW keeps any local file already present.
    options.existing = command.kind == FileTransferCommand::Kind::Upload ? FolderCopyOptions::Existing::ReplaceDiffering
                                                                         : FolderCopyOptions::Existing::Keep;
    const Result<FolderCopyReport> copied = FolderCopy::copy(command.source, command.target, options);
    const QString tag = command.kind == FileTransferCommand::Kind::Upload ? QStringLiteral("UP") : QStringLiteral("DW");
    // A failed copy is only logged. work still removes its journal entry unless the service is
    // stopping.
    if (!copied) {
        log(tag, copied.error().logText());
        return;
    }
    const FolderCopyReport &report = copied.value();
    log(tag, QStringLiteral("%1 -> %2: %3 new, %4 replaced, %5 kept%6")
                 .arg(command.source, command.target)
                 .arg(report.copied)
                 .arg(report.replaced)
                 .arg(report.kept)
                 .arg(report.failures.isEmpty() ? QString() : QStringLiteral("; failed: ") + report.failures.join(QStringLiteral("; "))));
}

} // namespace sd
