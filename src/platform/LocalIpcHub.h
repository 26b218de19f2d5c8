#pragma once

#include "platform/IpcHub.h"
#include "platform/IpcMessage.h"

#include <QHash>
#include <QPointer>

#include <functional>

#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace sd {

// IpcHub on a QLocalServer socket in the user's runtime folder. The socket is created
// owner-only (UserAccessOption) and every connection's peer uid is read with
// SO_PEERCRED and passed to the peer check (by default: the same uid as ours); a
// refused peer is disconnected before any of its bytes are read.
class LocalIpcHub final : public IpcHub
{
    Q_OBJECT

public:
    using PeerCheck = std::function<bool(uid_t peerUid)>;

    // folder: where the socket and the discovery file go (normally RuntimeFolder::path()).
    LocalIpcHub(const QString &folder, const QString &name = QStringLiteral("sonodesk-station.sock"),
                QObject *parent = nullptr);
    ~LocalIpcHub() override;

    Status start() override;
    void stop() override;
    QString socketName() const override { return m_socketName; }
    Status sendTo(const QString &peer, const IpcMessage &message) override;
    QString discoveryFileName() const;

    // Replaces the uid check (tests: simulate a peer of another user).
    void setPeerCheck(PeerCheck check);

    // The uid of the peer of a connected local socket descriptor, or -1.
    static qint64 peerUid(qintptr descriptor);

private:
    void acceptPending();
    void readFrom(QLocalSocket *socket);
    void forget(QLocalSocket *socket);

    QString m_folder;
    QString m_name;
    QString m_socketName;
    QLocalServer *m_server = nullptr;
    PeerCheck m_peerCheck;
    QHash<QLocalSocket *, IpcFrameReader> m_readers;
    QHash<QString, QLocalSocket *> m_peers; // named peers: the last connection to take the name
};

} // namespace sd
