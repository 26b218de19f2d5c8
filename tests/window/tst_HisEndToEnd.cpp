/*
 * Runs one whole station with its hospital interfaces switched on against three peers: a fee-check
 * peer and a HIS bridge simulator on a local IPC hub, and a SOAP test server as the hospital's web
 * service. HisStation prepares everything in make, which sets up the test server, the station
 * folder and its config.xml, the image root and the bridge's GBK answer files. It then builds the
 * hub and the assembly in start, so make must run first and peers can connect only after start.
 * Each test runs once per database backend, records the messages shown and ends with exit. The
 * first test follows one examination from look-up through printing to the web service's report,
 * the second checks what is said when no peer is there, and the third checks what the viewer
 * commands hand to the fake desktop.
 */
#include "HisBridgeSimulator.h"
#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/RunLog.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "app/StationKeys.h"
#include "app/TSystemParams.h"
#include "app/Tdm.h"
#include "capture/PrintImageSlots.h"
#include "integration/ExamResult.h"
#include "output/PrintKeys.h"
#include "output/ReportStateRepository.h"
#include "output/Trepform.h"
#include "platform/LocalIpcHub.h"
#include "records/CurrentExamination.h"
#include "window/CapturePage.h"
#include "window/CommandRegistry.h"
#include "window/StationAssembly.h"
#include "window/Tmainform.h"
#include "window/features/his/WebServiceWiring.h"
#include "window/features/printing/PrintWiring.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/FeeCheckPeer.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"
#include "support/SoapTestServer.h"
#include "support/StationLogin.h"
#include "support/TestData.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;
using sd::test::SoapTestServer;

namespace {

// Written into ServerImagePath for CSServer1 by make; the image directory sent to the web service
// must begin with it and a backslash.
const QString serverRoot = QStringLiteral("\\\\pacs\\images");

// A station with the hospital interfaces switched on, its hub on a private socket, the
// hospital's web service and the HIS bridge's fixtures. Peers connect once it runs.
struct HisStation
{
    // Holds the hub's socket; `fixtures` is the folder the bridge simulator reads its .ini answers
    // from.
    QTemporaryDir runtime;
    QTemporaryDir fixtures;
    SoapTestServer service;
    test::FakeStationServices fakes;
    // Members are destroyed in reverse order, so `assembly`, declared last, goes before the
    // station and the hub it was given.
    std::unique_ptr<LocalIpcHub> hub;
    Station station;
    std::unique_ptr<StationAssembly> assembly;
    QString folder;

    // Each step returns the first failing Status at once, leaving the later steps undone.
    Status make(DatabaseFixture &db)
    {
        // A server that cannot listen is reported as IpcFailed before any station is made.
        if (!service.listen())
            return makeError(ErrorCode::IpcFailed, QStringLiteral("soap test server"));
        test::NewStation setup;
        const Result<QString> made = setup.make(db);
        if (!made)
            return made.error();
        // The station folder; start hands it to the assembly, and config.xml inside it carries the
        // settings below.
        folder = made.value();
        TSystemParams settings;
        const QString config = folder + QStringLiteral("/config.xml");
        if (Status loaded = settings.LoadFromFile(config); !loaded)
            return loaded;
        const HospitalInterfaceKeys &keys = hospitalInterfaceKeys();
        // Turns on the HIS port, the fee check, the web upload and the HIS return port; the first
        // failed write ends make.
        for (const BoolSetting *on : {&keys.useHisPort, &keys.feeCheck, &keys.useWebUpload, &keys.useHisReturnPort}) {
            if (Status written = settings.write(*on, true); !written)
                return written;
        }
        if (Status written = settings.write(keys.webUploadAddress, service.wsdlUrl().toString()); !written)
            return written;
        // The printed record stays shown: no "新病例" window after the print.
        if (Status written = settings.write(printKeys().newRecordAfterPrint, false); !written)
            return written;
        // The station only sees these settings through the saved file, read again when start runs.
        if (Status saved = settings.SaveToFile(config); !saved)
            return saved;
        // The hospital reads the images from its share: the server root as configured.
        SqlStatement root(db.connection(), QStringLiteral("root"),
                          QStringLiteral("UPDATE ServerImagePath SET ImagePath = :root WHERE ServerName = 'CSServer1'"));
        root.bindText(QStringLiteral("root"), serverRoot);
        if (Status updated = root.exec(); !updated)
            return updated;
        // Writes one GBK-encoded answer file into the fixtures folder and returns whether that
        // worked.
        const auto fixture = [this](const char *name, const QString &text) {
            return test::writeGbkFile(QDir(fixtures.path()).filePath(QString::fromLatin1(name)), text);
        };
        // Z123.ini answers the 住院号 look-up "123", for which the bridge is asked "Z123". Its
        // birthday is today minus 35 years, so the age field reads 35 on any date, and His_pid,
        // itemid and PacsPatientID become the first three web service values. G55.ini answers the
        // 绿色通道 number as typed.
        if (!fixture("Z123.ini", QStringLiteral("[his]\r\nname=张三\r\nsex=男\r\nbirthDay=%1\r\nKDYS=王五\r\nzyh=123\r\n"
                                                "His_pid=H77\r\nitemid=I5\r\nPacsPatientID=P99\r\n")
                                     .arg(QDate::currentDate().addYears(-35).toString(QStringLiteral("yyyy-MM-dd"))))
            || !fixture("G55.ini", QStringLiteral("[his]\r\nname=李四\r\nsex=女\r\nMZH=999\r\n")))
            return makeError(ErrorCode::FileWriteFailed, fixtures.path());
        return {};
    }

