#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

namespace sd {

// The foot switch's serial port: 9600 baud, 8 data bits, no parity, one stop bit, no flow
// control, DTR and RTS held on. A pedal either connects a held output line (DTR or RTS)
// to CTS, or sends characters; both are reported.
//
// Threads: GUI thread only; every signal is emitted on it. Ownership: the caller owns
// the object; close() is idempotent and the destructor calls it. After close() no signal
// is emitted until the next open().
class ModemLines : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~ModemLines() override = default;

    // Opens device (a device path such as "/dev/ttyS0"). SerialPortFailed when it cannot
    // be opened; a port that opens but whose modem lines cannot be set or read (a
    // pseudo-terminal) stays open for its characters and says so in notes().
    virtual Status open(const QString &device) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The CTS line as last read (false while closed or unreadable).
    virtual bool clearToSend() const = 0;
    // What open() could not do on this device, for the run-time log.
    virtual QStringList notes() const = 0;

Q_SIGNALS:
    // CTS changed.
    void clearToSendChanged(bool on);
    // Characters arrived.
    void bytesReceived(const QByteArray &bytes);
    // The device went away (unplugged adapter); the port is closed.
    void lost(const sd::Error &error);
};

} // namespace sd
