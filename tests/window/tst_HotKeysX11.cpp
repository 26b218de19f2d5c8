#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/RunLog.h"
#include "app/Station.h"
#include "platform/GlobalHotKeys.h"
#include "records/CurrentExamination.h"
#include "support/StationLogin.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"
#include "window/StationAssembly.h"
#include "window/Tmainform.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sd;
using sd::test::answerLogin;
using sd::test::picturesIn;
using sd::test::DatabaseFixture;

namespace {

// An X server of the test's own (Xvfb on a free display), started before the
// application so that it runs on the xcb platform; why not, when it could not start.
struct OwnXServer
{
    pid_t pid = -1;
    QString display;
    QString problem;

    OwnXServer()
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty()) {
            problem = QStringLiteral("Xvfb is not installed: the global hot keys need an X server (scripts/test installs xvfb)");
            return;
        }
        for (int attempt = 0; attempt < 40 && pid < 0; ++attempt) {
            const int number = 120 + int((::getpid() + attempt * 7) % 400);
            if (QFileInfo::exists(QStringLiteral("/tmp/.X%1-lock").arg(number))
                || QFileInfo::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
                continue;
            const QByteArray program = QFile::encodeName(xvfb);
            const QByteArray name = ":" + QByteArray::number(number);
            // -noreset: the server does not reset (and refuse connections for a moment)
            // when the readiness probe below disconnects.
            const char *arguments[] = {program.constData(), name.constData(), "-screen", "0", "1280x1024x24",
                                       "-nolisten", "tcp", "-noreset", nullptr};
            const pid_t started = ::fork();
            if (started < 0)
                continue;
            if (started == 0) {
                // The server ends with the test, even when the test is killed, and keeps
                // nothing of the test's output open (CTest waits for that to close).
                ::prctl(PR_SET_PDEATHSIG, SIGTERM);
                const int quiet = ::open("/dev/null", O_RDWR);
                if (quiet >= 0) {
                    ::dup2(quiet, STDIN_FILENO);
                    ::dup2(quiet, STDOUT_FILENO);
                    ::dup2(quiet, STDERR_FILENO);
                }
                ::execv(program.constData(), const_cast<char **>(arguments));
                ::_exit(127);
            }
            // Ready once a client can connect.
            for (int wait = 0; wait < 100; ++wait) {
                xcb_connection_t *probe = xcb_connect(name.constData(), nullptr);
                const bool up = !xcb_connection_has_error(probe);
                xcb_disconnect(probe);
                if (up) {
                    pid = started;
                    display = QString::fromLatin1(name);
                    break;
                }
                int status = 0;
                if (::waitpid(started, &status, WNOHANG) == started)
                    break; // that display was taken after all
                QThread::msleep(50);
            }
            if (pid < 0 && ::waitpid(started, nullptr, WNOHANG) == 0) {
                ::kill(started, SIGTERM);
                ::waitpid(started, nullptr, 0);
            }
        }
        if (pid < 0 && problem.isEmpty())
            problem = QStringLiteral("Xvfb did not start on any free display");
        if (pid >= 0) {
            qputenv("DISPLAY", display.toLatin1());
            qputenv("QT_QPA_PLATFORM", "xcb");
        }
    }
    ~OwnXServer()
    {
        if (pid >= 0) {
            ::kill(pid, SIGTERM);
            ::waitpid(pid, nullptr, 0);
        }
    }
};

OwnXServer *ownX = nullptr;



QString logLine(Station &station, const QString &title, const QString &text)
{
    for (const RunLog::Entry &entry : station.log().entries()) {
        if (entry.title == title && entry.description.contains(text))
            return entry.description;
    }
    return {};
}

