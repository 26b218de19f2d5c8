#pragma once

#include "core/Result.h"

#include <QString>

namespace sd {

// The device of a stored serial port name. Stations store device paths ("/dev/ttyS0",
// "/dev/ttyUSB0") or a bare device name ("ttyUSB0"); a legacy "COMn" (n >= 1) is the
// n-th on-board port, "/dev/ttyS<n-1>". Anything else is SerialPortUnmapped, whose detail
// says which name could not be mapped.
Result<QString> serialDeviceFor(const QString &storedName);

} // namespace sd
