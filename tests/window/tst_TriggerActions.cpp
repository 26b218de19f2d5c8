/*
 * Drives TriggerActions through a small Window fixture whose CommandRegistry declares the command
 * ids the triggers look for. Each declared command appends its own id to one shared runs list when
 * triggered, and the Capture object appends "reduced capture" to the same list. Each test sets the
 * enable flags, calls refresh, notes how many examinations were opened, then fires a foot switch,
 * hot key or hand controller trigger. It then compares runs, the MessageRecorder's requests and
 * the RunLog entries with the expected outcome. The last tests use event-loop waits to check the
 * one-box guard and a second capture that waits for the first.
 */
#include "app/RunLog.h"
#include "support/MessageRecorder.h"
#include "window/CommandRegistry.h"
#include "window/ShownExaminationCapture.h"
#include "window/features/triggers/TriggerActions.h"

#include <QAction>
#include <QTest>

using namespace sd;

namespace {

// The window's commands as the triggers find them, each recording its runs; the queue
// window's stand-in claims "houtai_cap" with the rule "its window is showing".
// The shown examination's capture: records the reduced captures.
struct Capture : ShownExaminationCapture
{
    // Set by Window's constructor before the capture is handed to actions, so captures and command
    // runs land in one ordered list; captureReduced dereferences it without a check.
    QStringList *runs = nullptr;
    // Returned by isRecordOpen; the hand controller tests clear it to mean that no examination is
    // shown, which turns actions 0 and 1 into the unavailable message.
    bool recordOpen = true;
    // Returned by isCaptureReady; clearing it makes a background capture wait instead of running,
    // as secondCaptureWaitsForTheFirst and waitingCaptureGivesUp rely on.
    bool ready = true;
    bool isRecordOpen() const override { return recordOpen; }
    bool isCaptureReady() const override { return ready; }
    void captureReduced() override { runs->append(QStringLiteral("reduced capture")); }
};

struct Window
{
    CommandRegistry commands;
    RunLog log;
    // Built from commands and log, so those two members must stay declared above it; members are
    // constructed in declaration order.
    TriggerActions actions{commands, log, nullptr};
    QStringList runs;
    bool captureEnabled = true;
    // False by default, so the pedal target command is disabled unless a test sets this and calls
    // refresh.
    bool queueWindowShowing = false;
    bool recorderMayStart = true;
    bool recording = false;
    Capture capture;

    // withQueueWindow decides whether the pedal target id is declared at all; withRequestForms
    // adds the scanner and document camera commands that otherHotKeys expects.
    explicit Window(bool withQueueWindow = true, bool withRequestForms = false)
    {
        // Turns a flag pointer into an EnableRule that reads the flag when the rule is evaluated,
        // so tests change the flag and then call refresh so the registry sees the new value.
        auto rule = [](bool *flag) { return [flag](const CommandState &) { return *flag; }; };
        declare(QStringLiteral("TB_CapImage"), rule(&captureEnabled));
        declare(QStringLiteral("TB_CapToHouTai"), Rules::always());
        declare(QStringLiteral("N_QuickHouTai"), Rules::always());
        declare(QStringLiteral("ActRecord_Start"), rule(&recorderMayStart));
        declare(QStringLiteral("ActRecord_Stop"), rule(&recording));
        if (withQueueWindow)
            declare(TriggerActions::pedalTargetId(), rule(&queueWindowShowing));
        if (withRequestForms) {
            declare(QStringLiteral("TB_ScanPaperSQD"), Rules::always());
            declare(QStringLiteral("TB_GPY_Cap"), Rules::always());
        }
        // The runs pointer is set before setCapture, so the capture can record from the first
        // trigger on.
        capture.runs = &runs;
        actions.setCapture(&capture);
    }
    void declare(const QString &id, EnableRule rule)
    {
        commands.declare(id, id, std::move(rule));
        // Every declared command records its id on triggering, so runs shows which commands fired
        // and in what order.
        commands.onTriggered(id, &commands, [this, id] { runs.append(id); });
    }
    void refresh() { commands.refresh(); }
};

} // namespace

