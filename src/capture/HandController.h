#pragma once

#include "core/Result.h"

#include <QObject>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QTimer;

namespace sd {

class Joystick;

// The hand controller's polling: each tick of the poll timer (the window's `Timer_Joy`,
// "I_JoyTimer") reads buttons 1..4; when a button is down and more than the repeat
// interval ("I_JoyDelayCanCap") has passed since the last action, each pressed button's
// action is due, in the order 1, 2, 3, 4. Holding a button repeats its action every
// repeat interval (at the poll's granularity), except "start recording", which runs once
// per press so that a held button never starts a second recording.
//
// The first read error stops polling for good; failed() gives the one log line for it.
// Threads: GUI thread. Ownership: owns the joystick; the poll timer is not owned.
class HandController : public QObject
{
    Q_OBJECT

public:
    // The actions of "I_joyBt1".."I_joyBt4" ("前台采集", "后台采集", "开始录像", "停止录像").
    enum Action { ForegroundCapture = 0, BackgroundCapture = 1, StartRecording = 2, StopRecording = 3 };

    HandController(std::unique_ptr<Joystick> joystick, QTimer *pollTimer, QObject *parent = nullptr);
    ~HandController() override;

    void setActions(const std::array<int, 4> &actions) { m_actions = actions; }
    void setRepeatInterval(int milliseconds) { m_repeatMs = milliseconds; }
    // The monotonic clock in milliseconds (tests step it).
    void setClock(std::function<qint64()> clock) { m_clock = std::move(clock); }

    // Takes now as the last action time and starts the poll timer (not after a failure).
    void start();
    void stop();
    bool isPolling() const;
    // One tick.
    void poll();

    // The log line of a read error, under "{采集手柄}".
    static QString logLine(const Error &error);

Q_SIGNALS:
    // The action of button (1..4) is due.
    void actionDue(int action, int button);
    // Reading failed; polling has stopped.
    void failed(const QString &logLine, const sd::Error &error);

private:
    std::unique_ptr<Joystick> m_joystick;
    QPointer<QTimer> m_timer;
    std::array<int, 4> m_actions{ForegroundCapture, BackgroundCapture, StartRecording, StopRecording};
    int m_repeatMs = 500;
    std::function<qint64()> m_clock;
    qint64 m_lastAction = 0;
    // Buttons whose "start recording" ran during the present press.
    quint32 m_startedThisPress = 0;
    // A read failed: polling has ended for good.
    bool m_failed = false;
};

} // namespace sd