    // The hub is made before the services that carry it, and the login answer is queued before the
    // assembly starts and asks for it.
    bool start(QObject *context)
    {
        hub = std::make_unique<LocalIpcHub>(runtime.path());
        MainformServices services = fakes.services();
        services.ipcHub = hub.get();
        assembly = std::make_unique<StationAssembly>(station, services);
        test::answerLogin(context, QStringLiteral("m"));
        return assembly->start(folder);
    }

    // Valid only after start succeeded; it dereferences the assembly's window.
    Tmainform &window() { return *assembly->window(); }
    // Finds a record widget by the object name "patient_cs_" plus the column; null when there is
    // none.
    template<class T>
    T *field(const QString &column)
    {
        return window().findChild<T *>(QStringLiteral("patient_cs_") + column);
    }
    // Chooses the number class, types the number and presses Return in the number field, which is
    // what starts the look-up.
    void lookUp(const QString &numberClass, const QString &number)
    {
        field<QComboBox>(QStringLiteral("numberClass"))->setCurrentText(numberClass);
        QLineEdit *box = field<QLineEdit>(QStringLiteral("number"));
        box->setText(number);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
    }
    // Joins the run log as "title>description" lines for failure messages; log() is reached
    // through a non-const station, hence the const_cast.
    QString logText() const
    {
        QStringList lines;
        for (const RunLog::Entry &entry : const_cast<Station &>(station).log().entries())
            lines.append(entry.title + QLatin1Char('>') + entry.description);
        return lines.join(QLatin1Char('\n'));
    }
    // Waits until the window is hidden after TB_Exit before the assembly closes it.
    void exit()
    {
        window().commands().action(QStringLiteral("TB_Exit"))->trigger();
        QTRY_VERIFY(!window().isVisible());
        assembly->closeWindow();
    }
};

// Returns "<no row>" when the query fails or finds nothing, so a QTRY_COMPARE keeps polling until
// the save lands.
QString savedName(DatabaseFixture &db, qlonglong id)
{
    SqlStatement row(db.connection(), QStringLiteral("name"), QStringLiteral("SELECT name FROM patient WHERE id = :id"));
    row.bind(QStringLiteral("id"), id);
    if (!row.exec().ok() || !row.next())
        return QStringLiteral("<no row>");
    return row.text(QStringLiteral("name"));
}

} // namespace

// The hospital's systems around one examination, through the whole station: the HIS
// bridge fills the record, the fee-check program fills it too and grants printing, and
// the web service hears of the printed report, failing or not.
class tst_HisEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Keeps password hashing cheap so that each login in the tests is quick.
    void initTestCase() { PasswordHash::useMinimumCostForTests(); }
    // Detaches the recorder of a finished test from Messages so the next test starts without it.
    void cleanup()
    {
        Messages::setResponder(nullptr);
        Messages::setLog(nullptr);
    }
    // Each test runs once per database backend row.
    void examinationWithTheHospitalSystems_data() { DatabaseFixture::addBackendRows(); }
    void examinationWithTheHospitalSystems();
    void missingPeersAreSaid_data() { DatabaseFixture::addBackendRows(); }
    void missingPeersAreSaid();
    void viewersOpenCheckedAddresses_data() { DatabaseFixture::addBackendRows(); }
    void viewersOpenCheckedAddresses();
};

