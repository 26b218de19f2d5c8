// The FTP client against a local pyftpdlib server on a free port.
#include "integration/FtpClient.h"

#include "support/TestData.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace sd;
using sd::test::writeFile;
using sd::test::readFile;

namespace {



} // namespace

// The network tests share one pyftpdlib process that initTestCase starts and cleanupTestCase
// kills. They seed and inspect the server's files directly on disk under m_dir's ftproot folder,
// and that tree is shared by all test functions.
class tst_FtpClient : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void uploadThenDownload();
    void downloadResumesOnlyShorterFiles();
    void passwordFromNetrc_data();
    void passwordFromNetrc();
    void listedNames_data();
    void listedNames();
    void remoteFolder();

private:
    FtpAccount account() const;

    // Holds the server root ftproot as well as the local upload, download and netrc files.
    // QTemporaryDir deletes all of it when the test object is destroyed.
    QTemporaryDir m_dir;
    // The server runs with -w, so uploads are allowed. It has the single user sono with the
    // password that account() also uses.
    QProcess m_server;
    // This is the port chosen in initTestCase. It stays 0 when python3 is missing and the whole
    // case is skipped.
    quint16 m_port = 0;
};

void tst_FtpClient::initTestCase()
{
    // A QSKIP in initTestCase skips every test function of the class. A machine without python3
    // therefore skips the case instead of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        QSKIP("python3 missing");
    // Listening on port 0 makes the system pick a free port. The probe is closed at once so that
    // pyftpdlib can bind that same port.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    m_port = probe.serverPort();
    probe.close();
    // pyftpdlib's -d root must exist before the server starts. uploadThenDownload expects the
    // client to create ftproot/images and its subfolders itself.
    QDir().mkpath(m_dir.filePath(QStringLiteral("ftproot")));
    // -i binds to loopback and -p uses the chosen port. -w allows writing, -d sets the root, and
    // -u/-P define the one account. The password contains a space, which is why the netrc row
    // quotes it.
    m_server.start(QStringLiteral("python3"), {QStringLiteral("-m"), QStringLiteral("pyftpdlib"), QStringLiteral("-i"),
                                               QStringLiteral("127.0.0.1"), QStringLiteral("-p"), QString::number(m_port),
                                               QStringLiteral("-w"), QStringLiteral("-d"), m_dir.filePath(QStringLiteral("ftproot")),
                                               QStringLiteral("-u"), QStringLiteral("sono"), QStringLiteral("-P"),
                                               QStringLiteral("s3cret pw")});
    // waitForStarted only shows that the process is running, not that it accepts connections. The
    // polling loop below waits for the second.
    QVERIFY(m_server.waitForStarted());
    // The loop tries for at most 10 s. Each failed round spends up to 200 ms connecting and 100 ms
    // waiting, and qWait keeps the event loop running meanwhile.
    QDeadlineTimer deadline(10000);
    bool up = false;
    while (!up && !deadline.hasExpired()) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, m_port);
        up = socket.waitForConnected(200);
        if (!up)
            QTest::qWait(100);
    }
    // A process that never accepts a connection within the deadline skips the case instead of
    // failing it.
    if (!up)
        QSKIP("pyftpdlib did not start (python3-pyftpdlib missing?)");
}

void tst_FtpClient::cleanupTestCase()
{
    // pyftpdlib runs until it is stopped. waitForFinished collects the killed process before
    // QProcess is destroyed.
    m_server.kill();
    m_server.waitForFinished();
}

// This is the server's only user, with the password given directly in legacyPassword. The rootDir
// /images/ is put in front of folder paths by remoteFolder. Tests copy this account and change
// single fields.
FtpAccount tst_FtpClient::account() const
{
    FtpAccount account;
    account.host = QStringLiteral("127.0.0.1");
    account.port = m_port;
    account.user = QStringLiteral("sono");
    account.legacyPassword = QStringLiteral("s3cret pw");
    account.rootDir = QStringLiteral("/images/");
    return account;
}

// Round trip of a folder holding a 150000-byte file, a file with a non-ASCII name and a nested
// out/ subfolder. It is checked on the server's disk and again after a download into a new folder.
void tst_FtpClient::uploadThenDownload()
{
    const QString local = m_dir.filePath(QStringLiteral("up/cs/2024/1"));
    QVERIFY(writeFile(local + QStringLiteral("/c1.jpg"), QByteArray(150000, 'x')));
    QVERIFY(writeFile(local + QStringLiteral("/超声.jpg"), "named in Chinese"));
    QVERIFY(writeFile(local + QStringLiteral("/out/c1.jpg"), "out"));
    FtpClient client(account());
    // The trailing slash of /images/ and the leading slash of /cs/2024/1 join into one, giving
    // /images/cs/2024/1.
    const QString remote = client.remoteFolder(QStringLiteral("/cs/2024/1"));
    QCOMPARE(remote, QStringLiteral("/images/cs/2024/1"));
    const Status sent = client.uploadFolder(local, remote);
    // The error text is read only when the status failed. On success QVERIFY2 gets an empty
    // message.
    QVERIFY2(sent.ok(), sent.ok() ? "" : qPrintable(sent.error().logText()));
    // The upload is checked by reading pyftpdlib's root directly, so this part does not depend on
    // the client's download code.
    const QString stored = m_dir.filePath(QStringLiteral("ftproot/images/cs/2024/1"));
    QCOMPARE(readFile(stored + QStringLiteral("/c1.jpg")), QByteArray(150000, 'x'));
    QCOMPARE(readFile(stored + QStringLiteral("/超声.jpg")), QByteArray("named in Chinese"));
    // The out/c1.jpg file shows that uploadFolder descends into subfolders and keeps them apart
    // from the same name one level up.
    QCOMPARE(readFile(stored + QStringLiteral("/out/c1.jpg")), QByteArray("out"));

    // down/1 does not exist yet, so downloadFolder has to create it and its out/ subfolder.
    const QString down = m_dir.filePath(QStringLiteral("down/1"));
    const Status fetched = client.downloadFolder(remote, down);
    QVERIFY2(fetched.ok(), fetched.ok() ? "" : qPrintable(fetched.error().logText()));
    QCOMPARE(readFile(down + QStringLiteral("/c1.jpg")), QByteArray(150000, 'x'));
    QCOMPARE(readFile(down + QStringLiteral("/超声.jpg")), QByteArray("named in Chinese"));
    QCOMPARE(readFile(down + QStringLiteral("/out/c1.jpg")), QByteArray("out"));
}

