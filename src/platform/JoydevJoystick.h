#pragma once

#include "platform/Joystick.h"

#include <QByteArray>
#include <QString>

namespace sd {

// A hand controller through Linux joydev ("/dev/input/js0"): the device is opened
// non-blocking on the first read, and each read drains its 8-byte events. Anything that
// delivers joydev events can stand in for the device node (tests write them into a pipe).
class JoydevJoystick final : public Joystick
{
public:
    explicit JoydevJoystick(QString path);
    // Reads an open descriptor instead of a device node; takes ownership of it.
    static JoydevJoystick fromDescriptor(int descriptor);
    ~JoydevJoystick() override;
    JoydevJoystick(JoydevJoystick &&other) noexcept;
    JoydevJoystick &operator=(JoydevJoystick &&) = delete;
    JoydevJoystick(const JoydevJoystick &) = delete;
    JoydevJoystick &operator=(const JoydevJoystick &) = delete;

    Result<quint32> readButtons() override;

    // One joydev event as the kernel delivers it (struct js_event).
    static QByteArray event(quint32 timeMs, qint16 value, quint8 type, quint8 number);
    static constexpr quint8 buttonEvent = 0x01;
    static constexpr quint8 axisEvent = 0x02;
    static constexpr quint8 initialState = 0x80;

private:
    QString m_path;
    int m_descriptor = -1;
    quint32 m_held = 0;
};

} // namespace sd
