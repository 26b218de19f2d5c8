#include "window/FeatureLinks.h"

#include "app/Messages.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "window/CaptureHooks.h"
#include "window/CaptureWiring.h"
#include "window/RecordWiring.h"
#include "window/Tmainform.h"
#include "window/TodayListWiring.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureBuffer.h"
#include "capture/CaptureController.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "records/TodayListController.h"

namespace sd {

FeatureLinks::FeatureLinks(Station &station, Tdm &dm, RecordWiring &records, QObject *parent)
    : QObject(parent)
    , m_station(station)
    , m_dm(dm)
    , m_records(records)
{
}

FeatureLinks::~FeatureLinks() = default;

RoomMarks &FeatureLinks::marks()
{
    // The room and the local image root are known once the station and the data module
    // are open; the room is read again on each use as the settings may change it.
    if (!m_marks)
        m_marks = std::make_unique<RoomMarks>(m_dm.mainconnect(), m_station.roomName(), m_dm.savePath().localImagePath);
    m_marks->setRoomName(m_station.roomName());
    m_marks->setLocalImageRoot(m_dm.savePath().localImagePath);
    m_marks->setServerImageRoot(m_dm.savePath().serverImagePath);
    return *m_marks;
}

void FeatureLinks::fillCaptureHooks(CaptureHooks &hooks)
{
    hooks.examinationFolder = [this]() -> Result<QString> {
        const CurrentExamination *examination = m_records.examination();
        // No record open: an empty folder (capture is then disabled, nothing logged).
        return examination ? examination->imageFolder() : QString();
    };
    hooks.shownExaminationNumber = [this] {
        return m_records.examination() ? m_records.examination()->csid() : QString();
    };
    hooks.recordLockedByOther = [this] {
        return m_records.examination() && m_records.examination()->lock() == RecordLock::ByOther;
    };
    hooks.readCaptureTarget = [this]() -> Result<CaptureTarget> {
        const Result<TcurrentCapPatientInfo> target = marks().ReadCaptureTarget();
        if (!target)
            return target.error();
        return captureTargetOf(marks(), target.value());
    };
}

Result<CaptureTarget> FeatureLinks::captureTargetOf(const RoomMarks &marks, const TcurrentCapPatientInfo &marked)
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

UserCommands::Hooks FeatureLinks::userHooks()
{
    UserCommands::Hooks hooks;
    hooks.shownRecord = [this] {
        UserAccounts::ShownRecord shown;
        RecordLifecycle *lifecycle = m_records.lifecycle();
        if (!lifecycle)
            return shown;
        const Result<ReportMark> mark = lifecycle->shownReportMark();
        if (!mark) {
            // Unknown state: treated as reported by someone else, so the switch is refused
            // rather than a printed record changing hands unchecked.
            m_station.log().error(QStringLiteral("切换用户"), mark.error().logText());
            shown.reported = true;
            shown.docGH = QStringLiteral("?");
            return shown;
        }
        shown.reported = mark.value().reported;
        shown.docGH = mark.value().savedByNumber;
        return shown;
    };
    hooks.userSwitched = [this](const TLoginQX &previous, const TLoginQX &) {
        if (RecordLifecycle *lifecycle = m_records.lifecycle())
            (void)lifecycle->handOverShown({previous.name, previous.number});
    };
    return hooks;
}

void FeatureLinks::captureInto(Tmainform &window, const QString &csid)
{
    static const QString title = QStringLiteral("采集");
    CaptureWiring *capture = window.capture();
    if (!capture || !capture->controller())
        return;
    CaptureController *controller = capture->controller();
    if (controller->isBusy()) {
        m_station.log().add(title, QStringLiteral("ignored: a capture is still running"));
        return;
    }
    RecordRepository repository(m_dm.mainconnect());
    const Result<QString> stored = repository.imagePathOf(csid);
    RoomMarkTarget target;
    target.csid = csid;
    if (stored)
        target.imagePath = stored.value();
    const Result<QString> folder = stored ? marks().captureFolder(target) : Result<QString>(stored.error());
    if (!folder) {
        // No row, no image path, or one that leaves the image root: nothing is captured.
        m_station.log().warning(title, folder.error().logText());
        Messages::warning(QStringLiteral("图像路径出错"), title, &window);
        return;
    }
    const CurrentExamination *shown = m_records.examination();
    if (shown && shown->isOpen() && shown->csid() == csid && capture->isRecordOpen())
        controller->captureToBuffer(); // the shown record: its strip shows the picture
    else
        controller->captureToDirectory(folder.value());
}

void FeatureLinks::attach(Tmainform &window, TodayListWiring &todayList)
{
    RecordLifecycle *lifecycle = m_records.lifecycle();
    CaptureWiring *capture = window.capture();
    if (lifecycle) {
        RecordHooks &hooks = lifecycle->hooks();
        hooks.SetCaptureMark = [this](qlonglong, const QString &csid) {
            if (const Status moved = marks().SetCaptureMark(csid, true); !moved)
                m_station.log().error(QStringLiteral("采集状态"), moved.error().logText());
        };
        hooks.SetWritingMark = [this](qlonglong, const QString &csid) {
            if (const Status moved = marks().SetWritingMark(csid, true); !moved)
                m_station.log().error(QStringLiteral("写报告状态"), moved.error().logText());
        };
        if (capture && capture->buffer()) {
            CaptureBuffer *buffer = capture->buffer();
            // The saved count ("ExFiedInt1") is what stays: the same save removes the
            // images marked for deletion.
            hooks.capturedImageCount = [buffer] { return buffer->keptCount(); };
            hooks.imagesMarkedForDeletion = [buffer] { return buffer->markedForDeletion(); };
            // The strip reloads itself when the shown record changes (recordChanged below).
        }
    }
    if (capture && m_records.examination()) {
        // Showing a record and setting its folders are two signals, in either order
        // (creation shows first, opening sets the folders first). The strip is reloaded
        // once, after both, so it never reads another record's folder or reads twice.
        auto follow = [this, capture] {
            if (m_captureFollowPending)
                return;
            m_captureFollowPending = true;
            QMetaObject::invokeMethod(
                capture,
                [this, capture] {
                    m_captureFollowPending = false;
                    capture->onRecordChanged();
                },
                Qt::QueuedConnection);
        };
        connect(m_records.examination(), &CurrentExamination::recordChanged, capture, follow);
        connect(m_records.examination(), &CurrentExamination::foldersChanged, capture, follow);
        // A capture is an edit of the shown record: "保存" becomes available.
        connect(capture, &CaptureWiring::recordEdited, m_records.examination(), &CurrentExamination::MarkEdited);
        capture->onRecordChanged();
    }
    if (lifecycle && todayList.controller()) {
        todayList.controller()->setOpener([lifecycle](qlonglong id, const QString &) { return lifecycle->OpenRecord(id).ok(); });
        connect(todayList.controller(), &TodayListController::saveShownRecordRequested, lifecycle, [lifecycle] {
            if (lifecycle->examination().isOpen())
                (void)lifecycle->SaveRecord(RecordLifecycle::SaveMode::Interactive);
        });
    }
    if (todayList.controller()) {
        connect(todayList.controller(), &TodayListController::captureIntoRequested, this,
                [this, &window](const QString &csid) { captureInto(window, csid); });
    }
    if (capture && todayList.controller()) {
        // A split capture into the capture target: the capture panel reads the room's
        // target again and shows its new count.
        TodayListController *list = todayList.controller();
        connect(capture, &CaptureWiring::captureTargetCaptured, list, [list] { list->refreshTargets(); });
    }
}

} // namespace sd