class tst_TriggerActions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captureTriggers_data();
    void captureTriggers();
    void handController_data();
    void handController();
    void otherHotKeys_data();
    void otherHotKeys();
    void oneMessageAtATime();
    void secondCaptureWaitsForTheFirst();
    void waitingCaptureGivesUp();
};

void tst_TriggerActions::captureTriggers_data()
{
    // true presses TriggerActions::CaptureKey; false calls footSwitchDue.
    QTest::addColumn<bool>("hotKey"); // else the foot switch
    QTest::addColumn<int>("examinationsOpened");
    QTest::addColumn<bool>("captureEnabled");
    QTest::addColumn<bool>("toQueueWindow"); // "FootSwichHouTai"
    QTest::addColumn<bool>("queueWindowShowing");
    // For example, TB_CapImage means exactly that command ran, "message" means one critical box
    // and no run, and an empty string means nothing ran and no box appeared.
    QTest::addColumn<QString>("outcome"); // a command id, "message" or ""

    const QString capture = QStringLiteral("TB_CapImage");
    const QString queue = TriggerActions::pedalTargetId();
    const QString message = QStringLiteral("message");
    // With zero examinations opened the pedal stays silent even when capture is enabled, while the
    // hot key row below still captures.
    QTest::newRow("pedal before the first examination") << false << 0 << true << false << false << QString();
    QTest::newRow("pedal before the first examination, capture off: silent") << false << 0 << false << false << false << QString();
    QTest::newRow("pedal presses the capture button") << false << 1 << true << false << false << capture;
    QTest::newRow("pedal with capture unavailable: message") << false << 2 << false << false << false << message;
    QTest::newRow("pedal into the showing queue window") << false << 1 << true << true << true << queue;
    // The queue window route does not depend on TB_CapImage's enabled state: capture is off here
    // and the pedal still goes to the queue window.
    QTest::newRow("pedal into the queue window even without an examination") << false << 1 << false << true << true << queue;
    // The queue window route needs both toQueueWindow and queueWindowShowing; with either one
    // false the pedal falls back to TB_CapImage.
    QTest::newRow("queue window showing, FootSwichHouTai off") << false << 1 << true << false << true << capture;
    QTest::newRow("FootSwichHouTai on, queue window hidden") << false << 1 << true << true << false << capture;
    QTest::newRow("hot key before the first examination captures when it can") << true << 0 << true << false << false << capture;
    QTest::newRow("hot key before the first examination, capture off: silent") << true << 0 << false << false << false << QString();
    QTest::newRow("hot key with capture unavailable: message") << true << 1 << false << false << false << message;
    QTest::newRow("hot key into the showing queue window") << true << 1 << true << true << true << queue;
}

void tst_TriggerActions::captureTriggers()
{
    QFETCH(bool, hotKey);
    QFETCH(int, examinationsOpened);
    QFETCH(bool, captureEnabled);
    QFETCH(bool, toQueueWindow);
    QFETCH(bool, queueWindowShowing);
    QFETCH(QString, outcome);

    test::MessageRecorder messages;
    Window window;
    window.captureEnabled = captureEnabled;
    window.queueWindowShowing = queueWindowShowing;
    // Applies the two flags just set, so the enable rules of TB_CapImage and the pedal target see
    // them before the trigger.
    window.refresh();
    window.actions.setCaptureToPedalTarget(toQueueWindow);
    // Each noteExaminationOpened call counts one examination; zero rows cover the state before the
    // first examination.
    for (int i = 0; i < examinationsOpened; ++i)
        window.actions.noteExaminationOpened();

    if (hotKey)
        window.actions.hotKeyPressed(TriggerActions::CaptureKey);
    else
        window.actions.footSwitchDue();

    // The message case asserts that no command ran and that exactly one box was requested, with
    // this text, title and critical icon.
    if (outcome == QLatin1String("message")) {
        QVERIFY(window.runs.isEmpty());
        QCOMPARE(messages.requests.size(), 1);
        QCOMPARE(messages.requests.first().text, QStringLiteral("采集状态不正常，请检查是否创已建病例!"));
        QCOMPARE(messages.requests.first().title, QStringLiteral("采集图像"));
        QCOMPARE(messages.requests.first().icon, Messages::Icon::Critical);
    } else {
        // An empty outcome expects no run at all; otherwise exactly the one named command, with no
        // message text recorded.
        QCOMPARE(window.runs, outcome.isEmpty() ? QStringList() : QStringList{outcome});
        QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    }
}

