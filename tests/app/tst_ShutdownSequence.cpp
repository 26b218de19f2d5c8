/*
 * Drives ShutdownSequence with recording hooks and checks which exit steps run, in what order, and
 * what each writes to the RunLog. run() asks the user through the Messages responder and, if the
 * answer is Yes, runs the steps. endAtOnce() asks nobody, runs the steps chosen by an EndReason
 * within a time budget, and calls an overrun callback when the budget is exceeded. Every hook
 * appends its name to m_calls, so a single QStringList comparison checks both which steps ran and
 * their order.
 */
#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/ShutdownSequence.h"
#include "support/FakePlatform.h"

#include <QTest>

#include <atomic>
#include <thread>

using namespace sd;

namespace {

// Ends programs into the same journal as the steps, so their order shows.
class JournalSupervisor final : public HelperSupervisor
{
public:
    // Keeps a reference to the test's call list, so the list must outlive the supervisor.
    explicit JournalSupervisor(QStringList &calls)
        : m_calls(calls)
    {
    }
    // Starting helpers always succeeds and records nothing; only ending them is checked.
    Status startHelper(const QString &, const QStringList &, const QString &) override { return {}; }
    // Records one "endHelpers" line with the programs joined by commas and reports all of them as
    // ended.
    int endLeftovers(const QStringList &programs) override
    {
        m_calls.append(QStringLiteral("endHelpers ") + programs.join(QLatin1Char(',')));
        return programs.size();
    }

private:
    QStringList &m_calls;
};

} // namespace

class tst_ShutdownSequence : public QObject
{
    Q_OBJECT

private:
    // Names of the hooks in the order they were called, shared by recordingSteps, context and
    // JournalSupervisor.
    QStringList m_calls;
    // Every question the responder was asked; an empty list proves nobody was asked.
    QList<Messages::Request> m_asked;

    // Every hook records its name (room hooks add the room) and returns success. closeSockets
    // returns nothing, so it cannot fail.
    ShutdownSteps recordingSteps()
    {
        ShutdownSteps steps;
        steps.clearRoomMarks = [this](const QString &room) {
            m_calls.append(QStringLiteral("clearRoomMarks ") + room);
            return Status();
        };
        steps.saveRecord = [this] {
            m_calls.append(QStringLiteral("saveRecord"));
            return Status();
        };
        steps.markLoggedOut = [this] {
            m_calls.append(QStringLiteral("markLoggedOut"));
            return Status();
        };
        steps.releaseRecordLock = [this] {
            m_calls.append(QStringLiteral("releaseRecordLock"));
            return Status();
        };
        steps.deleteEmptyRecords = [this](const QString &room) {
            m_calls.append(QStringLiteral("deleteEmptyRecords ") + room);
            return Status();
        };
        steps.closeSockets = [this] { m_calls.append(QStringLiteral("closeSockets")); };
        return steps;
    }

    // Replaces the global responder so any question is recorded and answered with button at once,
    // without a dialog.
    void answer(Messages::Button button)
    {
        Messages::setResponder([this, button](const Messages::Request &request) {
            m_asked.append(request);
            return button;
        });
    }

    // Gives the room and site names, one helper program and timer hooks that also write to
    // m_calls.
    ShutdownSequence::Context context()
    {
        ShutdownSequence::Context context;
        context.roomName = QStringLiteral("超声二室");
        context.siteName = QStringLiteral("超声一科");
        context.auxiliaryPrograms = {QStringLiteral("/station/ImgSR")};
        context.stopRoomLabelTimer = [this] { m_calls.append(QStringLiteral("stopRoomLabelTimer")); };
        context.stopFileTransferTimer = [this] { m_calls.append(QStringLiteral("stopFileTransferTimer")); };
        return context;
    }

    // True when some log entry has exactly this title and description.
    static bool hasLine(const RunLog &log, const QString &title, const QString &description)
    {
        for (const RunLog::Entry &entry : log.entries()) {
            if (entry.title == title && entry.description == description)
                return true;
        }
        return false;
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row, so recorded calls never
    // carry over.
    void init()
    {
        m_calls.clear();
        m_asked.clear();
    }
    // Clears the global responder so a later test cannot get an answer it did not set up.
    void cleanup() { Messages::setResponder(nullptr); }

    // clearRoomMarks runs even when the user declines; nothing else runs, no helper is ended and
    // run returns false. The one question must offer Yes and No, with No as the default.
    void answerNoStillClearsTheRoomMarks()
    {
        answer(Messages::No);
        RunLog log;
        test::FakeHelperSupervisor supervisor;
        const ShutdownSteps steps = recordingSteps();
        ShutdownSequence sequence(log, supervisor, steps);
        QVERIFY(!sequence.run(context()));
        QCOMPARE(m_calls, QStringList{QStringLiteral("clearRoomMarks 超声二室")});
        QVERIFY(supervisor.journal.isEmpty());
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().text, QStringLiteral("真的要退出吗?"));
        QCOMPARE(m_asked.first().title, QStringLiteral("退出"));
        QCOMPARE(m_asked.first().buttons, Messages::Buttons(Messages::Yes | Messages::No));
        QCOMPARE(m_asked.first().defaultButton, Messages::No);
        QVERIFY(hasLine(log, QStringLiteral("清除诊室工作状态"),
                        QStringLiteral("执行存储过程:sp_cleareCapAndWriteStatus 超声二室")));
    }

