/*
 * Sets up the storage service's presentation contexts and routes each C-STORE through the filer.
 * handleIncomingCommand picks out C-STORE requests and leaves every other command to the DCMTK
 * base class. store receives the dataset, hands it to the filer, logs the outcome and maps it to
 * the response status.
 */
#include "DicomReceiver.h"

#include "ReceivedObjectFiler.h"

#include "dcmtk/dcmdata/dcfilefo.h"
#include "dcmtk/dcmdata/dcuid.h"

#include <memory>

namespace sd {

DicomReceiver::DicomReceiver(QString aeTitle, quint16 port, ReceivedObjectFiler &filer, LogLine log)
    : StationScp(std::move(aeTitle), port, std::move(log))
    , m_filer(filer)
{

    // Uncompressed syntaxes only: verification is offered just these, and storage gets them as a
    // fallback after the compressed ones.
    OFList<OFString> plain;
    plain.push_back(UID_LittleEndianExplicitTransferSyntax);
    plain.push_back(UID_BigEndianExplicitTransferSyntax);
    plain.push_back(UID_LittleEndianImplicitTransferSyntax);
    // The accepted syntax is the first of this list that the caller proposes: a sender
    // that offers its compressed object also as uncompressed would otherwise have to
    // decompress it, which not every sender can.
    OFList<OFString> stored;
    // Rendering objects in these syntaxes later depends on the JPEG and RLE decoders that main
    // registers before the receiver runs.
    for (const char *compressed : {UID_JPEGProcess1TransferSyntax, UID_JPEGProcess2_4TransferSyntax,
                                   UID_JPEGProcess14SV1TransferSyntax, UID_JPEGProcess14TransferSyntax,
                                   UID_RLELosslessTransferSyntax, UID_DeflatedExplicitVRLittleEndianTransferSyntax})
        stored.push_back(compressed);
    for (const OFString &syntax : plain)
        stored.push_back(syntax);
    addPresentationContext(UID_VerificationSOPClass, plain);
    // Every storage SOP class in DCMTK's table gets the same syntax list, so any storage object
    // may be sent.
    for (int i = 0; i < numberOfDcmAllStorageSOPClassUIDs; ++i)
        addPresentationContext(dcmAllStorageSOPClassUIDs[i], stored);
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
    // Ownership is taken straight after the call, so the dataset is freed on every return path,
    // including the failure path, where received may still be null.
    std::unique_ptr<DcmDataset> dataset(received);
    if (got.bad()) {
        log(true, QStringLiteral("C-STORE not received: %1").arg(QString::fromLatin1(got.text())));
        return got;
    }
    DcmFileFormat object(dataset.get());
    const ReceivedObjectFiler::Filed filed = m_filer.file(object, QString::fromLatin1(request.AffectedSOPInstanceUID).trimmed());
    Uint16 status = STATUS_Success;
    // Stored and CannotRender both answer success, since the .dcm was written in both cases;
    // Refused answers cannot-understand and Failed answers out-of-resources. log's first argument
    // marks a line as an error.
    switch (filed.outcome) {
    case ReceivedObjectFiler::Outcome::Stored:
        log(false, filed.detail);
        break;
    case ReceivedObjectFiler::Outcome::Refused:
        log(true, filed.detail);
        status = STATUS_STORE_Error_CannotUnderstand;
        break;
    case ReceivedObjectFiler::Outcome::CannotRender:
        // The object is kept; without a picture there is nothing to list.
        log(true, QStringLiteral("stored without a picture: ") + filed.detail);
        break;
    case ReceivedObjectFiler::Outcome::Failed:
        log(true, filed.detail);
        status = STATUS_STORE_Refused_OutOfResources;
        break;
    }
    // Every received object gets a response whatever the filer decided; only a failed receive
    // returns without sending one.
    return sendSTOREResponse(presentationId, request, status);
}

} // namespace sd
