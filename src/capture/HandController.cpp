/*
 * Polls a joystick's four buttons on a timer and turns presses into actionDue signals, with a
 * repeat gap between actions and "start recording" limited to once per press. The constructor
 * connects the tick to poll(), making its own timer when none is given, and sets a default
 * monotonic clock. start() resets the last-action time before polling. The first failed read sets
 * m_failed, stops the timer and emits failed; from then on start() and poll() do nothing.
 */
#include "capture/HandController.h"

#include "platform/Joystick.h"

#include <QElapsedTimer>
#include <QTimer>

namespace sd {

HandController::HandController(std::unique_ptr<Joystick> joystick, QTimer *pollTimer, QObject *parent)
    : QObject(parent)
    , m_joystick(std::move(joystick))
    , m_timer(pollTimer)
{
    // With no timer given, one owned by this object is made so that poll() still has a tick.
    if (!m_timer)
        m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &HandController::poll);
    // The elapsed timer is held by the lambda through a shared_ptr, so the default clock stays
    // valid wherever the std::function is copied; setClock() may replace it.
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    m_clock = [elapsed] { return elapsed->elapsed(); };
}

HandController::~HandController() = default;

void HandController::start()
{
    if (m_failed)
        return;
    // Taking now as the last action means a button already held at start waits one full repeat
    // interval before it fires.
    m_lastAction = m_clock();
    if (m_timer)
        m_timer->start();
}

void HandController::stop()
{
    if (m_timer)
        m_timer->stop();
}

bool HandController::isPolling() const
{
    return m_timer && m_timer->isActive();
}

QString HandController::logLine(const Error &error)
{
    // Any code other than the three joystick ones gives the generic line; every line begins with a
    // space.
    switch (error.code) {
    case ErrorCode::JoystickMissing:
        return QStringLiteral(" No Joystick driver present");
    case ErrorCode::InvalidArgument:
        return QStringLiteral(" Invalid Joystick Paramameters");
    case ErrorCode::JoystickUnplugged:
        return QStringLiteral(" Joystick is Unplugged");
    default:
        return QStringLiteral(" Unknown error with Joystick");
    }
}

void HandController::poll()
{
    // A null joystick or an earlier failure makes a tick do nothing.
    if (!m_joystick || m_failed)
        return;
    const Result<quint32> read = m_joystick->readButtons();
    if (!read.ok()) {
        m_failed = true;
        stop();
        Q_EMIT failed(logLine(read.error()), read.error());
        return;
    }
    // Only the low four bits are kept: bit 0 is button 1 and bit 3 is button 4.
    const quint32 pressed = read.value() & 0xf;
    // A released button may start a recording again on its next press.
    m_startedThisPress &= pressed;
    if (!pressed)
        return;
    const qint64 now = m_clock();
    // More than m_repeatMs must have passed: with 500 ms and a last action at 1000, a tick at 1500
    // does nothing and one at 1501 fires. All pressed buttons share this one time, so a second
    // button pressed while the first is held waits for the same gap.
    if (now - m_lastAction <= m_repeatMs)
        return;
    m_lastAction = now;
    for (int button = 1; button <= 4; ++button) {
        const quint32 bit = quint32(1) << (button - 1);
        if (!(pressed & bit))
            continue;
        const int action = m_actions[button - 1];
        // The bit stays set while the button is held and is cleared only by a tick that sees it
        // up, so a held button starts recording once.
        if (action == StartRecording) {
            if (m_startedThisPress & bit)
                continue;
            m_startedThisPress |= bit;
        }
        Q_EMIT actionDue(action, button);
        // A handler may have ended polling (the station closing).
        if (!m_joystick)
            return;
    }
}

} // namespace sd
