/*
 * Creates the main window's timers as children of one object, each stopped with a default
 * interval. configure replaces three of those intervals from the start-up settings. Starting the
 * timers and connecting them is left to other code.
 */
#include "window/MainTimers.h"

#include "app/StartupSettings.h"
#include "capture/CaptureKeys.h"

#include <QTimer>

#include <algorithm>

namespace sd {

namespace {

// Negative intervals are clamped to 0, which for a QTimer means firing as soon as the event loop
// is idle.
QTimer *makeTimer(QObject *parent, const char *name, int interval, bool singleShot = false)
{
    auto timer = new QTimer(parent);
    timer->setObjectName(QString::fromLatin1(name));
    timer->setInterval(std::max(0, interval));
    timer->setSingleShot(singleShot);
    return timer;
}

} // namespace

MainTimers::MainTimers(QObject *parent)
    : QObject(parent)
{
    setObjectName(QStringLiteral("MainTimers"));
    Timer1 = makeTimer(this, "Timer1", 1000, true);
    TimerRecord = makeTimer(this, "TimerRecord", 2000, true);
    // Minutes come from "/config/Store" "autosavetime" when a record is created.
    autosavetime = makeTimer(this, "autosavetime", 60000);
    FreeMemoryTime = makeTimer(this, "FreeMemoryTime", 300000);
    NetTimer = makeTimer(this, "NetTimer", 3);
    Timer_WorkRoom = makeTimer(this, "Timer_WorkRoom", 3000);
    TimerJiaoHao = makeTimer(this, "TimerJiaoHao", 5000);
    Timer_FileTran = makeTimer(this, "Timer_FileTran", 5000);
    Timer_Joy = makeTimer(this, "Timer_Joy", 125);
    Timer_Resize = makeTimer(this, "Timer_Resize", 1000, true);
    Timer_FirstCreateNew = makeTimer(this, "Timer_FirstCreateNew", 3000, true);
    Timer_lv = makeTimer(this, "Timer_lv", 500);
}

void MainTimers::configure(const StartupSettings &settings)
{
    Timer1->setInterval(std::max(0, settings.value(captureTriggerKeys().footSwitchDelay)));
    // The setting is in seconds and QTimer takes milliseconds, so 3 gives 3000 ms. Negative values
    // become 0.
    TimerRecord->setInterval(std::max(0, settings.value(captureTriggerKeys().footSwitchDownSeconds)) * 1000);
    // Clamped to at least 1 ms, so the joystick poll never runs as a zero-interval timer.
    Timer_Joy->setInterval(std::max(1, settings.value(captureTriggerKeys().joyTimer)));
}

} // namespace sd
