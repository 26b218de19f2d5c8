// sonodesk-dicomrecv: the station's DICOM storage service. Started at login when
// "/config/pacs" "opendicom" is on, with --station; listens on "/config/DicomRecv"
// "Localport" as "AETitle", files every received object under the local image root
// ("CSServer1" of `ServerImagePath`) and adds its `ReceivedImg` row for the room
// ("LocalName", else the station's room). Ends on SIGTERM or SIGINT.

#include "DicomReceiver.h"
#include "ReceivedObjectFiler.h"

#include "app/DbConnection.h"
#include "app/DbLink.h"
#include "app/DicomReceiverKeys.h"
#include "app/ReceivedImageRepository.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "core/RootMap.h"
#include "core/StoredPath.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

#include "dcmtk/dcmdata/dcrledrg.h"
#include "dcmtk/dcmjpeg/djdecode.h"

namespace {

// Returns 1, so main can end with return fail(...) in a single line.
int fail(const QString &text)
{
    QTextStream(stderr) << "sonodesk-dicomrecv: " << text << '\n';
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sonodesk-dicomrecv"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("DICOM storage service of a sonodesk station"));
    parser.addHelpOption();
    const QCommandLineOption stationOption(QStringLiteral("station"), QStringLiteral("station folder"), QStringLiteral("DIR"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("port instead of the setting"), QStringLiteral("N"));
    parser.addOption(stationOption);
    parser.addOption(portOption);
    // process() ends the program itself on --help or on an unknown option.
    parser.process(application);

    sd::StationScp::prepareProgram();

    sd::Station station;
    station.declarations().add(sd::dicomReceiverKeys());
    if (const sd::Status opened = station.open(sd::Station::resolveFolder(parser.value(stationOption))); !opened)
        return fail(opened.error().logText());
    sd::RunLog &log = station.log();
    const QString title = QStringLiteral("DICOM接收");
    const sd::DicomReceiverKeys &keys = sd::dicomReceiverKeys();

    int port = 0;
    // --port takes precedence over the stored setting and must parse as 1..65535: "104" is
    // accepted, while "0" or "abc" fails.
    if (parser.isSet(portOption)) {
        bool ok = false;
        port = parser.value(portOption).toInt(&ok);
        if (!ok || port < 1 || port > 65535)
            return fail(QStringLiteral("--port must be 1..65535"));
    } else {
        const sd::Result<int> stored = station.settings().read(keys.localPort);
        if (!stored)
            return fail(stored.error().logText());
        port = stored.value();
    }
    const QString aeTitle = station.settings().read(keys.aeTitle).trimmed();
    // An AE title is at most 16 characters of the default repertoire, without "\".
    if (aeTitle.isEmpty() || aeTitle.size() > 16 || aeTitle.contains(QLatin1Char('\\'))
        || aeTitle.toLatin1() != aeTitle.toUtf8())
        return fail(QStringLiteral("AETitle \"%1\" is not an AE title").arg(aeTitle));
    // Rows are labelled with the setting's room name, or with the station's own room when the
    // setting is blank.
    QString room = station.settings().read(keys.localName).trimmed();
    if (room.isEmpty())
        room = station.roomName();

    const sd::Result<sd::DbLink> link = sd::DbLinkFile::read(station.mainLinkFile());
    if (!link)
        return fail(link.error().logText());
    sd::DbConnection connection;
    if (const sd::Status connected = connection.open(link.value()); !connected)
        return fail(connected.error().logText());
    sd::TSavePath roots;
    // Only the local image root from the result is used below.
    if (const sd::Status read = sd::Tdm::readServerPaths(connection, QStringLiteral("CSServer1"), QStringLiteral("RecordServer1"), roots);
        !read)
        return fail(read.error().logText());
    const QString root = roots.localImagePath.trimmed();
    if (root.isEmpty())
        return fail(QStringLiteral("no local image root (ServerImagePath CSServer1)"));
    // A Windows root goes through the mapping of roots; a local one is taken as it is.
    const sd::Result<QString> folder = sd::StoredPath::isFullWindowsPath(root) ? sd::RootMap().mapWindowsPath(root)
                                                                               : sd::Result<QString>(QDir::cleanPath(root));
    if (!folder)
        return fail(folder.error().logText());

    // The decoders are registered before any object is rendered, so the JPEG and RLE syntaxes
    // accepted by the receiver can be turned into pictures; they are cleaned up only after run()
    // returns.
    DJDecoderRegistration::registerCodecs();
    DcmRLEDecoderRegistration::registerCodecs();
    sd::ReceivedImageRepository repository(connection);
    sd::ReceivedObjectFiler filer(folder.value(), room, repository);
    // The receiver keeps a reference to filer, and filer keeps one to repository; all of them are
    // locals of main that outlive run().
    sd::DicomReceiver receiver(aeTitle, quint16(port), filer, sd::StationScp::stationLog(log, title));
    // run() blocks for the whole life of the service, and its result becomes the exit code: 0 when
    // it served, 1 otherwise.
    const bool served = receiver.run([&] {
        QTextStream(stdout) << "sonodesk-dicomrecv: listening on port " << port << " as " << aeTitle << Qt::endl;
    });
    DJDecoderRegistration::cleanup();
    DcmRLEDecoderRegistration::cleanup();
    return served ? 0 : 1;
}
