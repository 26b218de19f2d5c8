#pragma once

#include <QHostAddress>

#include <optional>

#include <sys/types.h>

namespace sd {

// Who owns the other end of a TCP connection on this machine. Read from the kernel's
// socket tables (/proc/net/tcp, /proc/net/tcp6): the row whose local end is the peer's
// address and port and whose remote end is ours names the owning uid. A loopback
// server checks it so that only processes of its own user can talk to it.
namespace LoopbackPeer {

// nullopt when no such socket is found (the peer is on another machine, or gone).
std::optional<uid_t> ownerOf(const QHostAddress &peerAddress, quint16 peerPort, const QHostAddress &localAddress,
                             quint16 localPort);

// One row's owner from a socket table's text (the parser under ownerOf, for tests).
std::optional<uid_t> ownerIn(const QByteArray &table, const QHostAddress &peerAddress, quint16 peerPort,
                             const QHostAddress &localAddress, quint16 localPort);

} // namespace LoopbackPeer

} // namespace sd
