#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

namespace sd::test {

// Two connected pseudo-terminals made by socat: what is written to pedal() arrives at
// station() and back, as between a serial pedal and the station's port. A pseudo-terminal
// has no modem lines, so it stands in for pedals that send characters.
class PtyPair
{
public:
    static bool available() { return !QStandardPaths::findExecutable(QStringLiteral("socat")).isEmpty(); }

    // Starts socat and waits up to five seconds for both ends; false when they did not come.
    bool start()
    {
        if (!available() || !m_dir.isValid())
            return false;
        m_socat.setProgram(QStringLiteral("socat"));
        m_socat.setArguments({QStringLiteral("pty,raw,echo=0,link=") + station(), QStringLiteral("pty,raw,echo=0,link=") + pedal()});
        m_socat.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_socat.start();
        if (!m_socat.waitForStarted(5000))
            return false;
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired()) {
            if (QFileInfo::exists(station()) && QFileInfo::exists(pedal()))
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    ~PtyPair()
    {
        if (m_socat.state() != QProcess::NotRunning) {
            m_socat.terminate();
            if (!m_socat.waitForFinished(3000))
                m_socat.kill();
            m_socat.waitForFinished(3000);
        }
    }

    QString station() const { return m_dir.filePath(QStringLiteral("station")); }
    QString pedal() const { return m_dir.filePath(QStringLiteral("pedal")); }

    // Writes bytes at the pedal's end.
    bool send(const QByteArray &bytes) const
    {
        QFile end(pedal());
        if (!end.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        return end.write(bytes) == bytes.size();
    }

private:
    QTemporaryDir m_dir;
    QProcess m_socat;
};

} // namespace sd::test
