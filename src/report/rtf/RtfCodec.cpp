/*
 * Converts between stored report bytes and a QTextDocument: RTF goes to RtfReader, other bytes
 * load as plain text, and the reverse direction yields RtfWriter's RTF with its plain text.
 */
#include "report/rtf/RtfCodec.h"

#include "core/GbkCodec.h"
#include "report/rtf/RtfReader.h"
#include "report/rtf/RtfWriter.h"

#include <QStringDecoder>
#include <QTextDocument>

namespace sd::RtfCodec {

Result<void> toDocument(const QByteArray &stored, QTextDocument *document)
{
    if (!document)
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("no document"));
    // Checked before the format is detected, so oversized plain text fails too.
    if (stored.size() > RtfReader::MaxInputBytes)
        return makeError(ErrorCode::RtfTooLarge, QStringLiteral("%1 bytes").arg(stored.size()));
    if (RtfReader::looksLikeRtf(stored))
        return RtfReader::read(stored, document);
    // Plain text arrives as UTF-8 from the database layer or as GBK from older files.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(stored);
    // Any invalid UTF-8 sequence sends the whole input to GBK.
    if (utf8.hasError())
        text = GbkCodec::decode(stored);
    // CRLF becomes LF so that no stray carriage returns stay in the paragraphs.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    document->setPlainText(text);
    return {};
}

RtfText fromDocument(const QTextDocument &document)
{
    return RtfText{RtfWriter::write(document), RtfWriter::plainText(document)};
}

} // namespace sd::RtfCodec
