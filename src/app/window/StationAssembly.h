#pragma once

#include "app/window/MainformServices.h"

#include <QString>

#include <memory>

namespace sd {

class FeatureLinks;
class PrintSetupWiring;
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

    Tmainform *window() const { return m_window.get(); }
    Tdm &dm() { return *m_dm; }
    RecordWiring &records() { return *m_records; }
    ReportEditorWiring *editors() const { return m_editors; }
    TemplateFeature *templates() const { return m_templates; }
    TodayListWiring *todayList() const { return m_todayList; }
    PrintSetupWiring *printSetup() const { return m_printSetup; }

private:
    Station &m_station;
    MainformServices m_services;
    int m_exitCode = 0;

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
    // Declared last: destroyed first, before the features it shows.
    std::unique_ptr<Tmainform> m_window;
};

} // namespace sd
