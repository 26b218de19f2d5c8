/*
 * Checks ProcessHelperSupervisor against real child processes: copies of system programs and small
 * shell scripts run under chosen helper paths, and endLeftovers, isRunning and startHelper must
 * recognise and end them. A process counts as the helper only when its executable, or for a script
 * the script path in its command line, equals a listed path. A program whose folder merely
 * contains the helper's name, or that carries the helper path as a later argument, must be left
 * running. Each test owns a QTemporaryDir, so helpers sit at unique paths and are removed with it.
 */
#include "platform/ProcessHelperSupervisor.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <signal.h>

using namespace sd;

class tst_ProcessHelperSupervisor : public QObject
{
    Q_OBJECT

private:
    // Signal 0 sends nothing; kill only checks that the pid exists and may be signalled, so a zero
    // return means the process is still there, including one that has ended but is not yet reaped.
    static bool alive(qint64 pid) { return ::kill(pid_t(pid), 0) == 0; }

    // Places a copy of a system binary at a chosen path, so the copy is told apart by its
    // executable path rather than its program. Returns the new path, or an empty string when the
    // copy fails; QFile::copy also fails when the target already exists. Permissions are set to
    // owner read, write and execute so the copy stays runnable.
    static QString copyProgram(const QString &from, const QString &to)
    {
        QDir().mkpath(QFileInfo(to).path());
        if (!QFile::copy(from, to))
            return {};
        QFile::setPermissions(to, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return to;
    }

private Q_SLOTS:
    void endsOnlyTheExactHelper()
    {
        QTemporaryDir dir;
        // The helper the station starts, and a different program whose path contains the
        // helper's name: the old rule (path contains the name) would end both.
        const QString helper = copyProgram(QStringLiteral("/bin/sleep"), dir.filePath(QStringLiteral("helpers/ImgSR")));
        const QString lookalike =
            copyProgram(QStringLiteral("/usr/bin/tail"), dir.filePath(QStringLiteral("ImgSR_tools/tail")));
        QVERIFY(!helper.isEmpty());
        QVERIFY(!lookalike.isEmpty());

        QProcess helperProcess;
        // sleep 60 outlives the test, so finishing within the 3000 ms wait below can only come
        // from the supervisor ending it.
        helperProcess.start(helper, {QStringLiteral("60")});
        QVERIFY(helperProcess.waitForStarted());
        QProcess lookalikeProcess;
        // tail -f /dev/null never ends on its own, so it is still running at the end unless
        // something wrongly ended it.
        lookalikeProcess.start(lookalike, {QStringLiteral("-f"), QStringLiteral("/dev/null")});
        QVERIFY(lookalikeProcess.waitForStarted());
        // Polled rather than read once, so the comparison waits until executableOf reports the
        // copied path for the started child.
        QTRY_COMPARE(ProcessHelperSupervisor::executableOf(pid_t(helperProcess.processId())), helper);

        ProcessHelperSupervisor supervisor(2000);
        // One listed path is running and one names no process; a count of 1 shows the absent path
        // is passed over without error and the lookalike is not counted.
        QCOMPARE(supervisor.endLeftovers({helper, dir.filePath(QStringLiteral("helpers/missing"))}), 1);
        QVERIFY(helperProcess.waitForFinished(3000));
        // QProcess reports a child killed by a signal as CrashExit, so this shows the supervisor
        // signalled it rather than sleep exiting normally.
        QCOMPARE(helperProcess.exitStatus(), QProcess::CrashExit); // ended by a signal
        // Both the raw pid probe and QProcess's own state must show the lookalike untouched.
        QVERIFY(alive(lookalikeProcess.processId()));
        QCOMPARE(lookalikeProcess.state(), QProcess::Running);

        // Nothing left to end: a second pass touches nothing.
        QCOMPARE(supervisor.endLeftovers({helper}), 0);
        QVERIFY(alive(lookalikeProcess.processId()));
        // Nothing else ends the lookalike, so the test kills and reaps it itself.
        lookalikeProcess.kill();
        lookalikeProcess.waitForFinished();
    }

    // Four scripts at the helper path, each looping or sleeping long enough that it must be ended.
    // startedByUs chooses between the supervisor's startHelper, which keeps a handle, and a
    // detached start, which the supervisor can only find by looking at running processes.
    void scriptHelpersAreRecognised_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("startedByUs");
        // Before: /proc/PID/exe is the interpreter, so none of these was ever ended.
        QTest::newRow("wrapper script left over from an earlier run")
            << QByteArray("#!/bin/sh\nwhile :; do sleep 0.2; done\n") << false;
        // With an option on the shebang line the command line becomes /bin/sh -e followed by the
        // script path, so recognition cannot expect the script path to follow the interpreter
        // directly.
        QTest::newRow("script with an interpreter option, left over")
            << QByteArray("#!/bin/sh -e\nwhile :; do sleep 0.2; done\n") << false;
        QTest::newRow("wrapper script started by the station")
            << QByteArray("#!/bin/sh\nwhile :; do sleep 0.2; done\n") << true;
        // Started by the station, then exec()s another program: only the kept handle knows it.
        QTest::newRow("wrapper that execs its program, started by the station")
            << QByteArray("#!/bin/sh\nexec sleep 60\n") << true;
    }

