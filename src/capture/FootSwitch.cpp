#include "capture/FootSwitch.h"

#include <QTimer>

#include <algorithm>

namespace sd {

FootSwitch::FootSwitch(QTimer *delayTimer, QObject *parent)
    : QObject(parent)
    , m_timer(delayTimer)
{
    if (!m_timer)
        m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    // The capture comes the delay after the press, not up to 5% before it.
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, &FootSwitch::onTimeout);
}

void FootSwitch::setDelay(int milliseconds)
{
    if (m_timer)
        m_timer->setInterval(std::max(0, milliseconds));
}

int FootSwitch::delay() const
{
    return m_timer ? m_timer->interval() : 0;
}

bool FootSwitch::isWaiting() const
{
    return m_timer && m_timer->isActive();
}

void FootSwitch::clearToSendChanged(bool on)
{
    ++m_lineChanges;
    if (on)
        press();
}

void FootSwitch::bytesReceived(const QByteArray &bytes)
{
    const bool pressed = m_pressCharacters.isEmpty()
                             ? !bytes.isEmpty()
                             : std::any_of(bytes.begin(), bytes.end(), [this](char c) { return m_pressCharacters.contains(c); });
    if (pressed)
        press();
}

void FootSwitch::press()
{
    // Presses while the delay runs belong to the capture already due.
    if (m_timer && !m_timer->isActive())
        m_timer->start();
}

void FootSwitch::onTimeout()
{
    if (m_timer)
        m_timer->stop();
    Q_EMIT due();
}

} // namespace sd
