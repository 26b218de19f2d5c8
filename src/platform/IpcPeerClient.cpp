/*
 * Connects an outside program to the hub as a named peer. discoverSocket finds the hub's socket
 * path through the discovery file in the runtime folder. connectTo opens a fresh socket and sends
 * a PeerName frame. readAll feeds arriving bytes to an IpcFrameReader and emits each complete
 * message. A framing error drops the connection and signals disconnected; the object holds one
 * socket at a time.
 */
#include "platform/IpcPeerClient.h"

#include "platform/IpcDiscovery.h"
#include "platform/IpcRequests.h"
#include "platform/RuntimeFolder.h"

#include <QLocalSocket>

namespace sd {

IpcPeerClient::IpcPeerClient(QString name, QObject *parent)
    : QObject(parent)
    , m_name(std::move(name))
{
}

IpcPeerClient::~IpcPeerClient()
{
    disconnectFromHub();
}

Result<QString> IpcPeerClient::discoverSocket()
{
    const Result<QString> folder = RuntimeFolder::path();
    if (!folder)
        return folder.error();
    const Result<IpcDiscovery> discovery = IpcDiscovery::read(IpcDiscovery::defaultFileName(folder.value()));
    if (!discovery)
        return discovery.error();
    return discovery.value().socketName;
}

Status IpcPeerClient::connectTo(const QString &socketName, int timeoutMs)
{
    // Drops any previous socket first and resets the reader, so leftover bytes of an old stream
    // cannot prefix the new one.
    disconnectFromHub();
    m_reader = IpcFrameReader();
    m_socket = new QLocalSocket(this);
    connect(m_socket, &QLocalSocket::readyRead, this, &IpcPeerClient::readAll);
    connect(m_socket, &QLocalSocket::disconnected, this, &IpcPeerClient::disconnected);
    m_socket->connectToServer(socketName);
    if (!m_socket->waitForConnected(timeoutMs)) {
        // The error text is taken now because disconnectFromHub gives up the socket.
        const QString reason = m_socket->errorString();
        disconnectFromHub();
        return makeError(ErrorCode::IpcFailed, socketName + QStringLiteral(": ") + reason);
    }
    // The hub sends only to peers that have named themselves, so naming right after connecting
    // makes this peer reachable; a failed name write becomes the result of the whole connect.
    return send(IpcMessage::fromText(IpcMessage::PeerName, m_name));
}

bool IpcPeerClient::isConnected() const
{
    return m_socket && m_socket->state() == QLocalSocket::ConnectedState;
}

void IpcPeerClient::disconnectFromHub()
{
    if (!m_socket)
        return;
    // Signals are cut before abort so that a deliberate disconnect, including the one in the
    // destructor, does not relay the socket's disconnected signal.
    m_socket->disconnect(this);
    m_socket->abort();
    // deleteLater rather than delete, since this can run inside the socket's own readyRead
    // handling (readAll on a framing error).
    m_socket->deleteLater();
    m_socket = nullptr;
}

Status IpcPeerClient::send(const IpcMessage &message)
{
    if (!isConnected())
        return makeError(ErrorCode::IpcFailed, m_name + QStringLiteral(": not connected to the station"));
    const QByteArray frame = message.encode();
    if (m_socket->write(frame) != frame.size() || !m_socket->flush())
        return makeError(ErrorCode::IpcFailed, m_name + QStringLiteral(": ") + m_socket->errorString());
    return {};
}

Status IpcPeerClient::reply(const QString &requestId, const QString &answer)
{
    return send(IpcRequests::encode(IpcMessage::Reply, requestId, answer));
}

void IpcPeerClient::readAll()
{
    if (!m_socket)
        return;
    const Result<QList<IpcMessage>> messages = m_reader.feed(m_socket->readAll());
    // A failed reader refuses every later feed, so the connection is dropped. disconnected is
    // emitted by hand because disconnectFromHub has already cut the socket's signal.
    if (!messages) {
        disconnectFromHub();
        Q_EMIT disconnected();
        return;
    }
    for (const IpcMessage &message : messages.value())
        Q_EMIT messageReceived(message);
}

} // namespace sd
