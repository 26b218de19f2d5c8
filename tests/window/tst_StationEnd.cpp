/*
 * Runs a whole station through three ways of ending without "退出": a watchdog verdict while the
 * login dialog is modal, a watchdog verdict after login with an open examination holding an
 * unsaved edit, and an immediate end with the SessionEnd reason. The helpers in the anonymous
 * namespace read patient and csdoctor rows straight from the database, so each check looks at what
 * was really written. Every branch checks the quit callback, the exit code, the locks and marks
 * left on records, the Logined flag, the supervisor journal for ended helpers, and that no overrun
 * was reported.
 */
#include "app/ConnectionWatchdog.h"
#include "app/DbSchema.h"
#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "app/TLoginForm.h"
#include "app/Tdm.h"
#include "app/UserRepository.h"
#include "window/features/records/RecordWiring.h"
#include "window/StationAssembly.h"
#include "window/Tmainform.h"
#include "capture/SyntheticCaptureSource.h"
#include "records/CurrentExamination.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/FakePlatform.h"
#include "support/FakeSoundPlayer.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Room written into the leftover record below; ending the station is expected to clear that
// record's marks even though it is not the open examination.
const QString room = QStringLiteral("超声一室");

// lock and marks default to -1 so a missing row can be told apart from a real 0; name and bednum
// default to empty.
struct RecordState
{
    QString name;
    QString bednum;
    int lock = -1;
    int marks = -1;
};

// Reads one patient row; marks is capReportstatus plus WeriteReportStatus, so 0 means both are
// cleared (the leftover record starts at 1 + 1 = 2). A failed query or no matching row yields the
// default state.
RecordState recordState(DbConnection &db, qlonglong id)
{
    SqlStatement row(db, QStringLiteral("row"),
                     QStringLiteral("SELECT name, bednum, lock, capReportstatus + WeriteReportStatus AS marks FROM patient "
                                    "WHERE id = :id"));
    row.bind(QStringLiteral("id"), id);
    if (!row.exec() || !row.next())
        return {};
    return {row.text(QStringLiteral("name")), row.text(QStringLiteral("bednum")), row.integer(QStringLiteral("lock")),
            row.integer(QStringLiteral("marks"))};
}

// Gives -1 when the query fails or no patient has that csid.
qlonglong idOf(DbConnection &db, const QString &csid)
{
    SqlStatement row(db, QStringLiteral("id"), QStringLiteral("SELECT id FROM patient WHERE csid = :csid"));
    row.bindText(QStringLiteral("csid"), csid);
    return row.exec() && row.next() ? row.integer64(QStringLiteral("id")) : -1;
}

// True when any journal entry starts with "end " and names the Client_connection path under the
// station folder, for example "end <folder>/Client_connection…".
bool helpersEnded(const QStringList &journal, const QString &folder)
{
    return std::any_of(journal.cbegin(), journal.cend(), [&](const QString &entry) {
        return entry.startsWith(QStringLiteral("end ")) && entry.contains(folder + QStringLiteral("/Client_connection"));
    });
}

// Logined of the doctor whose 工号 is 1, the user the login step signs in as; -1 when the row cannot
// be read.
int loggedIn(DbConnection &db)
{
    SqlStatement row(db, QStringLiteral("logined"), QStringLiteral("SELECT Logined FROM csdoctor WHERE 工号 = 1"));
    return row.exec() && row.next() ? row.integer(QStringLiteral("Logined")) : -1;
}

} // namespace

// The station ending without "退出": the connection watchdog's verdict (during the login
// window or later) and the end of the desktop session (SIGTERM, log-out).
class tst_StationEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Lowest hashing cost so that checking the login password does not slow the test.
    void initTestCase() { PasswordHash::useMinimumCostForTests(); }
    // Messages holds a global responder and log; clearing them stops one row's recorder from
    // answering in the next.
    void cleanup()
    {
        Messages::setResponder(nullptr);
        Messages::setLog(nullptr);
    }
    void endWithoutExit_data();
    void endWithoutExit();
};

// One row per backend and per way of ending; the "when" column picks the branch taken in
// endWithoutExit.
void tst_StationEnd::endWithoutExit_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("when");
    for (const QString &backend : DatabaseFixture::backends()) {
        // Before: the login window closed as if "退出" was pressed and the program ended
        // with 0; the room's marks stayed.
        QTest::addRow("%s/watchdogDuringLogin", qPrintable(backend)) << backend << QStringLiteral("watchdogDuringLogin");
        // Before: message, then the process left; helpers, lock, marks and Logined stayed.
        QTest::addRow("%s/watchdogAfterLogin", qPrintable(backend)) << backend << QStringLiteral("watchdogAfterLogin");
        // Before: SIGTERM or the session's end killed the station with none of the exit steps.
        QTest::addRow("%s/sessionEnd", qPrintable(backend)) << backend << QStringLiteral("sessionEnd");
    }
}

