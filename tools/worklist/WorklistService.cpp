#include "WorklistService.h"

#include "WorklistAnswer.h"
#include "flow/WorklistRepository.h"

#include "dcmtk/dcmdata/dcuid.h"

#include <memory>

namespace sd {

WorklistService::WorklistService(QString aeTitle, quint16 port, WorklistRepository &repository, LogLine log)
    : m_aeTitle(std::move(aeTitle))
    , m_repository(repository)
    , m_log(std::move(log))
{
    setAETitle(m_aeTitle.toLatin1().constData());
    setPort(port);
    // Non-blocking accept with a one-second timeout, so that a stop request is seen.
    setConnectionBlockingMode(DUL_NOBLOCK);
    setConnectionTimeout(1);
    setHostLookupEnabled(OFFalse);
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_BigEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    addPresentationContext(UID_VerificationSOPClass, syntaxes);
    addPresentationContext(UID_FINDModalityWorklistInformationModel, syntaxes);
}

bool WorklistService::run(const std::function<void()> &ready)
{
    const OFCondition opened = openListenPort();
    if (opened.bad()) {
        m_log(true, QStringLiteral("cannot listen on port %1: %2").arg(getPort()).arg(QString::fromLatin1(opened.text())));
        return false;
    }
    m_log(false, QStringLiteral("listening on port %1 as AE \"%2\"").arg(getPort()).arg(m_aeTitle));
    if (ready)
        ready();
    const OFCondition served = acceptAssociations();
    if (served.bad() && served != NET_EC_StopAfterConnectionTimeout && served != NET_EC_StopAfterAssociation)
        m_log(true, QStringLiteral("stopped: %1").arg(QString::fromLatin1(served.text())));
    return true;
}

OFBool WorklistService::checkCalledAETitleAccepted(const OFString &calledAE)
{
    const QString called = QString::fromLatin1(calledAE.c_str()).trimmed();
    if (called == m_aeTitle)
        return OFTrue;
    m_log(true, QStringLiteral("association refused: called AE \"%1\" is not \"%2\"").arg(called, m_aeTitle));
    return OFFalse;
}

OFCondition WorklistService::handleIncomingCommand(T_DIMSE_Message *incomingMsg, const DcmPresentationContextInfo &presInfo)
{
    if (incomingMsg->CommandField == DIMSE_C_FIND_RQ)
        return find(incomingMsg->msg.CFindRQ, presInfo.presentationContextID);
    return DcmSCP::handleIncomingCommand(incomingMsg, presInfo); // C-ECHO, and refusals of the rest
}

OFCondition WorklistService::find(T_DIMSE_C_FindRQ &request, T_ASC_PresentationContextID presentationId)
{
    DcmDataset *received = nullptr;
    const OFCondition got = receiveFINDRequest(request, presentationId, received);
    std::unique_ptr<DcmDataset> query(received);
    if (got.bad()) {
        m_log(true, QStringLiteral("C-FIND not received: %1").arg(QString::fromLatin1(got.text())));
        return got;
    }
    const OFString sopClass = request.AffectedSOPClassUID;
    if (sopClass != UID_FINDModalityWorklistInformationModel || !query)
        return sendFINDResponse(presentationId, request.MessageID, sopClass, nullptr, STATUS_FIND_Refused_SOPClassNotSupported);
    const WorklistAnswer::DayRange days = WorklistAnswer::requestedDays(*query);
    if (!days.ok) {
        m_log(true, QStringLiteral("C-FIND refused: unreadable scheduled date"));
        return sendFINDResponse(presentationId, request.MessageID, sopClass, nullptr, STATUS_FIND_Error_DataSetDoesNotMatchSOPClass);
    }
    Result<QList<WorklistEntry>> entries = m_repository.scheduled(days.first, days.last);
    if (!entries) {
        m_log(true, QStringLiteral("C-FIND failed: ") + entries.error().logText());
        return sendFINDResponse(presentationId, request.MessageID, sopClass, nullptr, STATUS_FIND_Failed_UnableToProcess);
    }
    int answered = 0;
    for (WorklistEntry &entry : entries.value()) {
        if (!WorklistAnswer::matches(entry, *query))
            continue;
        if (entry.StudyUID.trimmed().isEmpty()) {
            char uid[100];
            dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT);
            const Result<QString> stored = m_repository.ensureStudyUid(entry.eid, QString::fromLatin1(uid));
            if (!stored) {
                if (stored.error().code == ErrorCode::DbNotFound)
                    continue; // deleted meanwhile
                m_log(true, QStringLiteral("C-FIND failed: ") + stored.error().logText());
                return sendFINDResponse(presentationId, request.MessageID, sopClass, nullptr, STATUS_FIND_Failed_UnableToProcess);
            }
            entry.StudyUID = stored.value();
        }
        if (checkForCANCEL(presentationId, request.MessageID).good()) {
            m_log(false, QStringLiteral("C-FIND cancelled after %1 entries").arg(answered));
            return sendFINDResponse(presentationId, request.MessageID, sopClass, nullptr, STATUS_FIND_Cancel);
        }
        std::unique_ptr<DcmDataset> answer = WorklistAnswer::build(entry, *query);
        const OFCondition sent = sendFINDResponse(presentationId, request.MessageID, sopClass, answer.get(),
                                                  STATUS_FIND_Pending_MatchesAreContinuing);
        if (sent.bad())
            return sent;
        ++answered;
    }
    m_log(false, QStringLiteral("C-FIND answered with %1 entries").arg(answered));
    return sendFINDResponse(presentationId, request.MessageID, sopClass, nullptr, STATUS_FIND_Success);
}

} // namespace sd
