#pragma once

#include "core/Result.h"
#include "platform/IpcMessage.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTimer;

namespace sd {

class IpcHub;

// Requests to named peers of the hub that answer (the HIS bridge reading an insurance
// card, the document camera taking a picture): the request goes out as an
// IpcMessage::Request with a fresh id, the peer's IpcMessage::Reply with that id ends it.
// A reply with an unknown id (late, after the time-out) is dropped. GUI thread; the hub
// must outlive the object.
class IpcRequests : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const Result<QString> &answer)>;

    explicit IpcRequests(IpcHub &hub, QObject *parent = nullptr);
    ~IpcRequests() override;

    // Sends body to peer. Fails at once (IpcFailed, done not called) when no peer of that
    // name is connected; otherwise done is called exactly once, later: with the answer,
    // or with IpcFailed when timeoutMs pass without one. Returns the request's id.
    Result<QString> request(const QString &peer, const QString &body, int timeoutMs, Done done);
    int pending() const { return int(m_pending.size()); }

    // The frame of a request or reply (kind Request or Reply) and its parts.
    static IpcMessage encode(IpcMessage::Kind kind, const QString &id, const QString &body);
    // False when message is not a well-formed request or reply.
    static bool decode(const IpcMessage &message, QString &id, QString &body);

private:
    void onMessage(const IpcMessage &message);
    void finish(const QString &id, const Result<QString> &answer);

    struct Pending
    {
        Done done;
        QTimer *timer = nullptr;
    };
    QPointer<IpcHub> m_hub;
    QHash<QString, Pending> m_pending;
    quint64 m_next = 1;
};

} // namespace sd
