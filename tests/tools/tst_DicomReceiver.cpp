/*
 * Runs the DICOM receiver program end to end and checks `DicomUid::isValid` on its own. Each
 * receive row builds a station folder with config.xml, a database link file and a ServerImagePath
 * row pointing at a local image root. It then turns a generated JPEG into a DICOM object with
 * img2dcm, decompressing it with dcmdjpeg for some rows. The receiver is started on a free
 * loopback port and storescu sends it the object. The result is judged from the ReceivedImg table,
 * the files under the image root and the decoded rendering, while initTestCase fails the whole run
 * when any of the three tools is not on PATH.
 */
#include "DicomUid.h"
#include "app/ReceivedImageRepository.h"
#include "app/SqlStatement.h"
#include "capture/JpegCodec.h"
#include "support/DatabaseFixture.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// The receiver's own AE title, written into config.xml; rows that call any other title expect the
// association to be refused.
const QString aeTitle = QStringLiteral("SONOTEST");
// Work room name written into config.xml; it is the filter for the repository's today query and
// must come back as workRoomName.
const QString room = QStringLiteral("超声二室");

quint16 freePort()
{
    // Listening on port 0 lets the system pick an unused loopback port; the probe is destroyed on
    // return, which frees that port for the receiver to bind.
    QTcpServer probe;
    // Returns 0 when nothing could be bound, and callers treat 0 as failure.
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

// A 768x576 picture with something to see, as a JPEG file.
bool writeJpeg(const QString &path)
{
    // 768x576 is the size the decoded rendering is later compared with; the circle is centred at
    // (384, 284) with radius 184, so it covers the centre pixel (384, 288) while the corner (10,
    // 10) stays black.
    QImage picture(768, 576, QImage::Format_RGB888);
    picture.fill(Qt::black);
    QPainter painter(&picture);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRect(200, 100, 368, 368));
    painter.end();
    const Result<QByteArray> jpeg = JpegCodec::encode(picture);
    QFile file(path);
    // True only when encoding succeeded and every byte of the JPEG reached the file.
    return jpeg.ok() && file.open(QIODevice::WriteOnly) && file.write(jpeg.value()) == jpeg.value().size();
}

// Runs one of DCMTK's programs; its exit code (-1 when it could not run).
int runTool(const QString &program, const QStringList &arguments, QString *output = nullptr)
{
    QProcess process;
    // Merged channels put stderr into output too, so failure messages show whatever the tool
    // printed.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    // A tool still running after 60 s counts as failed with -1, and output is left untouched.
    if (!process.waitForFinished(60000))
        return -1;
    if (output)
        *output = QString::fromLocal8Bit(process.readAll());
    // A crash also gives -1, so it can never be mistaken for a successful exit code 0.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int rowCount(DbConnection &connection)
{
    SqlStatement count(connection, QStringLiteral("count"), QStringLiteral("SELECT COUNT(*) AS n FROM ReceivedImg"));
    // -1 when the query fails or yields no row, so it never equals the expected 0 or 1.
    if (!count.exec().ok() || !count.next())
        return -1;
    return count.integer(QStringLiteral("n"));
}

QStringList filesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(it.next());
    // Sorted so comparisons with an expected list don't depend on directory iteration order.
    files.sort();
    return files;
}

} // namespace

// sonodesk-dicomrecv on loopback, sent to by DCMTK's storescu with objects img2dcm makes
// at test time, on both back ends.
class tst_DicomReceiver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void uids_data();
    void uids();
    void receive_data();
    void receive();

private:
    // Full paths found by initTestCase; each one is empty when its tool is not on PATH.
    QString m_img2dcm;
    QString m_storescu;
    QString m_dcmdjpeg;
};

void tst_DicomReceiver::initTestCase()
{
    m_img2dcm = QStandardPaths::findExecutable(QStringLiteral("img2dcm"));
    m_storescu = QStandardPaths::findExecutable(QStringLiteral("storescu"));
    m_dcmdjpeg = QStandardPaths::findExecutable(QStringLiteral("dcmdjpeg"));
    QVERIFY2(!m_img2dcm.isEmpty() && !m_storescu.isEmpty() && !m_dcmdjpeg.isEmpty(), "DCMTK's tools (package dcmtk) are missing");
}

