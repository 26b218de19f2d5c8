/*
 * Tests the registration features against a real database, once per backend. TestStation assembles
 * one station: a temporary folder, its own connection, the number rule, a user with both rights,
 * room marks and a record lifecycle. The lifecycle's form part reads and writes a plain
 * PatientRecord field in place of a window. Free helpers insert patient and vDengJi rows dated at
 * a fixed moment today, and read single columns or row counts back. The tests drive the new-case,
 * registration-list, quick-list and patient-entry logic, directly or through their forms. They
 * check the rows, the shown record, the number counter and the message texts caught by the
 * responder that init installs.
 */
#include "app/DbConnection.h"
#include "app/DbProcedures.h"
#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"
#include "app/TSystemParams.h"
#include "core/RootMap.h"
#include "records/CurrentExamination.h"
#include "records/ExaminationNumbers.h"
#include "records/RecordLifecycle.h"
#include "records/RoomMarks.h"
#include "support/DatabaseFixture.h"
#include "support/RecordHookPart.h"
#include "support/RecordStationFiles.h"
#include "window/features/registration/NewCaseController.h"
#include "window/features/registration/PatientInfoEntry.h"
#include "window/features/registration/QuickListController.h"
#include "window/features/registration/RegistrationKeys.h"
#include "window/features/registration/RegistrationListController.h"
#include "window/features/registration/TInputPatientForm.h"
#include "window/features/registration/TNewCaseForm.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Shared by the station context, its room marks and every inserted record, so the inserted rows
// belong to the station's room.
const QString room = QStringLiteral("超声一室");
// Today at 09:31:22; the station clock and every inserted date use it, so the stored dates compare
// equal and fall inside filters that run from today to today.
const QDateTime fixedNow(QDate::currentDate(), QTime(9, 31, 22));
// The exact refusal text, leading spaces included, as the tests compare it whole.
const QString refusal = QStringLiteral("    您没有权限来执行此操作！");

// One station: its folder, its own connection, user, room marks, the shown examination
// and the lifecycle with a form part whose values the test reads and sets.
struct TestStation
{
    // Fields are declared in dependency order: the connection, log, user, numbers and examination
    // are built before the lifecycle that points at them, and they are destroyed after it.
    QTemporaryDir folder;
    TSystemParams settings;
    RunLog log;
    // The context keeps a pointer to this user, so a test that clears B_DengJi later changes the
    // rights that the lifecycle sees.
    TLoginQX user;
    DbConnection connection;
    std::unique_ptr<ExaminationNumbers> numbers;
    std::unique_ptr<RoomMarks> marks;
    CurrentExamination examination;
    std::unique_ptr<RecordLifecycle> lifecycle;
    test::RecordHookPart part;
    // Stands for the window's fields: the part's readForm returns it and showForm overwrites it,
    // so tests set it as typed values and read it as shown values.
    PatientRecord form;

    // Opens the connection, writes the station files, then loads the number rule, returning the
    // first failing Status unchanged; the user defaults to 张医生, number "7", with both the
    // registration and report-editing rights on.
    Status open(const DbLink &link, const QString &userName = QStringLiteral("张医生"))
    {
        if (Status opened = connection.open(link); !opened)
            return opened;
        if (Status written = test::writeRecordStationFiles(folder.path(), settings); !written)
            return written;
        numbers = std::make_unique<ExaminationNumbers>(settings, connection);
        if (Status rule = numbers->LoadNumberRule(); !rule)
            return rule;
        user.name = userName;
        user.number = QStringLiteral("7");
        user.B_DengJi = true;
        user.B_EditReport = true;
        RecordContext context;
        context.main = &connection;
        context.log = &log;
        context.user = &user;
        context.numbers = numbers.get();
        context.roomName = room;
        // Image and video roots sit under the temporary folder, so the folders a new record
        // creates are removed with it.
        context.stationFolder = folder.path();
        context.roots.localImagePath = folder.filePath(QStringLiteral("images"));
        context.roots.localVideoPath = folder.filePath(QStringLiteral("videos"));
        context.clock = [] { return fixedNow; };
        lifecycle = std::make_unique<RecordLifecycle>(std::move(context), examination);
        lifecycle->addPart(&part);
        part.readForm = [this] { return form; };
        part.showForm = [this](const PatientRecord &shown) { form = shown; };
        part.reportFormat = [] { return QStringLiteral("a4.fr3"); };
        marks = std::make_unique<RoomMarks>(connection, room, folder.filePath(QStringLiteral("images")));
        RecordHooks &hooks = lifecycle->hooks();
        // Both hooks ignore the record id and set the room's mark by csid, dropping the Status
        // that the marks return.
        hooks.SetCaptureMark = [this](qlonglong, const QString &csid) { (void)marks->SetCaptureMark(csid, true); };
        hooks.SetWritingMark = [this](qlonglong, const QString &csid) { (void)marks->SetWritingMark(csid, true); };
        return {};
    }
};

// Table and key column names are put into the SQL text as given, and only the key is bound; a
// failed query or a missing row gives a null QVariant. For example, column(c, "Accnu", "ACC1",
// "jcState", "vDengJi") reads that registration's state.
QVariant column(DbConnection &db, const QString &where, const QVariant &key, const QString &name,
                const QString &table = QStringLiteral("patient"))
{
    SqlStatement select(db, QStringLiteral("column"), QStringLiteral("SELECT * FROM %1 WHERE %2 = :key").arg(table, where));
    select.bind(QStringLiteral("key"), key);
    if (!select.exec() || !select.next())
        return {};
    return select.value(name);
}

// Returns -1 when the query fails, so a comparison with 0 tells an empty table apart from a failed
// query.
int count(DbConnection &db, const QString &table, const QString &condition = QStringLiteral("1 = 1"))
{
    SqlStatement select(db, QStringLiteral("count"), QStringLiteral("SELECT count(*) AS n FROM %1 WHERE %2").arg(table, condition));
    return select.exec() && select.next() ? select.integer(QStringLiteral("n")) : -1;
}

