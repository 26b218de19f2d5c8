/*
 * Tests the request-form feature of a station: filling a record from a patient and a form, the
 * panel's lists and fees, binding forms to examinations, filing a scanned paper form, the question
 * after a HIS fill, the missing-scan question on save, and the document camera messages. Most
 * tests build a WholeStation through START_STATION on a fixture database; it edits config.xml,
 * starts the assembly with a fixed answer for every question, and waits until an examination is
 * open. Tests then drive the wiring and the window's command registry. They check results through
 * SQL reads with value(), the recorded message texts and the fake desktop's journal.
 * fillFromPatientAndForm calls RequestFormFill directly, without a station.
 */
#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "app/StationKeys.h"
#include "app/Tdm.h"
#include "app/TSystemParams.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "window/CommandRegistry.h"
#include "window/RequestFormPanel.h"
#include "window/StationAssembly.h"
#include "window/Tmainform.h"
#include "window/features/records/RecordWiring.h"
#include "window/features/requestforms/PaperFormKeys.h"
#include "window/features/requestforms/RequestFormFill.h"
#include "window/features/requestforms/RequestFormsPanel.h"
#include "window/features/requestforms/RequestFormsWiring.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"
#include "support/StationLogin.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// A whole station on the fixture's database (with the demonstration rows: patient P0001
// and the forms DEMO-S1, DEMO-S2) and user 1 logged in. configure edits config.xml first.
struct WholeStation
{
    // The recorder is built with the button it returns to the station's questions, so a test picks
    // Yes, No or Ok to choose which branch the station takes.
    explicit WholeStation(Messages::Button answer) : messages(answer) {}

    // Collects every message text the station shows; tests clear texts before an action so that
    // only that action's messages are compared.
    test::MessageRecorder messages;
    // Services handed to the assembly; tests read desktop.journal to see which files the station
    // opened.
    test::FakeStationServices fakes;
    // Declared before assembly, so it is destroyed after the assembly that holds a reference to
    // it.
    Station station;
    // Null until start() creates it, so the destructor checks it before ending the session.
    std::unique_ptr<StationAssembly> assembly;
    // The station folder made by NewStation; it holds config.xml and the sqd tree of filed forms.
    QString folder;

    ~WholeStation()
    {
        if (assembly)
            assembly->endAtOnce(ShutdownSequence::EndReason::SessionEnd);
    }

    // The order matters: the folder is made, config.xml is loaded, edited by configure and saved
    // back before the assembly is created, because start reads the configuration from that folder.
    // A failed start returns the recorded messages joined by newlines as the error text.
    Status start(DatabaseFixture &db, QObject *context, const std::function<void(TSystemParams &)> &configure)
    {
        test::NewStation setup;
        const Result<QString> made = setup.make(db);
        if (!made)
            return made.error();
        folder = made.value();
        TSystemParams settings;
        const QString config = folder + QStringLiteral("/config.xml");
        Status loaded = settings.LoadFromFile(config);
        if (!loaded)
            return loaded;
        if (configure)
            configure(settings);
        if (Status saved = settings.SaveToFile(config); !saved)
            return saved;
        assembly = std::make_unique<StationAssembly>(station, fakes.services());
        // The quit callback ignores the exit code, so a quit request from the station does not end
        // the test run.
        assembly->setQuit([](int) {});
        // The login answer is queued before start, because start asks for the login.
        test::answerLogin(context, QStringLiteral("m"));
        if (!assembly->start(folder))
            return makeError(ErrorCode::InternalError, messages.texts.join(QLatin1Char('\n')));
        return {};
    }

    Tmainform &window() { return *assembly->window(); }
    CurrentExamination &examination() { return *assembly->records().examination(); }
    // Null when no RequestFormPanel is registered or the registered one is not a
    // RequestFormsWiring; START_STATION checks this.
    RequestFormsWiring *wiring() { return dynamic_cast<RequestFormsWiring *>(assembly->find<RequestFormPanel>()); }

