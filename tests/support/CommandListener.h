#pragma once

#include <QByteArray>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>

namespace sd::test {

// A stand-in for the file-transfer companion on a free loopback port: it keeps every
// command written to it (texts cut at "~", GBK-free ASCII or UTF-8 in tests) and never
// answers. GUI thread.
class CommandListener : public QObject
{
public:
    CommandListener()
    {
        m_server.listen(QHostAddress::LocalHost, 0);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { m_bytes += socket->readAll(); });
        });
    }
    quint16 port() const { return m_server.serverPort(); }
    QStringList commands() const
    {
        QStringList texts;
        for (const QByteArray &part : m_bytes.split('~')) {
            if (!part.isEmpty())
                texts.append(QString::fromLocal8Bit(part));
        }
        return texts;
    }
    void clear() { m_bytes.clear(); }

private:
    QTcpServer m_server;
    QByteArray m_bytes;
};

} // namespace sd::test
