/*
 * Serves the hub on a QLocalServer. start clears a stale socket file, listens owner-only and
 * writes the discovery file. acceptPending checks each connection's peer uid before giving it an
 * IpcFrameReader in m_readers. readFrom turns PeerName frames into peerJoined and all other frames
 * into messageReceived. m_peers maps announced names to sockets for sendTo, and forget removes a
 * socket from both tables when it closes or misbehaves. stop tears all of this down.
 */
#include "platform/LocalIpcHub.h"

#include "platform/IpcDiscovery.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace sd {

// The default peer check accepts only connections whose uid equals this process's getuid().
LocalIpcHub::LocalIpcHub(const QString &folder, const QString &name, QObject *parent)
    : IpcHub(parent)
    , m_folder(folder)
    , m_name(name)
    , m_peerCheck([](uid_t uid) { return uid == ::getuid(); })
{
}

LocalIpcHub::~LocalIpcHub()
{
    stop();
}

QString LocalIpcHub::discoveryFileName() const
{
    return IpcDiscovery::defaultFileName(m_folder);
}

void LocalIpcHub::setPeerCheck(PeerCheck check)
{
    m_peerCheck = std::move(check);
}

qint64 LocalIpcHub::peerUid(qintptr descriptor)
{
    struct ucred credentials = {};
    socklen_t length = sizeof(credentials);
    // SO_PEERCRED gives the connecting process's credentials; a failed call or a result of the
    // wrong size yields -1, which acceptPending refuses.
    if (::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0
        || length != sizeof(credentials))
        return -1;
    return credentials.uid;
}

Status LocalIpcHub::start()
{
    // A second start while already listening succeeds without doing anything.
    if (m_server)
        return {};
    const QString path = QDir(m_folder).filePath(m_name);
    // A socket file may be left by a station that crashed; one that still answers
    // belongs to a running station and is not taken over.
    if (QFile::exists(path)) {
        QLocalSocket probe;
        probe.connectToServer(path);
        // Waits at most 300 ms. A file nobody answers on counts as stale and is removed so listen
        // can reuse the path.
        if (probe.waitForConnected(300)) {
            probe.abort();
            return makeError(ErrorCode::IpcFailed, path + QStringLiteral(": another station is listening"));
        }
        QLocalServer::removeServer(path);
    }
    auto server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(path)) {
        const QString reason = server->errorString();
        delete server;
        return makeError(ErrorCode::IpcFailed, path + QStringLiteral(": ") + reason);
    }
    m_server = server;
    m_socketName = server->fullServerName();
    connect(m_server, &QLocalServer::newConnection, this, &LocalIpcHub::acceptPending);

    IpcDiscovery discovery;
    discovery.socketName = m_socketName;
    // If the discovery file cannot be written, stop undoes the listening, so no socket is left
    // that peers could not find.
    Status written = discovery.write(discoveryFileName());
    if (!written) {
        stop();
        return written;
    }
    return {};
}

void LocalIpcHub::stop()
{
    if (!m_server)
        return;
    // Emitted while the peer sockets are still connected, so handlers can still send to them.
    Q_EMIT aboutToStop();
    for (auto it = m_readers.begin(); it != m_readers.end(); ++it) {
        // Signals are cut first so abort cannot run the disconnected lambda, whose forget would
        // change m_readers during this iteration.
        it.key()->disconnect(this);
        it.key()->abort();
        it.key()->deleteLater();
    }
    m_readers.clear();
    m_peers.clear();
    m_server->close();
    m_server->deleteLater();
    m_server = nullptr;
    QFile::remove(discoveryFileName());
    m_socketName.clear();
}

void LocalIpcHub::acceptPending()
{
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket *socket = m_server->nextPendingConnection();
        const qint64 uid = peerUid(socket->socketDescriptor());
        // A refused socket is aborted before any readyRead link exists, so none of its bytes reach
        // a reader.
        if (uid < 0 || !m_peerCheck(static_cast<uid_t>(uid))) {
            socket->abort();
            socket->deleteLater();
            Q_EMIT peerRefused(uid);
            continue;
        }
        m_readers.insert(socket, IpcFrameReader());
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            // Bytes that arrived together with the close are read before the socket is forgotten,
            // so a last frame is not lost.
            readFrom(socket);
            forget(socket);
            socket->deleteLater();
        });
        // Picks up data that may have arrived before the readyRead link was made.
        readFrom(socket);
    }
}

void LocalIpcHub::readFrom(QLocalSocket *socket)
{
    auto it = m_readers.find(socket);
    if (it == m_readers.end())
        return;
    const QByteArray bytes = socket->readAll();
    // Calls with nothing to read, such as the extra readFrom calls on accept and disconnect, stop
    // here.
    if (bytes.isEmpty())
        return;
    Result<QList<IpcMessage>> messages = it->feed(bytes);
    if (!messages) {
        // A peer speaking something else is dropped; the hub carries on.
        forget(socket);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        return;
    }
    for (const IpcMessage &message : messages.value()) {
        if (message.kind == IpcMessage::PeerName) {
            // A later connection that announces the same name replaces the earlier one in m_peers.
            // The earlier socket stays connected but is no longer reached by name.
            m_peers.insert(message.text(), socket);
            Q_EMIT peerJoined(message.text());
            continue;
        }
        Q_EMIT messageReceived(message);
    }
}

void LocalIpcHub::forget(QLocalSocket *socket)
{
    m_readers.remove(socket);
    // Removes every name pointing at this socket, since one connection may have announced several
    // names.
    m_peers.removeIf([socket](const auto &entry) { return entry.value() == socket; });
}

Status LocalIpcHub::sendTo(const QString &peer, const IpcMessage &message)
{
    QLocalSocket *target = m_peers.value(peer);
    // A name whose socket has since left the connected state counts as not connected.
    if (!target || target->state() != QLocalSocket::ConnectedState)
        return makeError(ErrorCode::IpcFailed, peer + QStringLiteral(": not connected"));
    const QByteArray frame = message.encode();
    if (target->write(frame) != frame.size() || !target->flush())
        return makeError(ErrorCode::IpcFailed, peer + QStringLiteral(": ") + target->errorString());
    return {};
}

} // namespace sd