// A record of the room as another station left it.
qlonglong insertRecord(DbConnection &db, const QString &csid, const QList<QPair<QString, QVariant>> &more = {})
{
    // The room is bound to both WorkRoomName and LastEditRoom, and fixedNow to both LastEditDate
    // and baogaoriqi.
    QString columns = QStringLiteral("csid, name, WorkRoomName, LastEditRoom, LastEditDate, jianchadoc, baogaoriqi");
    QString values = QStringLiteral(":csid, :name, :room, :room, :date, :doctor, :date");
    // Extra columns are appended with numbered parameters: two extras add ", sex, patientsource"
    // to the columns and ", :m0, :m1" to the values.
    for (int i = 0; i < more.size(); ++i) {
        columns += QStringLiteral(", ") + more.at(i).first;
        values += QStringLiteral(", :m%1").arg(i);
    }
    SqlStatement insert(db, QStringLiteral("insertRecord"),
                        QStringLiteral("INSERT INTO patient (%1) VALUES (%2)").arg(columns, values)
                            + SqlDialect::returning(QStringLiteral("id")));
    // The name is "病人" followed by the csid, so "E1" is stored as "病人E1", which quickListTake
    // expects.
    insert.bindText(QStringLiteral("csid"), csid)
        .bindText(QStringLiteral("name"), QStringLiteral("病人") + csid)
        .bindText(QStringLiteral("room"), room)
        .bindText(QStringLiteral("doctor"), QStringLiteral("李医生"))
        .bindDate(QStringLiteral("date"), fixedNow);
    for (int i = 0; i < more.size(); ++i)
        insert.bind(QStringLiteral("m%1").arg(i), more.at(i).second);
    // The returning clause makes the new id readable as a row; a failed insert or a missing row
    // gives -1. finish then releases the statement's result before the id is returned.
    if (!insert.exec() || !insert.next())
        return -1;
    const qlonglong id = insert.integer64(QStringLiteral("id"));
    insert.query().finish();
    return id;
}

// One registration of the desk's list, today, ultrasound.
bool insertRegistration(DbConnection &db, int id, const QString &accnu, const QString &name, const QString &sex,
                        const QString &age, const QString &unit, int state, const QString &department = QStringLiteral("内科"))
{
    // Most columns are fixed values that registrationAccept expects in the form; the department
    // fills both sq_keshi and ksmc, and PatientID, idcardno and FullHisNo are "P-", "C-" and "H-"
    // plus the accession number.
    SqlStatement insert(
        db, QStringLiteral("insertRegistration"),
        QStringLiteral("INSERT INTO vDengJi (id, Accnu, brxm, sex, Age, AgeUnit, sq_keshi, ZhuYuanHao, menzhenhao, Bed_Hao, "
                       "Phone, Lczd, PatientID, DJ_date, modality, ksmc, SqdImg, jcState, SQ_item, SQ_itemDM, BingQu, "
                       "idcardno, sq_doctor, address, ybkh, PatientFrom, FullHisNo, SqdScaned) VALUES (:id, :accnu, :name, "
                       ":sex, :age, :unit, :department, 'Z1', 'M1', '12', '13800000000', '腹痛待查', :patientId, :date, "
                       "'US', :department, 'a.jpg', :state, '腹部彩超', 'IT9', '二病区', :card, '王医生', '北京路1号', "
                       "'YB7', '住院', :his, 1)"));
    insert.bind(QStringLiteral("id"), id)
        .bindText(QStringLiteral("accnu"), accnu)
        .bindText(QStringLiteral("name"), name)
        .bindText(QStringLiteral("sex"), sex)
        .bindText(QStringLiteral("age"), age)
        .bindText(QStringLiteral("unit"), unit)
        .bindText(QStringLiteral("department"), department)
        .bindText(QStringLiteral("patientId"), QStringLiteral("P-") + accnu)
        .bindText(QStringLiteral("card"), QStringLiteral("C-") + accnu)
        .bindText(QStringLiteral("his"), QStringLiteral("H-") + accnu)
        .bindDate(QStringLiteral("date"), fixedNow)
        .bind(QStringLiteral("state"), state);
    return insert.exec().ok();
}

// Matches every registration of today: any department and sex, unit 岁, no age, and no name; tests
// overwrite single fields.
RegistrationFilter everyRegistration()
{
    RegistrationFilter filter;
    filter.department = RegistrationFilter::any();
    filter.sex = RegistrationFilter::any();
    filter.from = filter.to = QDate::currentDate();
    filter.ageUnit = QStringLiteral("岁");
    return filter;
}

} // namespace

// The registration windows' logic on a real database: "新病例" in its four modes,
// "登记列表" taking a registration (also by two stations at once), "快速列表" and
// "录入病人信息".
class tst_Registration : public QObject
{
    Q_OBJECT

private:
    // Texts of every message shown since the last call to answer, in order.
    QStringList m_shown;
    QList<Messages::Button> m_answers;

    // Queues answers for the next messages and installs a responder that records each text and
    // pops the next answer, giving Ok once the queue is empty.
    void answer(QList<Messages::Button> answers = {})
    {
        m_answers = std::move(answers);
        m_shown.clear();
        Messages::setResponder([this](const Messages::Request &request) {
            m_shown.append(request.text);
            return m_answers.isEmpty() ? Messages::Ok : m_answers.takeFirst();
        });
    }

private Q_SLOTS:
    // Runs before each test, so every test starts with an empty answer queue and an empty list of
    // shown texts.
    void init() { answer(); }
    void cleanup() { Messages::setResponder(nullptr); }

    void newCase_data();
    void newCase();
    void newCaseWithoutRight_data() { DatabaseFixture::addBackendRows(); }
    void newCaseWithoutRight();
    void newCaseNumberTakenMeanwhile_data() { DatabaseFixture::addBackendRows(); }
    void newCaseNumberTakenMeanwhile();
    void newCaseForm();

