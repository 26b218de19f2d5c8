#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <cstdint>

namespace sd {

// One message of the local IPC hub. On the socket a message is a frame:
//   kind (4 bytes, big-endian) | length (4 bytes, big-endian) | payload (length bytes)
// The kinds keep the numbers the outside calling and HIS programs already use:
//   1125 HIS hand-over: the HIS bridge has written HisPatient.ini (payload empty);
//   1126 calling hand-over: payload = the registration id ("jhid") as GBK text;
//   74   text message (the WM_COPYDATA texts of the fee-check and paste peers), GBK;
//   1    peer name: a peer that wants messages from the station names itself once after
//        connecting (payload = its name as GBK text, e.g. the fee program "防漏费系统接口");
//        the station then sends to it on the same connection.
//   2    request: payload = request id, "\n", body (GBK); sent to a named peer when the
//        station waits for an answer (the HIS bridge's card reading, the document camera);
//   3    reply: payload = the request's id, "\n", the answer (GBK); a peer answers each
//        request once, on the connection it came from.
// A HIS bridge puts the id of the look-up it answers into the 1125 payload.
struct IpcMessage
{
    enum Kind : std::uint32_t {
        PeerName = 1,
        Request = 2,
        Reply = 3,
        Text = 74,
        HisPort = 1125,
        JiaoHao = 1126,
    };

    static constexpr int headerSize = 8;
    // A frame announcing more is refused and the connection dropped.
    static constexpr std::uint32_t maxPayload = 1024 * 1024;

    std::uint32_t kind = Text;
    QByteArray payload;

    static IpcMessage fromText(std::uint32_t kind, const QString &text);
    QString text() const; // payload decoded from GBK

    QByteArray encode() const;
};

// Cuts a byte stream into messages. Feed it what the socket delivers; a frame split
// over several reads is kept until complete. Not thread-safe.
class IpcFrameReader
{
public:
    // Appends bytes and returns every complete message; a frame longer than maxPayload
    // is an error (IpcFailed) after which the reader stays failed.
    Result<QList<IpcMessage>> feed(const QByteArray &bytes);
    bool failed() const { return m_failed; }

private:
    QByteArray m_buffer;
    bool m_failed = false;
};

} // namespace sd