void tst_TriggerActions::handController_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<bool>("examinationShown");
    QTest::addColumn<int>("examinationsOpened");
    QTest::addColumn<bool>("recorderMayStart");
    QTest::addColumn<bool>("recording");
    QTest::addColumn<QString>("outcome");

    const QString message = QStringLiteral("message");
    // Action 0 with a shown examination runs Capture::captureReduced directly rather than a
    // command.
    QTest::newRow("0: reduced capture into the shown examination") << 0 << true << 1 << true << false << QStringLiteral("reduced capture");
    QTest::newRow("0 without an examination: message") << 0 << false << 1 << true << false << message;
    // Before any examination is noted, action 0 is silent, whereas after one it gives the message
    // when none is shown.
    QTest::newRow("0 before the first examination: silent") << 0 << false << 0 << true << false << QString();
    QTest::newRow("1: background capture into the cache") << 1 << true << 1 << true << false << QStringLiteral("TB_CapToHouTai");
    QTest::newRow("1 without an examination: message") << 1 << false << 1 << true << false << message;
    QTest::newRow("2 starts the recorder") << 2 << true << 1 << true << false << QStringLiteral("ActRecord_Start");
    // ActRecord_Start is disabled, so action 2 runs nothing and shows no message.
    QTest::newRow("2 while the recorder may not start") << 2 << true << 1 << false << true << QString();
    QTest::newRow("3 stops a recording") << 3 << true << 1 << false << true << QStringLiteral("ActRecord_Stop");
    // ActRecord_Stop is disabled while recording is false, so action 3 does nothing.
    QTest::newRow("3 with nothing recording") << 3 << true << 1 << true << false << QString();
    // Action numbers outside 0 to 3 run nothing and show no message.
    QTest::newRow("unknown action") << 7 << true << 1 << true << false << QString();
}

void tst_TriggerActions::handController()
{
    QFETCH(int, action);
    QFETCH(bool, examinationShown);
    QFETCH(int, examinationsOpened);
    QFETCH(bool, recorderMayStart);
    QFETCH(bool, recording);
    QFETCH(QString, outcome);

    test::MessageRecorder messages;
    Window window;
    window.capture.recordOpen = examinationShown;
    window.recorderMayStart = recorderMayStart;
    window.recording = recording;
    window.refresh();
    for (int i = 0; i < examinationsOpened; ++i)
        window.actions.noteExaminationOpened();
    window.actions.handControllerAction(action, 1);
    if (outcome == QLatin1String("message")) {
        QVERIFY(window.runs.isEmpty());
        // Here the message is compared by text only, against TriggerActions::unavailableText.
        QCOMPARE(messages.texts, QStringList{TriggerActions::unavailableText()});
    } else {
        QCOMPARE(window.runs, outcome.isEmpty() ? QStringList() : QStringList{outcome});
        QVERIFY(messages.texts.isEmpty());
    }
}

void tst_TriggerActions::otherHotKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("requestForms");
    QTest::addColumn<QString>("outcome");

    // Without the request form commands declared, F9 and F10 run nothing; the press is still
    // logged with "not offered".
    QTest::newRow("F9 without the request forms: logged") << int(TriggerActions::ScannerKey) << false << QString();
    QTest::newRow("F10 without the request forms: logged") << int(TriggerActions::DocumentCameraKey) << false << QString();
    QTest::newRow("F9 scans") << int(TriggerActions::ScannerKey) << true << QStringLiteral("TB_ScanPaperSQD");
    QTest::newRow("F10 takes the document camera's picture") << int(TriggerActions::DocumentCameraKey) << true << QStringLiteral("TB_GPY_Cap");
    QTest::newRow("F11 quick background capture") << int(TriggerActions::QuickBackgroundKey) << false << QStringLiteral("N_QuickHouTai");
}

