/*
 * Tests the serial port side of the station: serialDeviceFor maps a stored port name, in COM form,
 * as a /dev path or as a bare device name, to a device path or to a SerialPortUnmapped error.
 * SerialModemLines is opened on a missing device and on one end of a pseudo-terminal pair, and
 * must report failures, deliver received bytes through bytesReceived and stop delivering once
 * closed. The pair comes from the test support code and needs socat; without it the end-to-end
 * case is skipped, or fails when CI is set.
 */
#include "platform/SerialModemLines.h"
#include "platform/SerialPortName.h"
#include "support/PtyPair.h"

#include <QSignalSpy>
#include <QTest>

using namespace sd;

class tst_SerialModemLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deviceOfStoredName_data();
    void deviceOfStoredName();
    void portThatCannotOpen();
    void charactersFromAPseudoTerminal();
};

// COM numbering starts at 1 and ttyS numbering at 0, so COMn maps to /dev/ttyS(n-1): COM3 gives
// /dev/ttyS2, and COM0 names nothing. Paths are accepted only inside /dev, so a .. escape, a file
// under /tmp and a Windows device path are refused; an empty device column marks a refusal.
void tst_SerialModemLines::deviceOfStoredName_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("device"); // empty: no device

    QTest::newRow("COM1 is the first on-board port") << QStringLiteral("COM1") << QStringLiteral("/dev/ttyS0");
    QTest::newRow("COM3") << QStringLiteral("COM3") << QStringLiteral("/dev/ttyS2");
    QTest::newRow("lower case com2") << QStringLiteral("com2") << QStringLiteral("/dev/ttyS1");
    QTest::newRow("USB adapter path") << QStringLiteral("/dev/ttyUSB0") << QStringLiteral("/dev/ttyUSB0");
    QTest::newRow("by-id link") << QStringLiteral("/dev/serial/by-id/usb-FTDI_pedal-if00-port0")
                                << QStringLiteral("/dev/serial/by-id/usb-FTDI_pedal-if00-port0");
    // Surrounding spaces are trimmed and a bare name gets /dev/ in front.
    QTest::newRow("bare device name") << QStringLiteral(" ttyACM0 ") << QStringLiteral("/dev/ttyACM0");
    QTest::newRow("COM0 names no port") << QStringLiteral("COM0") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("a path out of /dev") << QStringLiteral("/dev/../etc/passwd") << QString();
    QTest::newRow("a file elsewhere") << QStringLiteral("/tmp/pedal") << QString();
    QTest::newRow("Windows device path") << QStringLiteral("\\\\.\\COM10") << QString();
}

void tst_SerialModemLines::deviceOfStoredName()
{
    QFETCH(QString, stored);
    QFETCH(QString, device);
    const Result<QString> mapped = serialDeviceFor(stored);
    if (device.isEmpty()) {
        QVERIFY(!mapped.ok());
        QCOMPARE(mapped.error().code, ErrorCode::SerialPortUnmapped);
        // The error detail must quote the trimmed input, so the log shows which stored name could
        // not be mapped.
        QVERIFY2(mapped.error().detail.contains(stored.trimmed()), qPrintable(mapped.error().detail));
    } else {
        QVERIFY2(mapped.ok(), qPrintable(mapped ? QString() : mapped.error().logText()));
        QCOMPARE(mapped.value(), device);
    }
}

// A device that cannot be opened must give SerialPortFailed with the station's user text, leave
// the port closed, and accept close() twice.
void tst_SerialModemLines::portThatCannotOpen()
{
    SerialModemLines port;
    const Status opened = port.open(QStringLiteral("/dev/ttyNoSuchPort9"));
    QVERIFY(!opened.ok());
    QCOMPARE(opened.error().code, ErrorCode::SerialPortFailed);
    QCOMPARE(opened.error().userText(), QStringLiteral("打开com口失败!"));
    QVERIFY(!port.isOpen());
    port.close(); // closing a closed port is harmless
    port.close();
}

// A pedal that sends characters, end to end through a pseudo-terminal pair: the port
// opens although its modem lines cannot be set or read, and the characters arrive.
void tst_SerialModemLines::charactersFromAPseudoTerminal()
{
    // In CI a missing socat is a failure, so the end-to-end case cannot be skipped there
    // unnoticed.
    if (!test::PtyPair::available()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("socat is missing (scripts/test installs it)");
        QSKIP("socat is not installed: the pseudo-terminal pair cannot be made");
    }
    test::PtyPair pair;
    QVERIFY(pair.start());
    SerialModemLines port;
    // The spies are attached before open, so no signal emitted while opening is missed.
    QSignalSpy received(&port, &ModemLines::bytesReceived);
    QSignalSpy lost(&port, &ModemLines::lost);
    const Status opened = port.open(pair.station());
    QVERIFY2(opened.ok(), qPrintable(opened ? QString() : opened.error().logText()));
    QVERIFY(port.isOpen());
    // A pseudo-terminal has no modem lines; open() must still succeed, report that in notes(), and
    // read clear-to-send as false.
    QVERIFY2(!port.notes().isEmpty(), "a pseudo-terminal has no modem lines; open() says so");
    QVERIFY(!port.clearToSend());

    QVERIFY(pair.send("P"));
    QTRY_VERIFY(!received.isEmpty());
    // Bytes may arrive split over several emissions, so all of them are joined before comparing.
    QByteArray all;
    for (const QList<QVariant> &arguments : received)
        all += arguments.first().toByteArray();
    QCOMPARE(all, QByteArray("P"));
    // The pause gives a spurious lost signal time to arrive before it is counted.
    QTest::qWait(100);
    QCOMPARE(lost.count(), 0);
    QVERIFY(port.isOpen());

    port.close();
    QVERIFY(!port.isOpen());
    // After close the port must stop reading: the Q sent now must not add a second emission.
    QVERIFY(pair.send("Q"));
    QTest::qWait(100);
    QCOMPARE(received.count(), 1);
}

QTEST_GUILESS_MAIN(tst_SerialModemLines)
#include "tst_SerialModemLines.moc"
