#pragma once

#include "core/Result.h"
#include "platform/IpcMessage.h"

#include <QObject>
#include <QString>

namespace sd {

// The station's local message hub: outside programs of the same user (calling system,
// HIS bridge, fee-check and paste peers, sonodesk-send) post framed messages to it and
// the main window hears them as signals. Lives on the GUI thread; signals are emitted
// there. After stop() no signal is emitted.
class IpcHub : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~IpcHub() override = default;

    // Starts listening and publishes the discovery file. Fails (IpcFailed) when the
    // socket cannot be made or another live station already answers on it.
    virtual Status start() = 0;
    // Stops listening, drops connections, removes the socket and the discovery file.
    // Safe to call twice.
    virtual void stop() = 0;
    // Full path of the listening socket (empty before start()).
    virtual QString socketName() const = 0;
    // Sends message to the connected peer that named itself peer (IpcMessage::PeerName),
    // the last one when several did. IpcFailed when no such peer is connected (the case
    // of a missing window) or the write fails. GUI thread.
    virtual Status sendTo(const QString &peer, const IpcMessage &message) = 0;

Q_SIGNALS:
    void messageReceived(const sd::IpcMessage &message);
    // A peer named itself (IpcMessage::PeerName): messages to it can go now.
    void peerJoined(const QString &peer);
    // stop() is about to drop the connections: last words to the peers go now.
    void aboutToStop();
    // A connection refused because its peer runs as another user (uid), or whose
    // credentials could not be read (uid -1).
    void peerRefused(qint64 uid);
};

} // namespace sd
