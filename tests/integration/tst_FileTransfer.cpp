// What the station sends for its occasions, read by a loopback listener standing in for
// the companion; the billing items come from `v_patient_ItemStatus` on both back ends.
#include "app/SqlStatement.h"
#include "integration/FileTransfer.h"
#include "integration/FileTransferLink.h"
#include "records/CurrentExamination.h"
#include "support/CommandListener.h"
#include "support/DatabaseFixture.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace sd;
using namespace sd::test;

namespace {

using Listener = sd::test::CommandListener;

// Inserts one billing row with study id "sq1", patient "p1", department "d01" and database "his",
// all through bound parameters. The WB commands expected below show these values upper-cased. The
// caller checks the returned status.
Status addItem(DbConnection &connection, const QString &accnu, const QString &itemId, const QString &source,
               const QString &doctor = QStringLiteral("gh7"))
{
    SqlStatement insert(connection, QStringLiteral("addItem"),
                        QStringLiteral("INSERT INTO v_patient_ItemStatus (studyid, Itemid, accnu, Ris_PatientId, patientsource, "
                                       "deptcode, DocGH, iDBName) VALUES (:studyid, :itemid, :accnu, :pid, :source, :dept, :doc, :db)"));
    insert.bindText(QStringLiteral("studyid"), QStringLiteral("sq1")).bindText(QStringLiteral("itemid"), itemId)
        .bindText(QStringLiteral("accnu"), accnu).bindText(QStringLiteral("pid"), QStringLiteral("p1"))
        .bindText(QStringLiteral("source"), source).bindText(QStringLiteral("dept"), QStringLiteral("d01"))
        .bindText(QStringLiteral("doc"), doctor).bindText(QStringLiteral("db"), QStringLiteral("his"));
    return insert.exec();
}

} // namespace

class tst_FileTransfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each row comes from DatabaseFixture::addBackendRows, so the test runs once per database back
    // end.
    void printSendsStatusThenUploads_data() { DatabaseFixture::addBackendRows(); }
    void printSendsStatusThenUploads();
    void itemStatusIsBound_data() { DatabaseFixture::addBackendRows(); }
    void itemStatusIsBound();
    void savedUploadsWithoutFtp();
    void downloadBySubPath();
};

// Of the four rows, only the CS001 rows whose fields can be sent become status commands. Those
// come before the folder commands in what printUploads returns.
void tst_FileTransfer::printSendsStatusThenUploads()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(addItem(fixture.connection(), QStringLiteral("CS001"), QStringLiteral("it1"), QStringLiteral("住院")).ok());
    QVERIFY(addItem(fixture.connection(), QStringLiteral("CS001"), QStringLiteral("it2"), QStringLiteral("门诊")).ok());
    // A caret in the doctor code would start a new field, so only this row is refused; the other
    // CS001 rows are still sent.
    QVERIFY(addItem(fixture.connection(), QStringLiteral("CS001"), QStringLiteral("it3"), QStringLiteral("门诊"),
                    QStringLiteral("a^b")).ok()); // would cut the command: refused alone
    // This row belongs to another accession number, so it must not show up among the sent
    // commands.
    QVERIFY(addItem(fixture.connection(), QStringLiteral("CS002"), QStringLiteral("it9"), QStringLiteral("门诊")).ok());

    Listener listener;
    const QString root = fixture.folder();
    FileTransferLink link({QStringLiteral("127.0.0.1"), listener.port(), root + QStringLiteral("/outbox"), 200}, nullptr);
    link.start();
    // Waiting for the connection lets the commands go out at once; an unstarted link only queues
    // them (see itemStatusIsBound).
    QTRY_VERIFY(link.isConnected());
    FileTransfer::Config config;
    config.roots.localImagePath = root + QStringLiteral("/img");
    config.roots.serverImagePath = root + QStringLiteral("/srvimg");
    config.roots.localVideoPath = root + QStringLiteral("/vid");
    config.roots.serverVideoPath = root + QStringLiteral("/srvvid");
    config.useFtp = true;
    FileTransfer transfer(config, link, &fixture.connection(), nullptr);
    CurrentExamination examination;
    // The 9 given here is the id that appears as "<9>" in the UP commands.
    examination.show(9, QStringLiteral("CS001"), QString());
    // The server folders in the UP commands are each server root joined with this sub-path,
    // written with slashes. For example, "\cs\2024\1" under root/srvimg becomes
    // root/srvimg/cs/2024/1. The FU command carries the same sub-path as "/cs/2024/1".
    examination.setFolders(QStringLiteral("\\cs\\2024\\1"), root + QStringLiteral("/img/cs/2024/1"), QStringLiteral("\\cs\\2024\\1"),
                           root + QStringLiteral("/vid/cs/2024/1"));
    transfer.setExamination(&examination);
    QSignalSpy refused(&transfer, &FileTransfer::refused);

    const QStringList sent = transfer.printUploads();
    // 门诊 maps to SQDTYPE M and 住院 to Z. After the two status lines come the image UP, the video UP
    // and the image FTP upload, because useFtp is set.
    const QStringList expected{
        QStringLiteral("WB^FUNTAG:1^SQDTYPE:M^PATIENTID:P1^SQDID:SQ1^ITEMID:IT2^SQDSTATUS:1^DEPTCODE:D01^DOCCODE:GH7^UACCNU:CS001^IDBNAME:HIS"),
        QStringLiteral("WB^FUNTAG:1^SQDTYPE:Z^PATIENTID:P1^SQDID:SQ1^ITEMID:IT1^SQDSTATUS:1^DEPTCODE:D01^DOCCODE:GH7^UACCNU:CS001^IDBNAME:HIS"),
        QStringLiteral("UP^<9>") + root + QStringLiteral("/img/cs/2024/1|") + root + QStringLiteral("/srvimg/cs/2024/1"),
        QStringLiteral("UP^<9>") + root + QStringLiteral("/vid/cs/2024/1|") + root + QStringLiteral("/srvvid/cs/2024/1"),
        QStringLiteral("FU^") + root + QStringLiteral("/img/cs/2024/1|/cs/2024/1")};
    // Rows come in no promised order: the status lines are compared as a set.
    QStringList sortedSent = sent;
    // Only the first two entries are sorted; the order of the three folder commands is still
    // checked as sent.
    std::sort(sortedSent.begin(), sortedSent.begin() + 2);
    QCOMPARE(sortedSent, expected);
    // The refused signal fires once, for the row with the caret.
    QCOMPARE(refused.size(), 1);
    // The listener must receive exactly the returned list, in the same order.
    QTRY_COMPARE(listener.commands(), sent);
}

