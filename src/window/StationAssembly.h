#pragma once

#include "app/ShutdownSequence.h"
#include "window/MainformServices.h"

#include <QString>

#include <functional>
#include <memory>

namespace sd {

class FeatureLinks;
class PrintSetupWiring;
class PrintWiring;
class RecordWiring;
class ReportEditorWiring;
class SqlTemplateRepository;
class Station;
class StationLogin;
class Tdm;
class TemplateFeature;
class Tmainform;
class TodayListWiring;
class UserRepository;

// The whole station: the data module, the login, the start-up in its order, and every
// feature joined to the main window. The program runs one; end-to-end tests run one
// with fake platform services and a synthetic capture source, so that they exercise the
// same wiring as the product.
class StationAssembly
{
public:
    // services: the platform services (not owned, they outlive the assembly) and the
    // hooks a caller sets in advance (e.g. capture.createBackend, capture.sound).
    StationAssembly(Station &station, MainformServices services);
    ~StationAssembly();
    StationAssembly(const StationAssembly &) = delete;
    StationAssembly &operator=(const StationAssembly &) = delete;

    // Runs the start-up with the station folder and joins the features. False when the
    // start-up ended the program (its message has been shown and logged): exitCode().
    bool start(const QString &stationFolder);
    int exitCode() const { return m_exitCode; }

    // Destroys the main window (after "退出" has run its steps). Safe to call twice.
    void closeWindow();

    // Ends the station without asking (the watchdog's verdict, the desktop session's end,
    // SIGTERM): the exit steps of the reason within their bound, a login window still up
    // is closed, and the event loops quit with the reason's exit code, which exitCode()
    // gives from then on. Runs once; later calls do nothing.
    void endAtOnce(ShutdownSequence::EndReason reason);
    bool ended() const { return m_ended; }
    // For tests: what quits the event loops (default QCoreApplication::exit) and what
    // happens when the end overruns its bound (default: the process ends at once).
    void setQuit(std::function<void(int code)> quit) { m_quit = std::move(quit); }
    void setOnOverrun(std::function<void()> onOverrun) { m_onOverrun = std::move(onOverrun); }

    Tmainform *window() const { return m_window.get(); }
    Tdm &dm() { return *m_dm; }
    RecordWiring &records() { return *m_records; }
    ReportEditorWiring *editors() const { return m_editors; }
    TemplateFeature *templates() const { return m_templates; }
    TodayListWiring *todayList() const { return m_todayList; }
    PrintSetupWiring *printSetup() const { return m_printSetup; }
    PrintWiring *printing() const { return m_printing; }

private:
    Station &m_station;
    MainformServices m_services;
    int m_exitCode = 0;
    bool m_ended = false;
    std::function<void(int code)> m_quit;
    std::function<void()> m_onOverrun;

    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<SqlTemplateRepository> m_templateRepository;
    std::unique_ptr<UserRepository> m_users;
    std::unique_ptr<StationLogin> m_login;
    std::unique_ptr<RecordWiring> m_records;
    std::unique_ptr<FeatureLinks> m_links;
    // Owned by the window.
    TodayListWiring *m_todayList = nullptr;
    TemplateFeature *m_templates = nullptr;
    ReportEditorWiring *m_editors = nullptr;
    PrintSetupWiring *m_printSetup = nullptr;
    PrintWiring *m_printing = nullptr;
    // Declared last: destroyed first, before the features it shows.
    std::unique_ptr<Tmainform> m_window;
};

} // namespace sd
