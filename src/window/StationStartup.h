#pragma once

#include "app/StationSteps.h"
#include "window/MainformServices.h"
#include "core/Result.h"

#include <memory>

namespace sd {

class Station;
class Tmainform;

// The station's start-up in its fixed order, each step logged under "启动":
//   1 the application's title; 2 leftover auxiliary programs ended; 3 the main window
//   created (log, settings store, start-up settings, regions); 4 the login window;
//   5 the database (a failure shows "数据连接失败!" and ends); 6 the long-lived windows;
//   7 the login; 8 the main window shown; 9 (three seconds later) the first record.
// Steps of features not in the build are skipped with a log line.
class StationStartup
{
public:
    StationStartup(Station &station, MainformServices services, StartupSteps steps);

    // Runs steps 1 to 8 with the station folder. On success the shown window is
    // returned; otherwise the exit code (the message has been shown and logged).
    struct Outcome
    {
        std::unique_ptr<Tmainform> window;
        int exitCode = 0;
    };
    Outcome run(const QString &stationFolder);

private:
    void step(int number, const QString &what);
    void skipped(const QString &what);

    Station &m_station;
    MainformServices m_services;
    StartupSteps m_steps;
};

} // namespace sd
