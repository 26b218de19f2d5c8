#pragma once

#include "platform/ModemLines.h"

#include <QSerialPort>
#include <QTimer>

namespace sd {

// The foot switch's port through QSerialPort. CTS is read by polling the modem lines
// every pollInterval ms on the GUI thread (the read is one ioctl; QSerialPort reports no
// line changes of its own on Linux). A device whose lines cannot be read (a
// pseudo-terminal) is still read for characters. Threads and ownership: see ModemLines.
class SerialModemLines final : public ModemLines
{
    Q_OBJECT

public:
    static constexpr int pollInterval = 10;

    explicit SerialModemLines(QObject *parent = nullptr);
    ~SerialModemLines() override;

    Status open(const QString &device) override;
    void close() override;
    bool isOpen() const override { return m_port.isOpen(); }
    bool clearToSend() const override { return m_clearToSend; }
    QStringList notes() const override { return m_notes; }

private:
    // Reads the lines; false when they cannot be read on this device.
    bool readLines(bool *clearToSend);
    void poll();
    void onError(QSerialPort::SerialPortError error);

    QSerialPort m_port;
    QTimer m_poll;
    QStringList m_notes;
    bool m_clearToSend = false;
    bool m_probing = false;
};

} // namespace sd
