#pragma once

#include <QString>

#include "dcmtk/config/osconfig.h" // first of DCMTK's headers

#include "dcmtk/dcmnet/scp.h"

#include <atomic>
#include <functional>

namespace sd {

class ReceivedObjectFiler;

// The storage service: accepts associations that call its AE title, answers C-ECHO,
// and hands each C-STORE's object to the filer, answering with its outcome. Runs on the
// thread that calls run(); one association at a time. requestStop() may be called from
// any thread or a signal handler: the service returns within about a second.
class DicomReceiver : public DcmSCP
{
public:
    using LogLine = std::function<void(bool error, const QString &line)>;

    DicomReceiver(QString aeTitle, quint16 port, ReceivedObjectFiler &filer, LogLine log);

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
    OFCondition store(T_DIMSE_C_StoreRQ &request, T_ASC_PresentationContextID presentationId);

    QString m_aeTitle;
    ReceivedObjectFiler &m_filer;
    LogLine m_log;
    std::atomic<bool> m_stop{false};
};

} // namespace sd
