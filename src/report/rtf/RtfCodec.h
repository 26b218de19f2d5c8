#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace sd {

// The two forms a report text is stored in: RTF for the rich text, and its plain-text
// twin for searches and peers that read text only.
struct RtfText
{
    QByteArray rtf;
    QString plainText;
};

namespace RtfCodec {

// Fills the document from a stored report text. RTF is read as RTF; a field that holds
// plain text (older records) is taken as plain text, UTF-8 when it is valid UTF-8 and
// GBK otherwise. Fails only on oversized input.
Result<void> toDocument(const QByteArray &stored, QTextDocument *document);

RtfText fromDocument(const QTextDocument &document);

} // namespace RtfCodec

} // namespace sd