    // Returns the trimmed column of the first row, or "<no row>" when the query fails or finds
    // nothing, so a missing row never compares equal to an empty expectation.
    QString value(const QString &sql, const QString &column)
    {
        SqlStatement statement(assembly->dm().mainconnect(), QStringLiteral("test"), sql);
        if (!statement.exec() || !statement.next())
            return QStringLiteral("<no row>");
        return statement.text(column).trimmed();
    }
    // Runs a statement whose rows are not read and returns its exec status, for setup such as
    // rebinding a form.
    Status sql(const QString &text)
    {
        SqlStatement statement(assembly->dm().mainconnect(), QStringLiteral("test"), text);
        return statement.exec();
    }
};

// Declares db and s in the calling test's scope so they live until the test ends, and uses this,
// so it works only inside a test slot. sdStarted sits in its own block; the failure text is built
// only when the start failed. The macro then waits up to 10 s for an open examination and requires
// the wiring.
#define START_STATION(s, answer, configure)                                                              \
    DatabaseFixture db;                                                                                  \
    SD_OPEN_DATABASE(db, false);                                                                         \
    WholeStation s(answer);                                                                              \
    {                                                                                                    \
        const Status sdStarted = s.start(db, this, configure);                                           \
        QVERIFY2(sdStarted.ok(), sdStarted.ok() ? "" : qPrintable(sdStarted.error().logText()));         \
    }                                                                                                    \
    QTRY_VERIFY_WITH_TIMEOUT(s.examination().isOpen(), 10000);                                           \
    QVERIFY(s.wiring())

} // namespace

// Each _data slot supplies the rows of its test. Tests that use addBackendRows or loop over
// backends() run once per database backend.
class tst_RequestFormsFeature : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void fillFromPatientAndForm_data();
    void fillFromPatientAndForm();
    void panelLoadsPatientFormsItemsAndFees_data() { DatabaseFixture::addBackendRows(); }
    void panelLoadsPatientFormsItemsAndFees();
    void newRecordForAForm_data() { DatabaseFixture::addBackendRows(); }
    void newRecordForAForm();
    void formOfAnotherExaminationAsksFirst_data();
    void formOfAnotherExaminationAsksFirst();
    void scanFilesAPaperForm_data() { DatabaseFixture::addBackendRows(); }
    void scanFilesAPaperForm();
    void hisFillLoadsFormsAndAsksForTheScan_data();
    void hisFillLoadsFormsAndAsksForTheScan();
    void saveAsksForAMissingScan_data() { DatabaseFixture::addBackendRows(); }
    void saveAsksForAMissingScan();
    void documentCameraMessages_data();
    void documentCameraMessages();

private:
    // A temporary SANE configuration directory that lives for the whole test case.
    QTemporaryDir m_sane;
};

// Uses the minimum password-hash cost so each station login stays quick. It writes a dll.conf that
// lists only SANE's test backend and points SANE_CONFIG_DIR at it, before any station scans.
void tst_RequestFormsFeature::initTestCase()
{
    PasswordHash::useMinimumCostForTests();
    QFile dll(QDir(m_sane.path()).filePath(QStringLiteral("dll.conf")));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    dll.write("test\n");
    dll.close();
    qputenv("SANE_CONFIG_DIR", m_sane.path().toLocal8Bit());
}

// All ages are taken at 2024-06-01 09:00. For 1989-01-01 the age is 35. For 1989-06-02 the
// birthday is still a day away, so the age is 34. For 2000-06-01 the birthday is that day, so the
// age is 24. The first row also carries a time part, and the last row expects 门诊号 for a source
// outside the three and age 0.
void tst_RequestFormsFeature::fillFromPatientAndForm_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("birthday");
    QTest::addColumn<QString>("numberClass");
    QTest::addColumn<QString>("age");
    QTest::newRow("out-patient, 35 in 2024") << QStringLiteral("门诊") << QStringLiteral("1989-01-01 00:00:00")
                                             << QStringLiteral("门诊号") << QStringLiteral("35");
    QTest::newRow("in-patient, birthday tomorrow") << QStringLiteral("住院") << QStringLiteral("1989-06-02")
                                                   << QStringLiteral("住院号") << QStringLiteral("34");
    QTest::newRow("check-up") << QStringLiteral("体检") << QStringLiteral("2000-06-01") << QStringLiteral("体检号")
                              << QStringLiteral("24");
    QTest::newRow("other source, no birth date") << QStringLiteral("其它") << QStringLiteral("1899-12-30")
                                                 << QStringLiteral("门诊号") << QStringLiteral("0");
}

