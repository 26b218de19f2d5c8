/*
 * Routes SIGTERM, SIGHUP and SIGINT into the Qt event loop through a socket pair: the handler
 * writes the signal number to one end, and a socket notifier reads the other end and emits
 * received. The installed flag lets only one object in the process install the handlers. The
 * destructor restores the default actions and closes both ends.
 */
#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

namespace sd {

namespace {

// Index 0 is written by the handler and index 1 is read by the notifier; they are at file scope so
// that the handler can reach them.
int signalSockets[2] = {-1, -1};
std::atomic<bool> installed{false};
constexpr int handledSignals[] = {SIGTERM, SIGHUP, SIGINT};

void onSignal(int signalNumber)
{
    const int savedErrno = errno;
    // One byte per signal, which holds each of the handled signal numbers.
    const unsigned char number = static_cast<unsigned char>(signalNumber);
    // A full socket means a signal is already waiting to be read: dropping this one is fine.
    [[maybe_unused]] const ssize_t written = ::write(signalSockets[0], &number, 1);
    // Restored so that the interrupted code does not see errno changed by write.
    errno = savedErrno;
}

} // namespace

TerminationSignals::TerminationSignals(QObject *parent)
    : QObject(parent)
{
    bool expected = false;
    // Only the first object to swap the flag installs the handlers; any later one stays inactive
    // and its destructor does nothing.
    if (!installed.compare_exchange_strong(expected, true))
        return;
    // Non-blocking, so that a full buffer makes the handler's write fail instead of blocking, and
    // so that readSignal's loop stops once the socket is empty.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalSockets) != 0) {
        installed = false;
        return;
    }
    m_notifier = new QSocketNotifier(signalSockets[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes interrupted system calls instead of letting them fail with EINTR.
    action.sa_flags = SA_RESTART;
    for (int signalNumber : handledSignals)
        ::sigaction(signalNumber, &action, nullptr);
    m_active = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_active)
        return;
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : handledSignals)
        ::sigaction(signalNumber, &action, nullptr);
    // The notifier (a child) goes with this object; it must not watch a closed socket.
    m_notifier->setEnabled(false);
    ::close(signalSockets[0]);
    ::close(signalSockets[1]);
    signalSockets[0] = signalSockets[1] = -1;
    installed = false;
}

void TerminationSignals::readSignal()
{
    unsigned char number = 0;
    // Drains every byte that is waiting, because one notification may cover several signals.
    while (::read(signalSockets[1], &number, 1) == 1)
        Q_EMIT received(number);
}

} // namespace sd
