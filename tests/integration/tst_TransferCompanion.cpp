// The station's link and the companion program against each other on loopback.
#include "integration/FileTransferCommand.h"

#include "support/TestData.h"
#include "integration/FileTransferLink.h"
#include "integration/FolderCopy.h"
#include "integration/TransferService.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>

#include <unistd.h>

using namespace sd;
using sd::test::writeFile;

namespace {


// Relative path -> content of every file below folder (temporaries included).
QMap<QString, QByteArray> contents(const QString &folder)
{
    // Keys are paths relative to folder, such as "out/c1.jpg", so a local and a server tree
    // compare equal only when they hold the same names with the same bytes; a file that cannot be
    // opened is simply left out of the map.
    QMap<QString, QByteArray> files;
    // QDir::Hidden lets dot-named files count, and Subdirectories walks the whole tree.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

// Listening on port 0 lets the system pick an unused loopback port; the probe closes when it
// leaves scope, so that number is free again for the companion or a link.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// One run of sonodesk-imgsr.
class Companion
{
public:
    // Starts the process at once with two roots, root/local and root/server, a journal under root
    // and the given port; paceMilliseconds goes through as --pace-ms, and the interrupted-copy
    // test passes 20 so that a copy stays in progress long enough to be caught.
    Companion(const QString &root, quint16 port, int paceMilliseconds = 0)
    {
        m_process.setProgram(QStringLiteral(SONODESK_IMGSR));
        m_process.setArguments({QStringLiteral("--root"), root + QStringLiteral("/local"), QStringLiteral("--root"),
                                root + QStringLiteral("/server"), QStringLiteral("--journal"), root + QStringLiteral("/journal"),
                                QStringLiteral("--port"), QString::number(port), QStringLiteral("--pace-ms"),
                                QString::number(paceMilliseconds)});
        // Standard output and standard error are kept apart because waitLog reads only standard
        // error.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start();
    }
    // Killing the process on destruction frees the port when the object leaves scope, so a later
    // companion in the same test can listen on it.
    ~Companion()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    bool waitListening()
    {
        return waitLog(QStringLiteral("listening on"));
    }
    // Polls standard error in 50 ms steps until text appears or the deadline passes; m_log keeps
    // everything read so far, so a later wait also matches lines that arrived during an earlier
    // one.
    bool waitLog(const QString &text, int milliseconds = 10000)
    {
        QDeadlineTimer deadline(milliseconds);
        while (!m_log.contains(text) && !deadline.hasExpired()) {
            m_process.waitForReadyRead(50);
            m_log += QString::fromUtf8(m_process.readAllStandardError());
        }
        return m_log.contains(text);
    }
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished();
    }
    const QString &log() const { return m_log; }

private:
    QProcess m_process;
    // Standard error of this run accumulated by waitLog.
    QString m_log;
};

} // namespace

class tst_TransferCompanion : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void uploadLeavesAnIdenticalCopy();
    void commandsWaitWhileTheLinkIsDown();
    void killedMidCopyFinishesAfterRestart();
    void downloadKeepsLocalFiles();
    void refusedPaths_data();
    void refusedPaths();
    void blankCommandIsRefused();
    void otherUsersAreRefused_data();
    void otherUsersAreRefused();

private:
    QString m_root;
};

