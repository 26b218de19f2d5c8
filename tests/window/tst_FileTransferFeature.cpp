// The file-transfer feature in the whole station: the status pane, the copy of the
// server folder when a record is opened, and the PACS menu's two commands.
#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "window/CommandRegistry.h"
#include "window/MainStatusBar.h"
#include "window/StationAssembly.h"
#include "window/Tmainform.h"
#include "window/features/records/RecordWiring.h"
#include "support/TestData.h"
#include "support/StationLogin.h"
#include "support/CommandListener.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace sd;
using sd::test::writeFile;
using sd::test::readFile;
using sd::test::answerLogin;
using sd::test::DatabaseFixture;

namespace {




} // namespace

// Runs a whole station against a listener on the file-transfer port. It logs in, waits for the
// first record and then drives the record's folder copy and two menu commands, checking what the
// listener receives.
class tst_FileTransferFeature : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PasswordHash::useMinimumCostForTests(); }
    // Removes any message responder after each test.
    void cleanup() { Messages::setResponder(nullptr); }
    void openingCopiesTheServerFolder_data() { DatabaseFixture::addBackendRows(); }
    void openingCopiesTheServerFolder();
};

void tst_FileTransferFeature::openingCopiesTheServerFolder()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    test::CommandListener companion;
    test::NewStation setup;
    setup.templates = true;
    // The station's file-transfer link is pointed at the listener, which records each command it
    // receives.
    setup.fileTransferPort = companion.port();
    const Result<QString> made = setup.make(db);
    QVERIFY(made.ok());
    const QString folder = made.value();
    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};

    test::FakeStationServices fakes;
    Station station;
    StationAssembly assembly(station, fakes.services());
    // Arranged before start, so the login window that start opens is answered.
    answerLogin(this, QStringLiteral("m"));
    QVERIFY(assembly.start(folder));
    Tmainform &window = *assembly.window();
    CurrentExamination &examination = assembly.examination();
    QTRY_VERIFY_WITH_TIMEOUT(examination.isOpen(), 10000);
    const qlonglong id = examination.id();
    const QString local = examination.imageFolder();

    // The pane tells the link's state.
    QLabel *pane = window.statusPanes()->fileTransfer;
    // Waits up to 15 s for the link to reach the listener.
    QTRY_COMPARE_WITH_TIMEOUT(pane->text(), QStringLiteral("已连接到文件传输模块 "), 15000);

    // The server copy holds pictures the local one lacks, and one of the same name.
    const QString server = folder + QStringLiteral("/server/images") + local.mid((folder + QStringLiteral("/images")).size());
    // c1 and sub/c2 exist only on the server, c3 on both with different contents, and c4 only
    // locally.
    QVERIFY(writeFile(server + QStringLiteral("/c1.jpg"), "from the server"));
    QVERIFY(writeFile(server + QStringLiteral("/sub/c2.jpg"), "from the server too"));
    QVERIFY(writeFile(server + QStringLiteral("/c3.jpg"), "server's"));
    QVERIFY(writeFile(local + QStringLiteral("/c3.jpg"), "local, kept"));
    QVERIFY(writeFile(local + QStringLiteral("/c4.jpg"), "only here"));
    // Opening the record again copies in what the local folder lacks, subfolders included, and
    // leaves files it already has untouched.
    QVERIFY(assembly.records().lifecycle()->OpenRecord(id).ok());
    QCOMPARE(readFile(local + QStringLiteral("/c1.jpg")), QByteArray("from the server"));
    QCOMPARE(readFile(local + QStringLiteral("/sub/c2.jpg")), QByteArray("from the server too"));
    QCOMPARE(readFile(local + QStringLiteral("/c3.jpg")), QByteArray("local, kept"));
    QCOMPARE(readFile(local + QStringLiteral("/c4.jpg")), QByteArray("only here"));
    QVERIFY2(messages.texts.isEmpty(), qPrintable(messages.texts.join(QLatin1Char('\n'))));

    // "上传当前病人信息到PACS": the uploads, and the shown record is marked printed.
    companion.clear();
    QAction *upload = window.commands().action(QStringLiteral("N_UpToPacs"));
    QVERIFY(upload && upload->isEnabled());
    upload->trigger();
    QTRY_COMPARE(companion.commands().size(), 2);
    // The first command carries the image folder as local|server for the shown record's id.
    QCOMPARE(companion.commands().first(), QStringLiteral("UP^<%1>").arg(id) + local + QLatin1Char('|') + server);
    SqlStatement state(db.connection(), QStringLiteral("state"), QStringLiteral("SELECT ReportState FROM patient WHERE id = :id"));
    state.bind(QStringLiteral("id"), id);
    QVERIFY(state.exec().ok());
    QVERIFY(state.next());
    // The upload also sets ReportState to 1 on the shown record.
    QCOMPARE(state.integer(QStringLiteral("ReportState")), 1);

    // "调用ImgSr上传报告确费装态及报告人": one status line per item, each shown.
    SqlStatement item(db.connection(), QStringLiteral("item"),
                      QStringLiteral("INSERT INTO v_patient_ItemStatus (studyid, Itemid, accnu, patientsource) "
                                     "VALUES ('s', 'i', :accnu, '门诊')"));
    // Binds the status row to the shown record's csid, so the command finds exactly one item.
    item.bindText(QStringLiteral("accnu"), examination.csid());
    QVERIFY(item.exec().ok());
    companion.clear();
    messages.texts.clear();
    window.commands().action(QStringLiteral("N_ImgSrItemStatus"))->trigger();
    QTRY_COMPARE(companion.commands().size(), 1);
    QVERIFY(companion.commands().first().startsWith(QStringLiteral("WB^FUNTAG:1^SQDTYPE:M^")));
    // Each status line sent is also shown as a message, with the same text and in the same order.
    QCOMPARE(messages.texts, companion.commands());

    // Exit must hide the window before closeWindow is called.
    window.commands().action(QStringLiteral("TB_Exit"))->trigger();
    QTRY_VERIFY(!window.isVisible());
    assembly.closeWindow();
}

QTEST_MAIN(tst_FileTransferFeature)
#include "tst_FileTransferFeature.moc"
