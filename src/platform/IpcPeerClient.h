#pragma once

#include "core/Result.h"
#include "platform/IpcMessage.h"

#include <QObject>
#include <QString>

class QLocalSocket;

namespace sd {

// The other end of the station's hub: an outside program (the HIS bridge, the fee-check
// and document-camera programs, test peers) connects, names itself and stays connected;
// the station's messages to that name arrive as messageReceived, and the program posts
// its own (1125, texts, replies) with send(). GUI thread of the program.
class IpcPeerClient : public QObject
{
    Q_OBJECT

public:
    explicit IpcPeerClient(QString name, QObject *parent = nullptr);
    ~IpcPeerClient() override;

    // Connects to the hub's socket (waiting at most timeoutMs) and names itself.
    Status connectTo(const QString &socketName, int timeoutMs = 3000);
    // The socket named by the discovery file in the user's runtime folder.
    static Result<QString> discoverSocket();
    bool isConnected() const;
    void disconnectFromHub();
    const QString &name() const { return m_name; }

    Status send(const IpcMessage &message);
    // The answer to a request (IpcMessage::Request) of the station.
    Status reply(const QString &requestId, const QString &answer);

Q_SIGNALS:
    void messageReceived(const sd::IpcMessage &message);
    void disconnected();

private:
    void readAll();

    QString m_name;
    QLocalSocket *m_socket = nullptr;
    IpcFrameReader m_reader;
};

} // namespace sd