void tst_HisEndToEnd::examinationWithTheHospitalSystems()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    HisStation s;
    {
        const Status made = s.make(db);
        // The error text is only built when make failed.
        QVERIFY2(made.ok(), made.ok() ? "" : qPrintable(made.error().logText()));
    }
    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    QVERIFY2(s.start(this), qPrintable(messages.texts.join(QLatin1Char('\n'))));

    // The programs join the hub before the first record comes.
    test::FeeCheckPeer fee;
    QVERIFY(fee.connectTo(s.hub->socketName()).ok());
    HisBridgeSimulator bridge(s.fixtures.path());
    QVERIFY(bridge.connectTo(s.hub->socketName()).ok());
    // The bridge's first two calls are HisInit with the config path and then
    // Zhis_setDeptAndDoctor.
    QTRY_VERIFY(bridge.journal().size() >= 2);
    QCOMPARE(bridge.journal().at(0), QStringLiteral("HisInit ") + QDir(s.folder).filePath(QStringLiteral("config.xml")));
    QVERIFY(bridge.journal().at(1).startsWith(QStringLiteral("Zhis_setDeptAndDoctor ")));

    CurrentExamination &examination = s.assembly->examination();
    QTRY_VERIFY_WITH_TIMEOUT(examination.isOpen(), 10000);
    const qlonglong id = examination.id();

    // A new record: the fee program is told, and its patient fills the form.
    QTRY_COMPARE(fee.received.size(), 3);
    QVERIFY(fee.received.at(0).startsWith(QStringLiteral("TITLE#")));
    QCOMPARE(fee.received.mid(1), (QStringList{QStringLiteral("MAX"), QStringLiteral("UPDATA")}));
    // The xm_ field fills the name and the sfls_ value "456" fills the number.
    QVERIFY(fee.answer(QStringLiteral("LouFi#xm_王二#jcbj_zy#sfls_456")).ok());
    QTRY_COMPARE(s.field<QLineEdit>(QStringLiteral("name"))->text(), QStringLiteral("王二"));
    QCOMPARE(s.field<QLineEdit>(QStringLiteral("number"))->text(), QStringLiteral("456"));

    // 绿色通道: the number goes as typed, and stays as typed.
    s.lookUp(QStringLiteral("绿色通道"), QStringLiteral("G55"));
    QTRY_COMPARE(s.field<QLineEdit>(QStringLiteral("name"))->text(), QStringLiteral("李四"));
    QCOMPARE(s.field<QLineEdit>(QStringLiteral("number"))->text(), QStringLiteral("G55"));
    // Matches GetMzinfo, one word without spaces, then exactly "G55".
    QVERIFY(!bridge.journal().filter(QRegularExpression(QStringLiteral("^GetMzinfo \\S+ G55$"))).isEmpty());

    // 住院号 "123": the bridge is asked for "Z123"; the answer fills and saves the record.
    s.lookUp(QStringLiteral("住院号"), QStringLiteral("123"));
    QTRY_COMPARE(s.field<QLineEdit>(QStringLiteral("name"))->text(), QStringLiteral("张三"));
    QVERIFY(!bridge.journal().filter(QRegularExpression(QStringLiteral("^GetMzinfo \\S+ Z123$"))).isEmpty());
    // The number field keeps "123" although the bridge was asked for "Z123".
    QCOMPARE(s.field<QLineEdit>(QStringLiteral("number"))->text(), QStringLiteral("123"));
    QCOMPARE(s.field<QLineEdit>(QStringLiteral("age"))->text(), QStringLiteral("35"));
    QTRY_COMPARE(savedName(db, id), QStringLiteral("张三"));

    // Slots 1 and 3 hold pictures; the web service fails every call.
    QImage picture(64, 48, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    // Slots 1 and 3 become the report pictures, listed later as "rpt1.jpg;rpt3.jpg".
    s.window().capturePage()->printSlots->setImage(1, picture);
    s.window().capturePage()->printSlots->setImage(3, picture);
    examination.MarkEdited(); // as the slot tools do
    // (The save refuses a gap between the slots and says so; printing goes on.)
    s.service.callStatus = 500;
    s.service.callBody = SoapTestServer::faultEnvelope(QStringLiteral("HIS数据库不可用"));
    const QString pdf = db.folder() + QStringLiteral("/printed.pdf");
    PrintWiring *printing = s.assembly->printing();
    // Printing goes to a PDF in the database folder, so a non-empty file proves the print ran.
    printing->hooks().printerFactory = [pdf] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        return printer;
    };

    // The preview asks the fee program; "打印" waits for its answer.
    fee.received.clear();
    s.window().commands().action(QStringLiteral("TB_PrintPreview"))->trigger();
    QTRY_VERIFY(printing->preview() && printing->preview()->isVisible());
    // Name, sex, age and requesting doctor come from Z123.ini, with the age worked out as 35.
    QTRY_COMPARE(fee.received, QStringList{QStringLiteral("YZP#xm_张三#xb_男#nl_35#kdys_王五")});
    auto *print = printing->preview()->findChild<QAbstractButton *>(QStringLiteral("TB_Print"));
    QVERIFY(print);
    QVERIFY(!print->isEnabled());
    QVERIFY(fee.answer(QStringLiteral("YYZ#FALSE")).ok());
    // Gives the refusing answer time to arrive, so the check below sees the state after it.
    QTest::qWait(200);
    QVERIFY(!print->isEnabled());
    QVERIFY(fee.answer(QStringLiteral("YYZ#TRUE")).ok());
    QTRY_VERIFY(print->isEnabled());

    // Printing completes although the service fails; the failure is in the log.
    QTest::mouseClick(print, Qt::LeftButton);
    // The preview closes once the print is done.
    QTRY_VERIFY(!printing->preview());
    QVERIFY(QFileInfo(pdf).size() > 0);
    // -1 would mean the count could not be read; one print gives 1.
    QCOMPARE(ReportStateRepository(db.connection()).printedCount(examination.csid()).valueOr(-1), 1);
    QTRY_VERIFY(!s.service.calls().isEmpty());
    const SoapTestServer::Request call = s.service.calls().last();
    QCOMPARE(SoapTestServer::operationOf(call.body), QStringLiteral("ReturnExamResult"));
    QStringList values;
    for (const auto &[name, value] : SoapTestServer::parameters(call.body))
        values.append(value);
    // The call carries 13 values, checked here by position.
    QCOMPARE(values.size(), 13);
    QCOMPARE(values.mid(0, 4), (QStringList{QStringLiteral("P99"), QStringLiteral("H77"), QStringLiteral("I5"), examination.csid()}));
    // The directory is derived from the configured server root and the examination's image
    // sub-path.
    QCOMPARE(values.at(8), ExamResult::serverImageDirectory(serverRoot, examination.paths().imageSubPath));
    QVERIFY2(values.at(8).startsWith(serverRoot + QStringLiteral("\\")) && values.at(8).size() > serverRoot.size() + 5,
             qPrintable(values.at(8)));
    QCOMPARE(values.at(9), QStringLiteral("rpt1.jpg;rpt3.jpg"));
    // The fault text reaches the run log although printing went on.
    QTRY_VERIFY2(s.logText().contains(QStringLiteral("HIS数据库不可用")), qPrintable(s.logText().right(2000)));

    // A cancel the user asks for shows the service's failure, and its success.
    WebServiceWiring *web = s.assembly->find<WebServiceWiring>();
    QVERIFY(web);
    messages.texts.clear();
    // With the service still failing, the cancel's message carries the fault text.
    web->cancelRequestForm(QStringLiteral("F1"), QStringLiteral("S1"));
    QTRY_VERIFY(!messages.texts.isEmpty());
    QVERIFY2(messages.texts.last().contains(QStringLiteral("HIS数据库不可用")), qPrintable(messages.texts.last()));
    s.service.callStatus = 200;
    s.service.callBody.clear();
    messages.texts.clear();
    // Status 200 with an empty body gives the success message with "OK".
    web->cancelRequestForm(QStringLiteral("F1"), QStringLiteral("S1"));
    QTRY_COMPARE(messages.texts, QStringList{QStringLiteral("操作成功,返回:OK")});

    // The end tells the bridge.
    s.exit();
    // Closing the station sends HisFree to the bridge.
    QTRY_VERIFY(bridge.journal().contains(QStringLiteral("HisFree")));
}

