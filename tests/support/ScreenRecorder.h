#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

namespace sd::test {

// A loopback calling or door screen: a TCP listener on one port and a UDP socket on the
// next (the calling screen takes datagrams on "port" + 1), both on 127.0.0.1. It keeps
// every byte exactly as it came: the TCP stream per connection and each datagram whole.
class ScreenRecorder : public QObject
{
    Q_OBJECT

public:
    explicit ScreenRecorder(QObject *parent = nullptr);
    ~ScreenRecorder() override;

    // tcpPort 0: any free pair of ports. False when the ports cannot be had.
    bool listen(quint16 tcpPort = 0);
    quint16 tcpPort() const;
    quint16 udpPort() const;
    // Stops accepting (a later connection attempt is refused).
    void stopListening();
    // Drops the connected peers, as a screen that is switched off.
    void dropConnections();

    QList<QByteArray> datagrams;
    QByteArray tcpBytes;
    int tcpConnections = 0;

    bool waitForDatagrams(int count, int milliseconds = 3000);
    bool waitForTcpBytes(int count, int milliseconds = 3000);
    bool waitForConnections(int count, int milliseconds = 3000);
    // Lets the event loop run for milliseconds (to see that nothing arrives).
    static void settle(int milliseconds);

private:
    QTcpServer *m_server;
    QUdpSocket *m_udp;
    QList<QTcpSocket *> m_peers;
};

} // namespace sd::test
