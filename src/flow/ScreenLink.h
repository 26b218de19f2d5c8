#pragma once

#include <QObject>
#include <QString>

class QTcpSocket;

namespace sd {

// A non-blocking TCP client to a screen peer (calling screen, door screen): open on
// request, write GBK text while connected, drop what comes while it is not. It never
// queues: a screen shows the present, and an old call would call the wrong patient.
// GUI thread; the socket is a child.
class ScreenLink : public QObject
{
    Q_OBJECT

public:
    explicit ScreenLink(QObject *parent = nullptr);

    void setPeer(const QString &host, quint16 port);
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }
    // Opens the connection unless it is open or opening (no host: nothing happens).
    void open();
    void close();
    bool isConnected() const;
    // Opening or open.
    bool isActive() const;
    // Writes the GBK bytes of text in one write when connected; false otherwise (the
    // text is dropped) or when the write fails (the connection is closed then).
    bool write(const QString &text);

Q_SIGNALS:
    void connecting();
    void connected();
    void disconnected();
    // A connection attempt failed (the connection is closed).
    void connectFailed(const QString &detail);

private:
    QTcpSocket *m_socket;
    QString m_host;
    quint16 m_port = 0;
};

} // namespace sd