// A local file shorter than the remote one ends up equal to it: the 10 local bytes are a prefix of
// the remote 16. Local files that are longer (16 vs 6 bytes), or the same length with different
// bytes, are left untouched.
void tst_FtpClient::downloadResumesOnlyShorterFiles()
{
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("ftproot/r/part.jpg")), "0123456789abcdef"));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("ftproot/r/longer.jpg")), "remote"));
    QVERIFY(writeFile(m_dir.filePath(QStringLiteral("ftproot/r/same.jpg")), "remote"));
    const QString down = m_dir.filePath(QStringLiteral("resume"));
    QVERIFY(writeFile(down + QStringLiteral("/part.jpg"), "0123456789")); // shorter: resumed
    QVERIFY(writeFile(down + QStringLiteral("/longer.jpg"), "local and longer"));
    QVERIFY(writeFile(down + QStringLiteral("/same.jpg"), "LOCAL!"));
    FtpAccount plain = account();
    // With root / the folder seeded at ftproot/r is the one the client reaches as /r.
    plain.rootDir = QStringLiteral("/");
    FtpClient client(plain);
    QVERIFY(client.downloadFolder(QStringLiteral("/r"), down).ok());
    QCOMPARE(readFile(down + QStringLiteral("/part.jpg")), QByteArray("0123456789abcdef"));
    QCOMPARE(readFile(down + QStringLiteral("/longer.jpg")), QByteArray("local and longer"));
    QCOMPARE(readFile(down + QStringLiteral("/same.jpg")), QByteArray("LOCAL!"));
}

void tst_FtpClient::passwordFromNetrc_data()
{
    QTest::addColumn<QString>("netrc");
    QTest::addColumn<bool>("ok");
    // The password is quoted because it contains a space. The owner-only permission named in the
    // row is set by the test through setPermissions.
    QTest::newRow("owner-only netrc with the password") << QStringLiteral("machine 127.0.0.1 login sono password \"s3cret pw\"\n") << true;
    QTest::newRow("wrong password") << QStringLiteral("machine 127.0.0.1 login sono password other\n") << false;
}

void tst_FtpClient::passwordFromNetrc()
{
    QFETCH(QString, netrc);
    QFETCH(bool, ok);
    // The file is named netrc-1 or netrc-0 from the row's bool, so the two rows do not overwrite
    // each other.
    const QString file = m_dir.filePath(QStringLiteral("netrc-") + QString::number(ok));
    QVERIFY(writeFile(file, netrc.toUtf8()));
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
    FtpAccount fromFile = account();
    // With legacyPassword cleared, the netrc file is the only place the password can come from.
    fromFile.legacyPassword.clear();
    fromFile.netrcFile = file;
    FtpClient client(fromFile);
    const Result<QList<FtpEntry>> listed = client.list(QStringLiteral("/"));
    QCOMPARE(listed.ok(), ok);
    // A rejected password is expected to come back as FtpNotConnected, not as an error code of its
    // own.
    if (!ok)
        QCOMPARE(listed.error().code, ErrorCode::FtpNotConnected); // the job is dropped as unconnected
}

// acceptsListedName is a static check on names taken from a server listing. Plain and non-ASCII
// names pass. "..", anything with a slash or backslash, control characters and the empty name are
// refused, so a listed name cannot point outside its folder.
void tst_FtpClient::listedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("plain") << QStringLiteral("c1.jpg") << true;
    QTest::newRow("Chinese") << QStringLiteral("超声.jpg") << true;
    QTest::newRow("dot-dot") << QStringLiteral("..") << false;
    QTest::newRow("slash") << QStringLiteral("../../etc/x") << false;
    QTest::newRow("backslash") << QStringLiteral("..\\x") << false;
    QTest::newRow("control character") << QStringLiteral("a\nb") << false;
    QTest::newRow("empty") << QString() << false;
}

void tst_FtpClient::listedNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(FtpClient::acceptsListedName(name), accepted);
}

// Backslashes count as separators and the doubled slash of the root collapses. /pacs// with
// \cs\2024\1 gives /pacs/cs/2024/1.
void tst_FtpClient::remoteFolder()
{
    FtpAccount doubled = account();
    doubled.rootDir = QStringLiteral("/pacs//");
    QCOMPARE(FtpClient(doubled).remoteFolder(QStringLiteral("\\cs\\2024\\1")), QStringLiteral("/pacs/cs/2024/1"));
}

QTEST_GUILESS_MAIN(tst_FtpClient)
#include "tst_FtpClient.moc"