void tst_RequestFormsFeature::fillFromPatientAndForm()
{
    QFETCH(QString, source);
    QFETCH(QString, birthday);
    QFETCH(QString, numberClass);
    QFETCH(QString, age);
    InterfacePatient patient;
    patient.patientId = QStringLiteral("P1");
    patient.name = QStringLiteral("张三");
    patient.sex = QStringLiteral("男");
    patient.birthday = birthday;
    patient.number = QStringLiteral("M1");
    patient.source = source;
    patient.visitCard = QStringLiteral("C1");
    patient.phone = QStringLiteral("123");
    RequestForm form;
    form.studyId = QStringLiteral("S1");
    form.examName = QStringLiteral("肝胆彩超");
    form.department = QStringLiteral("内科");
    form.doctor = QStringLiteral("张医生");
    PatientRecord record;
    // The current time is passed in, so the expected ages do not depend on when the test runs;
    // applyForm then adds the form's fields to the same record.
    RequestFormFill::applyPatient(patient, QDateTime(QDate(2024, 6, 1), QTime(9, 0)), record);
    RequestFormFill::applyForm(form, record);
    QCOMPARE(record.numberClass, numberClass);
    QCOMPARE(record.age, age);
    QCOMPARE(record.ageunit, QStringLiteral("岁"));
    QCOMPARE(record.Ris_PatientId, QStringLiteral("P1"));
    QCOMPARE(record.number, QStringLiteral("M1"));
    QCOMPARE(record.JZCardNo, QStringLiteral("C1"));
    QCOMPARE(record.patientsource, source);
    QCOMPARE(record.PatientHISnum, QStringLiteral("S1"));
    QCOMPARE(record.jianchapart, QStringLiteral("肝胆彩超"));
    QCOMPARE(record.songjianpart, QStringLiteral("内科"));
    QCOMPARE(record.shenqingdoc, QStringLiteral("张医生"));
}

// loadPatient fills the patient list as rows of field and value, and column 1 of row 1 holds the
// name.
void tst_RequestFormsFeature::panelLoadsPatientFormsItemsAndFees()
{
    START_STATION(s, Messages::Ok, {});
    RequestFormsWiring *wiring = s.wiring();
    RequestFormsPanel *panel = wiring->panel();
    QVERIFY(panel);
    wiring->loadPatient(QStringLiteral("DEMO-G1"));
    QCOMPARE(panel->patientList()->topLevelItem(1)->text(1), QStringLiteral("张三"));
    wiring->loadForms(QStringLiteral("P0001"), QString());
    // Form DEMO-S1 comes first, and newRecordForAForm relies on this for index 0.
    QCOMPARE(panel->formList()->topLevelItemCount(), 2);
    QCOMPARE(panel->formList()->topLevelItem(0)->text(0), QStringLiteral("DEMO-S1"));
    // Nothing chosen: the form commands are off.
    QVERIFY(!s.window().commands().isEnabled(QStringLiteral("N_CreateNewPatUseCurrentSQD")));
    QTreeWidgetItem *first = panel->formList()->topLevelItem(0);
    panel->formList()->setCurrentItem(first);
    // setCurrentItem alone does not emit itemClicked, so the click signal is sent by hand to reach
    // the wiring.
    Q_EMIT panel->formList()->itemClicked(first, 0);
    QVERIFY(s.window().commands().isEnabled(QStringLiteral("N_CreateNewPatUseCurrentSQD")));
    QCOMPARE(panel->itemList()->topLevelItemCount(), 2);
    // The form's two items give three fee rows: two lines and the total row 合计: 100.00 at the end.
    QCOMPARE(panel->feeList()->topLevelItemCount(), 3);
    QTreeWidgetItem *total = panel->feeList()->topLevelItem(2);
    QCOMPARE(total->text(1), QStringLiteral("合计:"));
    QCOMPARE(total->text(2), QStringLiteral("100.00"));
    // An item's fee detail: its own line only.
    QTreeWidgetItem *item = panel->itemList()->topLevelItem(1);
    panel->itemList()->setCurrentItem(item);
    Q_EMIT panel->itemList()->itemClicked(item, 0);
    // Clicking one item leaves only its own fee line plus the total row.
    QCOMPARE(panel->feeList()->topLevelItemCount(), 2);
    QCOMPARE(panel->feeList()->topLevelItem(0)->text(0), QStringLiteral("DEMO-I2-F"));
    // A patient nobody knows: the keys stay, empty.
    wiring->loadPatient(QStringLiteral("nobody"));
    // An unknown patient keeps all 13 field rows with their values cleared.
    QCOMPARE(panel->patientList()->topLevelItemCount(), 13);
    QCOMPARE(panel->patientList()->topLevelItem(1)->text(1), QString());
}

