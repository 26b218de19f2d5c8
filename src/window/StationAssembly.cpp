/*
 * Builds and owns every part of the station, and runs them in a fixed order. The constructor
 * creates the data module, the user store, the login, the shown examination, the events, the room
 * marks and the feature list. start() has every feature declare its settings and then prepare,
 * filling start-up, exit, capture and window-phase hooks. It then runs StationStartup and, when a
 * window comes back, wraps it in a FeatureContext and attaches each feature in list order.
 * endAtOnce() is the one-shot forced end, which the watchdog's fatal signal also reaches;
 * closeWindow() tells the features and then destroys the context and the window.
 */
#include "window/StationAssembly.h"

#include "app/AuxiliaryPrograms.h"
#include "app/DbProcedures.h"
#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "app/UserRepository.h"
#include "records/CurrentExamination.h"
#include "window/FeatureList.h"
#include "window/StationEvents.h"
#include "window/StationLogin.h"
#include "window/StationRoomMarks.h"
#include "window/StationStartup.h"
#include "window/Tmainform.h"
#include "window/features/printing/PrintWiring.h"
#include "window/features/records/RecordWiring.h"

#include <QCoreApplication>

namespace sd {

StationAssembly::StationAssembly(Station &station, MainformServices services)
    : m_station(station)
    , m_services(std::move(services))
{
    // The data module: created with the window's settings and log, connected in start-up
    // step 5; a failed main connection ends the program there, before any login window.
    // Later the watchdog's verdict ends it.
    m_dm = std::make_unique<Tdm>(station);
    // The station keeps a raw pointer to the data module; the destructor sets it back to null
    // while m_dm still exists.
    station.setDataModule(m_dm.get());
    // The data module is the context object, so this connection goes away with m_dm; a repeated
    // verdict is absorbed by endAtOnce's own guard.
    QObject::connect(&m_dm->watchdog(), &ConnectionWatchdog::fatal, m_dm.get(), [this](const QString &text) {
        Messages::critical(text);
        endAtOnce(ShutdownSequence::EndReason::ConnectionLost);
    });

    // The users live in the main database; the connection object exists before it opens.
    m_users = std::make_unique<UserRepository>(m_dm->mainconnect());
    // m_services.supervisor may be null; StationLogin then neither starts auxiliary programs at
    // login nor ends leftovers on cancel.
    m_login = std::make_unique<StationLogin>(station, *m_users, m_services.supervisor);
    m_examination = std::make_unique<CurrentExamination>();
    m_events = std::make_unique<StationEvents>();
    m_roomMarks = std::make_unique<StationRoomMarks>(station, *m_dm);
    // Every pass over the features (declareSettings, prepare, attach, windowClosing) walks this
    // vector front to back, so the list's order is the order of every phase.
    m_features = stationFeatures();
}

StationAssembly::~StationAssembly()
{
    // Features get windowClosing before the window goes, as in an ordinary close; the station's
    // pointer is cleared in the body, before the members (m_dm among them) are destroyed.
    closeWindow();
    m_station.setDataModule(nullptr);
}

bool StationAssembly::start(const QString &stationFolder)
{
    UserRepository &users = *m_users;
    Tdm &dm = *m_dm;
    // The hooks capture this and references to objects the assembly owns, and are stored in
    // m_services, which the assembly also owns, so they never outlive what they use.
    m_services.shutdown.markLoggedOut = [this, &users] { return users.SetLoggedIn(m_station.user().number, false); };
    m_services.shutdown.clearRoomMarks = [&dm](const QString &roomName) -> Status {
        // Only success or failure matters to the exit steps; the count in the Result<int> is
        // dropped.
        const Result<int> cleared = DbProcedures::sp_cleareCapAndWriteStatus(dm.mainconnect(), roomName);
        return cleared ? Status() : Status(cleared.error());
    };
    StartupSteps steps;
    // steps is local to start(); features may fill further members of it in prepare before
    // StationStartup takes its copy.
    steps.openDatabase = [&dm] { return dm.create(); };
    StationLogin &login = *m_login;
    steps.createLoginWindow = [&login] { login.createLoginWindow(); };
    steps.login = [&login] { return login.login(); };
    // The preparation holds references to steps and to parts of m_services, so what a feature
    // writes in prepare lands in them directly.
    FeaturePreparation preparation{m_station,         dm,       *m_examination,   *m_roomMarks,
                                   steps,             m_services.shutdown, m_services.capture, m_services.phases,
                                   m_services.desktop};
    // Every feature declares before any feature prepares, so settings read while preparing or in
    // start-up step 3 already have their declarations.
    for (const std::unique_ptr<StationFeature> &feature : m_features)
        feature->declareSettings(m_station.declarations());
    for (const std::unique_ptr<StationFeature> &feature : m_features)
        feature->prepare(preparation);

    // StationStartup takes m_services and steps by value, so it must come after every prepare:
    // hooks filled later would not reach the copy the main window is built with.
    StationStartup startup(m_station, m_services, steps);
    StationStartup::Outcome outcome = startup.run(stationFolder);
    // endAtOnce ran while start-up was still running (for instance from the login window);
    // m_exitCode was set there and the outcome's code is ignored.
    if (m_ended) // ended during the start-up (the login window was up): its code stands
        return false;
    // No window means start-up stopped: code 1 for a failed open, window creation or database
    // connection, code 0 for a cancelled login.
    if (!outcome.window) {
        m_exitCode = outcome.exitCode;
        return false;
    }
    m_window = std::move(outcome.window);
    // The context refers to the assembly's m_services, not to the copy StationStartup made.
    m_context = std::make_unique<FeatureContext>(m_station, dm, *m_window, m_services, users, *m_examination, *m_events, *m_roomMarks);
    // Each feature attaches after all earlier ones, so find<T>() in attach sees what earlier
    // features provided.
    for (const std::unique_ptr<StationFeature> &feature : m_features) {
        m_station.log().add(QStringLiteral("启动"), QStringLiteral("功能: ") + feature->name());
        feature->attach(*m_context);
    }
    return true;
}

RecordWiring &StationAssembly::records()
{
    return *find<RecordWiring>();
}

PrintWiring *StationAssembly::printing() const
{
    return find<PrintWiring>();
}

void StationAssembly::endAtOnce(ShutdownSequence::EndReason reason)
{
    // One-shot: a second call (a later watchdog verdict, SIGTERM after the session end) returns
    // here.
    if (m_ended)
        return;
    m_ended = true;
    // The watchdog is stopped first, so no further fatal verdicts arrive while the end runs.
    m_dm->watchdog().stop();
    ShutdownSequence::Context context;
    // With a window, its exitContext supplies room, site, unsaved state and timer stops; before it
    // exists, only the room name and leftover programs are known.
    if (m_window) {
        context = m_window->exitContext();
    } else {
        // Before the main window is shown (the login window is up): no record is open.
        context.roomName = m_station.roomName();
        context.auxiliaryPrograms = AuxiliaryPrograms::leftovers(m_station.folder());
    }
    // Without a supervisor no exit steps run and only a warning is logged; the exit code and the
    // quit still follow.
    if (m_services.supervisor) {
        ShutdownSequence sequence(m_station.log(), *m_services.supervisor, m_services.shutdown);
        sequence.endAtOnce(context, reason, ShutdownSequence::endBoundMs, m_onOverrun);
    } else {
        m_station.log().warning(QStringLiteral("终止后台进程"), QStringLiteral("no helper supervisor"));
    }
    m_exitCode = ShutdownSequence::exitCode(reason);
    // Rejecting a visible login window makes its modal exec return, so login() yields Cancelled
    // and start() sees m_ended.
    m_login->abort();
    if (m_window)
        m_window->allowClose();
    // Tests replace the quit through setQuit; otherwise the application's event loop exits with
    // the reason's code.
    if (m_quit)
        m_quit(m_exitCode);
    else
        QCoreApplication::exit(m_exitCode);
}

void StationAssembly::closeWindow()
{
    // Second call, or call before start-up produced a window: nothing to do.
    if (!m_window)
        return;
    // Features drop their references before the context and the window go; after the reset,
    // find<T>() returns null.
    for (const std::unique_ptr<StationFeature> &feature : m_features)
        feature->windowClosing();
    // What the features provided lives in the window: nobody finds it any more.
    m_context.reset();
    // The window's destructor runs the Destroying phase, so features' window parts end before its
    // widgets are deleted.
    m_window.reset();
}

} // namespace sd