void tst_TriggerActions::otherHotKeys()
{
    QFETCH(int, key);
    QFETCH(bool, requestForms);
    QFETCH(QString, outcome);

    test::MessageRecorder messages;
    Window window(true, requestForms);
    window.actions.noteExaminationOpened();
    // The log size before the press, so the assertion below counts exactly one new entry for this
    // press.
    const int logged = window.log.entries().size();
    window.actions.hotKeyPressed(key);
    QCOMPARE(window.runs, outcome.isEmpty() ? QStringList() : QStringList{outcome});
    QVERIFY(messages.texts.isEmpty());
    // Every press leaves a line, done or not.
    QCOMPARE(window.log.entries().size(), logged + 1);
    if (outcome.isEmpty())
        QVERIFY2(window.log.entries().last().description.contains(QLatin1String("not offered")),
                 qPrintable(window.log.entries().last().description));
}

// A trigger while the box is up (the hand controller keeps polling under a modal box)
// only leaves a line in the log.
void tst_TriggerActions::oneMessageAtATime()
{
    Window window;
    window.captureEnabled = false;
    window.refresh();
    window.actions.noteExaminationOpened();
    int shown = 0;
    // The responder runs while the first box is up and fires two more triggers; each must only add
    // a "message already shown" log line, hence one box and two such lines.
    Messages::setResponder([&](const Messages::Request &) {
        ++shown;
        window.actions.footSwitchDue();
        window.actions.handControllerAction(0, 1);
        return Messages::Ok;
    });
    // With no record open, handControllerAction(0, 1) inside the responder also heads for the
    // message path rather than capturing.
    window.capture.recordOpen = false;
    window.actions.footSwitchDue();
    // Cleared before the checks so no later box reaches a responder that refers to this test's
    // locals.
    Messages::setResponder(nullptr);
    QCOMPARE(shown, 1);
    QVERIFY(window.runs.isEmpty());
    int noted = 0;
    for (const RunLog::Entry &entry : window.log.entries())
        noted += entry.description.contains(QLatin1String("message already shown")) ? 1 : 0;
    QCOMPARE(noted, 2);
}

// Buttons 1 and 2 held together: the background capture waits for the foreground one to
// finish instead of being refused by the capture's one-at-a-time rule.
void tst_TriggerActions::secondCaptureWaitsForTheFirst()
{
    Window window;
    window.actions.noteExaminationOpened();
    bool &ready = window.capture.ready;
    // The capture is ready, so this first action 0 captures at once.
    window.actions.handControllerAction(0, 1);
    ready = false; // the first capture runs
    // The capture is busy now, so this background capture is held until ready turns true.
    window.actions.handControllerAction(1, 2);
    window.actions.handControllerAction(0, 1); // one waits already: this one goes
    // Only the first reduced capture ran; neither the held background capture nor the extra action
    // 0 added anything.
    QCOMPARE(window.runs, QStringList{QStringLiteral("reduced capture")});
    // 150 ms of event loop shows that the held capture keeps waiting while ready stays false.
    QTest::qWait(150);
    QCOMPARE(window.runs.size(), 1);
    ready = true;
    // QTRY polls the event loop until the held TB_CapToHouTai fires after ready turns true.
    QTRY_COMPARE(window.runs, (QStringList{QStringLiteral("reduced capture"), QStringLiteral("TB_CapToHouTai")}));
    // A further wait shows the held capture fired only once.
    QTest::qWait(150);
    QCOMPARE(window.runs.size(), 2);
}

void tst_TriggerActions::waitingCaptureGivesUp()
{
    test::MessageRecorder messages;
    Window window;
    window.actions.noteExaminationOpened();
    window.capture.ready = false;
    window.actions.handControllerAction(1, 2);
    // The timeout is pendingLimitMs plus a 2000 ms margin, so the give-up log line has time to
    // appear; after it nothing ran and no box was shown.
    QTRY_VERIFY_WITH_TIMEOUT(!window.log.entries().isEmpty()
                                 && window.log.entries().last().description.contains(QLatin1String("did not finish")),
                             TriggerActions::pendingLimitMs + 2000);
    QVERIFY(window.runs.isEmpty());
    QVERIFY(messages.texts.isEmpty());
}

QTEST_MAIN(tst_TriggerActions)
#include "tst_TriggerActions.moc"
