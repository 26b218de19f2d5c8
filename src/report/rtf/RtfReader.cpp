/*
 * Checks the input and hands RTF bytes to the parser, whose result the document builder writes
 * into the target document.
 */
#include "report/rtf/RtfReader.h"

#include "report/rtf/RtfDocumentBuilder.h"
#include "report/rtf/RtfParser.h"

#include <QTextDocument>

namespace sd {

bool RtfReader::looksLikeRtf(const QByteArray &bytes)
{
    qsizetype start = 0;
    // Leading spaces, tabs, CR and LF are skipped; fewer than five bytes after them cannot match.
    while (start < bytes.size() && (bytes.at(start) == ' ' || bytes.at(start) == '\r' || bytes.at(start) == '\n'
                                    || bytes.at(start) == '\t'))
        ++start;
    return bytes.mid(start, 5) == "{\\rtf";
}

Result<void> RtfReader::read(const QByteArray &rtf, QTextDocument *into)
{
    if (!into)
        return makeError(ErrorCode::InvalidArgument, QStringLiteral("no document to read RTF into"));
    // Size is checked before the prefix; a not-RTF error reports the first 16 bytes
    // percent-encoded, spaces kept.
    if (rtf.size() > MaxInputBytes)
        return makeError(ErrorCode::RtfTooLarge, QStringLiteral("%1 bytes").arg(rtf.size()));
    if (!looksLikeRtf(rtf))
        return makeError(ErrorCode::RtfNotRtf, QString::fromLatin1(rtf.left(16).toPercentEncoding(" ")));
    RtfParser parser(rtf);
    RtfDocumentBuilder(into).build(parser.parse());
    return {};
}

} // namespace sd
