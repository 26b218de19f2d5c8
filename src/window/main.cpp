/*
 * Starts the workstation. It parses the optional station folder, creates the platform services,
 * hands them to StationAssembly and runs the Qt event loop. A local message hub is created only
 * when a runtime folder is available; otherwise the failure is logged and the services carry a
 * null hub. Termination signals and the end of the desktop session both run the assembly's
 * immediate end with the SessionEnd reason. A failed start returns the assembly's exit code
 * without entering the event loop. After a normal loop the window is closed, the hub stopped and
 * the end logged.
 */
#include "app/RunLog.h"
#include "app/Station.h"
#include "window/StationAssembly.h"
#include "platform/GioShareMounter.h"
#include "platform/LocalIpcHub.h"
#include "platform/ProcessHelperSupervisor.h"
#include "platform/QtDesktopOpener.h"
#include "platform/RuntimeFolder.h"
#include "platform/TerminationSignals.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QSessionManager>

#include <memory>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("sonodesk"));
    QApplication::setApplicationVersion(QStringLiteral(SONODESK_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("sonodesk ultrasound examination workstation"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption stationOption(QStringLiteral("station"),
                                           QStringLiteral("Station folder (default $SONODESK_STATION or ~/.local/share/sonodesk/station)."),
                                           QStringLiteral("DIR"));
    parser.addOption(stationOption);
    parser.process(app);

    sd::Station station;
    // An empty option value leaves the choice to resolveFolder, which the option text says falls
    // back to $SONODESK_STATION or the default folder.
    const QString folder = sd::Station::resolveFolder(parser.value(stationOption));

    // These objects are declared before the assembly, so they are destroyed after it and outlive
    // every use the assembly makes of them.
    sd::ProcessHelperSupervisor supervisor;
    sd::QtDesktopOpener desktop;
    sd::GioShareMounter shareMounter;
    std::unique_ptr<sd::LocalIpcHub> hub;
    const sd::Result<QString> runtimeFolder = sd::RuntimeFolder::path();
    if (runtimeFolder)
        hub = std::make_unique<sd::LocalIpcHub>(runtimeFolder.value());
    else
        station.log().error(QStringLiteral("窗口消息"), runtimeFolder.error().logText());

    sd::MainformServices services;
    // May be null when no runtime folder was found; the other three services are always set.
    services.ipcHub = hub.get();
    services.supervisor = &supervisor;
    services.desktop = &desktop;
    services.shareMounter = &shareMounter;

    // The assembly is built before the handlers that use it are connected, and both handlers
    // capture it and the station by reference, which holds because they can only run inside
    // app.exec within main.
    sd::StationAssembly assembly(station, services);
    // The desktop session ends (log-out, shutdown) or the process is told to stop: the
    // exit steps run before the station goes, whether the login window or the main
    // window is up.
    sd::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &sd::TerminationSignals::received, &app, [&station, &assembly](int signalNumber) {
        station.log().add(QStringLiteral("退出"), QStringLiteral("signal %1").arg(signalNumber));
        assembly.endAtOnce(sd::ShutdownSequence::EndReason::SessionEnd);
    });
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [&station, &assembly](QSessionManager &) {
        station.log().add(QStringLiteral("退出"), QStringLiteral("desktop session ends"));
        assembly.endAtOnce(sd::ShutdownSequence::EndReason::SessionEnd);
    });
    // A failed start logs the end itself and skips both the event loop and the hub stop below.
    if (!assembly.start(folder)) {
        station.log().add(QStringLiteral("退出"), QStringLiteral("程序结束"));
        return assembly.exitCode();
    }
    const int code = app.exec();
    // The window is closed before the hub is stopped, and the end entry is the last log line of a
    // normal run.
    assembly.closeWindow();
    if (hub)
        hub->stop();
    station.log().add(QStringLiteral("退出"), QStringLiteral("程序结束"));
    return code;
}
