#pragma once

#include "app/ShutdownSequence.h"
#include "window/MainformServices.h"
#include "window/StationFeature.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace sd {

class CurrentExamination;
class FeatureContext;
class PrintWiring;
class RecordWiring;
class Station;
class StationEvents;
class StationFeature;
class StationLogin;
class StationRoomMarks;
class Tdm;
class Tmainform;
class UserRepository;

// The whole station: the data module, the login, the start-up in its order, the shown
// examination and every station feature of the feature list (FeatureList.cpp), prepared
// before the start-up and attached to the main window after it, in the list's order. The program runs one; end-to-end tests run one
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
    CurrentExamination &examination() { return *m_examination; }
    // What the features provide (null before start-up and after the window closed).
    template<class T>
    T *find() const
    {
        return m_context ? m_context->template find<T>() : nullptr;
    }
    // For tests: the record and printing features' objects.
    RecordWiring &records();
    PrintWiring *printing() const;

private:
    Station &m_station;
    MainformServices m_services;
    int m_exitCode = 0;
    bool m_ended = false;
    std::function<void(int code)> m_quit;
    std::function<void()> m_onOverrun;

    std::unique_ptr<Tdm> m_dm;
    std::unique_ptr<UserRepository> m_users;
    std::unique_ptr<StationLogin> m_login;
    std::unique_ptr<CurrentExamination> m_examination;
    std::unique_ptr<StationEvents> m_events;
    std::unique_ptr<StationRoomMarks> m_roomMarks;
    std::vector<std::unique_ptr<StationFeature>> m_features;
    std::unique_ptr<FeatureContext> m_context;
    // Declared last: destroyed first, before the features it shows.
    std::unique_ptr<Tmainform> m_window;
};

} // namespace sd
