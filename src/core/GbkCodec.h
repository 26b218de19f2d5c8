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

} // namespace GbkCodec

} // namespace sd
