/*
 * Starts whole stations through StationAssembly on a freshly made station folder, whose config.xml
 * is changed by configure before start. The foot switch is fed through a pseudo-terminal pair and
 * the hand controller through a named pipe. The tests watch pictures appear in the examination's
 * image folder and the station's houtaiCap folder. Checks read the station RunLog through logHas
 * and logLines, and message texts are compared with those present right after start-up, so the
 * triggers must add no messages. answerLogin is queued before each start, and cleanup clears the
 * Messages responder and log between tests.
 */
#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/RunLog.h"
#include "app/Station.h"
#include "app/TSystemParams.h"
#include "capture/CaptureKeys.h"
#include "records/CurrentExamination.h"
#include "support/StationLogin.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"
#include "support/PtyPair.h"
#include "window/StationAssembly.h"
#include "window/Tmainform.h"
#include "platform/JoydevJoystick.h"
#include "window/RightPanel.h"
#include "window/features/triggers/TriggerActions.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace sd;
using sd::test::answerLogin;
using sd::test::picturesIn;
using sd::test::DatabaseFixture;

namespace {



// Writes the trigger settings into the new station's config.xml.
Status configure(const QString &stationFolder, const std::function<void(TSystemParams &)> &change)
{
    // Loads the station's config.xml, applies change and saves; a failed load returns its status
    // without calling change or Save, otherwise Save's status is returned.
    TSystemParams settings;
    if (Status loaded = settings.LoadFromFile(stationFolder + QStringLiteral("/config.xml")); !loaded)
        return loaded;
    change(settings);
    return settings.Save();
}

// True if any entry has exactly this title and a description containing text; entries are scanned
// in log order.
bool logHas(Station &station, const QString &title, const QString &text)
{
    for (const RunLog::Entry &entry : station.log().entries()) {
        if (entry.title == title && entry.description.contains(text))
            return true;
    }
    return false;
}

// Descriptions of every entry whose title matches exactly, in log order; an empty list means no
// such entry.
QStringList logLines(Station &station, const QString &title)
{
    QStringList lines;
    for (const RunLog::Entry &entry : station.log().entries()) {
        if (entry.title == title)
            lines.append(entry.description);
    }
    return lines;
}

} // namespace

// The foot switch in the whole station, through a real serial device: a pseudo-terminal
// pair stands in for a pedal that sends characters.
class tst_TriggersEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Lowers the password hashing cost once for the whole run so each login in these tests is
    // quick.
    void initTestCase() { PasswordHash::useMinimumCostForTests(); }
    // Runs after every test function, so a responder or log installed by one test cannot reach the
    // next.
    void cleanup()
    {
        Messages::setResponder(nullptr);
        Messages::setLog(nullptr);
    }
    // The rows come from DatabaseFixture::addBackendRows and are used by SD_OPEN_DATABASE, so this
    // test runs once per row.
    void pedalCapturesIntoTheExamination_data() { DatabaseFixture::addBackendRows(); }
    void pedalCapturesIntoTheExamination();
    void portThatCannotOpen_data();
    void portThatCannotOpen();
    void handControllerButtons_data() { DatabaseFixture::addBackendRows(); }
    void handControllerButtons();
};

