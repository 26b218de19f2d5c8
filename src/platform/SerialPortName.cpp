/*
 * Maps a stored foot-switch port name to a device path by trying the legacy COMn form, then a full
 * /dev path, then a bare tty name.
 */
#include "platform/SerialPortName.h"

#include <QRegularExpression>

namespace sd {

Result<QString> serialDeviceFor(const QString &storedName)
{
    const QString name = storedName.trimmed();
    static const QRegularExpression legacy(QStringLiteral("^COM([1-9][0-9]{0,2})$"), QRegularExpression::CaseInsensitiveOption);
    // COMn maps to ttyS with n minus one, e.g. com3 gives /dev/ttyS2; COM0 and four-digit numbers
    // fail the pattern.
    if (const QRegularExpressionMatch match = legacy.match(name); match.hasMatch())
        return QStringLiteral("/dev/ttyS%1").arg(match.captured(1).toInt() - 1);
    // A device node directly under /dev (or a sub-folder such as /dev/serial/by-id),
    // never a path that climbs out of it.
    static const QRegularExpression device(QStringLiteral("^/dev/[A-Za-z0-9._:+@-]+(/[A-Za-z0-9._:+@-]+)*$"));
    // The pattern allows dot-only segments, so ".." anywhere in the name is refused separately.
    if (device.match(name).hasMatch() && !name.contains(QLatin1String("..")))
        return name;
    static const QRegularExpression bare(QStringLiteral("^tty[A-Za-z0-9._-]+$"));
    if (bare.match(name).hasMatch() && !name.contains(QLatin1String("..")))
        return QStringLiteral("/dev/") + name;
    // Empty or whitespace-only names also end up here.
    return makeError(ErrorCode::SerialPortUnmapped,
                     QStringLiteral("foot switch port \"%1\" names no serial device (use COMn or a device such as /dev/ttyS0, /dev/ttyUSB0)")
                         .arg(name));
}

} // namespace sd
