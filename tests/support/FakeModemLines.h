#pragma once

#include "platform/ModemLines.h"

#include <QStringList>

namespace sd::test {

// The foot switch's port for tests: a journal of opens and closes, a refusal to open
// on demand, and lines and characters pushed in by the test.
class FakeModemLines final : public ModemLines
{
    Q_OBJECT

public:
    using ModemLines::ModemLines;

    Status open(const QString &device) override
    {
        journal.append(QStringLiteral("open ") + device);
        if (refuseOpen)
            return makeError(ErrorCode::SerialPortFailed, device + QStringLiteral(": refused by the test"));
        m_open = true;
        return {};
    }
    void close() override
    {
        if (m_open)
            journal.append(QStringLiteral("close"));
        m_open = false;
        m_clearToSend = false;
    }
    bool isOpen() const override { return m_open; }
    bool clearToSend() const override { return m_clearToSend; }
    QStringList notes() const override { return {}; }

    // The pedal's line changes (nothing while closed).
    void setClearToSend(bool on)
    {
        if (!m_open || on == m_clearToSend)
            return;
        m_clearToSend = on;
        Q_EMIT clearToSendChanged(on);
    }
    void receive(const QByteArray &bytes)
    {
        if (m_open)
            Q_EMIT bytesReceived(bytes);
    }

    QStringList journal;
    bool refuseOpen = false;

private:
    bool m_open = false;
    bool m_clearToSend = false;
};

} // namespace sd::test