void tst_FileTransfer::itemStatusIsBound()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QVERIFY(addItem(fixture.connection(), QStringLiteral("CS001"), QStringLiteral("it1"), QStringLiteral("体检")).ok());
    QVERIFY(addItem(fixture.connection(), QStringLiteral("CS001"), QStringLiteral("it2"), QStringLiteral("门诊")).ok());
    Listener listener;
    FileTransferLink link({QStringLiteral("127.0.0.1"), listener.port(), fixture.folder() + QStringLiteral("/outbox"), 200}, nullptr);
    FileTransfer transfer({}, link, &fixture.connection(), nullptr);
    // The quote-and-OR text is bound as a value, so it matches no row. The call still succeeds and
    // returns an empty list instead of every row.
    const Result<QStringList> injected = transfer.sendItemStatus(QStringLiteral("x' OR '1'='1"), QStringLiteral("1"));
    QVERIFY(injected.ok());
    QVERIFY(injected.value().isEmpty());
    // Passing an item id narrows the query to that one row. The 体检 source gives SQDTYPE Z, the
    // same as 住院, and the status argument "0" is sent as SQDSTATUS:0.
    const Result<QStringList> one = transfer.sendItemStatus(QStringLiteral("CS001"), QStringLiteral("0"), QStringLiteral("it1"));
    QVERIFY(one.ok());
    QCOMPARE(one.value().size(), 1);
    QVERIFY(one.value().first().contains(QStringLiteral("SQDTYPE:Z^")));
    QVERIFY(one.value().first().contains(QStringLiteral("SQDSTATUS:0^")));
    QCOMPARE(link.waiting(), 1); // the link was never started: kept for later
}

// Runs with no database connection and with no video roots or video folder.
void tst_FileTransfer::savedUploadsWithoutFtp()
{
    QTemporaryDir dir;
    Listener listener;
    FileTransferLink link({QStringLiteral("127.0.0.1"), listener.port(), dir.filePath(QStringLiteral("outbox")), 200}, nullptr);
    FileTransfer::Config config;
    config.roots.localImagePath = dir.filePath(QStringLiteral("img"));
    config.roots.serverImagePath = dir.filePath(QStringLiteral("srv"));
    config.useFtp = true;
    FileTransfer transfer(config, link, nullptr, nullptr);
    CurrentExamination examination;
    examination.show(3, QStringLiteral("CS3"), QString());
    examination.setFolders(QStringLiteral("\\cs\\3"), dir.filePath(QStringLiteral("img/cs/3")), QStringLiteral("\\cs\\3"), QString());
    transfer.setExamination(&examination);
    // Recordings without roots: images only; a save sends no FTP upload.
    QCOMPARE(transfer.savedUploads(3), QStringList{QStringLiteral("UP^<3>") + dir.filePath(QStringLiteral("img/cs/3")) + QLatin1Char('|')
                                                   + dir.filePath(QStringLiteral("srv/cs/3"))});
    // savedUploads returns something only for the id of the examination being shown (3 here).
    QVERIFY(transfer.savedUploads(4).isEmpty()); // not the shown record
    // A sub-path that would leave the root is refused.
    QVERIFY(!transfer.uploadImageSubPath(0, QStringLiteral("\\..\\etc")).ok());
}

// Only the image roots are set, and FTP is not enabled.
void tst_FileTransfer::downloadBySubPath()
{
    QTemporaryDir dir;
    Listener listener;
    FileTransferLink link({QStringLiteral("127.0.0.1"), listener.port(), dir.filePath(QStringLiteral("outbox")), 200}, nullptr);
    link.start();
    QTRY_VERIFY(link.isConnected());
    FileTransfer::Config config;
    config.roots.localImagePath = dir.filePath(QStringLiteral("img"));
    config.roots.serverImagePath = dir.filePath(QStringLiteral("srv"));
    FileTransfer transfer(config, link, nullptr, nullptr);
    QVERIFY(transfer.downloadImageSubPath(QStringLiteral("\\cs\\2024\\7")).ok());
    // Server first, then local: the companion copies down.
    QTRY_COMPARE(listener.commands(), QStringList{QStringLiteral("DW^") + dir.filePath(QStringLiteral("srv/cs/2024/7")) + QLatin1Char('|')
                                                  + dir.filePath(QStringLiteral("img/cs/2024/7"))});
    // A sub-path with ".." is refused, and so is an empty one.
    QVERIFY(!transfer.downloadImageSubPath(QStringLiteral("\\..\\etc")).ok());
    QVERIFY(!transfer.downloadImageSubPath(QString()).ok());
}

QTEST_GUILESS_MAIN(tst_FileTransfer)
#include "tst_FileTransfer.moc"
