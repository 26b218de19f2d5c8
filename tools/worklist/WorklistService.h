#pragma once

#include <QString>

#include "dcmtk/config/osconfig.h" // first of DCMTK's headers

#include "dcmtk/dcmnet/scp.h"

#include <atomic>
#include <functional>

namespace sd {

class WorklistRepository;

// The worklist service: accepts associations that call its AE title, answers C-ECHO and
// Modality Worklist C-FIND from the entries of `ExamsScheduled` (an entry without a
// study UID gets one, stored back so that every later query and machine agrees). Runs on
// the thread that calls run(), one association at a time; requestStop() may be called
// from any thread or a signal handler: the service returns within about a second.
class WorklistService : public DcmSCP
{
public:
    using LogLine = std::function<void(bool error, const QString &line)>;

    WorklistService(QString aeTitle, quint16 port, WorklistRepository &repository, LogLine log);

    // Opens the port (false, logged, when it cannot), then calls ready and serves until
    // requestStop().
    bool run(const std::function<void()> &ready = {});
    void requestStop() { m_stop = true; }

protected:
    OFBool checkCalledAETitleAccepted(const OFString &calledAE) override;
    OFCondition handleIncomingCommand(T_DIMSE_Message *incomingMsg, const DcmPresentationContextInfo &presInfo) override;
    OFBool stopAfterConnectionTimeout() override { return m_stop.load(); }
    OFBool stopAfterCurrentAssociation() override { return m_stop.load(); }

private:
    OFCondition find(T_DIMSE_C_FindRQ &request, T_ASC_PresentationContextID presentationId);

    QString m_aeTitle;
    WorklistRepository &m_repository;
    LogLine m_log;
    std::atomic<bool> m_stop{false};
};

} // namespace sd
