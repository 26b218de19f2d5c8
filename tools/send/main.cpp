// sonodesk-send: posts one message to a running station's local message hub, as the
// outside calling and HIS programs do.
//   sonodesk-send [--socket PATH] 1125
//   sonodesk-send [--socket PATH] 1126 REGISTRATION_ID
//   sonodesk-send [--socket PATH] text TEXT
// Without --socket the hub is found through the discovery file in the runtime folder.
#include "platform/IpcDiscovery.h"
#include "platform/IpcMessage.h"
#include "platform/RuntimeFolder.h"

#include <QCommandLineParser>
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
    parser.addPositionalArgument(QStringLiteral("kind"), QStringLiteral("1125, 1126 or text"));
    parser.addPositionalArgument(QStringLiteral("payload"), QStringLiteral("registration id (1126) or the text"));
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    if (arguments.isEmpty() || arguments.size() > 2) {
        err << "sonodesk-send: give a kind (1125, 1126 or text) and at most one payload\n";
        return 2;
    }
    const QString kind = arguments.at(0);
    const QString payload = arguments.value(1);
    sd::IpcMessage message;
    if (kind == QLatin1String("1125"))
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
    if (!socket.waitForConnected(3000)) {
        err << "sonodesk-send: " << socketName << ": " << socket.errorString() << '\n';
        return 1;
    }
    socket.write(message.encode());
    if (!socket.waitForBytesWritten(3000)) {
        err << "sonodesk-send: " << socket.errorString() << '\n';
        return 1;
    }
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return 0;
}
