/*
 * Keeps one non-blocking TCP connection to a screen peer, owned by this object as a child
 * QTcpSocket. The socket's connected and disconnected signals are forwarded, and an error aborts
 * the socket. Writes encode text as GBK and go out only while connected.
 */
#include "flow/ScreenLink.h"

#include "core/GbkCodec.h"

#include <QTcpSocket>

namespace sd {

ScreenLink::ScreenLink(QObject *parent) : QObject(parent), m_socket(new QTcpSocket(this))
{
    connect(m_socket, &QTcpSocket::connected, this, &ScreenLink::connected);
    connect(m_socket, &QTcpSocket::disconnected, this, &ScreenLink::disconnected);
    connect(m_socket, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError) {
        // The state is read before abort() resets it. Only an error before the connection was
        // established counts as a failed attempt; an error on a live connection just closes it.
        const bool wasConnected = m_socket->state() == QAbstractSocket::ConnectedState;
        const QString detail = m_socket->errorString();
        m_socket->abort();
        if (!wasConnected)
            Q_EMIT connectFailed(detail);
    });
}

void ScreenLink::setPeer(const QString &host, quint16 port)
{
    m_host = host.trimmed();
    m_port = port;
}

void ScreenLink::open()
{
    // Does nothing while the socket is looking up, connecting or connected.
    if (m_host.isEmpty() || isActive())
        return;
    Q_EMIT connecting();
    m_socket->connectToHost(m_host, m_port);
}

void ScreenLink::close()
{
    m_socket->abort();
}

bool ScreenLink::isConnected() const
{
    return m_socket->state() == QAbstractSocket::ConnectedState;
}

bool ScreenLink::isActive() const
{
    return m_socket->state() != QAbstractSocket::UnconnectedState;
}

bool ScreenLink::write(const QString &text)
{
    if (!isConnected())
        return false;
    const QByteArray bytes = GbkCodec::encode(text);
    // A short or failed write aborts the connection rather than leaving a partial message behind.
    if (m_socket->write(bytes) != bytes.size()) {
        m_socket->abort();
        return false;
    }
    // Pushes the bytes to the socket at once instead of waiting for the event loop.
    m_socket->flush();
    return true;
}

} // namespace sd
