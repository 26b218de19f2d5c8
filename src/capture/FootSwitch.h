#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

class QTimer;

namespace sd {

// The foot switch's timing: a press starts the delay timer ("footswitchdelay"), presses
// while it runs are ignored, and when it runs out one capture is due. A press is CTS coming
// on (the pedal connects a held line to CTS) or, for pedals that send characters, a
// received character among the press characters. Whether a due capture may run (an
// examination opened since start-up, capture available) is the caller's decision.
//
// Nothing waits after an edge: the delay timer alone absorbs a bouncing contact.
// Threads: GUI thread. Ownership: the delay timer (the window's `Timer1`) is not owned and
// must outlive this object or be observed gone.
class FootSwitch : public QObject
{
    Q_OBJECT

public:
    explicit FootSwitch(QTimer *delayTimer, QObject *parent = nullptr);

    void setDelay(int milliseconds);
    int delay() const;
    // Characters that count as a press; empty: every character.
    void setPressCharacters(const QByteArray &characters) { m_pressCharacters = characters; }

    // CTS changed (counted as a line change; on is a press).
    void clearToSendChanged(bool on);
    // Characters from the port.
    void bytesReceived(const QByteArray &bytes);
    // One press of the pedal.
    void press();

    // CTS changes seen since start-up.
    int lineChanges() const { return m_lineChanges; }
    bool isWaiting() const;

Q_SIGNALS:
    // The delay after a press ran out: the capture is due now.
    void due();

private:
    void onTimeout();

    QPointer<QTimer> m_timer;
    QByteArray m_pressCharacters;
    int m_lineChanges = 0;
};

} // namespace sd