void tst_TriggersEndToEnd::pedalCapturesIntoTheExamination()
{
    // When CI is set, a missing socat fails the test instead of skipping it.
    if (!test::PtyPair::available()) {
        if (qEnvironmentVariableIsSet("CI"))
            QFAIL("socat is missing (scripts/test installs it)");
        QSKIP("socat is not installed: the pseudo-terminal pair cannot be made");
    }
    test::PtyPair pair;
    QVERIFY(pair.start());
    // pair.station() is a symbolic link; the resolved pts path goes into the settings and appears
    // twice in the open log line checked below.
    const QString device = QFileInfo(pair.station()).symLinkTarget(); // /dev/pts/N

    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    test::NewStation setup;
    const Result<QString> made = setup.make(db);
    QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().logText()));
    const CaptureTriggerKeys &keys = captureTriggerKeys();
    // The pedal sends "P" for a press, and the 300 ms delay is what makes a second press 100 ms
    // later add nothing below.
    QVERIFY(configure(made.value(), [&](TSystemParams &settings) {
                (void)settings.write(keys.footSwitchOpen, true);
                (void)settings.write(keys.footSwitchPort, device);
                (void)settings.write(keys.footSwitchSendsCharacters, true);
                (void)settings.write(keys.footSwitchPressCharacters, QStringLiteral("P"));
                (void)settings.write(keys.footSwitchDelay, 300);
            }).ok());

    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    test::FakeStationServices fakes;
    Station station;
    StationAssembly assembly(station, fakes.services());
    // Queued before start so the login window is answered with password "m".
    answerLogin(this, QStringLiteral("m"));
    QVERIFY2(assembly.start(made.value()), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    QVERIFY2(logHas(station, QStringLiteral("脚踏开关"), device + QStringLiteral(" (") + device + QStringLiteral(") open")),
             "the port is open");
    CurrentExamination &examination = assembly.examination();
    TriggerActions *actions = assembly.find<TriggerActions>();
    QVERIFY(actions);

    // A press before the first examination does nothing at all.
    QVERIFY(!examination.isOpen());
    QVERIFY(pair.send("P"));
    // A press before any examination only leaves this log line, and the opened count stays at 0.
    QTRY_VERIFY(logHas(station, QStringLiteral("采集触发"), QStringLiteral("no examination opened since start-up")));
    QCOMPARE(actions->examinationsOpened(), 0);

    // The station opens an examination on its own after start; up to 10 s are allowed.
    QTRY_VERIFY_WITH_TIMEOUT(examination.isOpen(), 10000);
    const QString folder = examination.imageFolder();
    QCOMPARE(picturesIn(folder), 0);
    QCOMPARE(actions->examinationsOpened(), 1);
    // Snapshot of the start-up messages; the final check requires the presses to add none.
    const QStringList startMessages = messages.texts;

    // Characters that are not the press character do nothing; "P" captures once, and
    // presses within the delay add nothing.
    QVERIFY(pair.send("\r\n"));
    // 600 ms, longer than the 300 ms delay, still gives no picture for characters other than "P".
    QTest::qWait(600);
    QCOMPARE(picturesIn(folder), 0);
    // Two presses 100 ms apart fall within the 300 ms delay and must yield one picture.
    QVERIFY(pair.send("P"));
    QTest::qWait(100);
    QVERIFY(pair.send("P"));
    QTRY_COMPARE_WITH_TIMEOUT(picturesIn(folder), 1, 5000);
    // 800 ms shows the second press did not produce a late picture either.
    QTest::qWait(800);
    QCOMPARE(picturesIn(folder), 1);
    // Well past the delay, a new press captures again.
    QVERIFY(pair.send("P"));
    QTRY_COMPARE_WITH_TIMEOUT(picturesIn(folder), 2, 5000);

    // Another port from the settings window: the old one closes, the new one opens.
    test::PtyPair other;
    QVERIFY(other.start());
    const QString otherDevice = QFileInfo(other.station()).symLinkTarget();
    // Writing the port through the station's settings reopens the pedal right away: the open log
    // line is checked with no wait.
    QVERIFY(station.settings().write(keys.footSwitchPort, otherDevice).ok());
    QVERIFY(logHas(station, QStringLiteral("脚踏开关"), otherDevice + QStringLiteral(" (") + otherDevice + QStringLiteral(") open")));
    // 400 ms later a press on the old pair adds nothing, so the old port no longer captures.
    QTest::qWait(400);
    QVERIFY(pair.send("P"));
    QTest::qWait(800);
    QCOMPARE(picturesIn(folder), 2);
    QVERIFY(other.send("P"));
    QTRY_COMPARE_WITH_TIMEOUT(picturesIn(folder), 3, 5000);
    QCOMPARE(messages.texts, startMessages);
    assembly.closeWindow();
}

void tst_TriggersEndToEnd::portThatCannotOpen_data()
{
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("message");

    QTest::newRow("no such device") << QStringLiteral("/dev/ttyNoSuchPedal7") << QStringLiteral("打开com口失败!");
    // A name that is not a device path gets a second line after the general failure text.
    QTest::newRow("a name that maps to no device")
        << QStringLiteral("USB-Pedal")
        << QStringLiteral("打开com口失败!\r\n脚踏开关端口“USB-Pedal”没有对应的串口设备，请设置为 /dev/ttyS0、/dev/ttyUSB0 等设备。");
}

