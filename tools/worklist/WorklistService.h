#pragma once

#include "StationScp.h"

namespace sd {

class WorklistRepository;

// The worklist service: accepts associations that call its AE title, answers C-ECHO and
// Modality Worklist C-FIND from the entries of `ExamsScheduled` (an entry without a
// study UID gets one, stored back so that every later query and machine agrees). Runs on
// the thread that calls run(), one association at a time; requestStop() may be called
// from any thread or a signal handler: the service returns within about a second.
class WorklistService : public StationScp
{
public:
    WorklistService(QString aeTitle, quint16 port, WorklistRepository &repository, LogLine log);

protected:
    OFCondition handleIncomingCommand(T_DIMSE_Message *incomingMsg, const DcmPresentationContextInfo &presInfo) override;

private:
    OFCondition find(T_DIMSE_C_FindRQ &request, T_ASC_PresentationContextID presentationId);

    WorklistRepository &m_repository;
};

} // namespace sd