// Uploads a study folder holding a nested out folder and a 200000-byte picture, then rewrites two
// pictures and uploads again to check that changed files replace the server's copies.
void tst_TransferCompanion::uploadLeavesAnIdenticalCopy()
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("local/cs/2024/03/05/1"));
    const QString server = dir.filePath(QStringLiteral("server/cs/2024/03/05/1"));
    QVERIFY(writeFile(local + QStringLiteral("/c1.jpg"), QByteArray(200000, 'a')));
    QVERIFY(writeFile(local + QStringLiteral("/rpt1.jpg"), "first report picture"));
    QVERIFY(writeFile(local + QStringLiteral("/PrtFmt.jpg"), "first print"));
    QVERIFY(writeFile(local + QStringLiteral("/out/c1.jpg"), "for pacs"));
    const quint16 port = freePort();
    Companion companion(dir.path(), port);
    QVERIFY(companion.waitListening());

    FileTransferLink link({QStringLiteral("127.0.0.1"), port, dir.filePath(QStringLiteral("outbox")), 200}, nullptr);
    link.start();
    QTRY_VERIFY(link.isConnected());
    link.send(FileTransferCommand::upload(42, local, server).value());
    // The server tree must end with the same relative names and bytes as the local one, out/c1.jpg
    // included.
    QTRY_COMPARE_WITH_TIMEOUT(contents(server), contents(local), 10000);

    // Saved again and printed again: the rewritten pictures replace the server's.
    QTest::qWait(1100); // a later modification time
    QVERIFY(writeFile(local + QStringLiteral("/rpt1.jpg"), "second report picture"));
    QVERIFY(writeFile(local + QStringLiteral("/PrtFmt.jpg"), "later print")); // same size as before
    link.send(FileTransferCommand::upload(42, local, server).value());
    // "first print" and "later print" are both 11 bytes, so this passes only if the change is
    // detected by something other than size; this file is checked on its own before the whole tree
    // is compared.
    QTRY_COMPARE_WITH_TIMEOUT(contents(server).value(QStringLiteral("PrtFmt.jpg")), QByteArray("later print"), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(contents(server), contents(local), 10000);
}

// Commands given while nothing listens must stay queued in the link and be delivered once a
// companion appears on the port.
void tst_TransferCompanion::commandsWaitWhileTheLinkIsDown()
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("local/a"));
    const QString server = dir.filePath(QStringLiteral("server/a"));
    QVERIFY(writeFile(local + QStringLiteral("/1.jpg"), "one"));
    const quint16 port = freePort();
    FileTransferLink link({QStringLiteral("127.0.0.1"), port, dir.filePath(QStringLiteral("outbox")), 100}, nullptr);
    QSignalSpy failed(&link, &FileTransferLink::connectFailed);
    QSignalSpy restart(&link, &FileTransferLink::serviceRestartDue);
    link.start();
    link.send(FileTransferCommand::upload(1, local, server).value());
    link.send(FileTransferCommand::test());
    // Both commands are queued because no connection exists yet.
    QCOMPARE(link.waiting(), 2);
    QTest::qWait(700); // several reconnect attempts
    QVERIFY(restart.size() >= 2);  // each refusal asks for the service
    QCOMPARE(failed.size(), 1);    // the failure is told once per outage

    // The companion starts on the port the link has been retrying; the queued upload is then
    // carried out and the queue drains to 0.
    Companion companion(dir.path(), port);
    QVERIFY(companion.waitListening());
    QTRY_VERIFY_WITH_TIMEOUT(link.isConnected(), 5000);
    QTRY_COMPARE_WITH_TIMEOUT(contents(server), contents(local), 10000);
    QTRY_COMPARE(link.waiting(), 0);
}

