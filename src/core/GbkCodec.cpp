/*
 * Converts text between QString and the GBK code page (CP936) through iconv, replacing whatever
 * cannot be converted, and decides whether bytes are UTF-8 or GBK. encode, decode and canEncode
 * each take a per-thread descriptor from converter and run it through convert. They differ only in
 * what they put in place of a bad sequence. TextForm::sniff detects the encoding, a byte order
 * mark and the line ending of bytes read. The resulting TextForm then decodes, encodes and gives
 * back the mark, so text is written back in the form it was read.
 */
#include "core/GbkCodec.h"

#include <QStringDecoder>

#include <iconv.h>

#include <cerrno>
#include <memory>

namespace sd::GbkCodec {

namespace {

struct IconvCloser
{
    void operator()(void *handle) const { iconv_close(static_cast<iconv_t>(handle)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

// iconv descriptors keep shift state, so each thread keeps its own pair.
iconv_t converter(bool toGbk)
{
    // Opened on the first call in each thread and closed when that thread ends.
    thread_local IconvHandle encoder(iconv_open("CP936", "UTF-8"));
    thread_local IconvHandle decoder(iconv_open("UTF-8", "CP936"));
    iconv_t handle = static_cast<iconv_t>(toGbk ? encoder.get() : decoder.get());
    // Resetting on every fetch drops any shift state an earlier conversion on this thread left
    // behind.
    iconv(handle, nullptr, nullptr, nullptr, nullptr); // reset state
    return handle;
}

// Runs iconv over input; on an invalid or unconvertible sequence calls onBad with the
// position, which returns how many input bytes to skip and what to append instead.
template<typename OnBad>
QByteArray convert(iconv_t handle, const QByteArray &input, OnBad onBad)
{
    QByteArray output;
    // Only a size hint; output grows as needed.
    output.reserve(input.size() * 2 + 16);
    char *in = const_cast<char *>(input.constData());
    size_t inLeft = static_cast<size_t>(input.size());
    char buffer[4096];
    while (inLeft > 0) {
        char *out = buffer;
        size_t outLeft = sizeof(buffer);
        const size_t rc = iconv(handle, &in, &inLeft, &out, &outLeft);
        output.append(buffer, static_cast<qsizetype>(out - buffer));
        // Success means all input was consumed, so the loop ends with inLeft at zero.
        if (rc != static_cast<size_t>(-1))
            continue;
        // The 4096-byte buffer filled up. What it held is already appended, so the loop goes on
        // with an empty buffer.
        if (errno == E2BIG)
            continue;
        // EILSEQ or EINVAL (truncated sequence at the end)
        const auto [skip, replacement] = onBad(in, inLeft);
        output.append(replacement);
        in += skip;
        inLeft -= skip;
        // Clears the state so conversion resumes cleanly after the skipped bytes.
        iconv(handle, nullptr, nullptr, nullptr, nullptr);
    }
    return output;
}

// Gives the length of a UTF-8 sequence from its lead byte, so 0xE4 gives 3. A continuation or
// invalid byte counts as 1, so a skip always moves on.
size_t utf8SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 1;
}

} // namespace

QByteArray encode(const QString &text)
{
    if (text.isEmpty())
        return {};
    iconv_t handle = converter(true);
    // iconv_open failed, so it falls back to Latin-1.
    if (handle == reinterpret_cast<iconv_t>(-1))
        return text.toLatin1();
    // Each unconvertible character becomes one "?", because its whole UTF-8 sequence is skipped; a
    // four-byte emoji gives a single "?".
    return convert(handle, text.toUtf8(), [](const char *at, size_t left) {
        const size_t length = std::min(left, utf8SequenceLength(static_cast<unsigned char>(*at)));
        return std::pair<size_t, QByteArray>(length, QByteArray("?"));
    });
}

QString decode(const char *data, qsizetype size)
{
    if (size <= 0)
        return {};
    iconv_t handle = converter(false);
    const QByteArray input(data, size);
    if (handle == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(input);
    // Each bad input byte is replaced on its own by the same fixed sequence.
    const QByteArray utf8 = convert(handle, input, [](const char *, size_t) {
        return std::pair<size_t, QByteArray>(1, QByteArray("\xEF\xBF\xBD"));
    });
    return QString::fromUtf8(utf8);
}

QString decode(const QByteArray &bytes)
{
    return decode(bytes.constData(), bytes.size());
}

bool canEncode(const QString &text)
{
    if (text.isEmpty())
        return true;
    iconv_t handle = converter(true);
    // Without a descriptor, nothing counts as encodable.
    if (handle == reinterpret_cast<iconv_t>(-1))
        return false;
    bool clean = true;
    convert(handle, text.toUtf8(), [&clean](const char *at, size_t left) {
        clean = false;
        return std::pair<size_t, QByteArray>(
            std::min(left, utf8SequenceLength(static_cast<unsigned char>(*at))), QByteArray());
    });
    return clean;
}

bool looksLikeUtf8(const QByteArray &bytes)
{
    bool nonAscii = false;
    for (char c : bytes) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            nonAscii = true;
            break;
        }
    }
    // Pure ASCII reads the same in both encodings, so it does not count as UTF-8.
    if (!nonAscii)
        return false;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // decode() only converts when its result is taken as a QString.
    const QString text = decoder.decode(bytes);
    return !decoder.hasError();
}

namespace {

const QByteArray byteOrderMark("\xEF\xBB\xBF");

} // namespace

TextForm TextForm::sniff(QByteArray &bytes)
{
    TextForm form;
    // bytes is changed in place, so the caller's array loses the mark.
    if (bytes.startsWith(byteOrderMark)) {
        form.encoding = Encoding::Utf8;
        form.utf8Bom = true;
        bytes.remove(0, byteOrderMark.size());
    } else if (looksLikeUtf8(bytes)) {
        form.encoding = Encoding::Utf8;
    }
    const qsizetype firstBreak = bytes.indexOf('\n');
    // Only the first line break decides. No break at all counts as CRLF, and a break at offset 0
    // has nothing before it and counts as LF.
    form.crlf = firstBreak < 0 || (firstBreak > 0 && bytes.at(firstBreak - 1) == '\r');
    return form;
}

QString TextForm::decode(const QByteArray &bytes) const
{
    return encoding == Encoding::Utf8 ? QString::fromUtf8(bytes) : GbkCodec::decode(bytes);
}

QByteArray TextForm::encode(const QString &text) const
{
    return encoding == Encoding::Utf8 ? text.toUtf8() : GbkCodec::encode(text);
}

QByteArray TextForm::bom() const
{
    // The mark is given back only for UTF-8, so a form switched to another encoding writes none.
    return utf8Bom && encoding == Encoding::Utf8 ? byteOrderMark : QByteArray();
}

} // namespace sd::GbkCodec
