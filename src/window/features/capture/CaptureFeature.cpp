#include "window/features/capture/CaptureFeature.h"

#include "app/Messages.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "capture/CaptureBuffer.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureBackendRegistry.h"
#include "capture/CaptureController.h"
#include "capture/cards/CaptureCards.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "records/TodayListController.h"
#include "window/Tmainform.h"
#include "window/features/capture/CaptureWiring.h"
#include "capture/CaptureKeys.h"
#include "app/SettingDeclarations.h"

namespace sd {

void CaptureFeature::declareSettings(SettingsRegistry &registry) const
{
    declareCaptureSettings(registry);
    // The back ends' own groups: the registration adds them.
    CaptureBackendRegistry cards(&registry);
    registerCaptureCards(cards);
}

namespace {

// The captured images as the record's part: the saved count ("ExFiedInt1") is what
// stays, the same save removes the images marked for deletion. Lives with the buffer.
class CapturedImagesPart : public QObject, public RecordPart
{
public:
    explicit CapturedImagesPart(CaptureBuffer &buffer)
        : QObject(&buffer)
        , m_buffer(buffer)
    {
    }
    using RecordPart::read;
    int holds() const override { return Captures; }
    void read(CapturedImages &images) override
    {
        images.keptCount = m_buffer.keptCount();
        images.markedForDeletion = m_buffer.markedForDeletion();
    }

private:
    CaptureBuffer &m_buffer;
};

} // namespace

CaptureFeature::CaptureFeature() = default;
// The window (which ends the wiring at its destruction step) goes first.
CaptureFeature::~CaptureFeature() = default;

void CaptureFeature::prepare(FeaturePreparation &preparation)
{
    m_marks = &preparation.roomMarks;
    CurrentExamination *examination = &preparation.examination;
    CaptureHooks &hooks = preparation.capture;
    // No record open: an empty folder (capture is then disabled, nothing logged).
    hooks.examinationFolder = [examination]() -> Result<QString> { return examination->imageFolder(); };
    hooks.shownExaminationNumber = [examination] { return examination->csid(); };
    hooks.recordLockedByOther = [examination] { return examination->lock() == RecordLock::ByOther; };
    hooks.readCaptureTarget = [this]() -> Result<CaptureTarget> {
        const Result<TcurrentCapPatientInfo> target = marks().ReadCaptureTarget();
        if (!target)
            return target.error();
        return captureTargetOf(marks(), target.value());
    };
    // The back ends this build offers, once; their settings join the station's.
    m_backends = std::make_unique<CaptureBackendRegistry>(&preparation.station.declarations());
    registerCaptureCards(*m_backends);
    CaptureWiring::joinWindow(preparation.window, preparation.station, *m_backends, hooks, preparation.desktop, m_wiring);
}

Result<CaptureTarget> CaptureFeature::captureTargetOf(const RoomMarks &marks, const TcurrentCapPatientInfo &marked)
{
    CaptureTarget result;
    result.csid = marked.csid;
    result.name = marked.name;
    result.subPath = marked.imagePath;
    result.imageCount = marked.imageCount;
    if (!marked.hasRecord())
        return result; // no target marked: the capture is refused as such
    // The folder a capture writes into is the one the shared path check accepts; a
    // stored path it refuses (drive letter, "..", ":") files nothing, never into the
    // bare image root the capture panel shows for it.
    const Result<QString> folder = marks.captureFolder(marked);
    if (!folder)
        return folder.error();
    result.imageFolder = folder.value();
    return result;
}

void CaptureFeature::attach(FeatureContext &context)
{
    CaptureWiring *capture = m_wiring.get();
    if (!capture)
        return;
    context.provide(capture);
    context.provide<ShownExaminationCapture>(capture);
    CurrentExamination &examination = context.examination;
    if (RecordLifecycle *lifecycle = context.find<RecordLifecycle>(); lifecycle && capture->buffer()) {
        auto *part = new CapturedImagesPart(*capture->buffer());
        lifecycle->addPart(part, part);
    }
    // The strip follows the shown examination once it and its folders are in place, so it
    // never reads another record's folder or reads twice.
    QObject::connect(&examination, &CurrentExamination::shownChanged, capture, &CaptureWiring::onRecordChanged);
    // A capture is an edit of the shown record: "保存" becomes available.
    QObject::connect(capture, &CaptureWiring::recordEdited, &examination, &CurrentExamination::MarkEdited);
    capture->onRecordChanged();

    if (TodayListController *list = context.find<TodayListController>()) {
        QObject::connect(list, &TodayListController::captureIntoRequested, capture,
                         [this, &context, capture](const QString &csid) { captureInto(context, *capture, csid); });
        // A split capture into the capture target: the list reads the room's target again
        // and shows its new count.
        QObject::connect(capture, &CaptureWiring::captureTargetCaptured, list, [list] { list->refreshTargets(); });
    }
}

void CaptureFeature::captureInto(FeatureContext &context, CaptureWiring &capture, const QString &csid)
{
    static const QString title = QStringLiteral("采集");
    CaptureController *controller = capture.controller();
    if (!controller)
        return;
    if (controller->isBusy()) {
        context.station.log().add(title, QStringLiteral("ignored: a capture is still running"));
        return;
    }
    RecordRepository repository(context.dm.mainconnect());
    const Result<QString> stored = repository.imagePathOf(csid);
    RoomMarkTarget target;
    target.csid = csid;
    if (stored)
        target.imagePath = stored.value();
    const Result<QString> folder = stored ? marks().captureFolder(target) : Result<QString>(stored.error());
    if (!folder) {
        // No row, no image path, or one that leaves the image root: nothing is captured.
        context.station.log().warning(title, folder.error().logText());
        Messages::warning(QStringLiteral("图像路径出错"), title, &context.window);
        return;
    }
    const CurrentExamination &shown = context.examination;
    if (shown.isOpen() && shown.csid() == csid && capture.isRecordOpen())
        controller->captureToBuffer(); // the shown record: its strip shows the picture
    else
        controller->captureToDirectory(folder.value());
}

} // namespace sd