    void registrationSearch_data();
    void registrationSearch();
    void registrationAccept_data() { DatabaseFixture::addBackendRows(); }
    void registrationAccept();
    void registrationWithoutRight_data() { DatabaseFixture::addBackendRows(); }
    void registrationWithoutRight();
    void registrationCreationCancelled_data() { DatabaseFixture::addBackendRows(); }
    void registrationCreationCancelled();
    void registrationTwoStations_data() { DatabaseFixture::addBackendRows(); }
    void registrationTwoStations();
    void scannedFormFile_data();
    void scannedFormFile();

    void quickListTake_data();
    void quickListTake();
    void quickListSort_data() { DatabaseFixture::addBackendRows(); }
    void quickListSort();

    void patientEntry_data() { DatabaseFixture::addBackendRows(); }
    void patientEntry();
};

// Four modes per backend; the mode is stored as an int and turned back into the enum by the test.
void tst_Registration::newCase_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("mode");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/写报告+采集图像", b.constData()) << backend << int(NewCaseController::Mode::WriteAndCapture);
        QTest::addRow("%s/仅写报告", b.constData()) << backend << int(NewCaseController::Mode::WriteOnly);
        QTest::addRow("%s/仅采集图像", b.constData()) << backend << int(NewCaseController::Mode::CaptureOnly);
        QTest::addRow("%s/仅增加记录", b.constData()) << backend << int(NewCaseController::Mode::RecordOnly);
    }
}

void tst_Registration::newCase()
{
    QFETCH(int, mode);
    const auto which = NewCaseController::Mode(mode);
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    TestStation station;
    QVERIFY(station.open(db.link()).ok());
    DbConnection &c = station.connection;
    // The shown record, and the room's capture and writing marks on an older record.
    Result<qlonglong> shown = station.lifecycle->CreateRecord();
    QVERIFY(shown);
    station.form.name = QStringLiteral("正在写的病人");
    // An older record of the room holds both the capture mark and the writing mark, so the test
    // can see which mark each mode moves to the new record.
    const qlonglong holder = insertRecord(c, QStringLiteral("OLD1"));
    QVERIFY(holder > 0);
    QVERIFY(station.marks->SetCaptureMark(QStringLiteral("OLD1"), true).ok());
    QVERIFY(station.marks->SetWritingMark(QStringLiteral("OLD1"), true).ok());

    NewCaseController controller(*station.lifecycle);
    // prepare draws the number shown in the window; the counter is read after it, so a second draw
    // in accept would show as a change.
    QVERIFY(controller.prepare());
    const QString number = controller.number();
    QVERIFY(!number.isEmpty());
    const int counter = station.numbers->rule().counter;
    Result<qlonglong> id = controller.accept(which, {QStringLiteral("刘一"), QStringLiteral("男"), QStringLiteral("35"),
                                                     QStringLiteral("岁")});
    QVERIFY2(id, qPrintable(id ? QString() : id.error().logText()));
    QCOMPARE(station.numbers->rule().counter, counter); // the window's number, no second draw
    QCOMPARE(column(c, QStringLiteral("id"), id.value(), QStringLiteral("csid")).toString().trimmed(), number);
    QCOMPARE(column(c, QStringLiteral("id"), id.value(), QStringLiteral("sex")).toString(), QStringLiteral("男"));
    QCOMPARE(column(c, QStringLiteral("id"), id.value(), QStringLiteral("age")).toString(), QStringLiteral("35"));
    QCOMPARE(column(c, QStringLiteral("id"), id.value(), QStringLiteral("LastEditRoom")).toString(), room);
    // Every mode stores DoubleCheck as 1 and the number, sex, age and room from the window.
    QCOMPARE(column(c, QStringLiteral("id"), id.value(), QStringLiteral("DoubleCheck")).toInt(), 1);
    const int capture = column(c, QStringLiteral("id"), id.value(), QStringLiteral("capReportstatus")).toInt();
    const int writing = column(c, QStringLiteral("id"), id.value(), QStringLiteral("WeriteReportStatus")).toInt();
    const int oldCapture = column(c, QStringLiteral("id"), holder, QStringLiteral("capReportstatus")).toInt();
    const int oldWriting = column(c, QStringLiteral("id"), holder, QStringLiteral("WeriteReportStatus")).toInt();

    // The write modes show the new record, saved once with the window's values, and move the
    // writing mark to it; only WriteAndCapture also moves the capture mark. The other two modes
    // leave the shown record alone. They insert a row with lock 0, money 0 and the user as
    // examining doctor. Its image folder and that folder's "out" subfolder are created, and the
    // writing mark stays on the old record.
    switch (which) {
    case NewCaseController::Mode::WriteAndCapture:
    case NewCaseController::Mode::WriteOnly:
        QCOMPARE(station.examination.id(), id.value());
        QCOMPARE(station.form.name, QStringLiteral("刘一"));
        QCOMPARE(station.form.csid, number);
        // Saved once with the window's values.
        QCOMPARE(column(c, QStringLiteral("id"), id.value(), QStringLiteral("name")).toString(), QStringLiteral("刘一"));
        QCOMPARE(writing, 1);
        QCOMPARE(oldWriting, 0);
        QCOMPARE(capture, which == NewCaseController::Mode::WriteAndCapture ? 1 : 0);
        QCOMPARE(oldCapture, which == NewCaseController::Mode::WriteAndCapture ? 0 : 1);
        break;
    case NewCaseController::Mode::CaptureOnly:
    case NewCaseController::Mode::RecordOnly: {
        // The shown record does not change.
        QCOMPARE(station.examination.id(), shown.value());
        QCOMPARE(station.form.name, QStringLiteral("正在写的病人"));
        QCOMPARE(column(c, QStringLiteral("id"), id.value(), QStringLiteral("name")).toString(), QStringLiteral("刘一"));
        QCOMPARE(column(c, QStringLiteral("id"), id.value(), QStringLiteral("lock")).toInt(), 0);
        QCOMPARE(column(c, QStringLiteral("id"), id.value(), QStringLiteral("money")).toDouble(), 0.0);
        QCOMPARE(column(c, QStringLiteral("id"), id.value(), QStringLiteral("jianchadoc")).toString(), QStringLiteral("张医生"));
        const QString sub = column(c, QStringLiteral("id"), id.value(), QStringLiteral("imagepath")).toString();
        // The stored imagepath is appended to the images root after backslashes become slashes, so
        // a value such as "\a\b" names images/a/b.
        const QString folder = station.folder.filePath(QStringLiteral("images")) + QString(sub).replace(QLatin1Char('\\'), QLatin1Char('/'));
        QVERIFY2(QFileInfo(folder).isDir(), qPrintable(folder));
        QVERIFY(QFileInfo(folder + QStringLiteral("/out")).isDir());
        const bool captureMode = which == NewCaseController::Mode::CaptureOnly;
        QCOMPARE(capture, captureMode ? 1 : 0);
        QCOMPARE(oldCapture, captureMode ? 0 : 1); // the room's old capture holder is cleared
        QCOMPARE(writing, 0);
        QCOMPARE(oldWriting, 1);
        break;
    }
    }
}