// Interrupts a paced upload while the large picture is still being written under its temporary
// name, then checks that a fresh companion completes it from its journal.
void tst_TransferCompanion::killedMidCopyFinishesAfterRestart()
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("local/big"));
    const QString server = dir.filePath(QStringLiteral("server/big"));
    QByteArray picture(4 * 1024 * 1024, Qt::Uninitialized);
    // 7 is odd, so i * 7 taken as a char runs through all 256 byte values every 256 positions
    // instead of repeating one byte.
    for (qsizetype i = 0; i < picture.size(); ++i)
        picture[i] = char(i * 7);
    QVERIFY(writeFile(local + QStringLiteral("/a.jpg"), picture));
    QVERIFY(writeFile(local + QStringLiteral("/b.jpg"), "small"));
    const quint16 port = freePort();
    {
        // A 20 ms pace keeps the 4 MiB copy running long enough to be caught part way.
        Companion slow(dir.path(), port, 20);
        QVERIFY(slow.waitListening());
        FileTransferLink link({QStringLiteral("127.0.0.1"), port, dir.filePath(QStringLiteral("outbox")), 200}, nullptr);
        link.start();
        QTRY_VERIFY(link.isConnected());
        link.send(FileTransferCommand::upload(5, local, server).value());
        const QString temporary = server + QLatin1Char('/') + FolderCopy::temporaryName(QStringLiteral("a.jpg"));
        // A non-empty temporary file shows that the copy has begun and has not yet been given its
        // final name.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(temporary).size() > 0, 10000);
        slow.kill();
        link.stop();
        // Nothing half-written under its own name.
        QVERIFY(!QFileInfo::exists(server + QStringLiteral("/a.jpg")));
    }
    // Started again, it finishes from its journal; the command is not sent again.
    Companion again(dir.path(), port);
    QVERIFY(again.waitListening());
    // The restarted companion must report the journalled command on its own, with no link
    // connected to send it.
    QVERIFY(again.waitLog(QStringLiteral("finishing 1 journalled command")));
    QTRY_COMPARE_WITH_TIMEOUT(contents(server), contents(local), 10000);
    // An empty journal folder shows that the finished command's entry was removed.
    QTRY_VERIFY(QDir(dir.filePath(QStringLiteral("journal"))).isEmpty());
}

// Downloads into a folder that already has files: the server-only a.jpg and sub/x.jpg arrive, the
// local b.jpg keeps its own content, and the local-only c.jpg is not removed.
void tst_TransferCompanion::downloadKeepsLocalFiles()
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("local/d"));
    const QString server = dir.filePath(QStringLiteral("server/d"));
    QVERIFY(writeFile(server + QStringLiteral("/a.jpg"), "server a"));
    QVERIFY(writeFile(server + QStringLiteral("/sub/x.jpg"), "server x"));
    QVERIFY(writeFile(server + QStringLiteral("/b.jpg"), "server b, newer"));
    QVERIFY(writeFile(local + QStringLiteral("/b.jpg"), "local b"));
    QVERIFY(writeFile(local + QStringLiteral("/c.jpg"), "local c"));
    const quint16 port = freePort();
    Companion companion(dir.path(), port);
    QVERIFY(companion.waitListening());
    FileTransferLink link({QStringLiteral("127.0.0.1"), port, dir.filePath(QStringLiteral("outbox")), 200}, nullptr);
    link.start();
    QTRY_VERIFY(link.isConnected());
    link.send(FileTransferCommand::download(server, local).value());
    // Four files means a.jpg, sub/x.jpg, b.jpg and c.jpg; waiting on the count lets the copy
    // finish before the contents are compared.
    QTRY_COMPARE_WITH_TIMEOUT(contents(local).size(), 4, 10000);
    const QMap<QString, QByteArray> files = contents(local);
    QCOMPARE(files.value(QStringLiteral("a.jpg")), QByteArray("server a"));
    QCOMPARE(files.value(QStringLiteral("sub/x.jpg")), QByteArray("server x"));
    QCOMPARE(files.value(QStringLiteral("b.jpg")), QByteArray("local b"));
    QCOMPARE(files.value(QStringLiteral("c.jpg")), QByteArray("local c"));
}

void tst_TransferCompanion::refusedPaths_data()
{
    // Rows are raw command text with two paths joined by |, while the companion's roots are
    // @/local and @/server.
    QTest::addColumn<QString>("command"); // "@" is the temporary folder
    QTest::newRow("server folder outside the roots") << QStringLiteral("UP^<1>@/local/r|@/elsewhere/r");
    // The path starts under @/server but resolves to @/elsewhere, so this row passes only if ".."
    // is resolved before the roots are checked.
    QTest::newRow("dot-dot out of a root") << QStringLiteral("UP^<1>@/local/r|@/server/../elsewhere/r");
    QTest::newRow("download into a folder outside") << QStringLiteral("DW^@/server/r|@/elsewhere/r");
}