void tst_DicomReceiver::uids_data()
{
    QTest::addColumn<QString>("uid");
    QTest::addColumn<bool>("valid");
    QTest::newRow("ordinary") << QStringLiteral("1.2.840.10008.5.1.4.1.1.7") << true;
    QTest::newRow("one component") << QStringLiteral("1") << true;
    // "1." plus 62 digits is exactly 64 characters and is accepted; one more digit makes 65 and is
    // rejected.
    QTest::newRow("64 characters") << QStringLiteral("1.") + QString(62, QLatin1Char('2')) << true;
    QTest::newRow("65 characters") << QStringLiteral("1.") + QString(63, QLatin1Char('2')) << false;
    QTest::newRow("empty") << QString() << false;
    // Accepted UIDs become folder and file names under the image root, as receive() checks, so
    // slashes and dot runs must be rejected.
    QTest::newRow("parent folder") << QStringLiteral("1.2/../../etc") << false;
    QTest::newRow("only dots") << QStringLiteral("..") << false;
    QTest::newRow("leading dot") << QStringLiteral(".1.2") << false;
    QTest::newRow("trailing dot") << QStringLiteral("1.2.") << false;
    QTest::newRow("doubled dot") << QStringLiteral("1..2") << false;
    QTest::newRow("letters") << QStringLiteral("1.2.abc") << false;
    QTest::newRow("patient name") << QStringLiteral("Zhang^San") << false;
    QTest::newRow("backslash") << QStringLiteral("1\\2") << false;
    QTest::newRow("space") << QStringLiteral("1.2 3") << false;
}

void tst_DicomReceiver::uids()
{
    QFETCH(QString, uid);
    QFETCH(bool, valid);
    QCOMPARE(DicomUid::isValid(uid), valid);
}

void tst_DicomReceiver::receive_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("calledAe");
    QTest::addColumn<QStringList>("keys"); // img2dcm -k
    // uncompressed runs the object through dcmdjpeg before sending; stored expects one row and two
    // files, otherwise nothing at all.
    QTest::addColumn<bool>("uncompressed");
    QTest::addColumn<bool>("stored");
    const QStringList patient{QStringLiteral("PatientName=Zhang^San"), QStringLiteral("PatientID=P001"),
                              QStringLiteral("PatientSex=M")};
    // Every case is repeated for each name DatabaseFixture::backends() returns; the backend column
    // is not fetched in receive() itself.
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/jpeg object stored", qPrintable(backend)) << backend << aeTitle << patient << false << true;
        QTest::addRow("%s/uncompressed object stored", qPrintable(backend)) << backend << aeTitle << patient << true << true;
        QTest::addRow("%s/wrong called AE refused", qPrintable(backend)) << backend << QStringLiteral("OTHER") << patient << false
                                                                          << false;
        // An instance UID carrying "/../" must be refused, and the row then checks that no
        // escaped.dcm appears beside the station or the database folder.
        QTest::addRow("%s/instance UID with a path refused", qPrintable(backend))
            << backend << aeTitle << patient + QStringList{QStringLiteral("SOPInstanceUID=1.2.3/../../../escaped")} << false
            << false;
        QTest::addRow("%s/study UID with letters refused", qPrintable(backend))
            << backend << aeTitle << patient + QStringList{QStringLiteral("StudyInstanceUID=1.2.abc")} << false << false;
    }
}