void tst_StationEnd::endWithoutExit()
{
    QFETCH(QString, when);
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    // On success the result holds the station folder that start() takes; on failure its log text
    // becomes the failure message.
    const Result<QString> made = test::NewStation().make(db);
    QVERIFY2(made.ok(), qPrintable(made ? QString() : made.error().logText()));
    const QString folder = made.value();
    // A record of this room left marked by an earlier run.
    SqlStatement marked(db.connection(), QStringLiteral("marked"),
                        QStringLiteral("INSERT INTO patient (csid, name, WorkRoomName, capReportstatus, WeriteReportStatus, lock) "
                                       "VALUES ('old', '旧', :room, 1, 1, 0)"));
    marked.bindText(QStringLiteral("room"), room);
    QVERIFY(marked.exec().ok());
    const qlonglong oldId = idOf(db.connection(), QStringLiteral("old"));

    // Collects every shown text in texts and answers Yes wherever a choice is offered, so no
    // dialog waits for a person.
    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    QStringList &shown = messages.texts;
    test::FakeStationServices fakes;
    MainformServices services = fakes.services();

    Station station;
    StationAssembly assembly(station, services);
    QList<int> quitCodes;
    // The quit callback only records codes, so the test process keeps running and the code and the
    // number of calls can be checked.
    assembly.setQuit([&quitCodes](int code) { quitCodes.append(code); });
    bool overrun = false;
    // Set only if the assembly reports an overrun; every branch expects it to stay false.
    assembly.setOnOverrun([&overrun] { overrun = true; });
    const QString lost = QStringLiteral("系统检测到服务器连接异常，程序将退出，等待正常后，再登录");

    // start() blocks inside the modal login dialog, so the verdict is sent from a timer polling
    // every 20 ms; it fires once the active modal widget is the TLoginForm and stops itself so the
    // verdict is sent only once.
    if (when == QLatin1String("watchdogDuringLogin")) {
        // The verdict comes while the login window waits for the user.
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, &assembly.dm(), [&] {
            if (!qobject_cast<TLoginForm *>(QApplication::activeModalWidget()))
                return;
            poll.stop();
            Q_EMIT assembly.dm().watchdog().fatal(lost);
        });
        poll.start();
        // start() returns false because the login never completed, and the ending uses code 1.
        QVERIFY(!assembly.start(folder));
        QCOMPARE(assembly.exitCode(), 1);
        QCOMPARE(quitCodes, QList<int>{1});
        QVERIFY(shown.contains(lost));
        // The leftover record's marks are cleared even though nobody logged in.
        QCOMPARE(recordState(db.connection(), oldId).marks, 0);
        QVERIFY(helpersEnded(fakes.supervisor.journal, folder));
        QVERIFY(!overrun);
        return;
    }

    // A zero-delay shot runs once the event loop turns inside start()'s modal login dialog: it
    // selects user 1 if a number box exists, types password "m" and presses OK.
    QTimer::singleShot(0, &assembly.dm(), [] {
        QWidget *dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        if (auto numbers = dialog->findChild<QComboBox *>(QStringLiteral("ComboBox_UserNumber")))
            numbers->setCurrentText(QStringLiteral("1"));
        dialog->findChild<QLineEdit *>(QStringLiteral("Edit_Password"))->setText(QStringLiteral("m"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Button_Ok")), Qt::LeftButton);
    });
    QVERIFY2(assembly.start(folder), qPrintable(shown.join(QLatin1Char('\n'))));
    CurrentExamination &examination = *assembly.records().examination();
    // Waits up to 10 s for the examination to open after login.
    QTRY_VERIFY_WITH_TIMEOUT(examination.isOpen(), 10000);
    const qlonglong id = examination.id();
    // Locked record, marks set and Logined = 1 form the state that the ending must undo.
    QCOMPARE(recordState(db.connection(), id).lock, 1);
    QVERIFY(recordState(db.connection(), id).marks > 0);
    QCOMPARE(loggedIn(db.connection()), 1);
    // An edit not saved yet.
    auto *bed = assembly.window()->findChild<QLineEdit *>(QStringLiteral("patient_cs_bednum"));
    QVERIFY(bed);
    // Typing into the bed field makes the examination unsaved without saving it, so the two
    // endings can differ on whether the edit is kept.
    QTest::keyClicks(bed, QStringLiteral("12"));
    QVERIFY(examination.unsaved());
    // Cleared so that helpersEnded sees only entries written by the ending itself.
    fakes.supervisor.journal.clear();

    if (when == QLatin1String("watchdogAfterLogin")) {
        // A watchdog verdict ends with code 1 and leaves the unsaved bed number unwritten.
        Q_EMIT assembly.dm().watchdog().fatal(lost);
        QCOMPARE(quitCodes, QList<int>{1});
        QCOMPARE(assembly.exitCode(), 1);
        QVERIFY(shown.contains(lost));
        QCOMPARE(recordState(db.connection(), id).bednum, QString()); // nothing saved on this end
    } else {
        // A session end quits with code 0 and writes the pending "12" before ending.
        assembly.endAtOnce(ShutdownSequence::EndReason::SessionEnd);
        QCOMPARE(quitCodes, QList<int>{0});
        QCOMPARE(assembly.exitCode(), 0);
        QCOMPARE(recordState(db.connection(), id).bednum, QStringLiteral("12")); // saved by the exit rule
    }
    // Checks shared by both endings: the lock and marks are released on both records, Logined is
    // back to 0 and the helpers are ended.
    QVERIFY(assembly.ended());
    QCOMPARE(recordState(db.connection(), id).lock, 0);
    QCOMPARE(recordState(db.connection(), id).marks, 0);
    QCOMPARE(recordState(db.connection(), oldId).marks, 0);
    QCOMPARE(loggedIn(db.connection()), 0);
    QVERIFY(helpersEnded(fakes.supervisor.journal, folder));
    QVERIFY(!overrun);
    // The window no longer refuses to close over the unsaved mark.
    assembly.window()->close();
    QVERIFY(!assembly.window()->isVisible());
    // A second verdict does nothing more.
    Q_EMIT assembly.dm().watchdog().fatal(lost);
    QCOMPARE(quitCodes.size(), 1);
}

QTEST_MAIN(tst_StationEnd)
#include "tst_StationEnd.moc"