void tst_Registration::newCaseWithoutRight()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    TestStation station;
    QVERIFY(station.open(db.link()).ok());
    // Without the registration right, prepare refuses with one refusal message and draws no
    // number; accept then fails too and writes no row.
    station.user.B_DengJi = false;
    const int counter = station.numbers->rule().counter;
    NewCaseController controller(*station.lifecycle);
    QVERIFY(!controller.prepare());
    QCOMPARE(m_shown, QStringList{refusal});
    QCOMPARE(station.numbers->rule().counter, counter); // no number used
    QVERIFY(!controller.accept(NewCaseController::Mode::RecordOnly, {}));
    QCOMPARE(count(station.connection, QStringLiteral("patient")), 0);

    // With the right, a cancelled window still used its number.
    station.user.B_DengJi = true;
    // With the right back, each prepare draws a fresh number, so two prepares advance the counter
    // by 2 even though neither window is accepted.
    QVERIFY(controller.prepare());
    const QString first = controller.number();
    QVERIFY(controller.prepare());
    QVERIFY(controller.number() != first);
    QCOMPARE(station.numbers->rule().counter, counter + 2);
}

void tst_Registration::newCaseNumberTakenMeanwhile()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    TestStation station;
    QVERIFY(station.open(db.link()).ok());
    NewCaseController controller(*station.lifecycle);
    QVERIFY(controller.prepare());
    // Another station inserts a record with the number shown in the window.
    QVERIFY(insertRecord(station.connection, controller.number()) > 0);
    // The number taken meanwhile does not fail the accept: the record is stored under a different
    // csid, next to the other station's row, with no message shown.
    Result<qlonglong> id = controller.accept(NewCaseController::Mode::CaptureOnly, {QStringLiteral("赵二"), QStringLiteral("女"), QStringLiteral("1"), QStringLiteral("岁")});
    QVERIFY(id);
    const QString csid = column(station.connection, QStringLiteral("id"), id.value(), QStringLiteral("csid")).toString().trimmed();
    QVERIFY(!csid.isEmpty());
    QVERIFY(csid != controller.number());
    QCOMPARE(count(station.connection, QStringLiteral("patient")), 2);
    QVERIFY(m_shown.isEmpty());
}

void tst_Registration::newCaseForm()
{
    // The window's values on show and the typed values that "确定" hands on.
    QTemporaryDir folder;
    TSystemParams settings;
    QVERIFY(test::writeRecordStationFiles(folder.path(), settings).ok());
    // This lifecycle has only a connection that is never opened and a user; it is enough for the
    // form's own logic, which never touches the database here.
    DbConnection unused;
    TLoginQX user;
    CurrentExamination examination;
    RecordContext context;
    context.main = &unused;
    context.user = &user;
    RecordLifecycle lifecycle(std::move(context), examination);
    NewCaseController controller(lifecycle);
    TNewCaseForm form(controller);
    auto *name = form.findChild<QLineEdit *>(QStringLiteral("NewCase_name"));
    auto *age = form.findChild<QLineEdit *>(QStringLiteral("NewCase_age"));
    auto *sex = form.findChild<QComboBox *>(QStringLiteral("NewCase_sex"));
    auto *unit = form.findChild<QComboBox *>(QStringLiteral("NewCase_ageunit"));
    QVERIFY(name && age && sex && unit);
    name->setText(QStringLiteral("上一个"));
    age->setText(QStringLiteral("9"));
    form.setMode(NewCaseController::Mode::CaptureOnly);
    // reset clears the name, sets age "0", sex 女 and unit 岁, and keeps the mode set before it.
    form.reset();
    QVERIFY(name->text().isEmpty());
    QCOMPARE(age->text(), QStringLiteral("0"));
    QCOMPARE(sex->currentText(), QStringLiteral("女"));
    QCOMPARE(unit->currentText(), QStringLiteral("岁"));
    QCOMPARE(form.mode(), NewCaseController::Mode::CaptureOnly);
    // Ages above 150 cannot be typed; blank is allowed.
    age->clear();
    QTest::keyClicks(age, QStringLiteral("151"));
    // Of the keys "1", "5", "1" only the first two are accepted, because 151 exceeds the allowed
    // maximum of 150.
    QCOMPARE(age->text(), QStringLiteral("15"));
    age->clear();
    QCOMPARE(form.input().age, QString());
}

