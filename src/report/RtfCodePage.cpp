/*
 * Turns RTF text bytes into QString, given a code page. forCharset() maps an RTF font charset to a
 * code page and decode() then decodes it: GBK, UTF-8 and CP1252 have direct paths, and every other
 * code page goes through iconv by name. Anything iconv cannot open ends up decoded as CP1252, or
 * as Latin-1 if CP1252 is also unavailable.
 */
#include "report/RtfCodePage.h"

#include "core/GbkCodec.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace sd::RtfCodePage {

namespace {

struct IconvCloser
{
    void operator()(void *handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};

// Decodes through iconv; an invalid byte becomes U+FFFD and decoding carries on.
bool decodeWithIconv(const QByteArray &name, const QByteArray &bytes, QString *out)
{
    // iconv_open returns (iconv_t)-1 when it does not know the encoding, and the caller then falls
    // back to another decoder.
    iconv_t raw = iconv_open("UTF-16LE", name.constData());
    if (raw == reinterpret_cast<iconv_t>(-1))
        return false;
    // The unique_ptr closes the handle on every return path.
    std::unique_ptr<void, IconvCloser> handle(raw);
    QByteArray utf16;
    char *in = const_cast<char *>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char buffer[4096];
    while (inLeft > 0) {
        char *outPtr = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t rc = iconv(raw, &in, &inLeft, &outPtr, &outLeft);
        utf16.append(buffer, static_cast<qsizetype>(outPtr - buffer));
        // E2BIG means only the buffer filled, so the loop drains it and carries on. Any other
        // failure skips exactly one input byte.
        if (rc != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        // These two bytes are U+FFFD in little-endian order.
        utf16.append("\xFD\xFF", 2);
        ++in;
        --inLeft;
        // The call with null buffers resets iconv's shift state before decoding resumes after the
        // skipped byte.
        iconv(raw, nullptr, nullptr, nullptr, nullptr);
    }
    *out = QString(reinterpret_cast<const QChar *>(utf16.constData()), utf16.size() / 2);
    return true;
}

QString decodeCp1252(const QByteArray &bytes)
{
    QString text;
    if (decodeWithIconv("CP1252", bytes, &text))
        return text;
    return QString::fromLatin1(bytes);
}

} // namespace

// Charset 1 and any value not listed fall back to documentCodePage.
int forCharset(int charset, int documentCodePage)
{
    switch (charset) {
    case 0:
        return 1252; // ANSI_CHARSET is Western whatever the system's code page
    case 1:
        return documentCodePage;
    case 2:
        return 1252; // symbol fonts: bytes are glyph positions
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 130:
        return 1361;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 254:
        return 437;
    case 255:
        return 850;
    default:
        return documentCodePage;
    }
}

QString decode(int codePage, const QByteArray &bytes)
{
    // Empty input returns an empty string without opening iconv.
    if (bytes.isEmpty())
        return {};
    switch (codePage) {
    case 936:
        return GbkCodec::decode(bytes);
    case 65001:
        return QString::fromUtf8(bytes);
    case 0:
    case 1252:
        return decodeCp1252(bytes);
    default:
        break;
    }
    QString text;
    // Example: code page 1251 opens iconv with "CP1251".
    const QByteArray name = codePage == 10000 ? QByteArray("MACINTOSH") : "CP" + QByteArray::number(codePage);
    // Zero was handled above, so a negative code page, or one iconv rejects, decodes as CP1252.
    if (codePage > 0 && decodeWithIconv(name, bytes, &text))
        return text;
    return decodeCp1252(bytes);
}

} // namespace sd::RtfCodePage
