/*
 * Drives HandController with joydev events written into a pipe and a clock the test steps by hand.
 * The tests check the repeat timing of held buttons, that a press shorter than a poll still
 * counts, and that a held button mapped to action 2 fires once per press. They also check that a
 * read error or an unplugged device ends polling with exactly one failure line. The Controller
 * helper owns the pipe's write end and records every actionDue and failed signal in order.
 */
#include "capture/HandController.h"
#include "platform/JoydevJoystick.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <fcntl.h>
#include <unistd.h>

using namespace sd;

namespace {

using Step = std::pair<int, int>; // (action, button)

// A hand controller whose joydev events come through a pipe, polled by hand on a
// stepped clock (the poll timer is never started by the test's own ticks).
struct Controller
{
    // Stays -1 when the pipe could not be made, and returns to -1 after unplug, so the destructor
    // closes at most once.
    int writeEnd = -1;
    QTimer poll;
    qint64 now = 0;
    std::unique_ptr<HandController> controller;
    QList<Step> actions;
    QStringList failures;

    // When pipe() fails, controller stays null; heldButtonsRepeatInOrder checks for that.
    Controller()
    {
        int ends[2];
        if (::pipe(ends) != 0)
            return;
        writeEnd = ends[1];
        // An hour-long interval keeps real timer ticks out of the test; polls come only from
        // runUntil.
        poll.setInterval(3600 * 1000);
        controller = std::make_unique<HandController>(
            std::make_unique<JoydevJoystick>(JoydevJoystick::fromDescriptor(ends[0])), &poll);
        // The controller reads time from now, so timing depends only on runUntil's steps.
        controller->setClock([this] { return now; });
        // The controller is the context object, so these connections end with it.
        QObject::connect(controller.get(), &HandController::actionDue, controller.get(),
                         [this](int action, int button) { actions.append({action, button}); });
        QObject::connect(controller.get(), &HandController::failed, controller.get(),
                         [this](const QString &line) { failures.append(line); });
        controller->start();
    }
    ~Controller()
    {
        if (writeEnd >= 0)
            ::close(writeEnd);
    }
    void button(int number, bool down)
    {
        // Tests count buttons from 1 and joydev from 0, hence number - 1; the value is 1 for down
        // and 0 for up, stamped with the current clock.
        const QByteArray event = JoydevJoystick::event(quint32(now), down ? 1 : 0, JoydevJoystick::buttonEvent, quint8(number - 1));
        // Each event must go into the pipe whole in one write.
        QCOMPARE(::write(writeEnd, event.constData(), size_t(event.size())), ssize_t(event.size()));
    }
    // Ticks every 125 ms until `until`.
    void runUntil(qint64 until)
    {
        // Polls at each 125 ms step up to and including until: from 0, runUntil(500) polls at 125,
        // 250, 375 and 500.
        while (now + 125 <= until) {
            now += 125;
            controller->poll();
        }
    }
    void unplug()
    {
        ::close(writeEnd);
        writeEnd = -1;
    }
};

} // namespace

class tst_HandController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void heldButtonsRepeatInOrder();
    void pressShorterThanAPollCounts();
    void heldStartRunsOncePerPress();
    void readErrors_data();
    void readErrors();
    void unpluggedStopsPollingAfterOneLine();
};

// Buttons 1 and 2 held with the default mapping: a foreground capture, then a background
// capture, every "I_JoyDelayCanCap" ms at the poll's granularity.
void tst_HandController::heldButtonsRepeatInOrder()
{
    Controller c;
    QVERIFY(c.controller);
    // Repeats every 500 ms; the first action needs more than 500 ms since the start.
    c.controller->setRepeatInterval(500);
    c.button(1, true);
    c.button(2, true);
    // At 500 ms exactly, no action has happened yet.
    c.runUntil(500);
    QVERIFY(c.actions.isEmpty()); // not more than 500 ms since the start yet
    c.runUntil(625);
    // At 625 both buttons fire in button order: action 0 for button 1, then action 1 for button 2.
    QCOMPARE(c.actions, (QList<Step>{{0, 1}, {1, 2}}));
    c.runUntil(1125);
    // At 1125 only 500 ms have passed since 625, which is not enough; 1250 is the next poll past
    // it.
    QCOMPARE(c.actions.size(), 2); // 500 ms since the last action, not more
    c.runUntil(1250);
    QCOMPARE(c.actions, (QList<Step>{{0, 1}, {1, 2}, {0, 1}, {1, 2}}));
    c.button(1, false);
    c.runUntil(1875);
    // With button 1 released, only button 2 repeats, at 1875 = 1250 + 625.
    QCOMPARE(c.actions.mid(4), (QList<Step>{{1, 2}}));
    c.button(2, false);
    c.runUntil(4000);
    // With both released, nothing more fires up to 4000.
    QCOMPARE(c.actions.size(), 5);
}

