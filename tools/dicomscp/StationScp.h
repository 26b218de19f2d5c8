#pragma once

#include <QString>

#include "dcmtk/config/osconfig.h" // first of DCMTK's headers

#include "dcmtk/dcmnet/scp.h"

#include <atomic>
#include <functional>

namespace sd {

class RunLog;

// A DICOM service of the station: listens on its port, accepts associations that call
// its AE title (refusals logged), answers C-ECHO; subclasses add their commands in
// handleIncomingCommand. Runs on the thread that calls run(), one association at a time.
// requestStop() may be called from any thread or a signal handler: the service returns
// within about a second.
class StationScp : public DcmSCP
{
public:
    using LogLine = std::function<void(bool error, const QString &line)>;

    // Lines under title in the station's run-time log, errors as errors.
    static LogLine stationLog(RunLog &log, const QString &title);
    // A service program's set-up before its first association: DCMTK's sockets without
    // Nagle's delay, DCMTK's own log quiet (the service logs each refusal itself).
    static void prepareProgram();

    StationScp(QString aeTitle, quint16 port, LogLine log);

    // Opens the port (false, logged, when it cannot), then calls ready and serves until
    // requestStop(); SIGTERM and SIGINT request the stop while it serves.
    bool run(const std::function<void()> &ready = {});
    void requestStop() { m_stop = true; }

protected:
    void log(bool error, const QString &line) const { m_log(error, line); }

    OFBool checkCalledAETitleAccepted(const OFString &calledAE) override;
    OFBool stopAfterConnectionTimeout() override { return m_stop.load(); }
    OFBool stopAfterCurrentAssociation() override { return m_stop.load(); }

private:
    QString m_aeTitle;
    LogLine m_log;
    std::atomic<bool> m_stop{false};
};

} // namespace sd
