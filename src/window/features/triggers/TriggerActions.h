#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;
class QWidget;

namespace sd {

class CommandRegistry;
class RunLog;
class ShownExaminationCapture;

// What the foot switch, the hot keys and the hand controller do, by the window's command
// ids: the capture button `TB_CapImage`, the queue window's capture `houtai_cap` (when a
// feature claims it), background capture `TB_CapToHouTai` and its quick mode
// `N_QuickHouTai`, the recorder's `ActRecord_Start` and `ActRecord_Stop`, the request
// forms' `TB_ScanPaperSQD` and `TB_GPY_Cap`. A command that is absent or disabled is not
// run.
//
// Nothing is said until an examination has been opened or created since start-up; after
// that a capture trigger that finds capture unavailable shows "采集状态不正常，请检查是否创已建病例!"
// (one box at a time: triggers while it is up are only logged).
// Threads: GUI thread. The registry and the log outlive this object.
class TriggerActions : public QObject
{
    Q_OBJECT

public:
    // The hot keys' identifiers.
    enum HotKey { CaptureKey = 0, ScannerKey = 1, DocumentCameraKey = 2, QuickBackgroundKey = 3 };

    static QString pedalTargetId() { return QStringLiteral("houtai_cap"); }
    static QString unavailableText() { return QStringLiteral("采集状态不正常，请检查是否创已建病例!"); }
    static QString captureTitle() { return QStringLiteral("采集图像"); }

    TriggerActions(CommandRegistry &commands, RunLog &log, QWidget *messageParent, QObject *parent = nullptr);

    // "FootSwichHouTai": the pedal and the capture hot key capture through the queue
    // window's `houtai_cap` while that command is enabled (its window is showing).
    void setCaptureToPedalTarget(bool on) { m_toPedalTarget = on; }
    // The shown examination's capture (the capture feature's; null without it): the hand
    // controller's foreground capture goes into it, only while an examination is shown.
    // Two capture buttons held together give both captures: the second waits (up to
    // pendingLimitMs) for the first to finish instead of being refused by the capture's
    // one-at-a-time rule. Outlives this object.
    void setCapture(ShownExaminationCapture *capture) { m_capture = capture; }
    static constexpr int pendingLimitMs = 3000;

    void noteExaminationOpened() { ++m_examinationsOpened; }
    int examinationsOpened() const { return m_examinationsOpened; }

    // The foot switch's delay ran out.
    void footSwitchDue();
    void hotKeyPressed(int id);
    // The hand controller's action (0..3) of button (1..4).
    void handControllerAction(int action, int button);

    // Capture is not possible now: silent before the first examination, else the box.
    void captureUnavailable(const QString &trigger);

private:
    // The capture button, or the queue window's capture when it takes the presses;
    // afterFirstExamination: nothing at all before the first examination.
    void capture(const QString &trigger, bool afterFirstExamination);
    // Runs id when it is there and enabled; says in the log what happened otherwise.
    bool run(const QString &id, const QString &trigger);
    // The hand controller's capture action (0 or 1), now.
    void handControllerCapture(int action, const QString &trigger);
    void runPending();

    CommandRegistry &m_commands;
    RunLog &m_log;
    QPointer<QWidget> m_messageParent;
    bool m_toPedalTarget = false;
    int m_examinationsOpened = 0;
    bool m_reporting = false;
    ShownExaminationCapture *m_capture = nullptr;
    // A hand-controller capture waiting for the running one (action, trigger).
    int m_pendingAction = -1;
    QString m_pendingTrigger;
    QTimer *m_pendingTimer = nullptr;
    QElapsedTimer m_pendingSince;
};

} // namespace sd
