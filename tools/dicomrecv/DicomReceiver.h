#pragma once

#include "StationScp.h"

namespace sd {

class ReceivedObjectFiler;

// The storage service: accepts associations that call its AE title, answers C-ECHO,
// and hands each C-STORE's object to the filer, answering with its outcome. Runs on the
// thread that calls run(); one association at a time. requestStop() may be called from
// any thread or a signal handler: the service returns within about a second.
class DicomReceiver : public StationScp
{
public:
    DicomReceiver(QString aeTitle, quint16 port, ReceivedObjectFiler &filer, LogLine log);

protected:
    OFCondition handleIncomingCommand(T_DIMSE_Message *incomingMsg, const DcmPresentationContextInfo &presInfo) override;

private:
    OFCondition store(T_DIMSE_C_StoreRQ &request, T_ASC_PresentationContextID presentationId);

    ReceivedObjectFiler &m_filer;
};

} // namespace sd
