// Feeds arbitrary bytes to the file-transfer companion's command reader, and the socket
// tables' reader that checks a loopback peer. A command that parses must build again to
// the same text and parse to the same command; any crash, sanitizer report or hang is a
// fault.
#include "integration/FileTransferCommand.h"
#include "platform/LoopbackPeer.h"

#include <cstdint>
#include <cstdlib>

using namespace sd;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    if (size > 0 && data[0] == '#') {
        (void)LoopbackPeer::ownerIn(input, QHostAddress::LocalHost, 40000, QHostAddress::LocalHost, 5600);
        return 0;
    }
    const Result<FileTransferCommand> parsed = FileTransferCommand::parse(input);
    if (!parsed)
        return 0;
    const QByteArray encoded = parsed.value().encoded();
    const Result<FileTransferCommand> again = FileTransferCommand::parse(encoded.chopped(1));
    if (!again || again.value().text() != parsed.value().text())
        std::abort();
    return 0;
}
