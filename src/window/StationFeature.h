#pragma once

#include "app/StationSteps.h"
#include "window/MainformServices.h"

#include <QString>

#include <typeindex>
#include <unordered_map>

namespace sd {

class CommandRegistry;
class DesktopOpener;
class CurrentExamination;
class SettingsRegistry;
class Station;
class StationEvents;
class StationRoomMarks;
class Tdm;
class Tmainform;
class UserRepository;

// What a feature may take part in before the station starts: the start-up steps
// (StartupSteps: createLoginWindow, openDatabase, createLongLivedWindows, login,
// createFirstRecord), the exit steps (ShutdownSteps) and the capture set-up of
// creation step 19 (CaptureHooks). Each named step is filled by at most one feature.
struct FeaturePreparation
{
    Station &station;
    Tdm &dm;
    CurrentExamination &examination;
    // The room's capture and writing marks (usable once the database is open).
    StationRoomMarks &roomMarks;
    StartupSteps &startup;
    ShutdownSteps &shutdown;
    CaptureHooks &capture;
    // The main window's creation, show and destruction steps.
    WindowPhases &window;
    DesktopOpener *desktop = nullptr;
};

// What a feature works with once the main window is shown. The shared objects of
// features that came earlier in the feature list are found by type: a feature
// provides what later ones may use (the record lifecycle, today's list, the
// report editors ...), and a feature that finds nothing works without it.
class FeatureContext
{
public:
    FeatureContext(Station &station, Tdm &dm, Tmainform &window, MainformServices &services, UserRepository &users,
                   CurrentExamination &examination, StationEvents &events, StationRoomMarks &roomMarks)
        : station(station)
        , dm(dm)
        , window(window)
        , services(services)
        , users(users)
        , examination(examination)
        , events(events)
        , roomMarks(roomMarks)
    {
    }

    Station &station;
    Tdm &dm;
    Tmainform &window;
    MainformServices &services;
    UserRepository &users;
    // The shown examination: its state, its unsaved mark and its signals.
    CurrentExamination &examination;
    StationEvents &events;
    StationRoomMarks &roomMarks;
    CommandRegistry &commands() const;

    template<class T>
    void provide(T *object)
    {
        m_shared[std::type_index(typeid(T))] = object;
    }
    template<class T>
    T *find() const
    {
        auto found = m_shared.find(std::type_index(typeid(T)));
        return found == m_shared.end() ? nullptr : static_cast<T *>(found->second);
    }

private:
    std::unordered_map<std::type_index, void *> m_shared;
};

// One station feature: a folder under src/window/features and one line in the feature
// list (FeatureList.cpp). It contributes its commands (by id, to the window's
// CommandRegistry), fills its places (right-panel tabs, bottom pages, status panes,
// menus and pop-up menus of the window), takes part in the start-up and exit steps
// (prepare), and joins the shown examination (its record parts through the record
// lifecycle, its events through CurrentExamination's signals). Features are prepared
// and attached in the list's order; a feature object lives as long as the station.
class StationFeature
{
public:
    virtual ~StationFeature() = default;
    // The feature's name in the run-time log.
    virtual QString name() const = 0;
    // Before anything reads a setting: the groups of settings the feature owns (each
    // declared once, in its library or folder). The start-up pass, the settings window
    // and the checks find them in the station's registry.
    virtual void declareSettings(SettingsRegistry &registry) const { (void)registry; }
    // Before start-up: the steps it fills.
    virtual void prepare(FeaturePreparation &preparation) { (void)preparation; }
    // After the main window is shown (start-up step 8), in list order.
    virtual void attach(FeatureContext &context) = 0;
    // The window is about to be destroyed (after the exit steps): drop references to it.
    virtual void windowClosing() {}
};

} // namespace sd