// No peer joins the hub, so the station's calls to them have nobody to answer.
void tst_HisEndToEnd::missingPeersAreSaid()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    HisStation s;
    {
        const Status made = s.make(db);
        QVERIFY2(made.ok(), made.ok() ? "" : qPrintable(made.error().logText()));
    }
    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    QVERIFY(s.start(this));
    QTRY_VERIFY_WITH_TIMEOUT(s.assembly->examination().isOpen(), 10000);
    // No fee program: said once for the new record, at once.
    QTRY_COMPARE(messages.texts.count(QStringLiteral("与防漏费系统接口通迅失败!")), 1);
    // No bridge: the look-up says so.
    messages.texts.clear();
    s.lookUp(QStringLiteral("住院号"), QStringLiteral("123"));
    QTRY_COMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts.first().contains(QStringLiteral("HIS接口程序没有连接")), qPrintable(messages.texts.first()));
    s.exit();
}

// Checks what each viewer command hands to the fake desktop, built from dictionary rows and the
// record's numbers.
void tst_HisEndToEnd::viewersOpenCheckedAddresses()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    HisStation s;
    {
        const Status made = s.make(db);
        QVERIFY2(made.ok(), made.ok() ? "" : qPrintable(made.error().logText()));
    }
    // The dictionary's viewers: an examination address, a patient address that names a
    // program, the record viewer and the laboratory program with their look-ups.
    const QString lookUp = QStringLiteral("select ExFieldItemValues from ExFieldItemLst where ExFieldName =");
    // A shell script made executable under the station folder; the LIS row names it relative to
    // that folder, and the command opens it by its absolute path.
    const QString lisProgram = QDir(s.folder).filePath(QStringLiteral("lis/viewer"));
    QVERIFY(QDir().mkpath(QFileInfo(lisProgram).path()));
    QVERIFY(test::writeFile(lisProgram, "#!/bin/sh\n"));
    QVERIFY(QFile::setPermissions(lisProgram, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    // Each row is name, look-up statement prefix and value. The last row is keyed by the HIS
    // number set below, with its quote and "&", and supplies "case 7&all=1" to the EMR and LIS
    // look-ups.
    const QList<QStringList> rows = {
        {QStringLiteral("Address_AccNum"), QString(), QStringLiteral("http://pacs.example/view?acc=")},
        {QStringLiteral("Address_PatientID"), QString(), QStringLiteral("file:///usr/bin/xterm")},
        {QStringLiteral("EMR"), lookUp, QStringLiteral("http://emr.example/case?id=")},
        {QStringLiteral("LIS"), lookUp, QStringLiteral("lis/viewer")},
        {QStringLiteral("H77'&x"), QString(), QStringLiteral("case 7&all=1")},
    };
    for (const QStringList &row : rows) {
        SqlStatement insert(db.connection(), QStringLiteral("entry"),
                            QStringLiteral("INSERT INTO ExFieldItemLst (ExFieldName, ExFieldItemName, ExFieldItemValues) "
                                           "VALUES (:name, :statement, :value)"));
        insert.bindText(QStringLiteral("name"), row.at(0));
        insert.bindText(QStringLiteral("statement"), row.at(1));
        insert.bindText(QStringLiteral("value"), row.at(2));
        QVERIFY(insert.exec().ok());
    }
    {
        TSystemParams settings;
        const QString config = s.folder + QStringLiteral("/config.xml");
        QVERIFY(settings.LoadFromFile(config).ok());
        // Makes TB_ViewEmr use the EMR row.
        QVERIFY(settings.write(stationKeys().emrTag, QStringLiteral("EMR")).ok());
        QVERIFY(settings.SaveToFile(config).ok());
    }
    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    QVERIFY(s.start(this));
    CurrentExamination &examination = s.assembly->examination();
    QTRY_VERIFY_WITH_TIMEOUT(examination.isOpen(), 10000);
    s.field<QLineEdit>(QStringLiteral("PatientHISnum"))->setText(QStringLiteral("H77'&x"));
    // The fake desktop journals each opening as "url ..." or "program ...".
    QStringList &opened = s.fakes.desktop.journal;
    CommandRegistry &commands = s.window().commands();

    commands.trigger(QStringLiteral("TB_ViewTrevolkAccnu"));
    // The accession address gets the examination's csid appended.
    QCOMPARE(opened.last(), QStringLiteral("url http://pacs.example/view?acc=") + examination.csid());
    // The value looked up is one parameter's value: its "&" cannot add another.
    commands.trigger(QStringLiteral("TB_ViewEmr"));
    // The looked-up value's "&" is sent percent-encoded as %26.
    QVERIFY2(opened.last().startsWith(QStringLiteral("url http://emr.example/case?id=case")) && opened.last().contains(QStringLiteral("%26all")),
             qPrintable(opened.last()));
    commands.trigger(QStringLiteral("N_ViewLis"));
    // A program gets the looked-up value as its argument, unchanged.
    QCOMPARE(opened.last(), QStringLiteral("program ") + QFileInfo(lisProgram).absoluteFilePath() + QStringLiteral(" case 7&all=1"));
    const int before = int(opened.size());
    messages.texts.clear();
    // The patient address names a local file rather than a web address: nothing is opened and one
    // message is shown.
    commands.trigger(QStringLiteral("TB_viewTrevolkAll"));
    QCOMPARE(opened.size(), before);
    QCOMPARE(messages.texts.size(), 1);
    s.exit();
}

// Provides main, which runs every slot of tst_HisEndToEnd.
QTEST_MAIN(tst_HisEndToEnd)
#include "tst_HisEndToEnd.moc"
