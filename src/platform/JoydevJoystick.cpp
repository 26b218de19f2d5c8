/*
 * Reads a Linux joydev stream of 8-byte js_event records without blocking. readButtons opens the
 * path on first use, or uses a descriptor handed over by fromDescriptor. It then drains every
 * waiting event and folds button events into a 32-bit mask. m_held keeps buttons still down
 * between calls, while a local mask catches presses released again within the same drain. The
 * destructor closes the descriptor the object holds.
 */
#include "platform/JoydevJoystick.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <utility>
#include <cstring>
#include <fcntl.h>
#include <linux/joystick.h>
#include <unistd.h>

namespace sd {

namespace {

// Both event and readButtons copy whole js_event structs, so the byte format depends on this size.
static_assert(sizeof(js_event) == 8, "joydev events are 8 bytes");

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

JoydevJoystick::JoydevJoystick(QString path)
    : m_path(std::move(path))
{
}

JoydevJoystick JoydevJoystick::fromDescriptor(int descriptor)
{
    JoydevJoystick joystick{QString()};
    joystick.m_descriptor = descriptor;
    // An adopted descriptor is made non-blocking so the read loop stops on EAGAIN instead of
    // waiting for the next event; if F_GETFL fails, the flags stay as they are.
    if (descriptor >= 0) {
        const int flags = ::fcntl(descriptor, F_GETFL);
        if (flags >= 0)
            ::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
    }
    return joystick;
}

// Setting the moved-from descriptor to -1 keeps its destructor from closing the one now held here.
JoydevJoystick::JoydevJoystick(JoydevJoystick &&other) noexcept
    : m_path(std::move(other.m_path))
    , m_descriptor(std::exchange(other.m_descriptor, -1))
    , m_held(other.m_held)
{
}

JoydevJoystick::~JoydevJoystick()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

QByteArray JoydevJoystick::event(quint32 timeMs, qint16 value, quint8 type, quint8 number)
{
    js_event entry{};
    entry.time = timeMs;
    entry.value = value;
    entry.type = type;
    entry.number = number;
    return QByteArray(reinterpret_cast<const char *>(&entry), sizeof entry);
}

Result<quint32> JoydevJoystick::readButtons()
{
    if (m_descriptor < 0) {
        const QByteArray path = QFile::encodeName(m_path);
        m_descriptor = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_descriptor < 0) {
            const int error = errno;
            // Missing or unreadable nodes are told apart from other open errors. The descriptor
            // stays -1, so the next call tries to open again.
            const bool missing = error == ENOENT || error == ENODEV || error == ENXIO || error == EACCES || error == EPERM;
            return makeError(missing ? ErrorCode::JoystickMissing : ErrorCode::JoystickFailed,
                             m_path + QStringLiteral(": ") + systemText(error));
        }
    }
    quint32 pressed = 0;
    for (;;) {
        js_event entry{};
        const ssize_t got = ::read(m_descriptor, &entry, sizeof entry);
        if (got == sizeof entry) {
            // Masking out JS_EVENT_INIT treats the initial-state events sent after opening as
            // ordinary button events, reporting buttons already held. Axis events and button
            // numbers 32 and above have no bit.
            if ((entry.type & ~JS_EVENT_INIT) != JS_EVENT_BUTTON || entry.number >= 32)
                continue;
            const quint32 bit = quint32(1) << entry.number;
            // Example: a press of button number 3 and its release within one drain set bit 3 in
            // pressed and clear it in m_held. This call still reports 0x8; the next call does not.
            if (entry.value) {
                m_held |= bit;
                pressed |= bit;
            } else {
                m_held &= ~bit;
            }
            continue;
        }
        // No event is waiting: the normal end of a drain.
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        if (got < 0 && errno == EINTR)
            continue;
        // The node is gone (ENODEV) or its writer closed it (end of file).
        const int error = got < 0 ? errno : 0;
        const QString where = m_path.isEmpty() ? QStringLiteral("joystick") : m_path;
        if (got == 0 || error == ENODEV || error == EIO)
            return makeError(ErrorCode::JoystickUnplugged,
                             where + QStringLiteral(": ") + (got == 0 ? QStringLiteral("end of events") : systemText(error)));
        // A read of 1 to 7 bytes means the stream does not deliver whole records.
        if (got > 0)
            return makeError(ErrorCode::JoystickFailed, where + QStringLiteral(": short event of %1 bytes").arg(got));
        return makeError(ErrorCode::JoystickFailed, where + QStringLiteral(": ") + systemText(error));
    }
    return m_held | pressed;
}

} // namespace sd
