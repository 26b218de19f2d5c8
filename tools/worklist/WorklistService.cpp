/*
 * Answers Modality Worklist C-FIND queries and passes C-ECHO and every other command to the DCMTK
 * base class. The constructor registers the Verification and worklist FIND contexts, each offering
 * three transfer syntaxes. handleIncomingCommand sends C-FIND to find(), which reads the query and
 * its requested days and loads the scheduled entries for those days. It then filters them with
 * WorklistAnswer::matches, sends one pending response per entry and ends with a final status.
 */
#include "WorklistService.h"

#include "WorklistAnswer.h"
#include "flow/WorklistRepository.h"

#include "dcmtk/dcmdata/dcuid.h"

#include <memory>

namespace sd {

WorklistService::WorklistService(QString aeTitle, quint16 port, WorklistRepository &repository, LogLine log)
    : StationScp(std::move(aeTitle), port, std::move(log))
    , m_repository(repository)
{
    OFList<OFString> syntaxes;
    syntaxes.push_back(UID_LittleEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_BigEndianExplicitTransferSyntax);
    syntaxes.push_back(UID_LittleEndianImplicitTransferSyntax);
    addPresentationContext(UID_VerificationSOPClass, syntaxes);
    addPresentationContext(UID_FINDModalityWorklistInformationModel, syntaxes);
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
    // The unique_ptr owns the received dataset, so it is freed on every return below, including
    // the early return on a failed receive.
    std::unique_ptr<DcmDataset> query(received);
    if (got.bad()) {
        log(true, QStringLiteral("C-FIND not received: %1").arg(QString::fromLatin1(got.text())));
        return got;
    }
    const OFString sopClass = request.AffectedSOPClassUID;
    // Any other SOP class, or a request without a dataset, is refused with no answer dataset.
    if (sopClass != UID_FINDModalityWorklistInformationModel || !query)
        return sendFINDResponse(presentationId, request.MessageID, sopClass, nullptr, STATUS_FIND_Refused_SOPClassNotSupported);
    const WorklistAnswer::DayRange days = WorklistAnswer::requestedDays(*query);
    // An unreadable date gets an error status rather than a query over every entry.
    if (!days.ok) {
        log(true, QStringLiteral("C-FIND refused: unreadable scheduled date"));
        return sendFINDResponse(presentationId, request.MessageID, sopClass, nullptr, STATUS_FIND_Error_DataSetDoesNotMatchSOPClass);
    }
    Result<QList<WorklistEntry>> entries = m_repository.scheduled(days.first, days.last);
    if (!entries) {
        log(true, QStringLiteral("C-FIND failed: ") + entries.error().logText());
        return sendFINDResponse(presentationId, request.MessageID, sopClass, nullptr, STATUS_FIND_Failed_UnableToProcess);
    }
    int answered = 0;
    for (WorklistEntry &entry : entries.value()) {
        if (!WorklistAnswer::matches(entry, *query))
            continue;
        // The repository's returned UID is used rather than the local one, so the answer carries
        // whatever UID is stored for that eid.
        if (entry.StudyUID.trimmed().isEmpty()) {
            char uid[100];
            dcmGenerateUniqueIdentifier(uid, SITE_STUDY_UID_ROOT);
            const Result<QString> stored = m_repository.ensureStudyUid(entry.eid, QString::fromLatin1(uid));
            if (!stored) {
                // An entry that no longer exists is skipped; any other storage error ends the
                // whole query.
                if (stored.error().code == ErrorCode::DbNotFound)
                    continue; // deleted meanwhile
                log(true, QStringLiteral("C-FIND failed: ") + stored.error().logText());
                return sendFINDResponse(presentationId, request.MessageID, sopClass, nullptr, STATUS_FIND_Failed_UnableToProcess);
            }
            entry.StudyUID = stored.value();
        }
        // A good condition here means a cancel arrived, so cancelling is checked once before each
        // pending answer.
        if (checkForCANCEL(presentationId, request.MessageID).good()) {
            log(false, QStringLiteral("C-FIND cancelled after %1 entries").arg(answered));
            return sendFINDResponse(presentationId, request.MessageID, sopClass, nullptr, STATUS_FIND_Cancel);
        }
        std::unique_ptr<DcmDataset> answer = WorklistAnswer::build(entry, *query);
        const OFCondition sent = sendFINDResponse(presentationId, request.MessageID, sopClass, answer.get(),
                                                  STATUS_FIND_Pending_MatchesAreContinuing);
        // If a send fails, the method returns at once and no final response is sent.
        if (sent.bad())
            return sent;
        ++answered;
    }
    log(false, QStringLiteral("C-FIND answered with %1 entries").arg(answered));
    return sendFINDResponse(presentationId, request.MessageID, sopClass, nullptr, STATUS_FIND_Success);
}

} // namespace sd