void tst_Registration::registrationSearch_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("department");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("expected");
    // The state -1 is used in every row that does not filter by state.
    const QString any = RegistrationFilter::any();
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/不限 adds no filter", b.constData()) << backend << any << QString() << QStringLiteral("岁") << any << -1
                                                           << QString() << QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")};
        // A unit given without an age still returns all three rows, including the one aged in 月.
        QTest::addRow("%s/unit alone hid other units", b.constData())
            << backend << any << QString() << QStringLiteral("月") << any << -1 << QString()
            << QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3")};
        QTest::addRow("%s/sex", b.constData()) << backend << QStringLiteral("女") << QString() << QStringLiteral("岁") << any << -1
                                               << QString() << QStringList{QStringLiteral("A1"), QStringLiteral("A3")};
        QTest::addRow("%s/age with unit", b.constData()) << backend << any << QStringLiteral("6") << QStringLiteral("月") << any
                                                         << -1 << QString() << QStringList{QStringLiteral("A3")};
        QTest::addRow("%s/department", b.constData()) << backend << any << QString() << QStringLiteral("岁") << QStringLiteral("外科")
                                                      << -1 << QString() << QStringList{QStringLiteral("A2")};
        QTest::addRow("%s/state 检查", b.constData()) << backend << any << QString() << QStringLiteral("岁") << any << 2
                                                     << QString() << QStringList{QStringLiteral("A2")};
        // In the row name "%%" is addRow's escape for a single %; the name "小%" finds only A3,
        // whose name contains a literal %, so the % does not act as a wildcard.
        QTest::addRow("%s/name part, %% literal", b.constData())
            << backend << any << QString() << QStringLiteral("岁") << any << -1 << QStringLiteral("小%")
            << QStringList{QStringLiteral("A3")};
    }
}

void tst_Registration::registrationSearch()
{
    QFETCH(QString, sex);
    QFETCH(QString, age);
    QFETCH(QString, unit);
    QFETCH(QString, department);
    QFETCH(int, state);
    QFETCH(QString, name);
    QFETCH(QStringList, expected);
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    TestStation station;
    QVERIFY(station.open(db.link()).ok());
    DbConnection &c = station.connection;
    // The three registrations: A1 (女, 30 岁, 内科, state 0), A2 (男, 40 岁, 外科, state 2) and A3 (女, 6
    // 月, 内科, state 1).
    QVERIFY(insertRegistration(c, 1, QStringLiteral("A1"), QStringLiteral("王芳"), QStringLiteral("女"), QStringLiteral("30"), QStringLiteral("岁"), 0));
    QVERIFY(insertRegistration(c, 2, QStringLiteral("A2"), QStringLiteral("李强"), QStringLiteral("男"), QStringLiteral("40"), QStringLiteral("岁"), 2,
                               QStringLiteral("外科")));
    QVERIFY(insertRegistration(c, 3, QStringLiteral("A3"), QStringLiteral("小%丫"), QStringLiteral("女"), QStringLiteral("6"), QStringLiteral("月"), 1));
    RegistrationListController controller(*station.lifecycle, c, station.folder.filePath(QStringLiteral("sql")));
    // The department list starts with the any entry, followed by the distinct departments of the
    // day, 内科 before 外科.
    QCOMPARE(controller.departments(QDate::currentDate()),
             (QStringList{RegistrationFilter::any(), QStringLiteral("内科"), QStringLiteral("外科")}));
    RegistrationFilter filter = everyRegistration();
    filter.sex = sex;
    filter.age = age;
    filter.ageUnit = unit;
    filter.department = department;
    filter.state = state;
    filter.name = name;
    QVERIFY(controller.search(filter));
    QStringList found;
    for (const RegistrationRow &row : controller.rows())
        found.append(row.accnu);
    QCOMPARE(found, expected);
    // The search writes its query into the sql folder passed to the controller, under the name
    // checked here.
    QVERIFY(QFile::exists(station.folder.filePath(QStringLiteral("sql/登记组合查询.sql"))));
    // selectById narrows the rows to the one registration with that id, whatever filter was used
    // before.
    QVERIFY(controller.selectById(2));
    QCOMPARE(controller.rows().size(), 1);
    QCOMPARE(controller.rows().at(0).accnu, QStringLiteral("A2"));
}

void tst_Registration::registrationAccept()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    TestStation station;
    QVERIFY(station.open(db.link()).ok());
    DbConnection &c = station.connection;
    QVERIFY(insertRegistration(c, 1, QStringLiteral("ACC1"), QStringLiteral("王芳"), QStringLiteral("女"), QStringLiteral("30"),
                               QStringLiteral("岁"), 0));
    RegistrationListController controller(*station.lifecycle, c, {});
    QVERIFY(controller.search(everyRegistration()));
    QCOMPARE(controller.rows().size(), 1);
    // Accepting row 0 creates and shows a new record, fills the form from the registration and
    // sets the registration's state to 2.
    Result<qlonglong> id = controller.accept(0);
    QVERIFY2(id, qPrintable(id ? QString() : id.error().logText()));
    QCOMPARE(station.examination.id(), id.value());
    QCOMPARE(column(c, QStringLiteral("Accnu"), QStringLiteral("ACC1"), QStringLiteral("jcState"), QStringLiteral("vDengJi")).toInt(), 2);
    const PatientRecord &form = station.form;
    QCOMPARE(form.fuzhuzhenduan, QStringLiteral("ACC1"));
    QCOMPARE(form.JZCardNo, QStringLiteral("C-ACC1"));
    QVERIFY(form.idCard.isEmpty());
    QCOMPARE(form.name, QStringLiteral("王芳"));
    QCOMPARE(form.sex, QStringLiteral("女"));
    QCOMPARE(form.age, QStringLiteral("30"));
    QCOMPARE(form.jianchapart, QStringLiteral("腹部彩超"));
    QCOMPARE(form.HisItemId, QStringLiteral("IT9"));
    QCOMPARE(form.Ris_PatientId, QStringLiteral("P-ACC1"));
    QCOMPARE(form.BingQu, QStringLiteral("二病区"));
    QCOMPARE(form.bednum, QStringLiteral("12"));
    QCOMPARE(form.songjianpart, QStringLiteral("内科"));
    QCOMPARE(form.shenqingdoc, QStringLiteral("王医生"));
    QCOMPARE(form.linchuanzhenduan, QStringLiteral("腹痛待查"));
    QCOMPARE(form.telnum, QStringLiteral("13800000000"));
    QCOMPARE(form.dizhi, QStringLiteral("北京路1号"));
    QCOMPARE(form.shebalhao, QStringLiteral("YB7"));
    QCOMPARE(form.patientsource, QStringLiteral("住院"));
    // A patient source of 住院 makes the number class 住院号, with the FullHisNo value as the HIS
    // number.
    QCOMPARE(form.numberClass, QStringLiteral("住院号"));
    QCOMPARE(form.PatientHISnum, QStringLiteral("H-ACC1"));
    QVERIFY(station.examination.unsaved()); // the filled values are edits: nothing lost on leaving
    // The new patient row already carries the scanned-form flag before any save; the filled form
    // values reach the row only at the explicit save below.
    QCOMPARE(column(c, QStringLiteral("id"), id.value(), QStringLiteral("SQDScaned")).toInt(), 1);
    // Saved, the auxiliary-diagnosis column holds the registration's number.
    QVERIFY(station.lifecycle->SaveRecord().ok());
    QCOMPARE(column(c, QStringLiteral("id"), id.value(), QStringLiteral("fuzhuzhenduan")).toString(), QStringLiteral("ACC1"));
    QCOMPARE(column(c, QStringLiteral("id"), id.value(), QStringLiteral("JZCardNo")).toString(), QStringLiteral("C-ACC1"));
    QCOMPARE(column(c, QStringLiteral("id"), id.value(), QStringLiteral("patientsource")).toString(), QStringLiteral("住院"));
}

