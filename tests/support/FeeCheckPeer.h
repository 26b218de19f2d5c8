#pragma once

#include "platform/IpcPeerClient.h"

#include <QStringList>

namespace sd::test {

// The fee-check program on the station's hub: it names itself "防漏费系统接口", keeps
// the texts the station sends it, and answers with texts of its own.
struct FeeCheckPeer : IpcPeerClient
{
    FeeCheckPeer() : IpcPeerClient(QStringLiteral("防漏费系统接口"))
    {
        QObject::connect(this, &IpcPeerClient::messageReceived, this, [this](const IpcMessage &message) {
            if (message.kind == IpcMessage::Text)
                received.append(message.text());
        });
    }
    Status answer(const QString &text) { return send(IpcMessage::fromText(IpcMessage::Text, text)); }

    QStringList received;
};

} // namespace sd::test
