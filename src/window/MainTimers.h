#pragma once

#include <QObject>

class QTimer;

namespace sd {

class StartupSettings;

// The main window's timers, named as the station knows them. All are created stopped;
// the window starts those whose features are in the build.
class MainTimers : public QObject
{
    Q_OBJECT

public:
    explicit MainTimers(QObject *parent);

    // Intervals that come from the start-up settings.
    void configure(const StartupSettings &settings);

    QTimer *Timer1 = nullptr;               // foot switch: one shot, triggers a capture
    QTimer *TimerRecord = nullptr;          // foot switch long press: one shot, recording
    QTimer *autosavetime = nullptr;         // autosave of the shown record
    QTimer *FreeMemoryTime = nullptr;       // memory trim, 300000 ms
    QTimer *NetTimer = nullptr;             // 3 ms, never started
    QTimer *Timer_WorkRoom = nullptr;       // room label, 3000 ms
    QTimer *TimerJiaoHao = nullptr;         // call-system reconnect, 5000 ms
    QTimer *Timer_FileTran = nullptr;       // file-transfer reconnect, 5000 ms
    QTimer *Timer_Joy = nullptr;            // joystick poll
    QTimer *Timer_Resize = nullptr;         // one shot, 1000 ms: capture page layout
    QTimer *Timer_FirstCreateNew = nullptr; // one shot, 3000 ms: first record
    QTimer *Timer_lv = nullptr;             // 500 ms, examination parts
};

} // namespace sd
