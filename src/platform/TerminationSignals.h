#pragma once

#include <QObject>

class QSocketNotifier;

namespace sd {

// Turns the signals that end a desktop program (SIGTERM from a shutdown or `kill`,
// SIGHUP when the session or terminal goes away, SIGINT) into a Qt signal on the GUI
// thread, so the station can do its exit steps instead of dying in the middle of them.
// The handler only writes the signal number to a socket pair (async-signal-safe); the
// notifier reads it on the thread that created this object. One object per process;
// while it lives the handlers are installed, afterwards the defaults come back.
class TerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // Whether the handlers are installed (false when another object already has them or
    // the socket pair could not be made).
    bool isActive() const { return m_active; }

Q_SIGNALS:
    // signalNumber is SIGTERM, SIGHUP or SIGINT.
    void received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *m_notifier = nullptr;
    bool m_active = false;
};

} // namespace sd
