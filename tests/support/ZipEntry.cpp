/*
 * Reads one member from a zip archive loaded whole into memory. It finds the
 * end-of-central-directory record, walks the central directory to the named member, then follows
 * that member's local header offset to its data and returns the data stored or inflated. Any
 * mismatched signature, size or method gives an empty array.
 */
#include "support/ZipEntry.h"

#include <QFile>

#include <zlib.h>

namespace sd::test {

namespace {

// Reads size bytes at offset at as a little-endian number. For example, the bytes 0x50 0x4B give
// 0x4B50. An out-of-range read returns 0, which then fails the signature checks.
quint32 le(const QByteArray &bytes, qsizetype at, int size)
{
    if (at < 0 || at + size > bytes.size())
        return 0;
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | quint8(bytes.at(at + i));
    return value;
}

QByteArray inflated(const QByteArray &packed, quint32 size)
{
    QByteArray out(qsizetype(size), Qt::Uninitialized);
    z_stream stream{};
    // Negative window bits select raw deflate without a zlib header, which is how zip stores
    // deflated data. The output is sized to the declared size, and the result counts only if the
    // stream ends with exactly that many bytes.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return {};
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    return result == Z_STREAM_END && stream.total_out == size ? out : QByteArray();
}

} // namespace

QByteArray zipEntry(const QString &file, const QString &member)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = in.readAll();
    // The last match is used, because the end record sits near the end of the file and only an
    // archive comment may follow it.
    const qsizetype end = bytes.lastIndexOf(QByteArray("PK\x05\x06", 4));
    if (end < 0)
        return {};
    // In the end record, the total entry count is at offset 10 and the central directory's start
    // is at offset 16.
    const quint32 entries = le(bytes, end + 10, 2);
    qsizetype at = le(bytes, end + 16, 4);
    const QByteArray name = member.toUtf8();
    for (quint32 i = 0; i < entries; ++i) {
        if (le(bytes, at, 4) != 0x02014b50)
            return {};
        // Central header fields: method at offset 10, packed size at 20, unpacked size at 24,
        // name, extra and comment lengths at 28, 30 and 32, local header offset at 42, and the
        // name itself at 46.
        const quint32 method = le(bytes, at + 10, 2);
        const quint32 packedSize = le(bytes, at + 20, 4);
        const quint32 size = le(bytes, at + 24, 4);
        const quint32 nameLength = le(bytes, at + 28, 2);
        const quint32 extraLength = le(bytes, at + 30, 2);
        const quint32 commentLength = le(bytes, at + 32, 2);
        const qsizetype local = le(bytes, at + 42, 4);
        // The name must match the UTF-8 bytes exactly, so the comparison is case-sensitive.
        if (bytes.mid(at + 46, nameLength) == name) {
            if (le(bytes, local, 4) != 0x04034b50)
                return {};
            // The data offset comes from the local header's own name and extra lengths (at 26 and
            // 28), which may differ from the central ones.
            const qsizetype data = local + 30 + le(bytes, local + 26, 2) + le(bytes, local + 28, 2);
            const QByteArray packed = bytes.mid(data, packedSize);
            // Method 0 means stored, and the data is returned only if its size matches. Method 8
            // means deflated. Any other method gives an empty array.
            if (method == 0)
                return packed.size() == qsizetype(size) ? packed : QByteArray();
            return method == 8 ? inflated(packed, size) : QByteArray();
        }
        // Moves to the next central record, past its fixed 46 bytes and its three variable fields.
        at += 46 + nameLength + extraLength + commentLength;
    }
    return {};
}

} // namespace sd::test
