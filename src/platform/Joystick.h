#pragma once

#include "core/Result.h"

#include <QtGlobal>

namespace sd {

// A joystick-type hand controller, read by polling.
//
// Threads: one thread at a time (the GUI thread's poll timer). Ownership: the caller owns
// it; the device is released by the destructor.
class Joystick
{
public:
    virtual ~Joystick() = default;

    // Takes every event waiting without blocking and gives the buttons held now or
    // pressed since the previous call (bit n: button n + 1), so that a press shorter
    // than the poll period still counts. Errors: JoystickMissing (no device node, no
    // permission to read it), JoystickUnplugged (the device went away), JoystickFailed
    // (anything else). After an error the caller stops polling.
    virtual Result<quint32> readButtons() = 0;
};

} // namespace sd
