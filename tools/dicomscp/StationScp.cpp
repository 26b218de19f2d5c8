#include "StationScp.h"

#include "app/RunLog.h"

#include "dcmtk/oflog/oflog.h"

#include <csignal>

namespace sd {

namespace {

StationScp *serving = nullptr;

extern "C" void stopOnSignal(int)
{
    if (serving)
        serving->requestStop(); // an atomic store: safe in a signal handler
}

} // namespace

StationScp::LogLine StationScp::stationLog(RunLog &log, const QString &title)
{
    return [&log, title](bool error, const QString &line) {
        if (error)
            log.error(title, line);
        else
            log.add(title, line);
    };
}

void StationScp::prepareProgram()
{
    // Unless TCP_NODELAY is set, each small response (C-STORE, C-FIND) waits for the
    // peer's delayed acknowledgement, about 40 ms each.
    if (!qEnvironmentVariableIsSet("TCP_NODELAY"))
        qputenv("TCP_NODELAY", "1");
    // DCMTK's own log would print every refused association on stderr.
    OFLog::configure(OFLogger::ERROR_LOG_LEVEL);
}

StationScp::StationScp(QString aeTitle, quint16 port, LogLine log)
    : m_aeTitle(std::move(aeTitle))
    , m_log(std::move(log))
{
    setAETitle(m_aeTitle.toLatin1().constData());
    setPort(port);
    // Non-blocking accept with a one-second timeout, so that a stop request is seen.
    setConnectionBlockingMode(DUL_NOBLOCK);
    setConnectionTimeout(1);
    setHostLookupEnabled(OFFalse);
}

bool StationScp::run(const std::function<void()> &ready)
{
    const OFCondition opened = openListenPort();
    if (opened.bad()) {
        log(true, QStringLiteral("cannot listen on port %1: %2").arg(getPort()).arg(QString::fromLatin1(opened.text())));
        return false;
    }
    log(false, QStringLiteral("listening on port %1 as AE \"%2\"").arg(getPort()).arg(m_aeTitle));
    serving = this;
    auto previousTerm = std::signal(SIGTERM, stopOnSignal);
    auto previousInt = std::signal(SIGINT, stopOnSignal);
    if (ready)
        ready();
    const OFCondition served = acceptAssociations();
    std::signal(SIGTERM, previousTerm);
    std::signal(SIGINT, previousInt);
    serving = nullptr;
    if (served.bad() && served != NET_EC_StopAfterConnectionTimeout && served != NET_EC_StopAfterAssociation)
        log(true, QStringLiteral("stopped: %1").arg(QString::fromLatin1(served.text())));
    return true;
}

OFBool StationScp::checkCalledAETitleAccepted(const OFString &calledAE)
{
    const QString called = QString::fromLatin1(calledAE.c_str()).trimmed();
    if (called == m_aeTitle)
        return OFTrue;
    log(true, QStringLiteral("association refused: called AE \"%1\" is not \"%2\"").arg(called, m_aeTitle));
    return OFFalse;
}

} // namespace sd
