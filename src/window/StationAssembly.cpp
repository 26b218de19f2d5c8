#include "window/StationAssembly.h"

#include "app/AuxiliaryPrograms.h"
#include "app/DbProcedures.h"
#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "app/UserRepository.h"
#include "window/FeatureLinks.h"
#include "window/InputMethodWiring.h"
#include "window/PrintSetupWiring.h"
#include "window/PrintWiring.h"
#include "records/CurrentExamination.h"
#include "window/RecordWiring.h"
#include "window/ReportEditorCommands.h"
#include "window/ReportEditorWiring.h"
#include "window/ReportMemos.h"
#include "window/RightPanel.h"
#include "window/StationLogin.h"
#include "window/StationStartup.h"
#include "window/Tmainform.h"
#include "window/TodayListWiring.h"
#include "window/UserCommands.h"
#include "report/SqlTemplateRepository.h"
#include "report/TemplateFeature.h"
#include "report/TemplateTreePanel.h"

#include <QCoreApplication>
#include <QPlainTextEdit>

namespace sd {

StationAssembly::StationAssembly(Station &station, MainformServices services)
    : m_station(station)
    , m_services(std::move(services))
{
    // The data module: created with the window's settings and log, connected in start-up
    // step 5; a failed main connection ends the program there, before any login window.
    // Later the watchdog's verdict ends it.
    m_dm = std::make_unique<Tdm>(station);
    station.setDataModule(m_dm.get());
    QObject::connect(&m_dm->watchdog(), &ConnectionWatchdog::fatal, m_dm.get(), [this](const QString &text) {
        Messages::critical(text);
        endAtOnce(ShutdownSequence::EndReason::ConnectionLost);
    });

    // The general templates read through the data module's template connection.
    m_templateRepository = std::make_unique<SqlTemplateRepository>(m_dm->modconnect());
    // The users live in the main database; the connection object exists before it opens.
    m_users = std::make_unique<UserRepository>(m_dm->mainconnect());
    m_login = std::make_unique<StationLogin>(station, *m_users, m_services.supervisor);
    m_records = std::make_unique<RecordWiring>(station);
    m_links = std::make_unique<FeatureLinks>(station, *m_dm, *m_records);
}

StationAssembly::~StationAssembly()
{
    closeWindow();
    m_station.setDataModule(nullptr);
}

bool StationAssembly::start(const QString &stationFolder)
{
    UserRepository &users = *m_users;
    Tdm &dm = *m_dm;
    m_services.shutdown.markLoggedOut = [this, &users] { return users.SetLoggedIn(m_station.user().number, false); };
    m_services.shutdown.clearRoomMarks = [&dm](const QString &roomName) -> Status {
        const Result<int> cleared = DbProcedures::sp_cleareCapAndWriteStatus(dm.mainconnect(), roomName);
        return cleared ? Status() : Status(cleared.error());
    };
    StartupSteps steps;
    steps.openDatabase = [&dm] { return dm.create(); };
    StationLogin &login = *m_login;
    steps.createLoginWindow = [&login] { login.createLoginWindow(); };
    steps.login = [&login] { return login.login(); };
    m_records->fillHooks(steps, m_services.shutdown);
    m_links->fillCaptureHooks(m_services.capture);

    StationStartup startup(m_station, m_services, steps);
    StationStartup::Outcome outcome = startup.run(stationFolder);
    if (m_ended) // ended during the start-up (the login window was up): its code stands
        return false;
    if (!outcome.window) {
        m_exitCode = outcome.exitCode;
        return false;
    }
    m_window = std::move(outcome.window);
    Tmainform &window = *m_window;

    m_todayList = new TodayListWiring(m_station, window);
    // The general template tree on "模板术语" / "通用"; the template window.
    m_templates = new TemplateFeature(
        &m_station.settings(), window.rightPanel()->page(RightPanel::TemplateTerms),
        window.startupSettings().reportRichWidth,
        &window);
    m_templates->panel()->setReconnect([&dm] { dm.reopenTemplate(); });
    QObject::connect(&dm, &Tdm::templateTreeReloadRequested, m_templates->panel(), &TemplateTreePanel::LoadTemplateRoots);
    m_templates->setRepository(m_templateRepository.get());

    auto *userCommands = new UserCommands(window, m_station, users, m_links->userHooks());
    m_records->setDesktop(m_services.desktop);
    m_records->attach(window);
    // The report editors r_t / r_bgts: stored with the record, written by the templates.
    m_editors = ReportEditorWiring::create(window);
    if (m_records->lifecycle())
        m_editors->joinRecord(*m_records->lifecycle(), *m_records->examination());
    m_editors->joinTemplates(*m_templates);
    // The advice and critical-value memos, the editor commands and the input method;
    // then the editors' start-up settings (the window is shown by now).
    auto *memos = ReportMemos::create(window, m_station);
    if (m_records->lifecycle())
        memos->joinRecord(*m_records->lifecycle(), *m_records->examination());
    memos->joinLayout(*m_editors);
    auto *editorCommands = ReportEditorCommands::create(window, m_station, *m_editors);
    editorCommands->attachMemo(memos->advice());
    editorCommands->attachMemo(memos->criticalValues());
    auto *inputMethods = InputMethodWiring::create(window, m_station, users);
    QObject::connect(editorCommands, &ReportEditorCommands::inputMethodRequested, inputMethods,
                     &InputMethodWiring::showWindow);
    editorCommands->startUp();
    inputMethods->applyUserInputMethod();
    // Report titles and formats: the status-bar pickers, the title menu, the format dialog.
    m_printSetup = new PrintSetupWiring(window, m_station, m_services.desktop);
    if (m_records->lifecycle())
        m_printSetup->joinRecord(*m_records->lifecycle());
    m_links->attach(window, *m_todayList);
    // Report preview and printing, with the title and format the pickers chose.
    m_printing = new PrintWiring(window, m_station, dm.mainconnect(), m_records->lifecycle(), m_records->examination(),
                                 m_services.desktop, &window);
    m_printing->setMessageHub(m_services.ipcHub);
    PrintSetupWiring *printSetup = m_printSetup;
    m_printing->hooks().reportTitle = [printSetup] { return printSetup->currentTitle(); };
    m_printing->hooks().reportFormat = [printSetup] { return printSetup->currentFormat(); };
    PrintWiring *printing = m_printing;
    RecordWiring *records = m_records.get();
    QObject::connect(userCommands, &UserCommands::userSwitched, printing, [printing, records] {
        if (records->examination() && records->examination()->isOpen())
            printing->ApplyPrintLock(records->examination()->csid(), PrintLock::Target::Main);
    });
    // The rest of a switch: the examining doctor and the doctor pickers follow the new
    // user, and so does the input method. The green-channel right is read from the user
    // record by the print checks each time, so it follows by itself.
    QObject::connect(userCommands, &UserCommands::userSwitched, records, &RecordWiring::applyUser);
    QObject::connect(userCommands, &UserCommands::userSwitched, inputMethods, &InputMethodWiring::applyUserInputMethod);
    return true;
}

void StationAssembly::endAtOnce(ShutdownSequence::EndReason reason)
{
    if (m_ended)
        return;
    m_ended = true;
    m_dm->watchdog().stop();
    ShutdownSequence::Context context;
    if (m_window) {
        context = m_window->exitContext();
    } else {
        // Before the main window is shown (the login window is up): no record is open.
        context.roomName = m_station.roomName();
        context.auxiliaryPrograms = AuxiliaryPrograms::leftovers(m_station.folder());
    }
    if (m_services.supervisor) {
        ShutdownSequence sequence(m_station.log(), *m_services.supervisor, m_services.shutdown);
        sequence.endAtOnce(context, reason, ShutdownSequence::endBoundMs, m_onOverrun);
    } else {
        m_station.log().warning(QStringLiteral("终止后台进程"), QStringLiteral("no helper supervisor"));
    }
    m_exitCode = ShutdownSequence::exitCode(reason);
    m_login->abort();
    if (m_window)
        m_window->allowClose();
    if (m_quit)
        m_quit(m_exitCode);
    else
        QCoreApplication::exit(m_exitCode);
}

void StationAssembly::closeWindow()
{
    m_window.reset();
    m_todayList = nullptr;
    m_templates = nullptr;
    m_editors = nullptr;
    m_printSetup = nullptr;
    m_printing = nullptr;
}

} // namespace sd