bool pressKeys(const QStringList &keys)
{
    QStringList arguments{QStringLiteral("key")};
    arguments += keys;
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

// Another program's grab of a key, on a connection of its own.
struct OtherProgramsGrab
{
    xcb_connection_t *connection = nullptr;
    OtherProgramsGrab(const QByteArray &display, xcb_keysym_t keysym)
    {
        connection = xcb_connect(display.constData(), nullptr);
        if (xcb_connection_has_error(connection))
            return;
        xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection);
        xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
        xcb_key_symbols_free(symbols);
        if (codes && codes[0] != XCB_NO_SYMBOL)
            xcb_grab_key(connection, 1, root, 0, codes[0], XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::free(codes);
        // A round trip: the grab is in place before the station starts.
        std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    ~OtherProgramsGrab() { xcb_disconnect(connection); }
};

} // namespace

// The global hot keys as X11 key grabs, in the whole station on an X server of the test's
// own, pressed with xdotool: F7 captures one picture into the shown examination (with Num
// Lock on as well), whatever window has the focus; a key another program holds is logged.
class tst_HotKeysX11 : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        if (!ownX || ownX->pid < 0) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL(qPrintable(ownX ? ownX->problem : QStringLiteral("no X server")));
            QSKIP(qPrintable(ownX ? ownX->problem : QStringLiteral("no X server")));
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
            if (qEnvironmentVariableIsSet("CI"))
                QFAIL("xdotool is missing (scripts/test installs it)");
            QSKIP("xdotool is not installed: the keys cannot be pressed");
        }
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        PasswordHash::useMinimumCostForTests();
    }
    void cleanup()
    {
        Messages::setResponder(nullptr);
        Messages::setLog(nullptr);
    }
    void captureKeyCapturesOnePicture_data() { DatabaseFixture::addBackendRows(); }
    void captureKeyCapturesOnePicture();
};

void tst_HotKeysX11::captureKeyCapturesOnePicture()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    test::NewStation setup;
    const Result<QString> made = setup.make(db);
    QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().logText()));

    OtherProgramsGrab f9(qgetenv("DISPLAY"), 0xffc6); // XK_F9: the scanner's key is taken
    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    test::FakeStationServices fakes;
    Station station;
    StationAssembly assembly(station, fakes.services());
    answerLogin(this, QStringLiteral("m"));
    QVERIFY2(assembly.start(made.value()), qPrintable(messages.texts.join(QLatin1Char('\n'))));
    QVERIFY2(!logLine(station, QStringLiteral("热键"), QStringLiteral("caphotkey=118 (X11 key grab)")).isEmpty(),
             "F7 is grabbed on the X server");
    const QString refused = logLine(station, QStringLiteral("热键"), QStringLiteral("scanhotkey"));
    QVERIFY2(refused.contains(QLatin1String("grabbed by another program")), qPrintable(refused));
    QVERIFY(!logLine(station, QStringLiteral("热键"), QStringLiteral("gpy_hotkey=121")).isEmpty());

    CurrentExamination &examination = assembly.examination();
    QTRY_VERIFY_WITH_TIMEOUT(examination.isOpen(), 10000);
    const QString folder = examination.imageFolder();
    QCOMPARE(picturesIn(folder), 0);
    const QStringList startMessages = messages.texts;

    QVERIFY(pressKeys({QStringLiteral("F7")}));
    QTRY_COMPARE_WITH_TIMEOUT(picturesIn(folder), 1, 5000);
    QTest::qWait(600); // one press, one picture
    QCOMPARE(picturesIn(folder), 1);

    // With Num Lock on the key still counts.
    QVERIFY(pressKeys({QStringLiteral("Num_Lock")}));
    QVERIFY(pressKeys({QStringLiteral("F7")}));
    QTRY_COMPARE_WITH_TIMEOUT(picturesIn(folder), 2, 5000);
    QVERIFY(pressKeys({QStringLiteral("Num_Lock")}));
    // Shift+F7 is another key.
    QTest::qWait(400);
    QVERIFY(pressKeys({QStringLiteral("shift+F7")}));
    QTest::qWait(800);
    QCOMPARE(picturesIn(folder), 2);
    QCOMPARE(messages.texts, startMessages);
    assembly.closeWindow();
}

int main(int argc, char *argv[])
{
    OwnXServer server;
    ownX = &server;
    if (server.pid < 0)
        qWarning("tst_HotKeysX11: %s", qPrintable(server.problem));
    QApplication application(argc, argv);
    tst_HotKeysX11 test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_HotKeysX11.moc"