    void scriptHelpersAreRecognised()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, startedByUs);
        QTemporaryDir dir;
        // The script lives in each row's own temporary folder, so rows never see one another's
        // helpers.
        const QString helper = dir.filePath(QStringLiteral("ImgSR"));
        QFile file(helper);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(script);
        file.close();
        // Execute permission lets the kernel run the shebang line when the path itself is started.
        QFile::setPermissions(helper, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

        ProcessHelperSupervisor supervisor(2000);
        qint64 pid = 0;
        if (startedByUs) {
            QVERIFY(supervisor.startHelper(helper, {}, dir.path()).ok());
        } else {
            // startDetached leaves no QProcess handle here; pid receives the child's process id
            // for the checks below.
            QVERIFY(QProcess::startDetached(helper, {}, dir.path(), &pid));
            // Waits until the interpreter is running with the script path as an argument, which is
            // what the supervisor must match.
            QTRY_VERIFY(ProcessHelperSupervisor::commandLineOf(pid_t(pid)).contains(helper));
        }
        QTRY_VERIFY(supervisor.isRunning(helper));
        // Exactly one process must be ended in every row, whether found through the kept handle or
        // among running processes.
        QCOMPARE(supervisor.endLeftovers({helper}), 1);
        // pid stays 0 for rows started by the supervisor, which have no pid here to probe.
        if (pid > 0)
            QTRY_VERIFY(!alive(pid) || ProcessHelperSupervisor::commandLineOf(pid_t(pid)).isEmpty());
        QVERIFY(!supervisor.isRunning(helper));
        // A second pass must count nothing, so a helper already ended is not reported again.
        QCOMPARE(supervisor.endLeftovers({helper}), 0);
    }

    // The shell runs sleep with x as $0 and the helper path as $1, so the path appears only as a
    // trailing argument. Matching must look at the program or script position of a command line
    // and not at every argument.
    void helperPathAsALaterArgumentIsNotAHelper()
    {
        QTemporaryDir dir;
        const QString helper = copyProgram(QStringLiteral("/bin/sleep"), dir.filePath(QStringLiteral("ImgSR")));
        // A program that only names the helper's path among its data (an editor, a copy).
        QProcess other;
        other.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 60"), QStringLiteral("x"), helper});
        QVERIFY(other.waitForStarted());
        ProcessHelperSupervisor supervisor(2000);
        QVERIFY(!supervisor.isRunning(helper));
        QCOMPARE(supervisor.endLeftovers({helper}), 0);
        QCOMPARE(other.state(), QProcess::Running);
        other.kill();
        other.waitForFinished();
    }

    // touch must receive the marker path as one argument; joined into a shell command, the
    // semicolon would run a second touch creating a file named injected.
    void startsWithArgumentList()
    {
        QTemporaryDir dir;
        const QString marker = dir.filePath(QStringLiteral("a b; touch injected"));
        ProcessHelperSupervisor supervisor;
        // One argument with spaces and a semicolon stays one argument: no shell.
        QVERIFY(supervisor.startHelper(QStringLiteral("/usr/bin/touch"), {marker}, dir.path()).ok());
        QTRY_VERIFY(QFile::exists(marker));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("injected"))));
        // Starting a program that does not exist must come back as a failed result.
        QVERIFY(!supervisor.startHelper(dir.filePath(QStringLiteral("nothing")), {}, dir.path()).ok());
    }
};

// Provides a QCoreApplication without a GUI; the QTRY_ macros and spy waits rely on its event
// loop.
QTEST_GUILESS_MAIN(tst_ProcessHelperSupervisor)
#include "tst_ProcessHelperSupervisor.moc"
