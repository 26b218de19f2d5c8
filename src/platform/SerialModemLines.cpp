/*
 * Drives the foot switch port through QSerialPort: open sets 9600 8N1, raises DTR and RTS, then
 * reads the modem lines once to decide whether CTS can be polled. The timer then calls poll every
 * pollInterval ms, which emits clearToSendChanged on each change and lost when a read starts
 * failing, while readyRead forwards characters as bytesReceived. m_probing marks calls that may
 * fail on purpose so that onError does not treat their errors as a lost device.
 */
#include "platform/SerialModemLines.h"

namespace sd {

SerialModemLines::SerialModemLines(QObject *parent)
    : ModemLines(parent)
{
    m_poll.setInterval(pollInterval);
    connect(&m_poll, &QTimer::timeout, this, &SerialModemLines::poll);
    connect(&m_port, &QSerialPort::readyRead, this, [this] {
        const QByteArray bytes = m_port.readAll();
        // Empty reads are not emitted.
        if (!bytes.isEmpty())
            Q_EMIT bytesReceived(bytes);
    });
    connect(&m_port, &QSerialPort::errorOccurred, this, &SerialModemLines::onError);
}

SerialModemLines::~SerialModemLines()
{
    close();
}

Status SerialModemLines::open(const QString &device)
{
    // Closing first means a repeated open() always starts from a closed port and a stopped timer.
    close();
    m_notes.clear();
    m_port.setPortName(device);
    if (!m_port.open(QIODevice::ReadWrite)) {
        const QString reason = m_port.errorString();
        // Cleared so that the failure does not stick to the port, since readLines later judges a
        // read by error().
        m_port.clearError();
        return makeError(ErrorCode::SerialPortFailed, device + QStringLiteral(": ") + reason);
    }
    // 9600 8N1 without flow control; a pseudo-terminal takes these too.
    const bool configured = m_port.setBaudRate(QSerialPort::Baud9600) && m_port.setDataBits(QSerialPort::Data8)
                            && m_port.setParity(QSerialPort::NoParity) && m_port.setStopBits(QSerialPort::OneStop)
                            && m_port.setFlowControl(QSerialPort::NoFlowControl);
    // Failed line settings are only noted; the port stays open for characters.
    if (!configured)
        m_notes.append(device + QStringLiteral(": line settings not taken: ") + m_port.errorString());
    m_port.clearError();
    // The pedal connects a held output line to CTS: both are held on. A device without
    // modem lines refuses them and is read for its characters only.
    m_probing = true;
    // m_probing is set around these calls so that any error they raise is ignored by onError
    // rather than closing the port.
    const bool linesSet = m_port.setDataTerminalReady(true) && m_port.setRequestToSend(true);
    m_probing = false;
    if (!linesSet) {
        m_notes.append(device + QStringLiteral(": DTR/RTS cannot be set (") + m_port.errorString()
                       + QStringLiteral("); characters only"));
        m_port.clearError();
    }
    bool clearToSend = false;
    // Polling starts only when this first read works; otherwise CTS stays false and no timer runs.
    if (readLines(&clearToSend)) {
        m_clearToSend = clearToSend;
        m_poll.start();
    } else {
        m_notes.append(device + QStringLiteral(": modem lines cannot be read; characters only"));
    }
    return {};
}

void SerialModemLines::close()
{
    m_poll.stop();
    m_clearToSend = false;
    if (m_port.isOpen())
        m_port.close();
    m_port.clearError();
}

bool SerialModemLines::readLines(bool *clearToSend)
{
    // Cleared first so that error() afterwards reflects this read alone.
    m_port.clearError();
    m_probing = true;
    const QSerialPort::PinoutSignals lines = m_port.pinoutSignals();
    m_probing = false;
    if (m_port.error() != QSerialPort::NoError) {
        m_port.clearError();
        return false;
    }
    *clearToSend = lines.testFlag(QSerialPort::ClearToSendSignal);
    return true;
}

void SerialModemLines::poll()
{
    if (!m_port.isOpen())
        return;
    bool clearToSend = false;
    if (!readLines(&clearToSend)) {
        // A port that could be read until now has gone (a USB adapter pulled out).
        const QString device = m_port.portName();
        close();
        Q_EMIT lost(makeError(ErrorCode::SerialPortFailed, device + QStringLiteral(": modem lines no longer readable")));
        return;
    }
    // Only changes are emitted, so a pedal that is held down gives a single signal.
    if (clearToSend == m_clearToSend)
        return;
    m_clearToSend = clearToSend;
    Q_EMIT clearToSendChanged(clearToSend);
}

void SerialModemLines::onError(QSerialPort::SerialPortError error)
{
    // Only a ResourceError on an open port is taken as the device going away; errors during
    // probing and other error kinds are ignored here.
    if (m_probing || error != QSerialPort::ResourceError || !m_port.isOpen())
        return;
    const QString device = m_port.portName();
    const QString reason = m_port.errorString();
    // The timer stops at once so that no poll runs before the queued close.
    m_poll.stop();
    // Closed after QSerialPort has finished reporting, not inside its own notification.
    QMetaObject::invokeMethod(
        this,
        [this, device, reason] {
            // The port may have been closed, or reopened on another device, before this runs; in
            // that case nothing is done.
            if (!m_port.isOpen() || m_port.portName() != device)
                return;
            close();
            Q_EMIT lost(makeError(ErrorCode::SerialPortFailed, device + QStringLiteral(": ") + reason));
        },
        Qt::QueuedConnection);
}

} // namespace sd