// "创建新报告(为当前选中申请单)": a new shown record, filled from the patient and the form,
// and the form bound to its number.
void tst_RequestFormsFeature::newRecordForAForm()
{
    // The list's patient id went into the shown record: it is saved when the new one asks.
    START_STATION(s, Messages::Yes, {});
    RequestFormsWiring *wiring = s.wiring();
    // The id before the command proves that a new examination was opened.
    const qlonglong before = s.examination().id();
    wiring->loadForms(QStringLiteral("P0001"), QString());
    wiring->panel()->selectForm(0);
    QVERIFY(s.window().commands().isEnabled(QStringLiteral("N_CreateNewPatUseCurrentSQD")));
    s.window().commands().trigger(QStringLiteral("N_CreateNewPatUseCurrentSQD"));
    // The failure text shows the recorded messages, because a declined or failed step reports
    // there.
    QVERIFY2(s.examination().id() != before, qPrintable(s.messages.texts.join(QLatin1Char('\n'))));
    const QString csid = s.examination().csid();
    QVERIFY(!csid.isEmpty());
    // The form row's accnu now holds the new examination's csid: that is the binding.
    QCOMPARE(s.value(QStringLiteral("SELECT accnu FROM Interface_study WHERE Studyid = 'DEMO-S1'"), QStringLiteral("accnu")), csid);
    const PatientRecord shown = s.assembly->records().lifecycle()->readForm();
    QCOMPARE(shown.name, QStringLiteral("张三"));
    QCOMPARE(shown.PatientHISnum, QStringLiteral("DEMO-S1"));
    QCOMPARE(shown.Ris_PatientId, QStringLiteral("P0001"));
    QCOMPARE(shown.songjianpart, QStringLiteral("内科"));
    // The list shows the binding.
    QCOMPARE(wiring->forms().at(0).accnu, csid);
    // Unbinding the shown record's form clears its HIS patient id.
    wiring->panel()->selectForm(0);
    // With the bound form selected, N55 clears accnu in the form row and PatientHISnum in the
    // shown record.
    s.window().commands().trigger(QStringLiteral("N55"));
    QCOMPARE(s.value(QStringLiteral("SELECT accnu FROM Interface_study WHERE Studyid = 'DEMO-S1'"), QStringLiteral("accnu")),
             QString());
    QCOMPARE(s.assembly->records().lifecycle()->readForm().PatientHISnum, QString());
}

// Each backend gets a declined row and a confirmed row; the yes column also chooses the station's
// answer.
void tst_RequestFormsFeature::formOfAnotherExaminationAsksFirst_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("yes");
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/declined: nothing changes", qPrintable(backend)) << backend << false;
        QTest::addRow("%s/confirmed: moved", qPrintable(backend)) << backend << true;
    }
}