    // saveRecord happens only when the record is both unsaved and created since start; of the
    // three rows with an unsaved or created record, only the first saves. deleteEmptyRecords sits
    // between releaseRecordLock and the socket steps.
    void answerYesRunsEveryStepInOrder_data()
    {
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<bool>("created");
        QTest::addColumn<bool>("deleteEmpty");
        QTest::addColumn<QStringList>("calls");
        const QString marks = QStringLiteral("clearRoomMarks 超声二室");
        const QString timer = QStringLiteral("stopRoomLabelTimer");
        const QStringList tail{QStringLiteral("markLoggedOut"), QStringLiteral("releaseRecordLock")};
        const QStringList sockets{QStringLiteral("closeSockets"), QStringLiteral("stopFileTransferTimer")};
        QTest::newRow("unsaved new record is saved")
            << true << true << false << (QStringList{marks, timer, QStringLiteral("saveRecord")} + tail + sockets);
        QTest::newRow("unsaved but opened, not created: no save")
            << true << false << false << (QStringList{marks, timer} + tail + sockets);
        QTest::newRow("saved record: no save") << false << true << false << (QStringList{marks, timer} + tail + sockets);
        QTest::newRow("empty records deleted for the room")
            << false << false << true
            << (QStringList{marks, timer} + tail + QStringList{QStringLiteral("deleteEmptyRecords 超声二室")} + sockets);
    }

    void answerYesRunsEveryStepInOrder()
    {
        QFETCH(bool, unsaved);
        QFETCH(bool, created);
        QFETCH(bool, deleteEmpty);
        QFETCH(QStringList, calls);
        answer(Messages::Yes);
        RunLog log;
        test::FakeHelperSupervisor supervisor;
        const ShutdownSteps steps = recordingSteps();
        ShutdownSequence sequence(log, supervisor, steps);
        ShutdownSequence::Context ctx = context();
        ctx.unsaved = unsaved;
        ctx.recordCreatedSinceStart = created;
        ctx.deleteEmptyRecords = deleteEmpty;
        QVERIFY(sequence.run(ctx));
        QCOMPARE(m_calls, calls);
        // The fake supervisor's journal shows that the one helper program was ended.
        QCOMPARE(supervisor.journal, QStringList{QStringLiteral("end /station/ImgSR")});
        // Each of the four socket closes writes its own log line under the same title.
        for (const char *line : {"ClientSocket1.Active:=False", "ClientSocket_File.Active:=False",
                                 "ClientSocket_room.Active:=False", "IdUDPClient1.Active:=False"})
            QVERIFY(hasLine(log, QStringLiteral("关闭socket"), QString::fromLatin1(line)));
        QVERIFY(hasLine(log, QStringLiteral("终止后台进程"), QStringLiteral("开始终止后台进程")));
        QVERIFY(hasLine(log, QStringLiteral("终止后台进程"), QStringLiteral("后台进程终止完成!")));
        // The empty-record log line appears exactly when deleteEmptyRecords is set.
        QCOMPARE(hasLine(log, QStringLiteral("mainform"),
                         QStringLiteral("Function:DeleteEmptyBingLi(删除空病例)->*var WorkRoomName=超声二室"
                                        "临时变量var opened_Sitename=超声一科")),
                 deleteEmpty);
    }

    // A default ShutdownSteps has no hooks set, yet run still succeeds and the helper is still
    // ended.
    void missingHooksAreLoggedNotPretended()
    {
        answer(Messages::Yes);
        RunLog log;
        test::FakeHelperSupervisor supervisor;
        const ShutdownSteps none;
        ShutdownSequence sequence(log, supervisor, none);
        ShutdownSequence::Context ctx = context();
        ctx.unsaved = true;
        ctx.recordCreatedSinceStart = true;
        ctx.deleteEmptyRecords = true;
        QVERIFY(sequence.run(ctx));
        // No claim that the procedure ran; a warning names what was not done.
        QVERIFY(!hasLine(log, QStringLiteral("清除诊室工作状态"),
                         QStringLiteral("执行存储过程:sp_cleareCapAndWriteStatus 超声二室")));
        // closeSockets is not among the five, so an unset socket hook is not reported this way.
        int skipped = 0;
        for (const RunLog::Entry &entry : log.entries()) {
            if (entry.description.startsWith(QStringLiteral("功能未接入")))
                ++skipped;
        }
        QCOMPARE(skipped, 5); // marks, save, logout, lock, empty records
        QCOMPARE(supervisor.journal.size(), 1);
    }