void tst_TransferCompanion::refusedPaths()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("local/r/1.jpg")), "one"));
    QVERIFY(writeFile(dir.filePath(QStringLiteral("server/r/1.jpg")), "one"));
    const quint16 port = freePort();
    Companion companion(dir.path(), port);
    QVERIFY(companion.waitListening());
    FileTransferLink link({QStringLiteral("127.0.0.1"), port, dir.filePath(QStringLiteral("outbox")), 200}, nullptr);
    link.start();
    QTRY_VERIFY(link.isConnected());
    // replace edits the fetched string in place, swapping every @ for the temporary folder;
    // sendText only reports that the text was accepted, so the refusal is read from the
    // companion's log.
    QVERIFY(link.sendText(command.replace(QLatin1Char('@'), dir.path())).ok());
    QVERIFY(companion.waitLog(QStringLiteral("TransferPathRefused")));
    // Nothing may appear outside the roots, not even an empty folder.
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("elsewhere"))));
}

// No companion is started: blank text, whether empty or only spaces, fails inside sendText, and
// nothing is queued.
void tst_TransferCompanion::blankCommandIsRefused()
{
    QTemporaryDir dir;
    FileTransferLink link({QStringLiteral("127.0.0.1"), freePort(), dir.filePath(QStringLiteral("outbox")), 200}, nullptr);
    for (const QString &blank : {QString(), QStringLiteral("   ")}) {
        const Status sent = link.sendText(blank);
        QVERIFY(!sent.ok());
        QCOMPARE(sent.error().detail, QStringLiteral("发送内容为空，抛弃！"));
    }
    QCOMPARE(link.waiting(), 0);
}

void tst_TransferCompanion::otherUsersAreRefused_data()
{
    QTest::addColumn<bool>("sameUser");
    QTest::newRow("a process of our user is served") << true;
    QTest::newRow("a process of another user is refused") << false;
}

// Runs the service inside the test process with a raw socket as client, so the allowed user id can
// be changed.
void tst_TransferCompanion::otherUsersAreRefused()
{
    QFETCH(bool, sameUser);
    QTemporaryDir dir;
    QVERIFY(writeFile(dir.filePath(QStringLiteral("local/u/1.jpg")), "one"));
    TransferService::Config config;
    // Port 0 lets the service pick a free port, which is read back with service.port().
    config.port = 0;
    config.roots.add(dir.filePath(QStringLiteral("local")));
    config.roots.add(dir.filePath(QStringLiteral("server")));
    config.journalFolder = dir.filePath(QStringLiteral("journal"));
    QStringList lines;
    // Keeps every logged text so that the refusal message can be checked afterwards.
    config.log = [&lines](const QString &, const QString &text) { lines.append(text); };
    TransferService service(config);
    if (!sameUser)
        service.setAllowedUid(::getuid() + 1);
    QVERIFY(service.start());
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, service.port());
    QVERIFY(socket.waitForConnected(5000));
    // encoded() gives the command's wire text, written to the socket as is.
    socket.write(FileTransferCommand::upload(1, dir.filePath(QStringLiteral("local/u")), dir.filePath(QStringLiteral("server/u")))
                     .value()
                     .encoded());
    socket.flush();
    if (sameUser) {
        QTRY_VERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("server/u/1.jpg"))));
    } else {
        // The service drops the connection; the extra 200 ms gives any copy that might have
        // started time to show before server/u is checked.
        QTRY_VERIFY(socket.state() == QAbstractSocket::UnconnectedState);
        QTest::qWait(200);
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("server/u"))));
        QVERIFY(lines.join(QLatin1Char('\n')).contains(QStringLiteral("not a process of this user")));
    }
}

QTEST_GUILESS_MAIN(tst_TransferCompanion)
#include "tst_TransferCompanion.moc"