// "绑定当前报告": a form another examination holds moves only after the question.
void tst_RequestFormsFeature::formOfAnotherExaminationAsksFirst()
{
    QFETCH(bool, yes);
    START_STATION(s, yes ? Messages::Yes : Messages::No, {});
    // Binding DEMO-S2 to OTHER1 first makes it a form that another examination holds, which should
    // trigger the question.
    QVERIFY(s.sql(QStringLiteral("UPDATE Interface_study SET accnu = 'OTHER1' WHERE Studyid = 'DEMO-S2'")).ok());
    RequestFormsWiring *wiring = s.wiring();
    wiring->loadForms(QStringLiteral("P0001"), QString());
    // Index 1 is DEMO-S2, the form after DEMO-S1 in the list order.
    wiring->panel()->selectForm(1);
    const QString csid = s.examination().csid();
    s.messages.texts.clear();
    // The texts were cleared just before, so the question that names OTHER1 must come from N49.
    s.window().commands().trigger(QStringLiteral("N49"));
    QVERIFY(s.messages.texts.join(QLatin1Char('\n')).contains(QStringLiteral("OTHER1")));
    QCOMPARE(s.value(QStringLiteral("SELECT accnu FROM Interface_study WHERE Studyid = 'DEMO-S2'"), QStringLiteral("accnu")),
             yes ? csid : QStringLiteral("OTHER1"));
    // Only a confirmed move sets the shown record's PatientHISnum; a declined one leaves it empty.
    QCOMPARE(s.assembly->records().lifecycle()->readForm().PatientHISnum, yes ? QStringLiteral("DEMO-S2") : QString());
}

