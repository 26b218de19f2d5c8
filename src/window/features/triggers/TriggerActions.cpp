/*
 * Turns foot-switch, hot-key and hand-controller events into station commands, triggered by id
 * through the CommandRegistry. Each outcome is logged under one title. Captures go to the pedal
 * target when it is chosen and enabled, then to TB_CapImage, and otherwise end in the
 * capture-unavailable message. A hand-controller capture that arrives while a capture is still
 * running waits in a single pending slot. A 50 ms timer polls that slot until the capture is ready
 * or pendingLimitMs has passed.
 */
#include "window/features/triggers/TriggerActions.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "window/CommandRegistry.h"
#include "window/ShownExaminationCapture.h"

#include <utility>

#include <QTimer>
#include <QWidget>

namespace sd {

namespace {

const QString logTitle = QStringLiteral("采集触发");

} // namespace

TriggerActions::TriggerActions(CommandRegistry &commands, RunLog &log, QWidget *messageParent, QObject *parent)
    : QObject(parent)
    , m_commands(commands)
    , m_log(log)
    , m_messageParent(messageParent)
{
    m_pendingTimer = new QTimer(this);
    m_pendingTimer->setInterval(50);
    connect(m_pendingTimer, &QTimer::timeout, this, &TriggerActions::runPending);
}

// Returns false without triggering when the id is not registered or is disabled;
// handControllerCapture uses that false to fall back to the message.
bool TriggerActions::run(const QString &id, const QString &trigger)
{
    if (!m_commands.contains(id)) {
        m_log.add(logTitle, trigger + QStringLiteral(": ") + id + QStringLiteral(" is not offered by this station"));
        return false;
    }
    if (!m_commands.isEnabled(id)) {
        m_log.add(logTitle, trigger + QStringLiteral(": ") + id + QStringLiteral(" is disabled"));
        return false;
    }
    m_log.add(logTitle, trigger + QStringLiteral(" -> ") + id);
    m_commands.trigger(id);
    return true;
}

// Before any examination has been opened it only logs.
void TriggerActions::captureUnavailable(const QString &trigger)
{
    if (m_examinationsOpened <= 0) {
        m_log.add(logTitle, trigger + QStringLiteral(": no examination opened since start-up; ignored"));
        return;
    }
    if (m_reporting) {
        m_log.add(logTitle, trigger + QStringLiteral(": capture unavailable (message already shown)"));
        return;
    }
    // m_reporting stays set for the whole Messages::show call, so a trigger handled during that
    // call is logged instead of opening a second message.
    m_reporting = true;
    Messages::Request request;
    request.text = unavailableText();
    request.title = captureTitle();
    request.icon = Messages::Icon::Critical;
    Messages::show(request, m_messageParent);
    m_reporting = false;
}

void TriggerActions::capture(const QString &trigger, bool afterFirstExamination)
{
    if (afterFirstExamination && m_examinationsOpened <= 0) {
        m_log.add(logTitle, trigger + QStringLiteral(": no examination opened since start-up; ignored"));
        return;
    }
    // Example: with the pedal target disabled and TB_CapImage enabled, TB_CapImage runs.
    if (m_toPedalTarget && m_commands.isEnabled(pedalTargetId())) {
        run(pedalTargetId(), trigger);
        return;
    }
    // Checking the enabled state here, before run, lets a disabled TB_CapImage fall through to the
    // unavailable message instead of only a log line.
    if (m_commands.isEnabled(QStringLiteral("TB_CapImage"))) {
        run(QStringLiteral("TB_CapImage"), trigger);
        return;
    }
    captureUnavailable(trigger);
}

void TriggerActions::footSwitchDue()
{
    // The pedal does nothing at all before the first examination, whatever is shown.
    capture(QStringLiteral("脚踏开关"), true);
}

// The non-capture keys go straight to run: a disabled command is only logged, with no message.
void TriggerActions::hotKeyPressed(int id)
{
    switch (id) {
    case CaptureKey:
        capture(QStringLiteral("采集热键"), false);
        return;
    case ScannerKey:
        run(QStringLiteral("TB_ScanPaperSQD"), QStringLiteral("扫描热键"));
        return;
    case DocumentCameraKey:
        run(QStringLiteral("TB_GPY_Cap"), QStringLiteral("高拍仪热键"));
        return;
    case QuickBackgroundKey:
        run(QStringLiteral("N_QuickHouTai"), QStringLiteral("快速后台采集热键"));
        return;
    default:
        m_log.warning(logTitle, QStringLiteral("unknown hot key %1").arg(id));
    }
}

void TriggerActions::handControllerCapture(int action, const QString &trigger)
{
    // Action 0 captures through the shown examination directly, not through a command; without a
    // capture object nothing happens.
    if (action == 0) {
        if (m_capture)
            m_capture->captureReduced();
    } else if (!run(QStringLiteral("TB_CapToHouTai"), trigger)) {
        captureUnavailable(trigger);
    }
}

void TriggerActions::runPending()
{
    // The timer can still tick after the slot is emptied, so it stops itself here.
    if (m_pendingAction < 0) {
        m_pendingTimer->stop();
        return;
    }
    // A missing capture object counts as ready; a busy one is waited for until pendingLimitMs has
    // passed.
    const bool ready = !m_capture || m_capture->isCaptureReady();
    if (!ready && m_pendingSince.elapsed() < pendingLimitMs)
        return;
    m_pendingTimer->stop();
    // The slot is emptied before the capture runs, so a new press can queue again.
    const int action = std::exchange(m_pendingAction, -1);
    const QString trigger = m_pendingTrigger;
    if (!ready) {
        m_log.add(logTitle, trigger + QStringLiteral(": the running capture did not finish; ignored"));
        return;
    }
    // The examination may have gone meanwhile.
    if (!m_capture || !m_capture->isRecordOpen()) {
        captureUnavailable(trigger);
        return;
    }
    handControllerCapture(action, trigger);
}

void TriggerActions::handControllerAction(int action, int button)
{
    // The button number is only used in the log text.
    const QString trigger = QStringLiteral("采集手柄 %1").arg(button);
    const bool shown = m_capture && m_capture->isRecordOpen();
    switch (action) {
    case 0: // "前台采集"
    case 1: // "后台采集"
        // The hand controller captures only while an examination is shown.
        if (!shown) {
            captureUnavailable(trigger);
            return;
        }
        if (m_capture && !m_capture->isCaptureReady()) {
            // Only one capture can wait: a second press while one waits is dropped.
            if (m_pendingAction >= 0) {
                m_log.add(logTitle, trigger + QStringLiteral(": a capture is already waiting; ignored"));
                return;
            }
            m_pendingAction = action;
            m_pendingTrigger = trigger;
            // The start time against which runPending measures pendingLimitMs.
            m_pendingSince.start();
            m_pendingTimer->start();
            return;
        }
        handControllerCapture(action, trigger);
        return;
    case 2: // "开始录像": only while the recorder may start
        // Whether recording may start is decided by the command's enabled state, which run checks.
        run(QStringLiteral("ActRecord_Start"), trigger);
        return;
    case 3: // "停止录像"
        run(QStringLiteral("ActRecord_Stop"), trigger);
        return;
    default:
        m_log.warning(logTitle, trigger + QStringLiteral(": no action %1").arg(action));
    }
}

} // namespace sd
