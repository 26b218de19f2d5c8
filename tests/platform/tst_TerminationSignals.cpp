/*
 * Tests TerminationSignals, which turns SIGTERM, SIGHUP and SIGINT into its received signal
 * carrying the signal number, delivered where the event loop runs. Only one instance can be active
 * at a time.
 */
#include "platform/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>

using namespace sd;

class tst_TerminationSignals : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void signalArrivesOnTheGuiThread_data()
    {
        QTest::addColumn<int>("signalNumber");
        // Before: each of these ended the station at once, without its exit steps.
        QTest::newRow("SIGTERM (shutdown, kill)") << int(SIGTERM);
        QTest::newRow("SIGHUP (session gone)") << int(SIGHUP);
        QTest::newRow("SIGINT") << int(SIGINT);
    }

    void signalArrivesOnTheGuiThread()
    {
        QFETCH(int, signalNumber);
        TerminationSignals signalsWatch;
        QVERIFY(signalsWatch.isActive());
        QSignalSpy received(&signalsWatch, &TerminationSignals::received);
        // raise delivers the signal to this process at once; a zero return means it was sent.
        QCOMPARE(::raise(signalNumber), 0);
        // Waiting on the spy runs the event loop, through which received is expected to arrive
        // once.
        QVERIFY(received.wait(2000));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toInt(), signalNumber);
    }

    void oneWatcherAtATime()
    {
        TerminationSignals first;
        TerminationSignals second;
        QVERIFY(first.isActive());
        // The second watcher must stay inactive while the first exists.
        QVERIFY(!second.isActive());
    }
};

QTEST_GUILESS_MAIN(tst_TerminationSignals)
#include "tst_TerminationSignals.moc"
