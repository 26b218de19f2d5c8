/*
 * Adds the "病案管理" command to the main window, shows the record search dialog on it, and opens a
 * found record into the main window. showWindow fills the dialog's context from the data module
 * and the station, and its hooks from whichever features the context can find; the dialog calls
 * back into openFound through the open hook. openFound checks the lock text, claims the record
 * with a conditional update, asks RecordOpener to open it, and gives the claim back if that fails.
 * It then moves the room's writing mark and refreshes today's list, the print lock and the
 * request-form panel.
 */
#include "window/features/recordsearch/RecordSearchFeature.h"

#include "app/Messages.h"
#include "app/SqlDialect.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "integration/FileTransfer.h"
#include "records/CurrentExamination.h"
#include "records/RecordOpener.h"
#include "records/RecordRepository.h"
#include "records/TodayListController.h"
#include "search/RecordSearchRepository.h"
#include "window/CommandRegistry.h"
#include "window/MainformServices.h"
#include "window/ReportControls.h"
#include "window/RequestFormPanel.h"
#include "window/StationRoomMarks.h"
#include "window/Tmainform.h"
#include "window/features/recordsearch/Tbingliselectform.h"
#include "window/features/reportstates/ReportConfirmation.h"

namespace sd {

namespace {

// Caption of the message boxes and the log entries made in this file.
const QString title = QStringLiteral("病案管理");

} // namespace

void RecordSearchFeature::attach(FeatureContext &context)
{
    m_context = &context;
    CommandRegistry &commands = context.commands();
    // The command gets a rule that always allows it; refresh runs after the rule and the handler
    // are set so that the command's state reflects them.
    commands.setRule(QStringLiteral("TB_BingAn"), Rules::always());
    commands.onTriggered(QStringLiteral("TB_BingAn"), &context.window, [this] { showWindow(); });
    commands.refresh();
}

void RecordSearchFeature::showWindow()
{
    // m_context is null before attach and again after windowClosing, so a command fired then does
    // nothing.
    if (!m_context)
        return;
    FeatureContext &context = *m_context;
    Tbingliselectform::Context windowContext;
    windowContext.station = &context.station;
    windowContext.main = &context.dm.mainconnect();
    windowContext.localImageRoot = context.dm.savePath().localImagePath;
    windowContext.serverImageRoot = context.dm.savePath().serverImagePath;
    windowContext.programFolder = context.station.folder();
    Tdm *dm = &context.dm;
    // Captures the data module by pointer; the modal dialog lives only inside this call, so the
    // pointer is valid whenever the lookup can run.
    windowContext.dictionary = [dm](const QString &name) { return dm->LookupDictionary(name); };
    windowContext.desktop = context.services.desktop;

    Tbingliselectform::Hooks hooks;
    // shown is set only after the dialog is constructed, and it is captured by reference, so
    // openFound gets the dialog itself as the parent of its messages; the hook can only fire
    // during exec, when shown is already set.
    QWidget *shown = nullptr;
    hooks.open = [this, &shown](const SearchPreview &row) { return openFound(row, shown); };
    CurrentExamination *examination = &context.examination;
    // 0 stands for "no record open"; the dialog's delete passes this id to the repository, which
    // refuses to delete the record shown in the main window.
    hooks.shownRecordId = [examination] { return examination->isOpen() ? examination->id() : qlonglong(0); };
    if (FileTransfer *transfer = context.find<FileTransfer>()) {
        // The QPointer lets the hooks return an error instead of calling a transfer object
        // destroyed while the dialog is still open.
        QPointer<FileTransfer> guarded(transfer);
        hooks.upload = [guarded](qlonglong id, const QString &subPath) -> Status {
            if (!guarded)
                return makeError(ErrorCode::InvalidArgument, QStringLiteral("no file transfer"));
            return guarded->uploadImageSubPath(id, subPath);
        };
        hooks.download = [guarded](const QString &subPath) -> Status {
            if (!guarded)
                return makeError(ErrorCode::InvalidArgument, QStringLiteral("no file transfer"));
            return guarded->downloadImageSubPath(subPath);
        };
    }
    // Without this feature releaseLimit stays empty, and the dialog then keeps its release command
    // disabled.
    if (ReportConfirmation *confirmation = context.find<ReportConfirmation>()) {
        QPointer<ReportConfirmation> guarded(confirmation);
        hooks.releaseLimit = [guarded](const QString &csid, QWidget *parent) {
            // False when the confirmation object is gone or the release itself fails.
            return guarded && guarded->releaseReport(csid, parent);
        };
    }
    Tbingliselectform window(std::move(windowContext), std::move(hooks), &context.window);
    shown = &window;
    // Maximised and modal: exec blocks until the dialog is accepted after a successful open, or
    // closed.
    window.setWindowState(window.windowState() | Qt::WindowMaximized);
    window.exec();
}

bool RecordSearchFeature::openFound(const SearchPreview &row, QWidget *parent)
{
    if (!m_context)
        return false;
    FeatureContext &context = *m_context;
    RecordOpener *opener = context.find<RecordOpener>();
    if (!opener)
        return false;
    Station &station = context.station;
    DbConnection &main = context.dm.mainconnect();
    RecordRepository records(main);
    // Returns true when opening must stop: either the lock read failed (logged and shown as
    // critical) or it gave a non-empty lock text (shown as a warning). An empty text means no room
    // holds the record.
    auto showLock = [&]() {
        Result<QString> lock = records.GetLockInfo(row.csid);
        if (!lock) {
            station.log().error(title, lock.error().logText());
            Messages::critical(lock.error().userText() + QStringLiteral("\r\n") + lock.error().detail, title, parent);
            return true;
        }
        if (lock.value().isEmpty())
            return false;
        Messages::warning(lock.value(), title, parent);
        return true;
    };
    // A record that a room captures into or writes is not opened here.
    if (showLock())
        return false;
    // The stamp and the writing mark in one conditional UPDATE: a station that marked the
    // record since the check above wins, and this one says so.
    RecordSearchRepository repository(main);
    // claimed holds false when the conditional update changed no row.
    Result<bool> claimed = repository.claimForOpening(row.id, station.roomName(), QDateTime::currentDateTime());
    if (!claimed) {
        station.log().error(title, claimed.error().logText());
        Messages::critical(claimed.error().userText() + QStringLiteral("\r\n") + claimed.error().detail, title, parent);
        return false;
    }
    // Nothing was claimed. If a lock now exists, showLock has already said so; otherwise the
    // record is treated as deleted.
    if (!claimed.value()) {
        if (!showLock())
            Messages::warning(QStringLiteral("该记录已被删除,请重新查询!"), title, parent);
        return false;
    }
    station.log().add(title, QStringLiteral("打开: id=%1 csid=%2").arg(row.id).arg(row.csid));
    if (!opener->openRecord(row.id, row.csid)) {
        // The main window kept its record: the claim is given back.
        if (Status released = repository.releaseClaim(row.id); !released)
            station.log().error(title, released.error().logText());
        return false;
    }
    // The room's writing mark leaves the record it was on; the capture mark stays.
    RoomMarks &marks = context.roomMarks.current();
    // A failure to move the mark is only logged, because the record is already open in the main
    // window.
    if (Status moved = marks.SetWritingMark(row.csid, true); !moved)
        station.log().error(title, moved.error().logText());
    // Today's list is searched again and refreshed, but only when that feature is present.
    if (TodayListController *today = context.find<TodayListController>()) {
        today->Search();
        today->refreshTargets();
    }
    context.window.reportControls().ApplyPrintLock(row.csid);
    // The request-form panel is loaded only when it exists and the row carries a RIS patient id.
    if (RequestFormPanel *panel = context.find<RequestFormPanel>(); panel && !row.risPatientId.isEmpty()) {
        panel->loadPatient(row.risPatientId);
        panel->loadForms(row.risPatientId, QString());
    }
    return true;
}

} // namespace sd