    // A failing hook is logged at Error severity under its step title, and the later steps still
    // run.
    void failingStepIsLoggedAndShutdownGoesOn()
    {
        answer(Messages::Yes);
        RunLog log;
        test::FakeHelperSupervisor supervisor;
        ShutdownSteps steps = recordingSteps();
        steps.clearRoomMarks = [](const QString &) { return Status(makeError(ErrorCode::DbQueryFailed, QStringLiteral("sp"))); };
        ShutdownSequence sequence(log, supervisor, steps);
        QVERIFY(sequence.run(context()));
        bool logged = false;
        for (const RunLog::Entry &entry : log.entries())
            logged = logged || (entry.severity == QStringLiteral("Error") && entry.title == QStringLiteral("清除诊室工作状态"));
        QVERIFY(logged);
        QVERIFY(m_calls.contains(QStringLiteral("markLoggedOut")));
    }

    // ConnectionLost runs only four steps, with the helpers first, and skips the timers, saving
    // and sockets. SessionEnd runs the exit's order and ends the helpers last. No row expects
    // deleteEmptyRecords, although the context sets it.
    void endAtOnceRunsTheReasonsSteps_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("unsaved");
        QTest::addColumn<QStringList>("calls");
        const QString marks = QStringLiteral("clearRoomMarks 超声二室");
        const QString helpers = QStringLiteral("endHelpers /station/ImgSR");
        const int lost = int(ShutdownSequence::EndReason::ConnectionLost);
        const int session = int(ShutdownSequence::EndReason::SessionEnd);
        // Before: the watchdog's end only quit; the helpers, the lock, the marks and
        // Logined stayed. No save: the server is what failed.
        QTest::newRow("watchdog: helpers first, then lock, marks, log-out")
            << lost << true
            << QStringList{helpers, QStringLiteral("releaseRecordLock"), marks, QStringLiteral("markLoggedOut")};
        // Before: the session's end killed the station without any of the exit steps.
        QTest::newRow("session end: the exit's steps, unsaved new record saved")
            << session << true
            << QStringList{marks, QStringLiteral("stopRoomLabelTimer"), QStringLiteral("saveRecord"),
                           QStringLiteral("markLoggedOut"), QStringLiteral("releaseRecordLock"), QStringLiteral("closeSockets"),
                           QStringLiteral("stopFileTransferTimer"), helpers};
        QTest::newRow("session end: nothing unsaved, no save")
            << session << false
            << QStringList{marks, QStringLiteral("stopRoomLabelTimer"), QStringLiteral("markLoggedOut"),
                           QStringLiteral("releaseRecordLock"), QStringLiteral("closeSockets"),
                           QStringLiteral("stopFileTransferTimer"), helpers};
    }

    void endAtOnceRunsTheReasonsSteps()
    {
        QFETCH(int, reason);
        QFETCH(bool, unsaved);
        QFETCH(QStringList, calls);
        answer(Messages::No); // nobody is asked: an answer would show in m_asked
        RunLog log;
        // The supervisor writes into m_calls, so ending the helpers shows in the same order as the
        // steps.
        JournalSupervisor supervisor(m_calls);
        const ShutdownSteps steps = recordingSteps();
        ShutdownSequence sequence(log, supervisor, steps);
        ShutdownSequence::Context ctx = context();
        ctx.unsaved = unsaved;
        ctx.recordCreatedSinceStart = true;
        ctx.deleteEmptyRecords = true; // only "退出" deletes empty records
        bool overrun = false;
        // The 5000 ms budget is far above what the recording hooks take, so the overrun callback
        // must not fire.
        sequence.endAtOnce(ctx, ShutdownSequence::EndReason(reason), 5000, [&overrun] { overrun = true; });
        QCOMPARE(m_calls, calls);
        QVERIFY(m_asked.isEmpty());
        QVERIFY(!overrun);
        // Only ConnectionLost exits with 1; SessionEnd exits with 0.
        QCOMPARE(ShutdownSequence::exitCode(ShutdownSequence::EndReason(reason)),
                 reason == int(ShutdownSequence::EndReason::ConnectionLost) ? 1 : 0);
    }

    // No responder is set here; endAtOnce must work without asking.
    void endAtOnceIsBounded()
    {
        RunLog log;
        JournalSupervisor supervisor(m_calls);
        ShutdownSteps steps = recordingSteps();
        // A statement against a server that no longer answers.
        steps.releaseRecordLock = [] {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            return Status();
        };
        ShutdownSequence sequence(log, supervisor, steps);
        // The flag is atomic so the callback can set it safely whichever thread calls it.
        std::atomic<bool> overrun = false;
        // The 100 ms budget is shorter than the 600 ms lock release, so overrun must be reported.
        sequence.endAtOnce(context(), ShutdownSequence::EndReason::ConnectionLost, 100, [&overrun] { overrun = true; });
        QVERIFY(overrun);
        // The helpers were ended before the step that hung.
        QCOMPARE(m_calls.value(0), QStringLiteral("endHelpers /station/ImgSR"));
    }
};

QTEST_GUILESS_MAIN(tst_ShutdownSequence)
#include "tst_ShutdownSequence.moc"
