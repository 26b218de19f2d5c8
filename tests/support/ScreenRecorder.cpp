/*
 * Records what a loopback screen receives, using a TCP server and a UDP socket that are both
 * children of the recorder. Every accepted peer's bytes are appended to the single tcpBytes
 * buffer, and every datagram is appended whole to datagrams. listen must run first to bind the
 * port pair. The wait helpers then run the event loop until a public counter reaches its target or
 * the time runs out.
 */
#include "support/ScreenRecorder.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

namespace sd::test {

ScreenRecorder::ScreenRecorder(QObject *parent) : QObject(parent), m_server(new QTcpServer(this)), m_udp(new QUdpSocket(this))
{
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // All pending connections are drained on one signal. Each peer is kept in m_peers so that
        // dropConnections can abort it later. Reads from all peers go into the one shared buffer
        // in arrival order.
        while (QTcpSocket *peer = m_server->nextPendingConnection()) {
            ++tcpConnections;
            m_peers.append(peer);
            connect(peer, &QTcpSocket::readyRead, this, [this, peer] { tcpBytes += peer->readAll(); });
        }
    });
    connect(m_udp, &QUdpSocket::readyRead, this, [this] {
        while (m_udp->hasPendingDatagrams())
            datagrams.append(m_udp->receiveDatagram().data());
    });
}

ScreenRecorder::~ScreenRecorder() = default;

bool ScreenRecorder::listen(quint16 tcpPort)
{
    // With port 0 the server picks a free TCP port, but the next port may already be taken for
    // UDP. In that case the server closes and tries again, up to 20 times. For example, TCP on
    // 50000 needs UDP on 50001. A fixed port gets exactly one try.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (!m_server->listen(QHostAddress::LocalHost, tcpPort))
            return false;
        const quint16 next = quint16(m_server->serverPort() + 1);
        if (m_udp->bind(QHostAddress::LocalHost, next))
            return true;
        m_server->close();
        if (tcpPort != 0)
            return false;
    }
    return false;
}

quint16 ScreenRecorder::tcpPort() const
{
    return m_server->serverPort();
}

quint16 ScreenRecorder::udpPort() const
{
    return m_udp->localPort();
}

void ScreenRecorder::stopListening()
{
    m_server->close();
}

void ScreenRecorder::dropConnections()
{
    for (QTcpSocket *peer : std::as_const(m_peers))
        peer->abort();
    // Peers are aborted and then deleted. The list is cleared so that a later call never touches a
    // deleted socket.
    qDeleteAll(m_peers);
    m_peers.clear();
}

bool ScreenRecorder::waitForDatagrams(int count, int milliseconds)
{
    // qWaitFor processes events while it waits, so the readyRead handlers can fill the fields. It
    // returns false on time-out.
    return QTest::qWaitFor([&] { return datagrams.size() >= count; }, milliseconds);
}

bool ScreenRecorder::waitForTcpBytes(int count, int milliseconds)
{
    return QTest::qWaitFor([&] { return tcpBytes.size() >= count; }, milliseconds);
}

bool ScreenRecorder::waitForConnections(int count, int milliseconds)
{
    return QTest::qWaitFor([&] { return tcpConnections >= count; }, milliseconds);
}

void ScreenRecorder::settle(int milliseconds)
{
    QTest::qWait(milliseconds);
}

} // namespace sd::test
