/*
 * Starts the station program: it resolves the station folder, builds the platform services and
 * data module, and fills the start-up and shutdown hooks. It then runs the start-up and, only if
 * that returns a window, joins the features to it and runs the event loop. Every hook is filled
 * before startup.run calls them, and the features that need the window come after. On exit, the
 * window goes first, then the IPC hub stops and the end is logged.
 */
#include "app/RunLog.h"
#include "app/Station.h"
#include "app/Messages.h"
#include "app/DbProcedures.h"
#include "app/Tdm.h"
#include "app/UserRepository.h"
#include "app/window/StationLogin.h"
#include "app/window/FeatureLinks.h"
#include "app/window/InputMethodWiring.h"
#include "app/window/ReportEditorCommands.h"
#include "app/window/ReportMemos.h"
#include "app/window/RecordWiring.h"
#include "app/window/ReportEditorWiring.h"
#include "app/window/StationStartup.h"
#include "app/window/RightPanel.h"
#include "app/window/TodayListWiring.h"
#include "app/window/Tmainform.h"
#include "app/window/UserCommands.h"
#include "platform/GioShareMounter.h"
#include "platform/LocalIpcHub.h"
#include "platform/ProcessHelperSupervisor.h"
#include "platform/QtDesktopOpener.h"
#include "platform/RuntimeFolder.h"
#include "report/SqlTemplateRepository.h"
#include "report/TemplateFeature.h"
#include "report/TemplateTreePanel.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QPlainTextEdit>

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
    const QString folder = sd::Station::resolveFolder(parser.value(stationOption));

    sd::ProcessHelperSupervisor supervisor;
    sd::QtDesktopOpener desktop;
    sd::GioShareMounter shareMounter;
    std::unique_ptr<sd::LocalIpcHub> hub;
    // Without a runtime folder the hub stays null, services.ipcHub is null, and the program goes
    // on after logging the error.
    const sd::Result<QString> runtimeFolder = sd::RuntimeFolder::path();
    if (runtimeFolder)
        hub = std::make_unique<sd::LocalIpcHub>(runtimeFolder.value());
    else
        station.log().error(QStringLiteral("窗口消息"), runtimeFolder.error().logText());

    sd::MainformServices services;
    services.ipcHub = hub.get();
    services.supervisor = &supervisor;
    services.desktop = &desktop;
    services.shareMounter = &shareMounter;

    // The data module: created with the window's settings and log, connected in start-up
    // step 5; a failed main connection ends the program there, before any login window.
    // Later the watchdog's verdict ends it.
    sd::Tdm dm(station);
    station.setDataModule(&dm);
    // A fatal verdict from the watchdog shows and logs the text, then makes app.exec return 1.
    QObject::connect(&dm.watchdog(), &sd::ConnectionWatchdog::fatal, &app, [&](const QString &text) {
        sd::Messages::critical(text);
        station.log().add(QStringLiteral("退出"), text);
        QCoreApplication::exit(1);
    });

    // The general templates read through the data module's template connection.
    sd::SqlTemplateRepository templateRepository(dm.modconnect());
    // The users live in the main database; the connection object exists before it opens.
    sd::UserRepository users(dm.mainconnect());
    sd::StationLogin login(station, users, &supervisor);
    // The hooks capture main's locals by reference; these live until main returns, after the event
    // loop.
    services.shutdown.markLoggedOut = [&] { return users.SetLoggedIn(station.user().number, false); };

    // The login and record features fill their hooks here as they come.
    services.shutdown.clearRoomMarks = [&dm](const QString &roomName) -> sd::Status {
        // The cleared count is dropped; only success or the error reaches the shutdown sequence.
        const sd::Result<int> cleared = sd::DbProcedures::sp_cleareCapAndWriteStatus(dm.mainconnect(), roomName);
        return cleared ? sd::Status() : sd::Status(cleared.error());
    };
    sd::StartupSteps steps;
    // The steps are only lambdas here; startup.run calls them in its own order, including opening
    // the database through dm.create().
    steps.openDatabase = [&dm] { return dm.create(); };
    steps.createLoginWindow = [&login] { login.createLoginWindow(); };
    steps.login = [&login] { return login.login(); };
    sd::RecordWiring records(station);
    // Records and links add their hooks before the start-up is built and run, so that run sees
    // them.
    records.fillHooks(steps, services.shutdown);
    sd::FeatureLinks links(station, dm, records);
    links.fillCaptureHooks(services.capture);
    sd::StationStartup startup(station, services, steps);
    sd::StationStartup::Outcome outcome = startup.run(folder);
    // No window means the start-up ended the program: its exit code is returned and no feature is
    // built.
    if (!outcome.window) {
        station.log().add(QStringLiteral("退出"), QStringLiteral("程序结束"));
        return outcome.exitCode;
    }
    auto *todayList = new sd::TodayListWiring(station, *outcome.window);
    // The general template tree on "模板术语" / "通用"; the template window.
    auto *templates = new sd::TemplateFeature(
        &station.settings(), outcome.window->rightPanel()->page(sd::RightPanel::TemplateTerms),
        station.settings().ReadInteger(QStringLiteral("/config/报告编辑器"), QStringLiteral("RichWidth"), 620).valueOr(620),
        outcome.window.get());
    // The tree can reopen the data module's template connection and reloads its roots when the
    // data module asks.
    templates->panel()->setReconnect([&dm] { dm.reopenTemplate(); });
    QObject::connect(&dm, &sd::Tdm::templateTreeReloadRequested, templates->panel(),
                     &sd::TemplateTreePanel::LoadTemplateRoots);
    templates->setRepository(&templateRepository);

    new sd::UserCommands(*outcome.window, station, users, links.userHooks());
    records.attach(*outcome.window);
    // The report editors r_t / r_bgts: stored with the record, written by the templates.
    auto *editors = sd::ReportEditorWiring::create(*outcome.window);
    // lifecycle() may be null; the editors and memos are then not joined to a record.
    if (records.lifecycle())
        editors->joinRecord(*records.lifecycle(), *records.examination());
    editors->joinTemplates(*templates);
    // The advice and critical-value memos, the editor commands, the input method; then
    // the editors' start-up settings (the window is shown by now).
    auto *memos = sd::ReportMemos::create(*outcome.window, station);
    if (records.lifecycle())
        memos->joinRecord(*records.lifecycle(), *records.examination());
    auto *editorCommands = sd::ReportEditorCommands::create(*outcome.window, station, *editors);
    editorCommands->attachMemo(memos->advice());
    editorCommands->attachMemo(memos->criticalValues());
    auto *inputMethods = sd::InputMethodWiring::create(*outcome.window, station, users);
    QObject::connect(editorCommands, &sd::ReportEditorCommands::inputMethodRequested, inputMethods,
                     &sd::InputMethodWiring::showWindow);
    // Runs after the memos are attached and the input-method link is made, so the start-up
    // settings reach both.
    editorCommands->startUp();
    inputMethods->applyUserInputMethod();
    links.attach(*outcome.window, *todayList);
    const int code = app.exec();
    // The window, and the features it parents, are destroyed while the hub and the data module
    // they use still exist; only then does the hub stop.
    outcome.window.reset();
    if (hub)
        hub->stop();
    station.log().add(QStringLiteral("退出"), QStringLiteral("程序结束"));
    return code;
}
