/*
 * Turns messages into frames and back. encode writes an 8-byte big-endian header (kind, payload
 * length) in front of the payload. IpcFrameReader buffers a stream's bytes and cuts out each frame
 * once its header and full payload are in. Text payloads pass through GbkCodec both ways.
 */
#include "platform/IpcMessage.h"

#include "core/GbkCodec.h"

#include <QtEndian>

namespace sd {

IpcMessage IpcMessage::fromText(std::uint32_t kind, const QString &text)
{
    return IpcMessage{kind, GbkCodec::encode(text)};
}

QString IpcMessage::text() const
{
    return GbkCodec::decode(payload);
}

QByteArray IpcMessage::encode() const
{
    // The header starts uninitialized; both 4-byte fields are overwritten just below, before the
    // payload is appended.
    QByteArray frame(headerSize, Qt::Uninitialized);
    qToBigEndian<quint32>(kind, frame.data());
    qToBigEndian<quint32>(static_cast<quint32>(payload.size()), frame.data() + 4);
    frame.append(payload);
    return frame;
}

Result<QList<IpcMessage>> IpcFrameReader::feed(const QByteArray &bytes)
{
    if (m_failed)
        return makeError(ErrorCode::IpcFailed, QStringLiteral("frame reader failed earlier"));
    m_buffer.append(bytes);
    QList<IpcMessage> messages;
    // Loops so that one read carrying several frames yields them all. Example: 20 bytes holding a
    // header with length 4, its 4 payload bytes, and a second header with length 100 give one
    // message and leave 8 bytes buffered.
    while (m_buffer.size() >= IpcMessage::headerSize) {
        const quint32 kind = qFromBigEndian<quint32>(m_buffer.constData());
        const quint32 length = qFromBigEndian<quint32>(m_buffer.constData() + 4);
        // The length is checked before waiting for the payload, so an oversized claim is refused
        // at once and never buffered up to its size.
        if (length > IpcMessage::maxPayload) {
            m_failed = true;
            m_buffer.clear();
            return makeError(ErrorCode::IpcFailed, QStringLiteral("frame of %1 bytes exceeds the limit").arg(length));
        }
        if (m_buffer.size() < IpcMessage::headerSize + qsizetype(length))
            break;
        messages.append(IpcMessage{kind, m_buffer.mid(IpcMessage::headerSize, length)});
        m_buffer.remove(0, IpcMessage::headerSize + length);
    }
    return messages;
}

} // namespace sd
