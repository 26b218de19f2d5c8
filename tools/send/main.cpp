// sonodesk-send: posts one message to a running station's local message hub, as the
// outside calling and HIS programs do.
//   sonodesk-send [--socket PATH] 1125
//   sonodesk-send [--socket PATH] 1126 REGISTRATION_ID
//   sonodesk-send [--socket PATH] text TEXT
//   sonodesk-send [--socket PATH] --as NAME [--listen SECONDS] [text TEXT]
// Without --socket the hub is found through the discovery file in the runtime folder.
// With --as the sender names itself NAME on the hub first (as the fee-check program
// "防漏费系统接口" does) and, with --listen, prints the texts the station sends to that
// name for SECONDS seconds, one per line.
#include "platform/IpcDiscovery.h"
#include "platform/IpcMessage.h"
#include "platform/RuntimeFolder.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QCoreApplication>
#include <QLocalSocket>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sonodesk-send"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SONODESK_VERSION));
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Posts a message (1125, 1126 or text) to a running sonodesk station."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption socketOption(QStringLiteral("socket"), QStringLiteral("Socket of the station's hub."),
                                          QStringLiteral("PATH"));
    parser.addOption(socketOption);
    const QCommandLineOption asOption(QStringLiteral("as"), QStringLiteral("Name this sender on the hub."), QStringLiteral("NAME"));
    const QCommandLineOption listenOption(QStringLiteral("listen"), QStringLiteral("Print what the station sends to the name for SECONDS."),
                                          QStringLiteral("SECONDS"));
    parser.addOption(asOption);
    parser.addOption(listenOption);
    parser.addPositionalArgument(QStringLiteral("kind"), QStringLiteral("1125, 1126 or text"));
    parser.addPositionalArgument(QStringLiteral("payload"), QStringLiteral("registration id (1126) or the text"));
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    const bool named = parser.isSet(asOption);
    // A kind may be left out only with --as, for a run that just names itself or listens; more
    // than two positional arguments are refused.
    if ((arguments.isEmpty() && !named) || arguments.size() > 2) {
        err << "sonodesk-send: give a kind (1125, 1126 or text) and at most one payload\n";
        return 2;
    }
    // value() gives an empty string for a missing argument, so "1125" without a payload sends an
    // empty text.
    const QString kind = arguments.value(0);
    const QString payload = arguments.value(1);
    sd::IpcMessage message;
    // Kind 0 means no message of its own; it is checked before writing below.
    if (kind.isEmpty())
        message.kind = 0;
    else if (kind == QLatin1String("1125"))
        message = sd::IpcMessage::fromText(sd::IpcMessage::HisPort, payload);
    else if (kind == QLatin1String("1126"))
        message = sd::IpcMessage::fromText(sd::IpcMessage::JiaoHao, payload);
    else if (kind == QLatin1String("text"))
        message = sd::IpcMessage::fromText(sd::IpcMessage::Text, payload);
    else {
        err << "sonodesk-send: unknown kind \"" << kind << "\"\n";
        return 2;
    }

    QString socketName = parser.value(socketOption);
    if (socketName.isEmpty()) {
        // The socket name comes from the discovery file in the runtime folder, and either step
        // failing ends with status 1.
        const sd::Result<QString> folder = sd::RuntimeFolder::path();
        if (!folder) {
            err << "sonodesk-send: " << folder.error().logText() << '\n';
            return 1;
        }
        const sd::Result<sd::IpcDiscovery> discovery =
            sd::IpcDiscovery::read(sd::IpcDiscovery::defaultFileName(folder.value()));
        if (!discovery) {
            err << "sonodesk-send: no running station found (" << discovery.error().detail << ")\n";
            return 1;
        }
        socketName = discovery.value().socketName;
    }

    QLocalSocket socket;
    socket.connectToServer(socketName);
    // Waits at most three seconds for the hub to accept the connection.
    if (!socket.waitForConnected(3000)) {
        err << "sonodesk-send: " << socketName << ": " << socket.errorString() << '\n';
        return 1;
    }
    // The name goes out before the message, so on this connection the message follows the naming.
    if (named)
        socket.write(sd::IpcMessage::fromText(sd::IpcMessage::PeerName, parser.value(asOption)).encode());
    if (message.kind != 0)
        socket.write(message.encode());
    // Both writes are only buffered until here; the wait happens only when bytes are still
    // pending, for at most three seconds.
    if (socket.bytesToWrite() > 0 && !socket.waitForBytesWritten(3000)) {
        err << "sonodesk-send: " << socket.errorString() << '\n';
        return 1;
    }
    // --listen has no effect without --as.
    if (named && parser.isSet(listenOption)) {
        QTextStream out(stdout);
        sd::IpcFrameReader reader;
        QElapsedTimer clock;
        clock.start();
        // Fractions are allowed, e.g. "2.5" gives 2500 ms; text that does not parse gives 0, and
        // the loop never runs.
        const qint64 limit = qint64(parser.value(listenOption).toDouble() * 1000);
        while (clock.elapsed() < limit && socket.state() == QLocalSocket::ConnectedState) {
            // Each wait is capped at 200 ms, or at the time left plus one, so the deadline and
            // connection state are checked again soon, e.g. with 50 ms left it waits 51 ms.
            if (!socket.waitForReadyRead(int(qMin<qint64>(200, limit - clock.elapsed() + 1))))
                continue;
            // The reader keeps a partial frame between feeds; a frame it cannot decode ends the
            // listening.
            const sd::Result<QList<sd::IpcMessage>> messages = reader.feed(socket.readAll());
            if (!messages)
                break;
            for (const sd::IpcMessage &received : messages.value()) {
                // Each line is the message kind as a number, a space and the message text.
                out << received.kind << ' ' << received.text() << '\n';
                out.flush();
            }
        }
    }
    // The short wait lets the disconnect finish before the process exits.
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return 0;
}
