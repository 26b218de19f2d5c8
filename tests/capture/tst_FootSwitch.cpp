/*
 * Drives FootSwitch from a fake modem-line port and checks when it emits due. A press starts the
 * delay timer, and presses while it runs are counted as line changes but neither restart it nor
 * add a capture. A press after due starts a new wait. In line mode CTS turning on is a press; in
 * character mode a received byte is, limited to the press characters when any are set. Pedal wires
 * one mode or the other before opening the port, and the tests read the spy on due, isWaiting and
 * the timer's remaining time.
 */
#include "capture/FootSwitch.h"
#include "support/FakeModemLines.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace sd;
using sd::test::FakeModemLines;

namespace {

// A foot switch on a fake port, as the station wires it: CTS changes or characters.
struct Pedal
{
    // Declared before footSwitch, which takes its address, so the timer is built first and
    // destroyed after the switch.
    QTimer delay;
    FootSwitch footSwitch{&delay};
    FakeModemLines port;
    QSignalSpy due{&footSwitch, &FootSwitch::due};

    // characters picks which of the port's signals reaches the switch; the other kind of input is
    // never connected.
    explicit Pedal(bool characters, int delayMs = 1000)
    {
        footSwitch.setDelay(delayMs);
        if (characters)
            QObject::connect(&port, &ModemLines::bytesReceived, &footSwitch, &FootSwitch::bytesReceived);
        else
            QObject::connect(&port, &ModemLines::clearToSendChanged, &footSwitch, &FootSwitch::clearToSendChanged);
        (void)port.open(QStringLiteral("/dev/ttyS0"));
    }
};

} // namespace

class tst_FootSwitch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondPressWithinTheDelayGivesNoSecondCapture();
    void pressesAfterTheDelayCaptureAgain();
    void whatCountsAsAPress_data();
    void whatCountsAsAPress();
};

// Edges 300 ms apart with a delay of 1000 ms: one capture, 1000 ms after the first edge;
// the second edge neither adds a capture nor moves it later.
void tst_FootSwitch::secondPressWithinTheDelayGivesNoSecondCapture()
{
    Pedal pedal(false, 1000);
    QElapsedTimer sinceFirst;
    qint64 dueAt = -1;
    QObject::connect(&pedal.footSwitch, &FootSwitch::due, &pedal.footSwitch, [&] { dueAt = sinceFirst.elapsed(); });

    pedal.port.setClearToSend(true);
    sinceFirst.start();
    QVERIFY(pedal.footSwitch.isWaiting());
    pedal.port.setClearToSend(false);
    QTest::qWait(300);
    pedal.port.setClearToSend(true); // the second press, 300 ms later
    pedal.port.setClearToSend(false);
    // The delay was not started again by the second press.
    QVERIFY2(pedal.delay.remainingTime() <= 700, qPrintable(QString::number(pedal.delay.remainingTime())));
    QCOMPARE(pedal.due.count(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(pedal.due.count(), 1, 5000);
    // due came at least the full delay after the first edge.
    QVERIFY2(dueAt >= 1000, qPrintable(QString::number(dueAt)));
    QVERIFY(!pedal.footSwitch.isWaiting());
    // Nothing else follows.
    QTest::qWait(1200);
    QCOMPARE(pedal.due.count(), 1);
    // All four edges, on and off twice, are counted, though only one capture followed.
    QCOMPARE(pedal.footSwitch.lineChanges(), 4);
}

void tst_FootSwitch::pressesAfterTheDelayCaptureAgain()
{
    // A 50 ms delay lets the first capture finish quickly; the next on-edge after it starts a new
    // wait and a second capture.
    Pedal pedal(false, 50);
    pedal.port.setClearToSend(true);
    QTRY_COMPARE(pedal.due.count(), 1);
    pedal.port.setClearToSend(false);
    pedal.port.setClearToSend(true);
    QTRY_COMPARE(pedal.due.count(), 2);
}

void tst_FootSwitch::whatCountsAsAPress_data()
{
    QTest::addColumn<bool>("characters");
    QTest::addColumn<QByteArray>("pressCharacters");
    QTest::addColumn<QList<bool>>("lines");
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<bool>("pressed");

    QTest::newRow("CTS on") << false << QByteArray() << QList<bool>{true} << QByteArray() << true;
    QTest::newRow("CTS off alone is no press") << false << QByteArray() << QList<bool>{true, false} << QByteArray() << true;
    QTest::newRow("CTS never on") << false << QByteArray() << QList<bool>{} << QByteArray() << false;
    QTest::newRow("characters ignored in CTS mode") << false << QByteArray() << QList<bool>{} << QByteArray("x") << false;
    QTest::newRow("any character") << true << QByteArray() << QList<bool>{} << QByteArray("x") << true;
    // With press characters PQ set, the Q in abQ is enough; carriage return and line feed alone
    // are not.
    QTest::newRow("a press character among others") << true << QByteArray("PQ") << QList<bool>{} << QByteArray("abQ") << true;
    QTest::newRow("no press character") << true << QByteArray("PQ") << QList<bool>{} << QByteArray("\r\n") << false;
    QTest::newRow("CTS ignored in character mode") << true << QByteArray() << QList<bool>{true} << QByteArray() << false;
}

void tst_FootSwitch::whatCountsAsAPress()
{
    QFETCH(bool, characters);
    QFETCH(QByteArray, pressCharacters);
    QFETCH(QList<bool>, lines);
    QFETCH(QByteArray, received);
    QFETCH(bool, pressed);

    // A 10 ms delay keeps the pressed rows short; isWaiting is read at once, before the timer
    // fires.
    Pedal pedal(characters, 10);
    pedal.footSwitch.setPressCharacters(pressCharacters);
    for (bool on : lines)
        pedal.port.setClearToSend(on);
    if (!received.isEmpty())
        pedal.port.receive(received);
    QCOMPARE(pedal.footSwitch.isWaiting(), pressed);
    if (pressed)
        QTRY_COMPARE(pedal.due.count(), 1);
    else
        QCOMPARE(pedal.due.count(), 0);
}

QTEST_GUILESS_MAIN(tst_FootSwitch)
#include "tst_FootSwitch.moc"
