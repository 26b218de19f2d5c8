// sonodesk-hisbridge: the HIS bridge simulator. It joins a running station's message hub
// as the HIS bridge and answers its look-ups from fixture files (see
// HisBridgeSimulator.h): a station folder's "his" folder by default.
//
//   sonodesk-hisbridge [--station DIR | --fixtures DIR] [--socket PATH] [--delay-ms N]
#include "HisBridgeSimulator.h"

#include "platform/IpcPeerClient.h"
#include "platform/TerminationSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>
#include <QTimer>

#include <functional>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sonodesk-hisbridge"));
    QTextStream err(stderr);

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("HIS bridge simulator: answers a station's HIS look-ups from fixture files."));
    parser.addHelpOption();
    const QCommandLineOption station(QStringLiteral("station"), QStringLiteral("Station folder (fixtures in its \"his\" folder)."),
                                     QStringLiteral("DIR"));
    const QCommandLineOption fixtures(QStringLiteral("fixtures"), QStringLiteral("Folder of the fixture files."), QStringLiteral("DIR"));
    const QCommandLineOption socket(QStringLiteral("socket"), QStringLiteral("Socket of the station's hub."), QStringLiteral("PATH"));
    const QCommandLineOption delay(QStringLiteral("delay-ms"), QStringLiteral("Answer look-ups this much later."),
                                   QStringLiteral("N"), QStringLiteral("0"));
    parser.addOptions({station, fixtures, socket, delay});
    parser.process(app);

    // --fixtures wins when both options are given; --station "/s" alone gives "/s/his".
    QString folder = parser.value(fixtures);
    if (folder.isEmpty() && parser.isSet(station))
        folder = QDir(parser.value(station)).filePath(QStringLiteral("his"));
    if (folder.isEmpty()) {
        err << "sonodesk-hisbridge: give --station or --fixtures\n";
        return 2;
    }
    QString socketName = parser.value(socket);
    if (socketName.isEmpty()) {
        // The hub is looked up only when --socket is not given; a failed look-up ends with status
        // 1 before any connection attempt.
        const sd::Result<QString> found = sd::IpcPeerClient::discoverSocket();
        if (!found) {
            err << "sonodesk-hisbridge: no running station found (" << found.error().detail << ")\n";
            return 1;
        }
        socketName = found.value();
    }

    sd::HisBridgeSimulator bridge(folder);
    // A value that does not parse as an integer gives 0, which means immediate answers.
    bridge.setAnswerDelay(parser.value(delay).toInt());
    // Each journal entry is echoed to stderr and flushed, so the lines show up as the calls
    // arrive.
    QObject::connect(&bridge, &sd::HisBridgeSimulator::called, [&err](const QString &entry) {
        err << "sonodesk-hisbridge: " << entry << '\n';
        err.flush();
    });
    // The hub going away ends the program with status 0.
    QObject::connect(&bridge, &sd::HisBridgeSimulator::disconnected, &app, [] { QCoreApplication::exit(0); });
    // The station released the HIS: the bridge's work is done.
    QObject::connect(&bridge, &sd::HisBridgeSimulator::released, &app, [] { QCoreApplication::quit(); });
    sd::TerminationSignals termination;
    // A termination signal ends the event loop the same way as a release.
    QObject::connect(&termination, &sd::TerminationSignals::received, &app, [] { QCoreApplication::quit(); });
    // The station may still be starting: the hub is tried for a while.
    int attempts = 0;
    // Declared before it is assigned, so the lambda can schedule itself again; its by-reference
    // captures stay valid because every captured object lives until app.exec() returns.
    std::function<void()> tryConnect;
    tryConnect = [&] {
        const sd::Status connected = bridge.connectTo(socketName);
        if (connected) {
            err << "sonodesk-hisbridge: connected to " << socketName << ", fixtures in " << folder << '\n';
            err.flush();
            return;
        }
        // Thirty attempts one second apart give the station about thirty seconds; after the last
        // one the error is printed and exit(1) makes app.exec() return 1.
        if (++attempts >= 30) {
            err << "sonodesk-hisbridge: " << connected.error().detail << '\n';
            QCoreApplication::exit(1);
            return;
        }
        QTimer::singleShot(1000, &app, tryConnect);
    };
    // The first attempt runs only once the event loop is running, because QCoreApplication::exit
    // does nothing before exec() has started.
    QTimer::singleShot(0, &app, tryConnect);
    return app.exec();
}