// "扫描纸质申请单" on SANE's test device: a JPEG under the form folder, a ShenQingDan row
// the record points to, the file opened; "查看扫描申请单" opens it again.
void tst_RequestFormsFeature::scanFilesAPaperForm()
{
    // test:0 is a device of SANE's test backend, which initTestCase enabled.
    START_STATION(s, Messages::Ok, [](TSystemParams &settings) {
        settings.write(paperFormKeys().scannerDevice, QStringLiteral("test:0"));
    });
    RequestFormsWiring *wiring = s.wiring();
    const QString csid = s.examination().csid();
    // Viewing before any scan shows 申请单不存在! and opens nothing.
    s.window().commands().trigger(QStringLiteral("TB_ViewSQD"));
    QVERIFY(s.messages.texts.contains(QStringLiteral("申请单不存在!")));
    // The spies are set up before the trigger, because the scan ends later through one of these
    // two signals.
    QSignalSpy filed(wiring, &RequestFormsWiring::paperFormFiled);
    QSignalSpy failed(wiring, &RequestFormsWiring::paperFormFailed);
    s.window().commands().trigger(QStringLiteral("TB_ScanPaperSQD"));
    // Waits up to 30 s for either signal; a failure shows the signal's first argument as its text.
    QTRY_VERIFY_WITH_TIMEOUT(filed.size() + failed.size() > 0, 30000);
    QVERIFY2(failed.isEmpty(), failed.isEmpty() ? "" : qPrintable(failed.first().first().toString()));
    QCOMPARE(filed.first().at(0).toString(), csid);
    const QString path = filed.first().at(1).toString();
    const QString root = QDir(s.folder).filePath(QStringLiteral("sqd"));
    // The file lies under the folder's sqd tree in a yyyy/MM/dd directory for today.
    QVERIFY2(path.startsWith(QDir(root).filePath(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd/")))), qPrintable(path));
    QVERIFY(PaperFormStore::checkJpeg(path).ok());
    // patient.sqdTag holds the id of the ShenQingDan row that describes the file.
    const QString tag = s.value(QStringLiteral("SELECT sqdTag FROM patient WHERE csid = '%1'").arg(csid), QStringLiteral("sqdTag"));
    QVERIFY(!tag.isEmpty());
    // The stored name is the path relative to the sqd root with backslashes and a leading
    // backslash, for example root/2024/06/01/a.jpg is stored as \2024\06\01\a.jpg.
    QCOMPARE(s.value(QStringLiteral("SELECT sqdFileName FROM ShenQingDan WHERE sqdid = '%1'").arg(tag), QStringLiteral("sqdFileName")),
             QLatin1Char('\\') + QDir(root).relativeFilePath(path).replace(QLatin1Char('/'), QLatin1Char('\\')));
    QVERIFY(s.fakes.desktop.journal.contains(QStringLiteral("file ") + path));
    s.fakes.desktop.journal.clear();
    s.window().commands().trigger(QStringLiteral("TB_ViewSQD"));
    QCOMPARE(s.fakes.desktop.journal.size(), 1);
    // mid(5) drops the "file " prefix of the journal entry, and canonical paths let separator or
    // relative forms still compare equal.
    QCOMPARE(QFileInfo(s.fakes.desktop.journal.first().mid(5)).canonicalFilePath(), QFileInfo(path).canonicalFilePath());
}

// Per backend: a scan with a file sets SQDScaned to 1 and files the file; a scan without a file
// leaves the stored state as it was; no scan sets 0.
void tst_RequestFormsFeature::hisFillLoadsFormsAndAsksForTheScan_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("scanned");
    QTest::addColumn<bool>("fileThere");
    QTest::addColumn<QString>("state");
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/scanned: the file is copied", qPrintable(backend)) << backend << true << true << QStringLiteral("1");
        QTest::addRow("%s/scanned, no file: unchanged", qPrintable(backend)) << backend << true << false << QStringLiteral("unchanged");
        QTest::addRow("%s/not scanned", qPrintable(backend)) << backend << false << true << QStringLiteral("0");
    }
}

// After a HIS fill: "申请单是否扫描完成？", then the patient's forms by PatientGuid.
void tst_RequestFormsFeature::hisFillLoadsFormsAndAsksForTheScan()
{
    QFETCH(bool, scanned);
    QFETCH(bool, fileThere);
    QFETCH(QString, state);
    QTemporaryDir scanner;
    const QString local = QDir(scanner.path()).filePath(QStringLiteral("sqd.jpg"));
    // The hint and the local file path are configured; the local file is written after the start,
    // and only when fileThere is set.
    START_STATION(s, scanned ? Messages::Yes : Messages::No, [local](TSystemParams &settings) {
        settings.write(requestFormKeys().hintScanRequestForm, true);
        settings.write(requestFormKeys().requestFormLocalFile, local);
    });
    if (fileThere) {
        QImage page(30, 40, QImage::Format_RGB888);
        page.fill(Qt::white);
        QVERIFY(page.save(local, "JPG"));
    }
    const QString csid = s.examination().csid();
    const QString stateQuery = QStringLiteral("SELECT SQDScaned FROM patient WHERE csid = '%1'").arg(csid);
    // "unchanged" becomes the stored state read before the fill.
    if (state == QLatin1String("unchanged"))
        state = s.value(stateQuery, QStringLiteral("SQDScaned"));
    HisPatientData data;
    data.patientGuid = QStringLiteral("DEMO-G1");
    s.messages.texts.clear();
    s.wiring()->hisFilled(data);
    QCOMPARE(s.messages.texts.value(0), QStringLiteral("申请单是否扫描完成？"));
    QCOMPARE(s.value(stateQuery, QStringLiteral("SQDScaned")), state);
    // The filed copy is named <csid>_sqd.jpg under today's yyyy/MM/dd directory in the sqd tree.
    const QString target = QDir(s.folder).filePath(QStringLiteral("sqd/%1/%2_sqd.jpg")
                                                       .arg(QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")), csid));
    QCOMPARE(QFileInfo::exists(target), scanned && fileThere);
    // After a filed scan the local file is gone; otherwise it stays where it was.
    QCOMPARE(QFileInfo::exists(local), fileThere && !scanned);
    QCOMPARE(s.fakes.desktop.journal.contains(QStringLiteral("file ") + target), scanned && fileThere);
    // The forms of the patient's request-form id, and the shown record's PACS patient id.
    QCOMPARE(s.wiring()->forms().size(), 2);
    QCOMPARE(s.assembly->records().lifecycle()->readForm().Ris_PatientId, QStringLiteral("P0001"));
    // Once scanned the question is not asked again.
    s.messages.texts.clear();
    s.wiring()->hisFilled(data);
    // The question comes again unless the first fill filed a scanned file.
    QCOMPARE(s.messages.texts.contains(QStringLiteral("申请单是否扫描完成？")), !(scanned && fileThere));
}

// With B_HintSanSQD a save of a record without a scanned form asks; "否" marks it not
// scanned and the save goes on.
void tst_RequestFormsFeature::saveAsksForAMissingScan()
{
    // The answer No is the 否 of the question, so the record is marked not scanned.
    START_STATION(s, Messages::No, [](TSystemParams &settings) {
        settings.write(requestFormKeys().hintScanRequestForm, true);
    });
    const QString csid = s.examination().csid();
    s.messages.texts.clear();
    // The name is changed first, so the question must show the shown form's name 李四 and not the
    // stored one.
    QVERIFY(s.assembly->records().lifecycle()->fillShownForm([](PatientRecord &form) { form.name = QStringLiteral("李四"); }).ok());
    const Status saved = s.assembly->records().lifecycle()->SaveRecord(RecordLifecycle::SaveMode::Interactive);
    QVERIFY2(saved.ok(), qPrintable(saved ? QString() : saved.error().logText()));
    const QString asked = s.messages.texts.join(QLatin1Char('\n'));
    QVERIFY2(asked.contains(QStringLiteral("系统检测到超声号：{%1}  姓名：{李四}").arg(csid)), qPrintable(asked));
    QCOMPARE(s.value(QStringLiteral("SELECT SQDScaned FROM patient WHERE csid = '%1'").arg(csid), QStringLiteral("SQDScaned")),
             QStringLiteral("0"));
    // The new name reached the database, so the save went on after the answer.
    QCOMPARE(s.value(QStringLiteral("SELECT name FROM patient WHERE csid = '%1'").arg(csid), QStringLiteral("name")),
             QStringLiteral("李四"));
    // The autosave asks nothing.
    s.messages.texts.clear();
    (void)s.assembly->records().lifecycle()->SaveRecord(RecordLifecycle::SaveMode::Autosave);
    // The autosave status is not checked; only the absence of any question matters.
    QVERIFY(s.messages.texts.isEmpty());
}

// An empty title gives one message; a title with no such program running gives two messages, in
// that order.
void tst_RequestFormsFeature::documentCameraMessages_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("shown");
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/no program configured", qPrintable(backend))
            << backend << QString() << QStringList{QStringLiteral("没有配置高拍仪程序,或高拍仪程序没有启动")};
        QTest::addRow("%s/program not running", qPrintable(backend))
            << backend << QStringLiteral("高拍仪")
            << QStringList{QStringLiteral("高拍仪程序没启动"), QStringLiteral("高拍仪取图失败!")};
    }
}

void tst_RequestFormsFeature::documentCameraMessages()
{
    QFETCH(QString, title);
    QFETCH(QStringList, shown);
    START_STATION(s, Messages::Ok, [title](TSystemParams &settings) {
        settings.write(stationKeys().documentCameraTitle, title);
    });
    s.messages.texts.clear();
    s.window().commands().trigger(QStringLiteral("TB_GPY_Cap"));
    // The whole list is compared, so both the count and the order of the messages count.
    QCOMPARE(s.messages.texts, shown);
    // No ShenQingDan row is written when the capture fails.
    QCOMPARE(s.value(QStringLiteral("SELECT count(*) AS n FROM ShenQingDan"), QStringLiteral("n")), QStringLiteral("0"));
}

QTEST_MAIN(tst_RequestFormsFeature)
#include "tst_RequestFormsFeature.moc"