void tst_Registration::registrationWithoutRight()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    TestStation station;
    QVERIFY(station.open(db.link()).ok());
    DbConnection &c = station.connection;
    Result<qlonglong> shown = station.lifecycle->CreateRecord();
    QVERIFY(shown);
    station.form.name = QStringLiteral("正在写的病人");
    QVERIFY(insertRegistration(c, 1, QStringLiteral("ACC1"), QStringLiteral("王芳"), QStringLiteral("女"), QStringLiteral("30"),
                               QStringLiteral("岁"), 0));
    RegistrationListController controller(*station.lifecycle, c, {});
    QVERIFY(controller.search(everyRegistration()));
    // The right is removed after the search, so the refusals come from mayOpen and accept, one
    // message each.
    station.user.B_DengJi = false;
    m_shown.clear();
    QVERIFY(!controller.mayOpen());
    QVERIFY(!controller.accept(0));
    QCOMPARE(m_shown, (QStringList{refusal, refusal}));
    // A refused accept leaves the registration in state 0, the shown record and its form
    // untouched, and only the shown record's row in the table.
    QCOMPARE(column(c, QStringLiteral("Accnu"), QStringLiteral("ACC1"), QStringLiteral("jcState"), QStringLiteral("vDengJi")).toInt(), 0);
    QCOMPARE(station.examination.id(), shown.value());
    QCOMPARE(station.form.name, QStringLiteral("正在写的病人"));
    QVERIFY(station.form.fuzhuzhenduan.isEmpty());
    QCOMPARE(count(c, QStringLiteral("patient")), 1);
}

void tst_Registration::registrationCreationCancelled()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    TestStation station;
    QVERIFY(station.open(db.link()).ok());
    DbConnection &c = station.connection;
    Result<qlonglong> shown = station.lifecycle->CreateRecord();
    QVERIFY(shown);
    station.form.name = QStringLiteral("未保存的病人");
    // Marking the shown record as edited makes leaving it ask whether to save, and that question
    // gets the queued Cancel.
    station.examination.MarkEdited();
    // This registration starts in state 1, unlike the 0 used elsewhere, so the check below proves
    // that the earlier state is restored rather than set to a default.
    QVERIFY(insertRegistration(c, 1, QStringLiteral("ACC1"), QStringLiteral("王芳"), QStringLiteral("女"), QStringLiteral("30"),
                               QStringLiteral("岁"), 1));
    RegistrationListController controller(*station.lifecycle, c, {});
    QVERIFY(controller.search(everyRegistration()));
    // The user keeps the unsaved record ("取消" at the save question).
    answer({Messages::Cancel});
    QVERIFY(!controller.accept(0));
    QCOMPARE(station.examination.id(), shown.value());
    QCOMPARE(station.form.name, QStringLiteral("未保存的病人"));
    QCOMPARE(count(c, QStringLiteral("patient")), 1);
    // The registration is back in its state before ("预约").
    QCOMPARE(column(c, QStringLiteral("Accnu"), QStringLiteral("ACC1"), QStringLiteral("jcState"), QStringLiteral("vDengJi")).toInt(), 1);
}

void tst_Registration::registrationTwoStations()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    TestStation first;
    TestStation second;
    QVERIFY(first.open(db.link(), QStringLiteral("张医生")).ok());
    // Two stations with their own connections to one database, each with its own user and
    // lifecycle.
    QVERIFY(second.open(db.link(), QStringLiteral("李医生")).ok());
    QVERIFY(insertRegistration(first.connection, 1, QStringLiteral("ACC1"), QStringLiteral("王芳"), QStringLiteral("女"),
                               QStringLiteral("30"), QStringLiteral("岁"), 0));
    RegistrationListController one(*first.lifecycle, first.connection, {});
    RegistrationListController two(*second.lifecycle, second.connection, {});
    // Both stations list the registration before either takes it.
    QVERIFY(one.search(everyRegistration()));
    QVERIFY(two.search(everyRegistration()));
    QCOMPARE(two.rows().size(), 1);
    QVERIFY(one.accept(0));
    m_shown.clear();
    // The second accept fails on a registration the first station has already taken: one message,
    // no record opened on the second station, and one patient row in all.
    QVERIFY(!two.accept(0));
    QCOMPARE(m_shown.size(), 1);
    QVERIFY(m_shown.at(0).startsWith(QStringLiteral("此登记病人已被其它工作站检查")));
    QVERIFY(!second.examination.isOpen());
    QCOMPARE(count(first.connection, QStringLiteral("patient")), 1);
    // The first station's shown csid matches its stored row after trimming.
    QCOMPARE(first.examination.csid(), column(first.connection, QStringLiteral("id"), first.examination.id(), QStringLiteral("csid")).toString().trimmed());
    QCOMPARE(column(first.connection, QStringLiteral("Accnu"), QStringLiteral("ACC1"), QStringLiteral("jcState"), QStringLiteral("vDengJi")).toInt(), 2);
}

