/*
 * Finds the uid that owns a TCP connection by reading the kernel tables /proc/net/tcp and
 * /proc/net/tcp6. ownerOf reads each table, and ownerIn scans its rows for one whose endpoint
 * columns match, compared as text. endpointText rebuilds the kernel's hex format for an address
 * and port. asSix turns an IPv4 address into its IPv4-mapped IPv6 form so it can be matched in the
 * tcp6 table.
 */
#include "platform/LoopbackPeer.h"

#include <QFile>
#include <QList>
#include <QtEndian>

#include <cstring>

namespace sd {

namespace {

// "0100007F:1F90": the address as the kernel prints it (the in-memory words in hex,
// so IPv4 reads byte-reversed on little-endian machines) and the port in hex.
QByteArray endpointText(const QHostAddress &address, quint16 port, bool six)
{
    QByteArray text;
    if (!six) {
        const quint32 ip = address.toIPv4Address();
        // qToBigEndian puts the address bytes in network order in memory. Reading those bytes back
        // as a native word and printing it gives the hex the kernel prints.
        quint32 raw = qToBigEndian(ip);
        quint32 word = 0;
        std::memcpy(&word, &raw, 4);
        text = QByteArray::number(word, 16).toUpper().rightJustified(8, '0');
    } else {
        Q_IPV6ADDR bytes = address.toIPv6Address();
        for (int group = 0; group < 4; ++group) {
            quint32 word = 0;
            // Each group of four address bytes is read as a native word and printed as 8 hex
            // digits, 32 digits in all.
            std::memcpy(&word, &bytes.c[group * 4], 4);
            text += QByteArray::number(word, 16).toUpper().rightJustified(8, '0');
        }
    }
    // The port is printed as 4 uppercase hex digits, zero-padded.
    return text + ':' + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
}

QHostAddress asSix(const QHostAddress &address)
{
    bool isFour = false;
    const quint32 four = address.toIPv4Address(&isFour);
    return isFour ? QHostAddress(QStringLiteral("::ffff:") + QHostAddress(four).toString()) : address;
}

} // namespace

std::optional<uid_t> LoopbackPeer::ownerIn(const QByteArray &table, const QHostAddress &peerAddress, quint16 peerPort,
                                           const QHostAddress &localAddress, quint16 localPort)
{
    const QList<QByteArray> lines = table.split('\n');
    if (lines.isEmpty())
        return std::nullopt;
    // Starts at 1 to skip the table's header row.
    for (qsizetype index = 1; index < lines.size(); ++index) {
        // simplified collapses the alignment spaces so that split yields one field per column; the
        // uid is field 7.
        const QList<QByteArray> fields = lines[index].simplified().split(' ');
        if (fields.size() < 8)
            continue;
        // An IPv4 address column has 8 hex digits before its colon, so a colon further along marks
        // a tcp6 row.
        const bool six = fields[1].indexOf(':') > 8;
        const QHostAddress peer = six ? asSix(peerAddress) : peerAddress;
        const QHostAddress local = six ? asSix(localAddress) : localAddress;
        // An IPv6 address with no IPv4 form cannot match a row of the IPv4 table.
        if (!six && (peer.protocol() != QAbstractSocket::IPv4Protocol || local.protocol() != QAbstractSocket::IPv4Protocol))
            continue;
        // fields[1] is the row's own endpoint and fields[2] its remote one. The matching row is
        // therefore the peer's side of the connection, and its uid is the peer's owner.
        if (fields[1] != endpointText(peer, peerPort, six) || fields[2] != endpointText(local, localPort, six))
            continue;
        bool number = false;
        // A row whose uid does not parse is skipped and the search goes on.
        const uid_t uid = uid_t(fields[7].toULong(&number));
        if (number)
            return uid;
    }
    return std::nullopt;
}

std::optional<uid_t> LoopbackPeer::ownerOf(const QHostAddress &peerAddress, quint16 peerPort, const QHostAddress &localAddress,
                                           quint16 localPort)
{
    for (const char *path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(path));
        // A table that cannot be opened is skipped and the next one is tried.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // /proc files report no size: read to the end.
        const QByteArray table = file.readAll();
        QHostAddress peer = peerAddress;
        QHostAddress local = localAddress;
        bool isFour = false;
        // An IPv4-mapped address is looked up in the IPv4 table as its IPv4 form.
        if (const quint32 four = peer.toIPv4Address(&isFour); isFour)
            peer = QHostAddress(four);
        if (const quint32 four = local.toIPv4Address(&isFour); isFour)
            local = QHostAddress(four);
        // With no match in one table the loop falls through to the next. In the tcp6 table, asSix
        // maps an IPv4 connection back to its mapped form so it can still be found.
        if (std::optional<uid_t> owner = ownerIn(table, peer, peerPort, local, localPort))
            return owner;
    }
    return std::nullopt;
}

} // namespace sd
