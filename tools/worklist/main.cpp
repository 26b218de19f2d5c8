// sonodesk-worklist: the station's DICOM Modality Worklist service. Installed in the
// station folder as "DcmTool/MWL_US" and started at login when "/config/pacs"
// "B_StartWorkListMOde" is on, with --station. Reads "DcmTool/MWL_US.ini" (section
// "MWL_US": "LocalAE", "Port", "UDL_Path"), listens on that port as that AE title and
// answers the machines' worklist queries from `ExamsScheduled` of the database the link
// file names. Refuses a port below 1024. Ends on SIGTERM or SIGINT.

#include "WorklistService.h"

#include "app/DbConnection.h"
#include "app/DbLink.h"
#include "app/Station.h"
#include "app/WorklistServiceSettings.h"
#include "flow/WorklistRepository.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("sonodesk-worklist"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("DICOM Modality Worklist service of a sonodesk station"));
    parser.addHelpOption();
    const QCommandLineOption stationOption(QStringLiteral("station"), QStringLiteral("station folder"), QStringLiteral("DIR"));
    const QCommandLineOption portOption(QStringLiteral("port"), QStringLiteral("port instead of MWL_US.ini's"), QStringLiteral("N"));
    parser.addOption(stationOption);
    parser.addOption(portOption);
    parser.process(application);

    sd::StationScp::prepareProgram();

    const QString title = QStringLiteral("工作列表服务");
    sd::Station station;
    const sd::Status opened = station.open(sd::Station::resolveFolder(parser.value(stationOption)));
    sd::RunLog &log = station.log();
    // Every refusal goes to the station's log (where the administrator looks after a
    // login) and to stderr.
    auto fail = [&](const QString &text) {
        log.error(title, text);
        QTextStream(stderr) << "sonodesk-worklist: " << text << '\n';
        return 1;
    };
    if (!opened)
        return fail(opened.error().logText());

    const sd::Result<sd::WorklistServiceSettings> read = sd::WorklistServiceSettings::load(station.folder());
    if (!read)
        return fail(read.error().logText());
    const sd::WorklistServiceSettings &settings = read.value();
    int port = settings.port;
    QString portSource = sd::WorklistServiceSettings::filePath(station.folder()) + QStringLiteral(" Port");
    if (parser.isSet(portOption)) {
        bool ok = false;
        port = parser.value(portOption).toInt(&ok);
        if (!ok)
            port = -1;
        portSource = QStringLiteral("--port");
    }
    if (port < sd::WorklistServiceSettings::firstUnprivilegedPort || port > 65535)
        return fail(QStringLiteral("端口 %1 不可用 (%2): 工作列表服务只监听 1024..65535 的端口, 请在系统设置的 WorkList(SCP) 配置中改为 %3 等端口")
                        .arg(port)
                        .arg(portSource)
                        .arg(sd::WorklistServiceSettings::defaultPort));
    const QString aeTitle = settings.localAe.trimmed();
    if (const QString problem = sd::WorklistServiceSettings::aeTitleProblem(aeTitle); !problem.isEmpty())
        return fail(QStringLiteral("LocalAE: ") + problem);

    const QString linkFile = settings.linkFile(station.folder());
    const sd::Result<sd::DbLink> link = sd::DbLinkFile::read(linkFile);
    if (!link)
        return fail(link.error().logText());
    sd::DbConnection connection;
    if (const sd::Status connected = connection.open(link.value()); !connected)
        return fail(connected.error().logText());
    sd::WorklistRepository repository(connection);

    sd::WorklistService service(aeTitle, quint16(port), repository, sd::StationScp::stationLog(log, title));
    const bool served = service.run([&] {
        QTextStream(stdout) << "sonodesk-worklist: listening on port " << port << " as " << aeTitle << " ("
                            << link.value().describe() << ")" << Qt::endl;
    });
    return served ? 0 : 1;
}
