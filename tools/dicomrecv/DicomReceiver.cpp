#include "DicomReceiver.h"

#include "ReceivedObjectFiler.h"

#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcuid.h"

#include <memory>

namespace sd {

DicomReceiver::DicomReceiver(QString aeTitle, quint16 port, ReceivedObjectFiler &filer, LogLine log)
    : m_aeTitle(std::move(aeTitle))
    , m_filer(filer)
    , m_log(std::move(log))
{
    setAETitle(m_aeTitle.toLatin1().constData());
    setPort(port);
    // Non-blocking accept with a one-second timeout, so that a stop request is seen.
    setConnectionBlockingMode(DUL_NOBLOCK);
    setConnectionTimeout(1);
    setHostLookupEnabled(OFFalse);

    OFList<OFString> plain;
    plain.push_back(UID_LittleEndianExplicitTransferSyntax);
    plain.push_back(UID_BigEndianExplicitTransferSyntax);
    plain.push_back(UID_LittleEndianImplicitTransferSyntax);
    // The accepted syntax is the first of this list that the caller proposes: a sender
    // that offers its compressed object also as uncompressed would otherwise have to
    // decompress it, which not every sender can.
    OFList<OFString> stored;
    for (const char *compressed : {UID_JPEGProcess1TransferSyntax, UID_JPEGProcess2_4TransferSyntax,
                                   UID_JPEGProcess14SV1TransferSyntax, UID_JPEGProcess14TransferSyntax,
                                   UID_RLELosslessTransferSyntax, UID_DeflatedExplicitVRLittleEndianTransferSyntax})
        stored.push_back(compressed);
    for (const OFString &syntax : plain)
        stored.push_back(syntax);
    addPresentationContext(UID_VerificationSOPClass, plain);
    for (int i = 0; i < numberOfDcmAllStorageSOPClassUIDs; ++i)
        addPresentationContext(dcmAllStorageSOPClassUIDs[i], stored);
}

bool DicomReceiver::run(const std::function<void()> &ready)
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

OFBool DicomReceiver::checkCalledAETitleAccepted(const OFString &calledAE)
{
    const QString called = QString::fromLatin1(calledAE.c_str()).trimmed();
    if (called == m_aeTitle)
        return OFTrue;
    m_log(true, QStringLiteral("association refused: called AE \"%1\" is not \"%2\"").arg(called, m_aeTitle));
    return OFFalse;
}

OFCondition DicomReceiver::handleIncomingCommand(T_DIMSE_Message *incomingMsg, const DcmPresentationContextInfo &presInfo)
{
    if (incomingMsg->CommandField == DIMSE_C_STORE_RQ)
        return store(incomingMsg->msg.CStoreRQ, presInfo.presentationContextID);
    return DcmSCP::handleIncomingCommand(incomingMsg, presInfo); // C-ECHO, and refusals of the rest
}

OFCondition DicomReceiver::store(T_DIMSE_C_StoreRQ &request, T_ASC_PresentationContextID presentationId)
{
    DcmDataset *received = nullptr;
    const OFCondition got = receiveSTORERequest(request, presentationId, received);
    std::unique_ptr<DcmDataset> dataset(received);
    if (got.bad()) {
        m_log(true, QStringLiteral("C-STORE not received: %1").arg(QString::fromLatin1(got.text())));
        return got;
    }
    DcmFileFormat object(dataset.get());
    const ReceivedObjectFiler::Filed filed = m_filer.file(object, QString::fromLatin1(request.AffectedSOPInstanceUID).trimmed());
    Uint16 status = STATUS_Success;
    switch (filed.outcome) {
    case ReceivedObjectFiler::Outcome::Stored:
        m_log(false, filed.detail);
        break;
    case ReceivedObjectFiler::Outcome::Refused:
        m_log(true, filed.detail);
        status = STATUS_STORE_Error_CannotUnderstand;
        break;
    case ReceivedObjectFiler::Outcome::CannotRender:
        // The object is kept; without a picture there is nothing to list.
        m_log(true, QStringLiteral("stored without a picture: ") + filed.detail);
        break;
    case ReceivedObjectFiler::Outcome::Failed:
        m_log(true, filed.detail);
        status = STATUS_STORE_Refused_OutOfResources;
        break;
    }
    return sendSTOREResponse(presentationId, request, status);
}

} // namespace sd
