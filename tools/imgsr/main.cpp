// sonodesk-imgsr: the station's file-transfer companion. It listens on a loopback port
// for the station's commands and copies examination folders between the local and the
// server storage roots (and to an FTP server). See integration/TransferService.h.
//
//   sonodesk-imgsr --root DIR [--root DIR ...] --journal DIR [--listen 127.0.0.1]
//                  [--port 5600] [--log FILE] [--ftp-host H --ftp-port N --ftp-user U
//                  --ftp-root /dir --netrc FILE] [--pace-ms N]

#include "integration/TransferService.h"
#include "platform/TerminationSignals.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMutex>

#include <cstdio>

using namespace sd;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("sonodesk-imgsr"));
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption root(QStringLiteral("root"), QStringLiteral("a storage root commands may use"), QStringLiteral("dir"));
    const QCommandLineOption journal(QStringLiteral("journal"), QStringLiteral("folder of the command journal"), QStringLiteral("dir"));
    const QCommandLineOption listen(QStringLiteral("listen"), QStringLiteral("loopback address"), QStringLiteral("ip"),
                                    QStringLiteral("127.0.0.1"));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("port"), QStringLiteral("n"), QStringLiteral("5600"));
    const QCommandLineOption logFile(QStringLiteral("log"), QStringLiteral("log file"), QStringLiteral("file"));
    const QCommandLineOption ftpHost(QStringLiteral("ftp-host"), QStringLiteral("FTP server"), QStringLiteral("host"));
    const QCommandLineOption ftpPort(QStringLiteral("ftp-port"), QStringLiteral("FTP port"), QStringLiteral("n"), QStringLiteral("21"));
    const QCommandLineOption ftpUser(QStringLiteral("ftp-user"), QStringLiteral("FTP user"), QStringLiteral("user"));
    const QCommandLineOption ftpRoot(QStringLiteral("ftp-root"), QStringLiteral("FTP folder of the server root"), QStringLiteral("dir"),
                                     QStringLiteral("/"));
    const QCommandLineOption netrc(QStringLiteral("netrc"), QStringLiteral("owner-only netrc file with the FTP password"),
                                   QStringLiteral("file"));
    const QCommandLineOption pace(QStringLiteral("pace-ms"), QStringLiteral("pause after each copied block"), QStringLiteral("ms"),
                                  QStringLiteral("0"));
    parser.addOptions({root, journal, listen, port, logFile, ftpHost, ftpPort, ftpUser, ftpRoot, netrc, pace});
    parser.process(app);

    // --root may be given several times, and each value is added below.
    if (!parser.isSet(journal) || !parser.isSet(root)) {
        std::fprintf(stderr, "sonodesk-imgsr: --journal and at least one --root are needed\n");
        return 2;
    }
    TransferService::Config config;
    config.address = QHostAddress(parser.value(listen));
    // An address that does not parse gives a null QHostAddress, which is not loopback and is
    // refused here too.
    if (!config.address.isLoopback()) {
        std::fprintf(stderr, "sonodesk-imgsr: listens on loopback addresses only\n");
        return 2;
    }
    // A port that does not parse as a number becomes 0.
    config.port = quint16(parser.value(port).toUInt());
    for (const QString &dir : parser.values(root))
        config.roots.add(dir);
    config.journalFolder = parser.value(journal);
    // The FTP fields are copied even without --ftp-host, with port 21 and root "/" as the
    // defaults.
    config.ftp.host = parser.value(ftpHost);
    config.ftp.port = parser.value(ftpPort).toInt();
    config.ftp.user = parser.value(ftpUser);
    config.ftp.rootDir = parser.value(ftpRoot);
    config.ftp.netrcFile = parser.value(netrc);
    config.paceMilliseconds = parser.value(pace).toInt();

    // Held by shared pointers, so every copy of config.log keeps the file and mutex alive; with no
    // --log the name is empty, the file is never opened and lines go to stderr only, and a failed
    // open likewise leaves only stderr.
    auto file = std::make_shared<QFile>(parser.value(logFile));
    if (!file->fileName().isEmpty())
        (void)file->open(QIODevice::Append | QIODevice::Text);
    // The lock keeps two concurrent log calls from interleaving their lines on stderr or in the
    // file.
    auto mutex = std::make_shared<QMutex>();
    config.log = [file, mutex](const QString &title, const QString &text) {
        // A line has the form "[yyyy-MM-dd HH:mm:ss]Information>title>text", e.g. title "copy" and
        // text "done" end in "Information>copy>done".
        const QByteArray line = (QLatin1Char('[') + QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
                                 + QStringLiteral("]Information>") + title + QLatin1Char('>') + text + QLatin1Char('\n'))
                                    .toUtf8();
        QMutexLocker lock(mutex.get());
        std::fwrite(line.constData(), 1, size_t(line.size()), stderr);
        if (file->isOpen()) {
            // Flushed after each line, so the file holds everything logged up to a sudden end.
            file->write(line);
            file->flush();
        }
    };

    TransferService service(config);
    // A service that cannot start ends the program with status 1.
    if (!service.start())
        return 1;
    // A polite end keeps unfinished copies journalled for the next start.
    TerminationSignals termination;
    // quit() makes app.exec() return, so service is destroyed after the event loop ends.
    QObject::connect(&termination, &TerminationSignals::received, &app, [] { QCoreApplication::quit(); });
    return app.exec();
}