void tst_DicomReceiver::receive()
{
    QFETCH(QString, calledAe);
    QFETCH(QStringList, keys);
    QFETCH(bool, uncompressed);
    QFETCH(bool, stored);
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);

    // A station: its settings, its database and its local image root.
    const QString station = db.folder() + QStringLiteral("/station");
    const QString images = station + QStringLiteral("/images");
    QVERIFY(QDir().mkpath(images));
    QVERIFY(db.writeLinkFile(station + QStringLiteral("/sonodesk.udl")).ok());
    QFile config(station + QStringLiteral("/config.xml"));
    QVERIFY(config.open(QIODevice::WriteOnly));
    // The config names the work room and the AE title the receiver answers to.
    config.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><WorkRoom WorkRoomName=\"%1\"/>"
                                "<DicomRecv AETitle=\"%2\"/></config>\n")
                     .arg(room, aeTitle)
                     .toUtf8());
    config.close();
    SqlStatement root(db.connection(), QStringLiteral("root"),
                      QStringLiteral("INSERT INTO ServerImagePath (ServerName, ImagePath, localImagePath) "
                                     "VALUES ('CSServer1', '/nowhere', :local)"));
    // images becomes the local image root, and the stored files must appear under it.
    root.bindText(QStringLiteral("local"), images);
    QVERIFY(root.exec().ok());

    // The object.
    const QString jpeg = db.folder() + QStringLiteral("/picture.jpg");
    QVERIFY(writeJpeg(jpeg));
    QString object = db.folder() + QStringLiteral("/object.dcm");
    QStringList arguments{jpeg, object};
    // Each key is passed as its own -k pair, so a row's extra UID key sets that attribute in the
    // object img2dcm writes.
    for (const QString &key : keys)
        arguments << QStringLiteral("-k") << key;
    QString output;
    QVERIFY2(runTool(m_img2dcm, arguments, &output) == 0, qPrintable(output));
    if (uncompressed) {
        const QString raw = db.folder() + QStringLiteral("/raw.dcm");
        QVERIFY2(runTool(m_dcmdjpeg, {object, raw}, &output) == 0, qPrintable(output));
        // The uncompressed copy replaces the JPEG-coded object as the file that gets sent.
        object = raw;
    }

    // The receiver, on a free port.
    const quint16 port = freePort();
    QVERIFY(port != 0);
    QProcess receiver;
    receiver.setProcessChannelMode(QProcess::MergedChannels);
    receiver.start(QStringLiteral(SONODESK_DICOMRECV), {QStringLiteral("--station"), station, QStringLiteral("--port"),
                                                         QString::number(port)});
    QVERIFY(receiver.waitForStarted());
    QByteArray said;
    // Reads the receiver's merged output until it says listening; the loop also ends when the
    // process exits or stays silent for 10 s, and the QVERIFY2 then shows what it printed.
    while (!said.contains("listening") && receiver.state() == QProcess::Running && receiver.waitForReadyRead(10000))
        said += receiver.readAll();
    QVERIFY2(said.contains("listening"), said.constData());

    // -aec sets the called AE title; the exit code is only judged after the receiver has been
    // stopped.
    const int sent = runTool(m_storescu, {QStringLiteral("-xy"), QStringLiteral("-aec"), calledAe, QStringLiteral("127.0.0.1"),
                                          QString::number(port), object},
                             &output);
    // The receiver must still shut down normally with code 0, so a receiver that crashed while
    // handling a refused or stored object fails the row.
    receiver.terminate();
    QVERIFY(receiver.waitForFinished(10000));
    QCOMPARE(receiver.exitStatus(), QProcess::NormalExit);
    QCOMPARE(receiver.exitCode(), 0);

    if (!stored) {
        // For refused objects storescu must report failure, and neither the table nor the image
        // root may gain anything.
        QVERIFY2(sent != 0, qPrintable(output));
        QCOMPARE(rowCount(db.connection()), 0);
        QCOMPARE(filesUnder(images), QStringList());
        // Nothing was written beside the station's own files either.
        QVERIFY(!QFileInfo::exists(db.folder() + QStringLiteral("/escaped.dcm")));
        QVERIFY(!QFileInfo::exists(station + QStringLiteral("/escaped.dcm")));
        return;
    }
    QVERIFY2(sent == 0, qPrintable(output));
    QCOMPARE(rowCount(db.connection()), 1);
    ReceivedImageRepository repository(db.connection());
    // Queries the room's images for the current date; exactly one row is expected.
    const Result<QList<ReceivedImage>> today = repository.today(room, QDate::currentDate());
    QVERIFY(today.ok());
    QCOMPARE(today.value().size(), 1);
    const ReceivedImage &row = today.value().first();
    // The DICOM name Zhang^San is expected back with its component separator turned into a space.
    QCOMPARE(row.name, QStringLiteral("Zhang San"));
    QCOMPARE(row.patientId, QStringLiteral("P001"));
    QCOMPARE(row.sex, QStringLiteral("M"));
    QCOMPARE(row.workRoomName, room);
    // examDateTime may lie at most 120 s before now.
    QVERIFY(row.examDateTime.secsTo(QDateTime::currentDateTime()) < 120);
    // The picture beside the object, both named by the instance UID in the study's folder.
    QVERIFY2(row.imgPath.startsWith(images + QStringLiteral("/DICOM/") + row.studyUid + QLatin1Char('/')), qPrintable(row.imgPath));
    QVERIFY(row.imgPath.endsWith(QStringLiteral(".jpg")));
    QString objectPath = row.imgPath;
    // Swaps the last four characters: .../DICOM/S/I.jpg becomes .../DICOM/S/I.dcm, the object kept
    // beside its rendering.
    objectPath.replace(objectPath.size() - 4, 4, QStringLiteral(".dcm"));
    // Exactly these two files must exist; in sorted order the .dcm comes before the .jpg.
    QCOMPARE(filesUnder(images), (QStringList{objectPath, row.imgPath}));
    const Result<QImage> picture = JpegCodec::decodeFile(row.imgPath);
    QVERIFY(picture.ok());
    QCOMPARE(picture.value().size(), QSize(768, 576));
    // The rendering shows the picture: white in the middle of the circle, black in a corner.
    QVERIFY(qGray(picture.value().pixel(384, 288)) > 200);
    QVERIFY(qGray(picture.value().pixel(10, 10)) < 50);
}

QTEST_GUILESS_MAIN(tst_DicomReceiver)
#include "tst_DicomReceiver.moc"
