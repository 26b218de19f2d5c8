/*
 * Tests RunLog, the day file of run messages, and the Messages hook that writes into it. Entries
 * are formatted one per CRLF line and parsed back. Entries added before open() reach the file once
 * it is opened. Reopening the same day's file appends to it, and the in-memory entries are capped
 * at sizeLimit. Messages::setLog and setResponder are set for one test and reset to nullptr
 * afterwards.
 */
#include "app/Messages.h"
#include "app/RunLog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class tst_RunLog : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void lineFormat_data();
    void lineFormat();
    void appendsAndFlushesAsItGoes();
    void sameDayRestartAppends();
    void sizeLimitDropsOldest();
    void messagesAreLogged();
};

void tst_RunLog::lineFormat_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("line");
    // The line shape is "[time]severity>title>description" followed by CRLF.
    QTest::newRow("plain") << "MainFrom" << "超声工作站启动！"
                           << "[2024-01-31 09:05:07]Information>MainFrom>超声工作站启动！\r\n";
    // A '>' inside the title is doubled ("a>b" becomes "a>>b") so parseLine can find the title's
    // end; a '>' in the description is left as is.
    QTest::newRow("title with >") << "a>b" << "x>y" << "[2024-01-31 09:05:07]Information>a>>b>x>y\r\n";
    // The CRLF inside the description becomes one space, keeping each entry on a single line.
    QTest::newRow("line break in description") << "t" << "one\r\ntwo" << "[2024-01-31 09:05:07]Information>t>one two\r\n";
}

void tst_RunLog::lineFormat()
{
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, line);
    const RunLog::Entry entry{"2024-01-31 09:05:07", "Information", title, description};
    QCOMPARE(RunLog::formatLine(entry), line);
    // Only title and severity are compared, because the line-break case does not give back the
    // original description.
    const std::optional<RunLog::Entry> parsed = RunLog::parseLine(line);
    QVERIFY(parsed.has_value());
    QCOMPARE(parsed->title, title);
    QCOMPARE(parsed->severity, QString("Information"));
}

void tst_RunLog::appendsAndFlushesAsItGoes()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("cslog");
    RunLog log;
    // Added before open(); the test expects it in the file once the file is opened.
    log.add("early", "before open");
    QVERIFY(log.open(folder, QDate(2024, 3, 5)));
    // The file name is "VUDE" followed by the ISO date and ".LOG" inside the given folder, which
    // open() creates.
    QCOMPARE(log.fileName(), QDir(folder).filePath("VUDE2024-03-05.LOG"));
    log.add("分辨率", "手工设定的分辨率:1000_700  ScreenDiaplayTag=0");
    // Without closing, the file already holds both entries.
    QFile file(log.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    QVERIFY2(text.contains("Information>early>before open\r\n"), qPrintable(text));
    QVERIFY(text.contains(">分辨率>手工设定的分辨率:1000_700  ScreenDiaplayTag=0\r\n"));
}

void tst_RunLog::sameDayRestartAppends()
{
    QTemporaryDir dir;
    {
        // The scope ends the first RunLog before the second opens the same day's file.
        RunLog first;
        QVERIFY(first.open(dir.path(), QDate(2024, 3, 5)));
        first.add("run", "one");
    }
    RunLog second;
    QVERIFY(second.open(dir.path(), QDate(2024, 3, 5)));
    second.add("run", "two");
    // entries() includes the line written by the earlier run, so the file was appended to, not
    // truncated.
    const QList<RunLog::Entry> entries = second.entries();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries.at(0).description, QString("one"));
    QCOMPARE(entries.at(1).description, QString("two"));
    QFile file(second.fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll().count("\r\n"), 2);
}

void tst_RunLog::sizeLimitDropsOldest()
{
    RunLog log;
    // Twelve entries of over a million characters each exceed the limit, so the oldest ones must
    // be dropped while the newest ("11") is kept.
    const QString big(1024 * 1024, QChar('x'));
    for (int i = 0; i < 12; ++i)
        log.add(QString::number(i), big);
    const QList<RunLog::Entry> entries = log.entries();
    QVERIFY(entries.size() < 12);
    QCOMPARE(entries.last().title, QString("11"));
    qint64 total = 0;
    for (const RunLog::Entry &entry : entries)
        total += entry.time.size() + entry.severity.size() + entry.title.size() + entry.description.size();
    QVERIFY(total <= RunLog::sizeLimit);
}

void tst_RunLog::messagesAreLogged()
{
    RunLog log;
    Messages::setLog(&log);
    QList<Messages::Request> asked;
    Messages::setResponder([&asked](const Messages::Request &request) {
        asked.append(request);
        // Answering No makes question() return false, and the request itself must carry No as its
        // default button.
        return Messages::No;
    });
    QVERIFY(!Messages::question("真的要退出吗?", "退出"));
    Messages::setResponder(nullptr);
    Messages::setLog(nullptr);
    QCOMPARE(asked.size(), 1);
    QCOMPARE(asked.first().defaultButton, Messages::No);
    QCOMPARE(log.entries().size(), 1);
    // The question's text becomes the entry's description, and its caption appears in the title.
    QCOMPARE(log.entries().first().description, QString("真的要退出吗?"));
    QVERIFY(log.entries().first().title.contains("退出"));
}

QTEST_GUILESS_MAIN(tst_RunLog)
#include "tst_RunLog.moc"