void tst_HandController::pressShorterThanAPollCounts()
{
    Controller c;
    // Button 4 takes the fourth entry, action 0.
    c.controller->setActions({3, 2, 1, 0});
    c.runUntil(1000);
    // Both the press and the release wait in the pipe for the same poll, yet the press still
    // counts once, and it does not repeat.
    c.button(4, true);
    c.button(4, false);
    c.runUntil(1125);
    QCOMPARE(c.actions, (QList<Step>{{0, 4}}));
    c.runUntil(3000);
    QCOMPARE(c.actions.size(), 1);
}

// A held "开始录像" never starts a second recording; a new press does.
void tst_HandController::heldStartRunsOncePerPress()
{
    // With the default mapping button 3 gives action 2, which does not repeat while held.
    Controller c;
    c.runUntil(1000);
    c.button(3, true);
    c.runUntil(5000);
    QCOMPARE(c.actions, (QList<Step>{{2, 3}}));
    c.button(3, false);
    c.runUntil(5125);
    c.button(3, true);
    // After a release and a new press the action fires again at the next poll.
    c.runUntil(5500);
    QCOMPARE(c.actions, (QList<Step>{{2, 3}, {2, 3}}));
}

void tst_HandController::readErrors_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("line");

    // "<scratch>" is replaced by the temporary folder; a missing node and a folder give different
    // lines.
    QTest::newRow("no device node") << QStringLiteral("<scratch>/js0") << QStringLiteral(" No Joystick driver present");
    QTest::newRow("not a joystick (a folder)") << QStringLiteral("<scratch>") << QStringLiteral(" Unknown error with Joystick");
}

void tst_HandController::readErrors()
{
    QFETCH(QString, path);
    QFETCH(QString, line);
    QTemporaryDir scratch;
    path.replace(QStringLiteral("<scratch>"), scratch.path());

    QTimer poll;
    // A real 10 ms timer here, since failures are reported from a poll.
    poll.setInterval(10);
    HandController controller(std::make_unique<JoydevJoystick>(path), &poll);
    QSignalSpy failed(&controller, &HandController::failed);
    controller.start();
    // start polls even though opening fails; the failure comes from the first poll.
    QVERIFY(controller.isPolling());
    QTRY_COMPARE(failed.count(), 1);
    QCOMPARE(failed.first().first().toString(), line);
    QVERIFY(!controller.isPolling());
    // More ticks after the failure add no second line.
    QTest::qWait(50);
    QCOMPARE(failed.count(), 1);
}

void tst_HandController::unpluggedStopsPollingAfterOneLine()
{
    Controller c;
    c.runUntil(1000);
    c.button(1, true);
    c.runUntil(1125);
    QCOMPARE(c.actions.size(), 1);
    // Closing the write end makes the next poll read end-of-file, reported once as unplugged.
    c.unplug();
    c.runUntil(1250);
    QCOMPARE(c.failures, QStringList{QStringLiteral(" Joystick is Unplugged")});
    QVERIFY(!c.controller->isPolling());
    c.runUntil(2000); // a stray tick after the failure reads nothing and says nothing
    QCOMPARE(c.failures.size(), 1);
    QCOMPARE(c.actions.size(), 1);
    // logLine maps an error code to its log text.
    QCOMPARE(HandController::logLine(makeError(ErrorCode::InvalidArgument)), QStringLiteral(" Invalid Joystick Paramameters"));
}

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(tst_HandController)
#include "tst_HandController.moc"
