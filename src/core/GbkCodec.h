#pragma once

#include <QByteArray>
#include <QString>

namespace sd {

// Text in the ANSI code page of the stations and their peers (CP936, GBK), through
// iconv. Both directions are total: invalid input never fails or crashes.
namespace GbkCodec {

// Characters GBK cannot hold become '?'.
QByteArray encode(const QString &text);

// Bytes that are not valid GBK become U+FFFD; decoding carries on after them.
QString decode(const QByteArray &bytes);
QString decode(const char *data, qsizetype size);

// True when every character of text has a GBK form.
bool canEncode(const QString &text);

// Files the stations share may be GBK (the ANSI code page) or UTF-8: bytes holding
// non-ASCII text in valid UTF-8 are taken as UTF-8; pure ASCII and anything else as GBK.
bool looksLikeUtf8(const QByteArray &bytes);

// How a shared text file is written, so that a rewrite keeps it: GBK or UTF-8 (with or
// without a byte-order mark) and its line end (the first one found; CR LF when none).
struct TextForm
{
    enum class Encoding { Gbk, Utf8 };
    Encoding encoding = Encoding::Gbk;
    bool utf8Bom = false;
    bool crlf = true;

    // The form of a file's bytes; a UTF-8 byte-order mark is removed from bytes.
    static TextForm sniff(QByteArray &bytes);
    QString decode(const QByteArray &bytes) const;
    // The bytes of text in this form, the byte-order mark not included.
    QByteArray encode(const QString &text) const;
    QByteArray bom() const;
    const char *lineEnd() const { return crlf ? "\r\n" : "\n"; }
};

} // namespace GbkCodec

} // namespace sd