void tst_Registration::scannedFormFile_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("opens");
    // Relative names use backslashes and are resolved under the root; a name is refused when it
    // leaves the root, through ".." or through a link, when the file does not exist, when none is
    // given, or when it is run.sh.
    QTest::newRow("image under the root") << QStringLiteral("2024\\a.jpg") << true;
    QTest::newRow("pdf under the root") << QStringLiteral("b.PDF") << true;
    QTest::newRow("parent component left the root") << QStringLiteral("..\\outside.jpg") << false;
    QTest::newRow("link leading out of the root") << QStringLiteral("link.jpg") << false;
    QTest::newRow("program started by the desktop") << QStringLiteral("run.sh") << false;
    QTest::newRow("missing file") << QStringLiteral("none.jpg") << false;
    QTest::newRow("no file named") << QString() << false;
}

void tst_Registration::scannedFormFile()
{
    QFETCH(QString, relative);
    QFETCH(bool, opens);
    QTemporaryDir folder;
    const QString root = folder.filePath(QStringLiteral("sqd"));
    QVERIFY(QDir().mkpath(root + QStringLiteral("/2024")));
    // run.sh and the two images sit under the root, and outside.jpg sits beside it; each file
    // holds one byte.
    for (const QString &file : {root + QStringLiteral("/2024/a.jpg"), root + QStringLiteral("/b.PDF"), root + QStringLiteral("/run.sh"),
                                folder.filePath(QStringLiteral("outside.jpg"))}) {
        QFile made(file);
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.write("x");
    }
    // link.jpg lies inside the root but points at outside.jpg, outside it.
    QVERIFY(QFile::link(folder.filePath(QStringLiteral("outside.jpg")), root + QStringLiteral("/link.jpg")));
    Result<QString> file = RegistrationListController::scannedFormFile(RootMap(), root, relative);
    QCOMPARE(bool(file), opens);
    if (opens)
        QVERIFY(file.value().startsWith(QFileInfo(root).canonicalFilePath() + QLatin1Char('/')));
}

void tst_Registration::quickListTake_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("newFirst");
    QTest::addColumn<bool>("recordShown");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        // Row data: whether "new record first" is set, and whether a record is shown when a row is
        // taken.
        QTest::addRow("%s/into the shown record", b.constData()) << backend << false << true;
        QTest::addRow("%s/no shown record is refused", b.constData()) << backend << false << false;
        QTest::addRow("%s/new record first", b.constData()) << backend << true << false;
    }
}

void tst_Registration::quickListTake()
{
    QFETCH(bool, newFirst);
    QFETCH(bool, recordShown);
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    TestStation station;
    QVERIFY(station.open(db.link()).ok());
    DbConnection &c = station.connection;
    // E1 stores 阳性 and the 门诊 source with number MZ55, so the checks below can tell which values
    // are taken from the record.
    QVERIFY(insertRecord(c, QStringLiteral("E1"),
                         {{QStringLiteral("sex"), QStringLiteral("男")},
                          {QStringLiteral("patientsource"), QStringLiteral("门诊")},
                          {QStringLiteral("menzhennum"), QStringLiteral("MZ55")},
                          {QStringLiteral("JZCardNo"), QStringLiteral("JZ9")},
                          {QStringLiteral("yinyangxing"), QStringLiteral("阳性")},
                          {QStringLiteral("Ris_PatientId"), QStringLiteral("R1")}})
            > 0);
    qlonglong shown = 0;
    if (recordShown) {
        Result<qlonglong> created = station.lifecycle->CreateRecord();
        QVERIFY(created);
        shown = created.value();
    }
    QuickListController controller(*station.lifecycle, station.settings, c, {});
    // The setting is written to the settings file straight away, as the reread from the file
    // shows.
    controller.setNewRecordFirst(newFirst);
    // Saved when clicked.
    TSystemParams reread;
    QVERIFY(reread.LoadFromFile(station.settings.fileName()).ok());
    QCOMPARE(reread.read(registrationKeys().quickListNewFirst), newFirst);

    m_shown.clear();
    // A take before any search reports that the data set is closed; after a search with no match
    // it reports that nothing was found, and both fail.
    QVERIFY(!controller.take(0));
    QCOMPARE(m_shown, QStringList{QStringLiteral("数据集关闭，无法获取数据")});
    QuickListFilter filter;
    filter.from = filter.to = QDate::currentDate();
    filter.name = QStringLiteral("没有这个人");
    filter.room = QuickListFilter::allRooms();
    QVERIFY(controller.search(filter));
    m_shown.clear();
    QVERIFY(!controller.take(0));
    QCOMPARE(m_shown, QStringList{QStringLiteral("没有找到相关数据!")});

    filter.name.clear();
    filter.room = room;
    QVERIFY(controller.search(filter));
    // The shown record, created today in the room, is listed as well, so the row is picked by csid
    // rather than by position.
    QCOMPARE(controller.rows().size(), recordShown ? 2 : 1);
    const int row = controller.rows().at(0).form.csid == QStringLiteral("E1") ? 0 : 1;
    m_shown.clear();
    const Status taken = controller.take(row);
    // With neither a shown record nor "new record first", the take is refused with one message, no
    // record is opened and the table still holds only E1.
    if (!newFirst && !recordShown) {
        QVERIFY(!taken);
        QCOMPARE(m_shown.size(), 1);
        QVERIFY(!station.examination.isOpen());
        QCOMPARE(count(c, QStringLiteral("patient")), 1);
        return;
    }
    QVERIFY2(taken, qPrintable(taken ? QString() : taken.error().logText()));
    if (recordShown)
        QCOMPARE(station.examination.id(), shown);
    else
        QVERIFY(station.examination.isOpen());
    // Either way there are two rows: the shown record, or the new one created first, takes E1's
    // values.
    QCOMPARE(count(c, QStringLiteral("patient")), 2);
    QCOMPARE(station.form.name, QStringLiteral("病人E1"));
    QCOMPARE(station.form.sex, QStringLiteral("男"));
    QCOMPARE(station.form.JZCardNo, QStringLiteral("JZ9"));
    // The 门诊 source gives the 门诊号 class, with menzhennum as the number.
    QCOMPARE(station.form.numberClass, QStringLiteral("门诊号"));
    QCOMPARE(station.form.number, QStringLiteral("MZ55"));
    QCOMPARE(station.form.Ris_PatientId, QStringLiteral("R1"));
    // The form shows 阴性 although E1 stored 阳性, so that value is not taken from the record.
    QCOMPARE(station.form.yinyangxing, QStringLiteral("阴性"));
    // The user stays examining doctor (no right to edit another doctor's report).
    QCOMPARE(station.form.jianchadoc, QStringLiteral("张医生"));
    QVERIFY(station.examination.unsaved());
}