// "打开com口失败!" and the station starts anyway; the capture still works.
void tst_TriggersEndToEnd::portThatCannotOpen()
{
    QFETCH(QString, port);
    QFETCH(QString, message);

    // The port, not the database, is under test here: one back end is enough.
    DatabaseFixture db;
    // Only the sqlite back end is opened, without the addBackendRows rows.
    const Status opened = db.open(QStringLiteral("sqlite"), false);
    QVERIFY2(opened.ok(), qPrintable(opened ? QString() : opened.error().logText()));
    test::NewStation setup;
    const Result<QString> made = setup.make(db);
    QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().logText()));
    const CaptureTriggerKeys &keys = captureTriggerKeys();
    QVERIFY(configure(made.value(), [&](TSystemParams &settings) {
                (void)settings.write(keys.footSwitchOpen, true);
                (void)settings.write(keys.footSwitchPort, port);
            }).ok());

    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    test::FakeStationServices fakes;
    Station station;
    StationAssembly assembly(station, fakes.services());
    answerLogin(this, QStringLiteral("m"));
    QVERIFY2(assembly.start(made.value()), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    // The failure text is among the start-up messages, yet start succeeded above.
    QVERIFY2(messages.texts.contains(message), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    // The examination still opens and the window is shown, so the failed port does not stop the
    // station.
    QTRY_VERIFY_WITH_TIMEOUT(assembly.examination().isOpen(), 10000);
    QVERIFY(assembly.window()->isVisible());
    assembly.closeWindow();
}

// The hand controller in the whole station, its joydev events written into a named pipe
// that stands in for /dev/input/js0: button 1 captures into the shown examination and
// brings "已采图像" to the front, button 2 captures into the cache folder; when the device
// goes, one line and no more polling.
void tst_TriggersEndToEnd::handControllerButtons()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    test::NewStation setup;
    const Result<QString> made = setup.make(db);
    QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().logText()));
    const QString joystick = db.folder() + QStringLiteral("/js0");
    // Creates a FIFO owned by the test at the path the station will read as its joystick device.
    QCOMPARE(::mkfifo(QFile::encodeName(joystick).constData(), 0600), 0);
    // Held open for writing (and reading, so that opening never waits) by the test.
    const int writer = ::open(QFile::encodeName(joystick).constData(), O_RDWR | O_NONBLOCK);
    QVERIFY(writer >= 0);
    // Builds one joydev button event with time 0 and value 1 for down or 0 for up; buttons are
    // numbered from 1 here and from 0 in the event. True only when the whole event was written.
    auto press = [writer](int button, bool down) {
        const QByteArray event = JoydevJoystick::event(0, down ? 1 : 0, JoydevJoystick::buttonEvent, quint8(button - 1));
        return ::write(writer, event.constData(), size_t(event.size())) == event.size();
    };
    const CaptureTriggerKeys &keys = captureTriggerKeys();
    // Turns the hand controller on and points it at the FIFO; joyTimer is 50 and
    // joyDelayCanCapture is 200.
    QVERIFY(configure(made.value(), [&](TSystemParams &settings) {
                (void)settings.write(keys.useJoyControl, true);
                (void)settings.write(keys.joyDevice, joystick);
                (void)settings.write(keys.joyTimer, 50);
                (void)settings.write(keys.joyDelayCanCapture, 200);
            }).ok());

    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    test::FakeStationServices fakes;
    Station station;
    StationAssembly assembly(station, fakes.services());
    answerLogin(this, QStringLiteral("m"));
    QVERIFY2(assembly.start(made.value()), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    Tmainform &window = *assembly.window();
    CurrentExamination &examination = assembly.examination();
    QTRY_VERIFY_WITH_TIMEOUT(examination.isOpen(), 10000);
    const QString folder = examination.imageFolder();
    // Background captures land in houtaiCap under the station folder.
    const QString cache = made.value() + QStringLiteral("/houtaiCap");
    const QStringList startMessages = messages.texts;
    // Tab 0 is selected and checked to differ from the captured images page, so the switch to that
    // page below can only come from button 1.
    window.rightPanel()->tabs->setCurrentIndex(0);
    QWidget *captured = window.rightPanel()->page(RightPanel::CapturedImages);
    QVERIFY(window.rightPanel()->tabs->currentWidget() != captured);

    QVERIFY(press(1, true));
    QVERIFY(press(1, false));
    // Button 1 captures into the examination folder, brings the captured images page to the front
    // and leaves the cache empty.
    QTRY_COMPARE_WITH_TIMEOUT(picturesIn(folder), 1, 5000);
    QTRY_COMPARE(window.rightPanel()->tabs->currentWidget(), captured);
    QCOMPARE(picturesIn(cache), 0);
    QTest::qWait(400); // past the capture's debounce and the controller's repeat interval
    // Button 2 captures into the cache only; the examination folder stays at one picture.
    QVERIFY(press(2, true));
    QVERIFY(press(2, false));
    QTRY_COMPARE_WITH_TIMEOUT(picturesIn(cache), 1, 5000);
    QCOMPARE(picturesIn(folder), 1);
    // After these captures the examination reports unsaved changes.
    QVERIFY(examination.unsaved());

    // Both together: one picture each, the background one after the foreground one.
    QTest::qWait(400);
    // Both buttons go down before either comes up, so both presses overlap.
    QVERIFY(press(1, true));
    QVERIFY(press(2, true));
    QVERIFY(press(1, false));
    QVERIFY(press(2, false));
    QTRY_COMPARE_WITH_TIMEOUT(picturesIn(folder), 2, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(picturesIn(cache), 2, 5000);
    // A further wait confirms each button gave exactly one picture.
    QTest::qWait(400);
    QCOMPARE(picturesIn(folder), 2);
    QCOMPARE(picturesIn(cache), 2);

    ::close(writer); // the pipe's last writer is gone: the device is unplugged
    // Closing the last writer makes the station log a line under "{采集手柄}".
    QTRY_VERIFY(!logLines(station, QStringLiteral("{采集手柄}")).isEmpty());
    // 300 ms later there is still only the one unplugged line, so polling stopped after the device
    // went.
    QTest::qWait(300);
    QCOMPARE(logLines(station, QStringLiteral("{采集手柄}")), QStringList{QStringLiteral(" Joystick is Unplugged")});
    QCOMPARE(messages.texts, startMessages);
    assembly.closeWindow();
}

QTEST_MAIN(tst_TriggersEndToEnd)
#include "tst_TriggersEndToEnd.moc"