void tst_Registration::quickListSort()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    TestStation station;
    QVERIFY(station.open(db.link()).ok());
    // Records are inserted as B2, A10, C3; the list first comes back C3, B2, A10.
    for (const QString &csid : {QStringLiteral("B2"), QStringLiteral("A10"), QStringLiteral("C3")})
        QVERIFY(insertRecord(station.connection, csid) > 0);
    QuickListController controller(*station.lifecycle, station.settings, station.connection, {});
    QuickListFilter filter;
    filter.from = filter.to = QDate::currentDate();
    filter.room = QuickListFilter::allRooms();
    QVERIFY(controller.search(filter));
    auto numbers = [&controller] {
        QStringList list;
        for (const StoredRecord &record : controller.rows())
            list.append(record.form.csid);
        return list;
    };
    QCOMPARE(numbers(), (QStringList{QStringLiteral("C3"), QStringLiteral("B2"), QStringLiteral("A10")}));
    controller.sortBy(1); // name: ascending first
    // Names are "病人" plus the csid and are compared as text, so 病人A10 sorts before 病人B2.
    QCOMPARE(numbers(), (QStringList{QStringLiteral("A10"), QStringLiteral("B2"), QStringLiteral("C3")}));
    controller.sortBy(1); // then the other way
    QCOMPARE(numbers(), (QStringList{QStringLiteral("C3"), QStringLiteral("B2"), QStringLiteral("A10")}));
    // Sorting by another column starts ascending again, whatever the direction of the previous
    // column was.
    controller.sortBy(0); // another column: ascending again
    QCOMPARE(numbers(), (QStringList{QStringLiteral("A10"), QStringLiteral("B2"), QStringLiteral("C3")}));
}

void tst_Registration::patientEntry()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    TestStation station;
    QVERIFY(station.open(db.link()).ok());
    PatientInfoEntry entry(*station.lifecycle);
    TInputPatientForm form(entry);
    form.reset();
    const QList<QPair<QString, QString>> typed = {
        {QStringLiteral("Input_name"), QStringLiteral("孙三")},       {QStringLiteral("Input_age"), QStringLiteral("41")},
        {QStringLiteral("Input_sex"), QStringLiteral("男")},          {QStringLiteral("Input_zhuyuannum"), QStringLiteral("ZY8")},
        {QStringLiteral("Input_songjianpart"), QStringLiteral("外科")}, {QStringLiteral("Input_shenqingdoc"), QStringLiteral("李医生")}};
    // Six fields are typed into the form by object name, including a 住院 number and a department.
    for (const auto &[name, text] : typed)
        form.findChild<QLineEdit *>(name)->setText(text);
    auto *ok = form.findChild<QPushButton *>(QStringLiteral("Input_OK"));
    QVERIFY(ok);
    // No record shown: the four presses end in a refusal.
    for (int press = 0; press < 4; ++press)
        ok->click();
    // Without a shown record each of the four presses shows a message, the last one saying that no
    // case is open.
    QCOMPARE(m_shown.size(), 4);
    QVERIFY(m_shown.last().startsWith(QStringLiteral("当前没有打开的病例")));

    QVERIFY(station.lifecycle->CreateRecord());
    form.reset();
    for (const auto &[name, text] : typed)
        form.findChild<QLineEdit *>(name)->setText(text);
    m_shown.clear();
    // With a record shown, the first three presses only warn, and the form keeps "未命名"; each
    // warning contains "剩余提示次数:N" with N going 2, 1, 0.
    for (int press = 0; press < 3; ++press) {
        ok->click();
        QCOMPARE(station.form.name, QStringLiteral("未命名"));
    }
    QCOMPARE(m_shown.size(), 3);
    for (int i = 0; i < 3; ++i)
        QVERIFY2(m_shown.at(i).contains(QStringLiteral("剩余提示次数:%1\r\n").arg(2 - i)), qPrintable(m_shown.at(i)));
    // The fourth press applies the typed values with no further message and leaves the record as
    // edited but unsaved.
    ok->click();
    QCOMPARE(m_shown.size(), 3);
    QCOMPARE(station.form.name, QStringLiteral("孙三"));
    QCOMPARE(station.form.age, QStringLiteral("41"));
    // The value typed into Input_zhuyuannum gives the 住院号 class, with that value as the number.
    QCOMPARE(station.form.numberClass, QStringLiteral("住院号"));
    QCOMPARE(station.form.number, QStringLiteral("ZY8"));
    QCOMPARE(station.form.songjianpart, QStringLiteral("外科"));
    QCOMPARE(station.form.shenqingdoc, QStringLiteral("李医生"));
    QVERIFY(station.examination.unsaved());
}

// QTEST_MAIN supplies main with an application object, which the form tests need for their
// widgets.
QTEST_MAIN(tst_Registration)
#include "tst_Registration.moc"
