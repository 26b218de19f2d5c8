/*
 * Tests RecordLifecycle, the flow that creates, opens, saves, locks and hands over examination
 * records, against each database backend. TestStation builds one complete station: its own folder
 * and config, connection, ExaminationNumbers, CurrentExamination and a RecordLifecycle whose
 * RecordHookPart callbacks read and show plain member values in place of the form, report editors
 * and print boxes. Messages::setResponder replaces dialogs: answer() queues the buttons to return
 * and records each question, so tests compare the exact texts shown. Several TestStation objects
 * on one database stand for stations in different rooms, and direct SQL through the fixture's
 * connection sets up or inspects the rows the lifecycle reads.
 */
#include "app/DbConnection.h"
#include "app/DbProcedures.h"
#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"
#include "app/TSystemParams.h"
#include "core/StoredPath.h"
#include "records/CurrentExamination.h"
#include "records/ExaminationNumbers.h"
#include "records/NumberClass.h"
#include "records/RecordLifecycle.h"
#include "records/RoomMarks.h"
#include "support/RecordHookPart.h"
#include "support/DatabaseFixture.h"
#include "support/RecordStationFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Every station clock returns this moment, so created rows carry LastEditDate 2024-03-05 09:31:22
// and new sub-paths begin \cs\2024\03\05\093122.
const QDateTime fixedNow(QDate(2024, 3, 5), QTime(9, 31, 22));

// One station: its folder (config.xml, reportformat/a4.fr3, image roots), its own
// database connection, user, room, current examination and lifecycle. The form, the
// editors and the print boxes are plain values the test sets.
struct TestStation
{
    // Holds config.xml, the report format and the image and video folders; all of it is removed
    // with the station.
    QTemporaryDir folder;
    TSystemParams settings;
    RunLog log;
    TLoginQX user;
    DbConnection connection;
    std::unique_ptr<ExaminationNumbers> numbers;
    CurrentExamination examination;
    // lifecycle is declared after examination, and numbers after connection, so members are
    // destroyed in reverse order and each is gone before what it refers to.
    std::unique_ptr<RecordLifecycle> lifecycle;
    test::RecordHookPart part;
    // The form, report texts, print boxes and marks stand in for what the screen shows: the hooks
    // below read and write them, so a test sets form to simulate typing and reads it to see what
    // opening showed.
    PatientRecord form;
    ReportTexts texts;
    PrintImages images;
    QStringList marks;

    // Builds the station in dependency order: the connection opens, the station files are written
    // and loaded into settings, then ExaminationNumbers loads its rule, and only then is the
    // context, complete with user, room, folders and clock, moved into a new RecordLifecycle. The
    // user may register, edit reports and delete records; other rights keep their defaults unless
    // a test sets them. Returns the first failing step's status.
    Status open(const DbLink &link, const QString &room, const QString &userName, const QString &userNumber,
                const QString &imageRoot = {})
    {
        if (Status opened = connection.open(link); !opened)
            return opened;
        if (Status written = test::writeRecordStationFiles(folder.path(), settings); !written)
            return written;
        numbers = std::make_unique<ExaminationNumbers>(settings, connection);
        if (Status rule = numbers->LoadNumberRule(); !rule)
            return rule;
        user.name = userName;
        user.number = userNumber;
        user.B_DengJi = true;
        user.B_EditReport = true;
        user.B_DelRecord = true;
        RecordContext context;
        context.main = &connection;
        context.log = &log;
        context.user = &user;
        context.numbers = numbers.get();
        context.roomName = room;
        context.stationFolder = folder.path();
        // An empty imageRoot falls back to images/ below the station folder; storedPathKeptOnSave
        // passes a drive path as a root this station cannot use.
        context.roots.localImagePath = imageRoot.isEmpty() ? folder.filePath(QStringLiteral("images")) : imageRoot;
        context.roots.localVideoPath = folder.filePath(QStringLiteral("videos"));
        // openStripsServerRoot expects this root to be cut from stored paths before the local root
        // is put in front.
        context.roots.serverImagePath = QStringLiteral("\\\\server\\share\\images");
        // A fixed clock, so stored dates and sub-paths are predictable.
        context.clock = [] { return fixedNow; };
        // The context is moved in, so it must be complete here; later changes go through
        // lifecycle->context().
        lifecycle = std::make_unique<RecordLifecycle>(std::move(context), examination);
        lifecycle->addPart(&part);
        RecordHooks &hooks = lifecycle->hooks();
        // The hooks capture this, so they are valid only while the station lives, which holds
        // because the lifecycle is destroyed with it.
        part.readForm = [this] { return form; };
        part.showForm = [this](const PatientRecord &shown) { form = shown; };
        part.readReportTexts = [this] { return texts; };
        part.showReportTexts = [this](const ReportTexts &shown) { texts = shown; };
        part.readPrintImages = [this] { return images; };
        part.showPrintImages = [this](const PrintImages &shown) { images = shown; };
        part.reportFormat = [] { return QStringLiteral("a4.fr3"); };
        // Marks are recorded as text, so creation can be checked for setting the capture mark and
        // then the writing mark of the new number.
        hooks.SetCaptureMark = [this](qlonglong, const QString &csid) { marks.append(QStringLiteral("capture:") + csid); };
        hooks.SetWritingMark = [this](qlonglong, const QString &csid) { marks.append(QStringLiteral("writing:") + csid); };
        return {};
    }
};

// Reads one column of the patient row with the given id; an invalid QVariant means no such row or
// a failed query, which emptyRecordCleanUpKeepsWork uses to recognise a deleted row.
QVariant column(DbConnection &db, qlonglong id, const QString &name)
{
    SqlStatement select(db, QStringLiteral("column"), QStringLiteral("SELECT * FROM patient WHERE id = :id"));
    select.bind(QStringLiteral("id"), id);
    if (!select.exec() || !select.next())
        return {};
    return select.value(name);
}

// A QDateTime value is formatted through SqlDialect::dateText, so dates compare as text whatever
// type the backend returns.
QString text(DbConnection &db, qlonglong id, const QString &name)
{
    const QVariant v = column(db, id, name);
    if (v.metaType().id() == QMetaType::QDateTime)
        return SqlDialect::dateText(v.toDateTime());
    return v.toString();
}

// Returns -1 when the count cannot be read, which no assertion expects, so a failed query fails
// the comparison.
int rowCount(DbConnection &db)
{
    SqlStatement select(db, QStringLiteral("count"), QStringLiteral("SELECT count(*) AS n FROM patient"));
    return select.exec() && select.next() ? select.integer(QStringLiteral("n")) : -1;
}

// Inserts a record of room examined by doctor as another station or a peer left it.
qlonglong insertRecord(DbConnection &db, const QString &csid, const QString &room, const QString &doctor,
                       const QList<QPair<QString, QString>> &more = {})
{
    // The room fills both WorkRoomName and LastEditRoom, the name is 病人 followed by the number,
    // and each extra column is bound as :m0, :m1 and so on in list order.
    QString columns = QStringLiteral("csid, name, WorkRoomName, LastEditRoom, jianchadoc, baogaoriqi");
    QString values = QStringLiteral(":csid, :name, :room, :room, :doctor, :date");
    for (int i = 0; i < more.size(); ++i) {
        columns += QStringLiteral(", ") + more.at(i).first;
        values += QStringLiteral(", :m%1").arg(i);
    }
    // SqlDialect::returning adds the backend's clause for getting the new id back, read through
    // next().
    SqlStatement insert(db, QStringLiteral("insertRecord"),
                        QStringLiteral("INSERT INTO patient (%1) VALUES (%2)").arg(columns, values)
                            + SqlDialect::returning(QStringLiteral("id")));
    insert.bindText(QStringLiteral("csid"), csid)
        .bindText(QStringLiteral("name"), QStringLiteral("病人") + csid)
        .bindText(QStringLiteral("room"), room)
        .bindText(QStringLiteral("doctor"), doctor)
        .bindDate(QStringLiteral("date"), fixedNow);
    for (int i = 0; i < more.size(); ++i)
        insert.bindText(QStringLiteral("m%1").arg(i), more.at(i).second);
    if (!insert.exec() || !insert.next())
        return -1;
    const qlonglong id = insert.integer64(QStringLiteral("id"));
    // finish() ends the statement, so the other stations' connections see the new row.
    insert.query().finish();
    return id;
}

// Records of room holding mark (capReportstatus or WeriteReportStatus).
int holders(DbConnection &db, const QString &mark, const QString &room)
{
    SqlStatement select(db, QStringLiteral("holders"),
                        QStringLiteral("SELECT count(*) AS n FROM patient WHERE ") + mark + QStringLiteral(" = 1 AND ")
                            + DbProcedures::markRoomCondition(QStringLiteral("room")));
    select.bindText(QStringLiteral("room"), room);
    return select.exec() && select.next() ? select.integer(QStringLiteral("n")) : -1;
}

// True when any log entry's title or description contains the text; used where a refusal must
// reach the log instead of a dialog.
bool logged(const RunLog &log, const QString &text)
{
    for (const RunLog::Entry &entry : log.entries()) {
        if (entry.description.contains(text) || entry.title.contains(text))
            return true;
    }
    return false;
}

// Its content does not matter, only that it is not null, which makes a print box count as filled.
QImage picture()
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(Qt::darkGray);
    return image;
}

} // namespace

class tst_RecordLifecycle : public QObject
{
    Q_OBJECT

private:
    // Every question the responder received, in order; askedTexts() lists their texts.
    QList<Messages::Request> m_asked;
    // Buttons still to give; once they are used up, every further question is answered Ok.
    QList<Messages::Button> m_answers;

    // Installs a Messages responder that records each request and returns the queued buttons in
    // order, then Ok; earlier questions are cleared, so each call starts a fresh record of what
    // was asked.
    void answer(QList<Messages::Button> answers)
    {
        m_answers = std::move(answers);
        m_asked.clear();
        Messages::setResponder([this](const Messages::Request &request) {
            m_asked.append(request);
            return m_answers.isEmpty() ? Messages::Ok : m_answers.takeFirst();
        });
    }
    QStringList askedTexts() const
    {
        QStringList texts;
        for (const Messages::Request &request : m_asked)
            texts.append(request.text);
        return texts;
    }

private Q_SLOTS:
    // Runs before each test function and each data row, so every case starts with an empty queue
    // answering Ok.
    void init() { answer({}); }
    // Removes the responder, so it no longer refers to this object after the test.
    void cleanup() { Messages::setResponder(nullptr); }

    // Data functions that only call addBackendRows run the test once per database backend.
    void createInsertsLockedRowAndFolders_data() { DatabaseFixture::addBackendRows(); }
    void createInsertsLockedRowAndFolders();
    void numberClassRules_data();
    void numberClassRules();
    void openedRoomKeptOnSave_data() { DatabaseFixture::addBackendRows(); }
    void openedRoomKeptOnSave();
    void printImageGapRefused_data() { DatabaseFixture::addBackendRows(); }
    void printImageGapRefused();
    void saveChecks_data();
    void saveChecks();
    void twoStationsOneLock_data() { DatabaseFixture::addBackendRows(); }
    void twoStationsOneLock();
    void refusedSaveStopsCreation_data() { DatabaseFixture::addBackendRows(); }
    void refusedSaveStopsCreation();
    void autosaveNeverAsks_data() { DatabaseFixture::addBackendRows(); }
    void autosaveNeverAsks();
    void editTimeLimit_data();
    void editTimeLimit();
    void openStripsServerRoot_data() { DatabaseFixture::addBackendRows(); }
    void openStripsServerRoot();
    void featureChecksRunInStepOrder_data();
    void featureChecksRunInStepOrder();
    void emptyRecordCleanUpKeepsWork_data() { DatabaseFixture::addBackendRows(); }
    void emptyRecordCleanUpKeepsWork();
    void subPathFormat();
    void switchUserHandsOverShownRecord_data() { DatabaseFixture::addBackendRows(); }
    void switchUserHandsOverShownRecord();
    void storedPathKeptOnSave_data();
    void storedPathKeptOnSave();
    void marksStayInTheirRoom_data();
    void marksStayInTheirRoom();
    void openAsksBeforeLeaving_data();
    void openAsksBeforeLeaving();
    void storedValuesKeptBySave_data();
    void storedValuesKeptBySave();
    void instantNameUpdateFollowsSaveRules_data();
    void instantNameUpdateFollowsSaveRules();
    void emptyNumberRefused_data() { DatabaseFixture::addBackendRows(); }
    void emptyNumberRefused();
    void saveErrorShown_data() { DatabaseFixture::addBackendRows(); }
    void saveErrorShown();
    void captureRecordKeepsSaveCount_data() { DatabaseFixture::addBackendRows(); }
    void captureRecordKeepsSaveCount();
    void openAppliesEditingRules_data();
    void openAppliesEditingRules();
    void createAfterServerDroppedSession_data();
    void createAfterServerDroppedSession();
};

// handOverShown is given the owner from before the switch, while the station's user fields already
// hold the new user. With nothing shown it succeeds and changes nothing. When the station holds
// the shown record's lock, the handover clears it, writes the new user's name and number into
// DOCuser and DOCuserGH, puts the new user into the form's examining doctor and marks the record
// unsaved; the new user then locks it as usual. When another station holds the lock, lock, DOCuser
// and the form stay as they were.
void tst_RecordLifecycle::switchUserHandsOverShownRecord()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    // Nothing shown: nothing reported, nothing to hand over.
    QVERIFY(!station.lifecycle->shownReportMark().value().reported);
    QVERIFY(station.lifecycle->handOverShown(station.lifecycle->owner()).ok());

    Result<qlonglong> id = station.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    DbConnection &db = fixture.connection();
    QCOMPARE(station.examination.lock(), RecordLock::Own);
    QCOMPARE(station.lifecycle->shownReportMark().value().reported, false);
    // Marks the record reported by the user numbered 7, stored with a trailing space;
    // savedByNumber must come back trimmed as 7.
    SqlStatement printed(db, QStringLiteral("printed"),
                         QStringLiteral("UPDATE patient SET ReportState = 1, DocGH = :gh WHERE id = :id"));
    printed.bindText(QStringLiteral("gh"), QStringLiteral("7 ")).bind(QStringLiteral("id"), id.value());
    QVERIFY(printed.exec().ok());
    const ReportMark mark = station.lifecycle->shownReportMark().value();
    QVERIFY(mark.exists);
    QVERIFY(mark.reported);
    QCOMPARE(mark.savedByNumber, QStringLiteral("7"));

    // The switch: the station's user is already the new one when the record is handed over.
    const LockOwner previous = station.lifecycle->owner();
    // owner() follows the station's current user, so the previous owner was read before these
    // fields change.
    station.user.name = QStringLiteral("李医生");
    station.user.number = QStringLiteral("8");
    // Cleared first, so the unsaved() check below shows the handover itself marked the record.
    station.examination.setUnsaved(false);
    QVERIFY(station.lifecycle->handOverShown(previous).ok());
    QCOMPARE(column(db, id.value(), QStringLiteral("lock")).toInt(), 0);
    QCOMPARE(text(db, id.value(), QStringLiteral("DOCuser")).trimmed(), QStringLiteral("李医生"));
    QCOMPARE(text(db, id.value(), QStringLiteral("DOCuserGH")).trimmed(), QStringLiteral("8"));
    QCOMPARE(station.examination.lock(), RecordLock::None);
    QCOMPARE(station.form.jianchadoc, QStringLiteral("李医生"));
    QVERIFY(station.examination.unsaved());
    // The new user saves it and takes its lock as any user does.
    QVERIFY(station.lifecycle->LockRecord(id.value(), true).ok());
    QCOMPARE(station.examination.lock(), RecordLock::Own);

    // A record another user holds is not taken from them by a switch here.
    QVERIFY(station.lifecycle->releaseShownLock().ok());
    TestStation other;
    QVERIFY(other.open(fixture.link(), QStringLiteral("超声二室"), QStringLiteral("王医生"), QStringLiteral("9")).ok());
    // The other station takes the lock directly, and the assertions below show its user 王医生 and
    // number 9 in DOCuser and DOCuserGH afterwards, untouched by the handover.
    QVERIFY(other.lifecycle->repository().takeLock(id.value(), other.lifecycle->owner()).value());
    const LockOwner second = station.lifecycle->owner();
    station.user.name = QStringLiteral("赵医生");
    station.user.number = QStringLiteral("10");
    // The form keeps the earlier examining doctor, so an unchanged form shows the handover left it
    // alone.
    station.form.jianchadoc = QStringLiteral("李医生");
    QVERIFY(station.lifecycle->handOverShown(second).ok());
    QCOMPARE(column(db, id.value(), QStringLiteral("lock")).toInt(), 1);
    QCOMPARE(text(db, id.value(), QStringLiteral("DOCuser")).trimmed(), QStringLiteral("王医生"));
    QCOMPARE(text(db, id.value(), QStringLiteral("DOCuserGH")).trimmed(), QStringLiteral("9"));
    QCOMPARE(station.form.jianchadoc, QStringLiteral("李医生"));
}

// buildSubPath joins the prefix, year, month and day, then hour, minute and second followed by the
// number: cs, 2024-03-05 09:31:22 and 4711 give \cs\2024\03\05\0931224711, and an empty prefix
// drops its segment. storedSubPath cuts the server root off a stored full path. A path climbing
// out with .. must be refused by storedSubPath or by StoredPath::toNative.
void tst_RecordLifecycle::subPathFormat()
{
    QCOMPARE(RecordLifecycle::buildSubPath(QStringLiteral("cs"), fixedNow, 4711), QStringLiteral("\\cs\\2024\\03\\05\\0931224711"));
    QCOMPARE(RecordLifecycle::buildSubPath(QString(), fixedNow, 0), QStringLiteral("\\2024\\03\\05\\0931220"));
    QCOMPARE(RecordLifecycle::storedSubPath(QStringLiteral("\\\\server\\share\\images\\cs\\2024\\1"),
                                            QStringLiteral("\\\\server\\share\\images"))
                 .valueOr(QStringLiteral("error")),
             QStringLiteral("\\cs\\2024\\1"));
    QVERIFY(!RecordLifecycle::storedSubPath(QStringLiteral("\\cs\\..\\..\\etc"), QString()).ok()
            || !StoredPath::toNative(QStringLiteral("/tmp"), QStringLiteral("\\cs\\..\\..\\etc")).ok());
}

// CreateRecord inserts a row with the station's defaults and takes its lock: name 未命名, DoubleCheck
// 1, money 0, lock 1, user, room and date from the context, and an imagepath sub-path beginning
// with the creation time. Its image and video folders exist at once, the form shows the new record
// with sex 女, and the capture then the writing mark are set for its number. A second creation in
// the same second still gets a different sub-path and releases the first record's lock.
void tst_RecordLifecycle::createInsertsLockedRowAndFolders()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    Result<qlonglong> id = station.lifecycle->CreateRecord();
    QVERIFY2(id.ok(), id.ok() ? "" : qPrintable(id.error().logText()));
    DbConnection &db = fixture.connection();
    QCOMPARE(text(db, id.value(), QStringLiteral("name")), QStringLiteral("未命名"));
    QCOMPARE(column(db, id.value(), QStringLiteral("DoubleCheck")).toInt(), 1);
    QCOMPARE(column(db, id.value(), QStringLiteral("money")).toDouble(), 0.0);
    QCOMPARE(column(db, id.value(), QStringLiteral("lock")).toInt(), 1);
    QCOMPARE(text(db, id.value(), QStringLiteral("DOCuser")), QStringLiteral("张医生"));
    QCOMPARE(text(db, id.value(), QStringLiteral("WorkRoomName")), QStringLiteral("超声一室"));
    QCOMPARE(text(db, id.value(), QStringLiteral("LastEditRoom")), QStringLiteral("超声一室"));
    QCOMPARE(text(db, id.value(), QStringLiteral("LastEditDate")), QStringLiteral("2024-03-05 09:31:22"));
    QCOMPARE(text(db, id.value(), QStringLiteral("jianchadoc")), QStringLiteral("张医生"));
    const QString sub = text(db, id.value(), QStringLiteral("imagepath"));
    QVERIFY2(sub.startsWith(QStringLiteral("\\cs\\2024\\03\\05\\093122")), qPrintable(sub));
    QVERIFY(QFileInfo(station.examination.imageFolder()).isDir());
    QVERIFY(QFileInfo(station.examination.videoFolder()).isDir());
    QCOMPARE(station.examination.csid(), text(db, id.value(), QStringLiteral("csid")));
    QCOMPARE(station.examination.lock(), RecordLock::Own);
    QCOMPARE(station.form.name, QStringLiteral("未命名"));
    QCOMPARE(station.form.sex, QStringLiteral("女"));
    QCOMPARE(station.marks, QStringList({QStringLiteral("capture:") + station.examination.csid(),
                                         QStringLiteral("writing:") + station.examination.csid()}));
    QVERIFY(!station.examination.unsaved());
    // A second creation in the same second draws a different folder.
    station.examination.setUnsaved(false);
    Result<qlonglong> second = station.lifecycle->CreateRecord();
    QVERIFY(second.ok());
    QVERIFY(text(db, second.value(), QStringLiteral("imagepath")) != sub);
    // The first record's lock was released when the second was created.
    QCOMPARE(column(db, id.value(), QStringLiteral("lock")).toInt(), 0);
}

// Each number class puts the typed number into one column and sets patientsource: 门诊号 into
// menzhennum with 门诊, 住院号 into zhuyuannum with 住院, 体检号 into tiJianNum with 体检, and 就诊卡 also into
// menzhennum with 门诊. When a number is given, the other two columns hold a single space; with no
// number all stay empty. 绿色通道 needs no number and gets a drawn GUID.
void tst_RecordLifecycle::numberClassRules_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("numberClass");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("menzhennum");
    QTest::addColumn<QString>("zhuyuannum");
    QTest::addColumn<QString>("tiJianNum");
    QTest::addColumn<bool>("guid");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/out-patient", b.constData()) << backend << "门诊号" << "M100" << "门诊" << "M100" << " " << " " << false;
        QTest::addRow("%s/in-patient", b.constData()) << backend << "住院号" << "Z200" << "住院" << " " << "Z200" << " " << false;
        QTest::addRow("%s/check-up", b.constData()) << backend << "体检号" << "T300" << "体检" << " " << " " << "T300" << false;
        QTest::addRow("%s/visit card", b.constData()) << backend << "就诊卡" << "K400" << "门诊" << "K400" << " " << " " << false;
        QTest::addRow("%s/green channel", b.constData()) << backend << "绿色通道" << "" << "绿色通道" << "" << "" << "" << true;
        QTest::addRow("%s/out-patient without number", b.constData()) << backend << "门诊号" << "" << "门诊" << "" << "" << "" << false;
    }
}

void tst_RecordLifecycle::numberClassRules()
{
    QFETCH(QString, numberClass);
    QFETCH(QString, number);
    QFETCH(QString, source);
    QFETCH(QString, menzhennum);
    QFETCH(QString, zhuyuannum);
    QFETCH(QString, tiJianNum);
    QFETCH(bool, guid);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    Result<qlonglong> id = station.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    station.form.numberClass = numberClass;
    station.form.number = number;
    station.form.name = QStringLiteral("王五");
    station.examination.MarkEdited();
    const Status saved = station.lifecycle->SaveRecord();
    QVERIFY2(saved.ok(), saved.ok() ? "" : qPrintable(saved.error().logText() + askedTexts().join(QLatin1Char('|'))));
    // A saved record has nothing unsaved left ("退出" and the caption rely on it).
    QVERIFY(!station.examination.unsaved());
    DbConnection &db = fixture.connection();
    QCOMPARE(text(db, id.value(), QStringLiteral("patientsource")), source);
    QCOMPARE(text(db, id.value(), QStringLiteral("menzhennum")), menzhennum);
    QCOMPARE(text(db, id.value(), QStringLiteral("zhuyuannum")), zhuyuannum);
    QCOMPARE(text(db, id.value(), QStringLiteral("tiJianNum")), tiJianNum);
    // A GUID in braces is 38 characters: 32 hex digits, four hyphens and two braces.
    const QString hbsqdguid = text(db, id.value(), QStringLiteral("hbsqdguid"));
    QCOMPARE(hbsqdguid.startsWith(QLatin1Char('{')) && hbsqdguid.size() == 38, guid);
    if (guid)
        QCOMPARE(text(db, id.value(), QStringLiteral("PatientHISnum")), QStringLiteral("S") + station.examination.csid());
    // Opening gives the class and number back.
    if (!number.isEmpty() && numberClass != NumberClass::visitCard()) {
        // The form is cleared first, so class and number must come from the stored row. A visit
        // card is left out because its stored columns match those of an out-patient number.
        station.form = PatientRecord();
        QVERIFY(station.lifecycle->OpenRecord(id.value()).ok());
        QCOMPARE(station.form.numberClass, numberClass);
        QCOMPARE(station.form.number, number);
    }
}

// A record created in room A and saved from room B keeps WorkRoomName A and gets LastEditRoom B;
// openedSiteName reports the creating room. Room A releases its lock first so room B can take it,
// and DocGH receives the saving user's number, 7.
void tst_RecordLifecycle::openedRoomKeptOnSave()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation roomA;
    QVERIFY(roomA.open(fixture.link(), QStringLiteral("A室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    Result<qlonglong> id = roomA.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    QVERIFY(roomA.lifecycle->releaseShownLock().ok());

    TestStation roomB;
    QVERIFY(roomB.open(fixture.link(), QStringLiteral("B室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    QVERIFY(roomB.lifecycle->OpenRecord(id.value()).ok());
    QCOMPARE(roomB.examination.openedSiteName(), QStringLiteral("A室"));
    roomB.form.name = QStringLiteral("李四");
    QVERIFY(roomB.lifecycle->SaveRecord().ok());
    DbConnection &db = fixture.connection();
    QCOMPARE(text(db, id.value(), QStringLiteral("WorkRoomName")), QStringLiteral("A室"));
    QCOMPARE(text(db, id.value(), QStringLiteral("LastEditRoom")), QStringLiteral("B室"));
    QCOMPARE(text(db, id.value(), QStringLiteral("name")), QStringLiteral("李四"));
    QCOMPARE(text(db, id.value(), QStringLiteral("DocGH")), QStringLiteral("7"));
}

// Print boxes must be filled from the first without gaps: boxes 1 and 3 filled with 2 empty are
// refused by a message naming box 2, and nothing is written. With boxes 1 and 2 filled the save
// writes rpt1.jpg and rpt2.jpg and no rpt3.jpg. A later save writes again only pictures that
// changed since opening.
void tst_RecordLifecycle::printImageGapRefused()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    Result<qlonglong> id = station.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    station.form.name = QStringLiteral("赵六");
    // Indexes 0 and 2 are boxes 1 and 3, leaving box 2 as the gap.
    station.images[0] = picture();
    station.images[2] = picture();
    answer({});
    QVERIFY(!station.lifecycle->SaveRecord().ok());
    QCOMPARE(askedTexts(), QStringList({QStringLiteral("报告图片[2]为空,请重新选择要打印的图片,尽量不要为空!")}));
    QCOMPARE(text(fixture.connection(), id.value(), QStringLiteral("name")), QStringLiteral("未命名"));
    QVERIFY(!QFileInfo::exists(QDir(station.examination.imageFolder()).filePath(QStringLiteral("rpt1.jpg"))));

    // Boxes 1 and 2 filled: saved, the files written, a later empty box removes its file.
    station.images[1] = picture();
    station.images[2] = QImage();
    QVERIFY(station.lifecycle->SaveRecord().ok());
    const QDir folder(station.examination.imageFolder());
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("rpt1.jpg"))));
    QVERIFY(QFileInfo::exists(folder.filePath(QStringLiteral("rpt2.jpg"))));
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("rpt3.jpg"))));
    // Cleared, so the pictures seen after opening can only come from the files.
    station.images = {};
    QVERIFY(station.lifecycle->OpenRecord(id.value()).ok());
    QVERIFY(!station.images[0].isNull() && !station.images[1].isNull() && station.images[2].isNull());

    // Pictures unchanged since the opening are not encoded and written again on every
    // save; a changed one is.
    const auto overwrite = [&folder](const QString &name) {
        QFile file(folder.filePath(name));
        return file.open(QIODevice::WriteOnly) && file.write("kept") == 4;
    };
    QVERIFY(overwrite(QStringLiteral("rpt1.jpg")));
    QVERIFY(overwrite(QStringLiteral("rpt2.jpg")));
    // Only box 2 gets a new picture; box 1 stays as opening loaded it, so only rpt2.jpg may be
    // written again.
    station.images[1] = picture();
    QVERIFY(station.lifecycle->SaveRecord().ok());
    QCOMPARE(QFileInfo(folder.filePath(QStringLiteral("rpt1.jpg"))).size(), qint64(4));
    QVERIFY(QFileInfo(folder.filePath(QStringLiteral("rpt2.jpg"))).size() > 4);
}

// One save scenario: the user's rights, the form's values, the report format file, whether the
// number belongs to another record, and the expected first message and outcome. The defaults
// describe a save that passes; each row changes only what it tests.
struct SaveCase
{
    bool editRight = true;
    bool editOtherRight = false;
    QString examiningDoctor = QStringLiteral("张医生");
    bool forceAutoSave = false;
    // Saves counted on the examination before this one; under forced validation the first save of
    // an unnamed record passes, later ones do not.
    int savesBefore = 0;
    QString name = QStringLiteral("王五");
    QString number = QStringLiteral("M1");
    QString format = QStringLiteral("a4.fr3");
    // Another row is given cs-other and the form is switched to that number.
    bool numberTaken = false;
    QString message;      // the first message shown, empty: saved without one
    bool saved = true;
};
Q_DECLARE_METATYPE(SaveCase)

void tst_RecordLifecycle::saveChecks_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<SaveCase>("row");
    // Named cases are built once and crossed with every backend, tagged backend/case.
    QList<QPair<const char *, SaveCase>> cases;
    cases.append({"plain save", SaveCase{}});
    SaveCase noRight;
    noRight.editRight = false;
    noRight.message = QStringLiteral("    您没有权限来执行此操作！");
    noRight.saved = false;
    cases.append({"no edit right", noRight});
    SaveCase otherDoctor;
    otherDoctor.examiningDoctor = QStringLiteral("李医生");
    otherDoctor.message = QStringLiteral("当前登录用户:张医生与检查医生：李医生不相符!无修改权限!");
    otherDoctor.saved = false;
    cases.append({"other examining doctor", otherDoctor});
    // Copied from the other-doctor case, so only the right differs; with it the save passes
    // without any message.
    SaveCase otherDoctorWithRight = otherDoctor;
    otherDoctorWithRight.editOtherRight = true;
    otherDoctorWithRight.message.clear();
    otherDoctorWithRight.saved = true;
    cases.append({"other examining doctor with right", otherDoctorWithRight});
    SaveCase forcedFirst;
    forcedFirst.forceAutoSave = true;
    forcedFirst.name = QStringLiteral("未命名");
    cases.append({"forced validation, first save passes", forcedFirst});
    // With forceAutoSave an unnamed record passes only on its first save; one earlier save makes
    // this the second, which is refused.
    SaveCase forcedSecond = forcedFirst;
    forcedSecond.savesBefore = 1;
    forcedSecond.message = QStringLiteral("  因患者姓名=\"未命名\",此病例数据无法保存! \r\n点\"确定\"后,修改病例内容后再保存!");
    forcedSecond.saved = false;
    cases.append({"forced validation, second save unnamed", forcedSecond});
    // Named but without a number, the second save under forced validation is refused for the
    // missing number.
    SaveCase forcedNoNumber = forcedSecond;
    forcedNoNumber.name = QStringLiteral("王五");
    forcedNoNumber.number.clear();
    forcedNoNumber.message = QStringLiteral("  因患者\"门/住号\"没有输入,此病例数据无法保存! \r\n点\"确定\"后,修改病例内容后再保存!");
    cases.append({"forced validation, second save without number", forcedNoNumber});
    SaveCase noFormat;
    noFormat.format = QStringLiteral("missing.fr3");
    noFormat.message = QStringLiteral("报告格式文件不存在,请确保报告格式正确!");
    noFormat.saved = false;
    cases.append({"missing report format", noFormat});
    // A format path leading out of the format folder is treated as missing and gets the same
    // message.
    SaveCase escapingFormat = noFormat;
    escapingFormat.format = QStringLiteral("../config.xml");
    cases.append({"report format outside the folder", escapingFormat});
    SaveCase taken;
    taken.numberTaken = true;
    taken.saved = false;
    taken.message = QStringLiteral("超声号[cs-other]已被其它病例使用,不能保存!");
    cases.append({"changed number already used", taken});
    for (const QString &backend : DatabaseFixture::backends()) {
        for (const auto &[tag, row] : cases)
            QTest::addRow("%s/%s", backend.toLatin1().constData(), tag) << backend << row;
    }
}

// Applies one SaveCase to a freshly created record and checks the save's result, the first message
// shown, and that the name column changed only when the save passed.
void tst_RecordLifecycle::saveChecks()
{
    QFETCH(SaveCase, row);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    // The settings live in the context moved into the lifecycle, so they are changed through
    // context().
    station.lifecycle->context().settings.forceAutoSave = row.forceAutoSave;
    Result<qlonglong> id = station.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    if (row.numberTaken) {
        SqlStatement other(fixture.connection(), QStringLiteral("other"), QStringLiteral("INSERT INTO patient (csid, name) VALUES ('cs-other', 'x')"));
        QVERIFY(other.exec().ok());
        station.form.csid = QStringLiteral("cs-other");
    }
    // Each call counts one earlier save on the shown examination.
    for (int i = 0; i < row.savesBefore; ++i)
        station.examination.countSave();
    station.user.B_EditReport = row.editRight;
    station.user.B_EditOtherReport = row.editOtherRight;
    station.form.jianchadoc = row.examiningDoctor;
    station.form.name = row.name;
    station.form.number = row.number;
    station.part.reportFormat = [row] { return row.format; };
    answer({});
    // Read before saving, so a refused save can be shown to have left the stored name unchanged.
    const QString before = text(fixture.connection(), id.value(), QStringLiteral("name"));
    const Status saved = station.lifecycle->SaveRecord();
    QCOMPARE(saved.ok(), row.saved);
    QCOMPARE(askedTexts().value(0), row.message);
    const QString after = text(fixture.connection(), id.value(), QStringLiteral("name"));
    QCOMPARE(after, row.saved ? row.name : before);
}

// Both stations see the record unlocked, then both call takeLock; the conditional update lets only
// the first succeed. After opening, the first holds it and the second sees ByOther with a pane
// naming the holder, and even with the right to edit others' reports the second's save is refused
// and its folder writes fail. A user of the same name with number 99 cannot take the lock, so the
// holder is matched by name and number. Once the holder saves and releases, the second gets the
// lock.
void tst_RecordLifecycle::twoStationsOneLock()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation creator;
    QVERIFY(creator.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    Result<qlonglong> id = creator.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    QVERIFY(creator.lifecycle->releaseShownLock().ok());

    // Two stations with their own folders and connections open the record at once.
    TestStation first;
    TestStation second;
    QVERIFY(first.open(fixture.link(), QStringLiteral("超声二室"), QStringLiteral("李医生"), QStringLiteral("8")).ok());
    QVERIFY(second.open(fixture.link(), QStringLiteral("超声三室"), QStringLiteral("王医生"), QStringLiteral("9")).ok());
    // Collects the second station's lock pane texts; the last one must name the user holding the
    // lock.
    QStringList panes;
    connect(second.lifecycle.get(), &RecordLifecycle::lockPaneChanged, this,
            [&panes](const QString &text, bool) { panes.append(text); });
    // Both test the lock before either takes it: the conditional update decides.
    QVERIFY(!first.lifecycle->IsLockedByOther(id.value()));
    QVERIFY(!second.lifecycle->IsLockedByOther(id.value()));
    QVERIFY(first.lifecycle->repository().takeLock(id.value(), first.lifecycle->owner()).value());
    // Losing the race gives a false value, not an error.
    QVERIFY(!second.lifecycle->repository().takeLock(id.value(), second.lifecycle->owner()).value());

    QVERIFY(first.lifecycle->OpenRecord(id.value()).ok());
    QVERIFY(second.lifecycle->OpenRecord(id.value()).ok());
    QCOMPARE(first.examination.lock(), RecordLock::Own);
    QCOMPARE(second.examination.lock(), RecordLock::ByOther);
    QCOMPARE(panes.last(), QStringLiteral("当前病例被其它用户: 李医生 打开，本机无修改权限!"));

    second.user.B_EditOtherReport = true;
    second.form.name = QStringLiteral("改名");
    answer({});
    // The lock check refuses this save although the user has the right to edit others' reports.
    QVERIFY(!second.lifecycle->SaveRecord().ok());
    QCOMPARE(askedTexts(), QStringList({QStringLiteral("当前病人已被其它用户打开，当前编辑内容不允许被保存!")}));
    QCOMPARE(text(fixture.connection(), id.value(), QStringLiteral("name")), QStringLiteral("未命名"));
    // The guard refuses writes into the folder for the station without the lock.
    QCOMPARE(second.lifecycle->folderGuard().writeFile(QStringLiteral("rpt1.jpg"), "x").error().code,
             ErrorCode::RecordLockedByOther);
    // Another user of the same name but another number does not share the lock.
    TestStation namesake;
    QVERIFY(namesake.open(fixture.link(), QStringLiteral("超声四室"), QStringLiteral("李医生"), QStringLiteral("99")).ok());
    QVERIFY(!namesake.lifecycle->repository().takeLock(id.value(), namesake.lifecycle->owner()).value());
    // The holder saves; after release the other station gets the lock.
    first.user.B_EditOtherReport = true;
    first.form.name = QStringLiteral("正确");
    QVERIFY(first.lifecycle->SaveRecord().ok());
    QVERIFY(first.lifecycle->releaseShownLock().ok());
    QVERIFY(second.lifecycle->repository().takeLock(id.value(), second.lifecycle->owner()).value());
    QCOMPARE(text(fixture.connection(), id.value(), QStringLiteral("name")), QStringLiteral("正确"));
}

// Creating a record while the shown one holds edits asks first. Yes saves it, and when that save
// is refused for a missing format the creation stops: still one row, the same record shown, its
// edits, unsaved mark and lock kept. Cancel also stops. No followed by Ok leaves the old record
// unsaved and creates the new one, releasing the old lock.
void tst_RecordLifecycle::refusedSaveStopsCreation()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    Result<qlonglong> id = station.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    station.form.name = QStringLiteral("孙七");
    station.examination.MarkEdited();
    station.part.reportFormat = [] { return QStringLiteral("missing.fr3"); };
    // Yes answers the leave question; the refusal that follows gets the default Ok.
    answer({Messages::Yes});
    QVERIFY(!station.lifecycle->CreateRecord().ok());
    QCOMPARE(rowCount(fixture.connection()), 1);
    QCOMPARE(station.examination.id(), id.value());
    QCOMPARE(station.form.name, QStringLiteral("孙七"));
    QVERIFY(station.examination.unsaved());
    QCOMPARE(column(fixture.connection(), id.value(), QStringLiteral("lock")).toInt(), 1);
    // Cancel stops too; No then OK leaves the record unsaved and creates a new one.
    answer({Messages::Cancel});
    QVERIFY(!station.lifecycle->CreateRecord().ok());
    // No skips saving; Ok answers the question that follows, and creation goes ahead.
    answer({Messages::No, Messages::Ok});
    QVERIFY(station.lifecycle->CreateRecord().ok());
    QCOMPARE(rowCount(fixture.connection()), 2);
    QCOMPARE(text(fixture.connection(), id.value(), QStringLiteral("name")), QStringLiteral("未命名"));
    QCOMPARE(column(fixture.connection(), id.value(), QStringLiteral("lock")).toInt(), 0);
}

// autosave applies the save checks but asks nothing: a user who is not the examining doctor shows
// up only in the run log.
void tst_RecordLifecycle::autosaveNeverAsks()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    QVERIFY(station.lifecycle->CreateRecord().ok());
    station.form.jianchadoc = QStringLiteral("李医生");
    answer({});
    station.lifecycle->autosave();
    QVERIFY(m_asked.isEmpty());
    bool logged = false;
    for (const RunLog::Entry &entry : station.log.entries())
        logged = logged || entry.description.contains(QStringLiteral("不相符!无修改权限!"));
    QVERIFY(logged);
}

// With B_DisablReportAfterPrint set, a finished report older than the limit named in the question,
// 120 minutes, asks before saving. An unfinished report or one 100 minutes old saves silently; 500
// minutes old, No refuses; Yes without the second-password right refuses with 你无权修改报告; Yes with it
// runs AuthoriseEdit, whose failure refuses and whose success saves, leaving the question as the
// last message. answer 0 is given where no question is expected.
void tst_RecordLifecycle::editTimeLimit_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<int>("minutesAgo");
    QTest::addColumn<int>("answer"); // Messages::Button to the question
    QTest::addColumn<bool>("secondPassword");
    QTest::addColumn<bool>("authorised");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("lastMessage");
    const QString question = QStringLiteral("系统检测到此病人报告发布后，再次尝试修改报告！\r\n不符合120分钟后禁止修改报告的规则设定\r\n\r\n是否继续？");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/not finished", b.constData()) << backend << false << 500 << 0 << false << false << true << QString();
        QTest::addRow("%s/finished within limit", b.constData()) << backend << true << 100 << 0 << false << false << true << QString();
        QTest::addRow("%s/finished, answer no", b.constData()) << backend << true << 500 << int(Messages::No) << true << true << false << question;
        QTest::addRow("%s/finished, no second password", b.constData())
            << backend << true << 500 << int(Messages::Yes) << false << true << false << QStringLiteral("你无权修改报告");
        QTest::addRow("%s/finished, authorisation fails", b.constData())
            << backend << true << 500 << int(Messages::Yes) << true << false << false << QStringLiteral("管理密码验证失败，系统放弃保存!");
        QTest::addRow("%s/finished, authorised", b.constData()) << backend << true << 500 << int(Messages::Yes) << true << true << true << question;
    }
}

void tst_RecordLifecycle::editTimeLimit()
{
    QFETCH(bool, reported);
    QFETCH(int, minutesAgo);
    QFETCH(int, answer);
    QFETCH(bool, secondPassword);
    QFETCH(bool, authorised);
    QFETCH(bool, saved);
    QFETCH(QString, lastMessage);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    Result<qlonglong> id = station.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    SqlStatement finish(fixture.connection(), QStringLiteral("finish"),
                        QStringLiteral("UPDATE patient SET ReportState = :state, baogaoriqi = :d WHERE id = :id"));
    // The report date is set minutesAgo before the fixed clock: 500 minutes gives 2024-03-05
    // 01:11:22.
    finish.bind(QStringLiteral("state"), reported ? 1 : 0)
        .bindDate(QStringLiteral("d"), fixedNow.addSecs(-60 * minutesAgo))
        .bind(QStringLiteral("id"), id.value());
    QVERIFY(finish.exec().ok());
    station.user.B_DisablReportAfterPrint = true;
    station.user.B_CanUseSecondPwd = secondPassword;
    // Replaces the authorisation step with a fixed answer.
    station.lifecycle->hooks().AuthoriseEdit = [authorised] { return authorised; };
    // The picker's date is today: the limit counts from the stored date regardless.
    station.form.baogaoriqi = fixedNow;
    station.form.name = QStringLiteral("周八");
    // this-> is needed because the fetched local answer hides the member function.
    this->answer({Messages::Button(answer)});
    QCOMPARE(station.lifecycle->SaveRecord().ok(), saved);
    // Only the last question is compared, since the refusal or the time-limit question comes after
    // any earlier ones.
    QCOMPARE(askedTexts().isEmpty() ? QString() : askedTexts().last(), lastMessage);
    QCOMPARE(text(fixture.connection(), id.value(), QStringLiteral("name")), saved ? QStringLiteral("周八") : QStringLiteral("未命名"));
}

namespace {

// A feature's save check at a step of the save; it notes when it ran.
struct CheckingPart : RecordPart
{
    // The position at which the lifecycle runs this check; lower steps run first.
    int step = 0;
    bool refuse = false;
    QStringList *journal = nullptr;
    QString name;
    int holds() const override { return 0; }
    int saveCheckStep() const override { return step; }
    // Notes its name, with :auto on an autosave, before deciding, so the journal shows the order
    // and that a refusing check did run.
    Status checkSave(bool autosave) override
    {
        journal->append(name + (autosave ? QStringLiteral(":auto") : QString()));
        if (refuse)
            return makeError(ErrorCode::RecordRefused, name + QStringLiteral(" refused"));
        return {};
    }
};

} // namespace

// Both checks pass; the later step refuses an interactive save; the later step refuses an
// autosave.
void tst_RecordLifecycle::featureChecksRunInStepOrder_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("secondRefuses");
    QTest::addColumn<bool>("autosave");
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/both pass", qPrintable(backend)) << backend << false << false;
        QTest::addRow("%s/the later step refuses", qPrintable(backend)) << backend << true << false;
        QTest::addRow("%s/autosave refused", qPrintable(backend)) << backend << true << true;
    }
}

// The step-12 check is added before the step-5 check, yet the journal must read measurement then
// parts, so checks run by step, not by registration. A refusal at step 12 fails the save and
// leaves the name column as created.
void tst_RecordLifecycle::featureChecksRunInStepOrder()
{
    QFETCH(bool, secondRefuses);
    QFETCH(bool, autosave);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    Result<qlonglong> id = station.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    // Registered in the opposite order of their steps: the steps decide.
    QStringList journal;
    CheckingPart late;
    late.step = 12;
    late.refuse = secondRefuses;
    late.journal = &journal;
    late.name = QStringLiteral("parts");
    CheckingPart early;
    early.step = 5;
    early.journal = &journal;
    early.name = QStringLiteral("measurement");
    station.lifecycle->addPart(&late);
    station.lifecycle->addPart(&early);
    station.form.name = QStringLiteral("钱九");
    station.examination.MarkEdited();
    // The mode decides the autosave flag each check receives.
    const Status saved = station.lifecycle->SaveRecord(autosave ? RecordLifecycle::SaveMode::Autosave
                                                                : RecordLifecycle::SaveMode::Interactive);
    const QString suffix = autosave ? QStringLiteral(":auto") : QString();
    QCOMPARE(journal, (QStringList{QStringLiteral("measurement") + suffix, QStringLiteral("parts") + suffix}));
    QCOMPARE(saved.ok(), !secondRefuses);
    // A refused save writes nothing.
    QCOMPARE(text(fixture.connection(), id.value(), QStringLiteral("name")),
             secondRefuses ? QStringLiteral("未命名") : QStringLiteral("钱九"));
}

// A stored imagepath under the server root \\server\share\images opens with that root replaced by
// the local image root, giving images/cs/2023/12/01/1200001 below the station folder, created on
// disk. An empty imagepath is rebuilt from the clock and stored. A sub-path that climbs out with
// .. opens with no image folder, and the folder guard then refuses writes.
void tst_RecordLifecycle::openStripsServerRoot()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    SqlStatement insert(fixture.connection(), QStringLiteral("insert"),
                        QStringLiteral("INSERT INTO patient (csid, name, imagepath, WorkRoomName) VALUES (:csid, :name, :path, :room)")
                            + SqlDialect::returning(QStringLiteral("id")));
    insert.bindText(QStringLiteral("csid"), QStringLiteral("cs-1"))
        .bindText(QStringLiteral("name"), QStringLiteral("钱九"))
        .bindText(QStringLiteral("path"), QStringLiteral("\\\\server\\share\\images\\cs\\2023\\12\\01\\1200001"))
        .bindText(QStringLiteral("room"), QStringLiteral("超声一室"));
    QVERIFY(insert.exec().ok() && insert.next());
    const qlonglong id = insert.integer64(QStringLiteral("id"));
    insert.query().finish(); // the other connection sees the row once the statement is done
    QVERIFY(station.lifecycle->OpenRecord(id).ok());
    QCOMPARE(station.examination.imageFolder(), station.folder.filePath(QStringLiteral("images/cs/2023/12/01/1200001")));
    QVERIFY(QFileInfo(station.examination.imageFolder()).isDir());
    QCOMPARE(station.form.name, QStringLiteral("钱九"));

    // An empty sub-path is rebuilt and stored.
    SqlStatement empty(fixture.connection(), QStringLiteral("empty"), QStringLiteral("UPDATE patient SET imagepath = '' WHERE id = :id"));
    empty.bind(QStringLiteral("id"), id);
    QVERIFY(empty.exec().ok());
    QVERIFY(station.lifecycle->OpenRecord(id).ok());
    QVERIFY(text(fixture.connection(), id, QStringLiteral("imagepath")).startsWith(QStringLiteral("\\cs\\2024\\03\\05\\")));
    // A sub-path that climbs out of the root opens without a folder: writes are refused.
    SqlStatement climbing(fixture.connection(), QStringLiteral("climb"), QStringLiteral("UPDATE patient SET imagepath = :p WHERE id = :id"));
    // Three .. segments after one folder climb two levels above the image root.
    climbing.bindText(QStringLiteral("p"), QStringLiteral("\\cs\\..\\..\\..\\etc")).bind(QStringLiteral("id"), id);
    QVERIFY(climbing.exec().ok());
    QVERIFY(station.lifecycle->OpenRecord(id).ok());
    // Opening still succeeds; only the folder is withheld.
    QVERIFY(station.examination.imageFolder().isEmpty());
    QVERIFY(!station.lifecycle->folderGuard().writeFile(QStringLiteral("rpt1.jpg"), "x").ok());
}

// deleteEmptyRecords for 超声一室 must delete only e1: unnamed, without findings, unlocked, in this
// room, with a folder holding nothing. It keeps another room's record, one with findings, one with
// a capture in its folder, one locked by another user, one with a real name, and e7 and e8, whose
// paths lie under another root or begin with a doubled separator.
void tst_RecordLifecycle::emptyRecordCleanUpKeepsWork()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    DbConnection &db = fixture.connection();
    // Inserts a record dated three days before the fixed clock with the given name, room,
    // findings, path, lock and holder, returning its id or -1.
    auto add = [&db](const QString &csid, const QString &name, const QString &room, const QString &findings,
                     const QString &path, int lock, const QString &holder) -> qlonglong {
        SqlStatement insert(db, QStringLiteral("add"),
                            QStringLiteral("INSERT INTO patient (csid, name, WorkRoomName, jinchasuojian, imagepath, lock, DOCuser, "
                                           "baogaoriqi) VALUES (:csid, :name, :room, :f, :p, :lock, :holder, :d)")
                                + SqlDialect::returning(QStringLiteral("id")));
        insert.bindText(QStringLiteral("csid"), csid)
            .bindText(QStringLiteral("name"), name)
            .bindText(QStringLiteral("room"), room)
            .bindText(QStringLiteral("f"), findings)
            .bindText(QStringLiteral("p"), path)
            .bind(QStringLiteral("lock"), lock)
            .bindText(QStringLiteral("holder"), holder)
            .bindDate(QStringLiteral("d"), fixedNow.addDays(-3));
        return insert.exec() && insert.next() ? insert.integer64(QStringLiteral("id")) : -1;
    };
    const qlonglong empty = add(QStringLiteral("e1"), QStringLiteral("未命名"), QStringLiteral("超声一室"), {}, QStringLiteral("\\cs\\e1"), 0, {});
    const qlonglong otherRoom = add(QStringLiteral("e2"), QStringLiteral("未命名"), QStringLiteral("超声二室"), {}, QStringLiteral("\\cs\\e2"), 0, {});
    const qlonglong withText = add(QStringLiteral("e3"), QStringLiteral("未命名"), QStringLiteral("超声一室"), QStringLiteral("肝脏大小正常"), QStringLiteral("\\cs\\e3"), 0, {});
    const qlonglong withImages = add(QStringLiteral("e4"), QStringLiteral(""), QStringLiteral("超声一室"), {}, QStringLiteral("\\cs\\e4"), 0, {});
    const qlonglong lockedElsewhere = add(QStringLiteral("e5"), QStringLiteral("未命名"), QStringLiteral("超声一室"), {}, QStringLiteral("\\cs\\e5"), 1, QStringLiteral("李医生"));
    const qlonglong named = add(QStringLiteral("e6"), QStringLiteral("张三"), QStringLiteral("超声一室"), {}, QStringLiteral("\\cs\\e6"), 0, {});
    // Folders this station cannot check: the rows stay (their pictures may be there).
    const qlonglong oldRoot = add(QStringLiteral("e7"), QStringLiteral("未命名"), QStringLiteral("超声一室"), {}, QStringLiteral("\\\\oldserver\\share\\cs\\e7"), 0, {});
    const qlonglong emptyPrefix = add(QStringLiteral("e8"), QStringLiteral("未命名"), QStringLiteral("超声一室"), {}, QStringLiteral("\\\\2024\\03\\e8"), 0, {});
    // e4's folder under the local root gets an empty capture file; its presence alone must keep
    // the record.
    const QString imageFolder = station.folder.filePath(QStringLiteral("images/cs/e4"));
    QVERIFY(QDir().mkpath(imageFolder));
    QFile capture(QDir(imageFolder).filePath(QStringLiteral("c0931224711.jpg")));
    QVERIFY(capture.open(QIODevice::WriteOnly));
    capture.close();
    // e8's path with its doubled leading separator maps to images/2024/03/e8 here, and that folder
    // also gets a capture.
    const QString emptyPrefixFolder = station.folder.filePath(QStringLiteral("images/2024/03/e8"));
    QVERIFY(QDir().mkpath(emptyPrefixFolder));
    QFile emptyPrefixCapture(QDir(emptyPrefixFolder).filePath(QStringLiteral("c0931224712.jpg")));
    QVERIFY(emptyPrefixCapture.open(QIODevice::WriteOnly));
    emptyPrefixCapture.close();
    QVERIFY(station.lifecycle->deleteEmptyRecords(QStringLiteral("超声一室")).ok());
    QVERIFY(!column(db, empty, QStringLiteral("id")).isValid());
    // Each kept record must still be readable; a failure prints its id.
    for (qlonglong kept : {otherRoom, withText, withImages, lockedElsewhere, named, oldRoot, emptyPrefix})
        QVERIFY2(column(db, kept, QStringLiteral("id")).isValid(), qPrintable(QString::number(kept)));
}

// One stored-path scenario: imagepath and RecordPath as stored, the station's image root, both
// paths as expected after a save, the folder opening should give, and whether a path fault is
// shown and logged.
struct StoredPathCase
{
    QString imagepath;          // as stored
    QString recordPath;         // as stored; empty: NULL
    QString imageRoot;          // the station's local image root; empty: its images/ folder
    QString savedImagepath;     // imagepath after a save
    QString savedRecordPath;    // RecordPath after a save
    QString folder;             // the image folder below the station folder; empty: none
    bool fault = false;         // "图像路径出错" shown and the path logged
};
Q_DECLARE_METATYPE(StoredPathCase)

void tst_RecordLifecycle::storedPathKeptOnSave_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<StoredPathCase>("row");
    QList<QPair<const char *, StoredPathCase>> cases;
    // A plain sub-path is saved back unchanged and opens below images/.
    cases.append({"plain sub-path", {QStringLiteral("\\cs\\2024\\03\\05\\0931221"), {}, {}, QStringLiteral("\\cs\\2024\\03\\05\\0931221"),
                                     QStringLiteral("\\cs\\2024\\03\\05\\0931221"), QStringLiteral("images/cs/2024/03/05/0931221"), false}});
    // A doubled leading separator with no prefix is saved back with a single one and opens below
    // images/2024.
    cases.append({"empty prefix sub-path was blanked", {QStringLiteral("\\\\2024\\03\\05\\0931222"), {}, {}, QStringLiteral("\\2024\\03\\05\\0931222"),
                                                        QStringLiteral("\\2024\\03\\05\\0931222"), QStringLiteral("images/2024/03/05/0931222"), false}});
    // Paths under another server root cannot be mapped: no folder, a fault shown, and both paths
    // saved back unchanged.
    cases.append({"old server root was blanked", {QStringLiteral("\\\\oldserver\\share\\cs\\2023\\1"), QStringLiteral("\\\\oldserver\\video\\cs\\2023\\1"), {},
                                                  QStringLiteral("\\\\oldserver\\share\\cs\\2023\\1"), QStringLiteral("\\\\oldserver\\video\\cs\\2023\\1"), {}, true}});
    // A drive path is treated the same, and RecordPath stays empty.
    cases.append({"drive path was blanked", {QStringLiteral("D:\\old\\cs\\2023\\2"), {}, {}, QStringLiteral("D:\\old\\cs\\2023\\2"), {}, {}, true}});
    // With E:\images as the local root no folder can be made, so even a plain sub-path is a fault,
    // yet it is saved back as stored.
    cases.append({"unmounted root was blanked", {QStringLiteral("\\cs\\2024\\3"), QStringLiteral("\\cs\\2024\\3"), QStringLiteral("E:\\images"),
                                                 QStringLiteral("\\cs\\2024\\3"), QStringLiteral("\\cs\\2024\\3"), {}, true}});
    // Only RecordPath points elsewhere: the image folder still opens without a fault, and
    // RecordPath is kept as stored.
    cases.append({"old video root was blanked", {QStringLiteral("\\cs\\2024\\4"), QStringLiteral("\\\\oldserver\\video\\cs\\2024\\4"), {},
                                                 QStringLiteral("\\cs\\2024\\4"), QStringLiteral("\\\\oldserver\\video\\cs\\2024\\4"),
                                                 QStringLiteral("images/cs/2024/4"), false}});
    for (const QString &backend : DatabaseFixture::backends()) {
        for (const auto &[tag, row] : cases)
            QTest::addRow("%s/%s", backend.toLatin1().constData(), tag) << backend << row;
    }
}

// Opens a record holding the case's stored paths and checks the image folder it gets, then saves
// an edit and checks that neither path was replaced by nothing, and that a fault is shown as
// 图像路径出错 and logged with the stored path.
void tst_RecordLifecycle::storedPathKeptOnSave()
{
    QFETCH(StoredPathCase, row);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7"), row.imageRoot).ok());
    DbConnection &db = fixture.connection();
    QList<QPair<QString, QString>> paths{{QStringLiteral("imagepath"), row.imagepath}};
    // An empty recordPath leaves the column out of the insert, so it stays NULL and text() reads
    // it as an empty string.
    if (!row.recordPath.isEmpty())
        paths.append({QStringLiteral("RecordPath"), row.recordPath});
    const qlonglong id = insertRecord(db, QStringLiteral("cs-p"), QStringLiteral("超声一室"), QStringLiteral("张医生"), paths);
    QVERIFY(id > 0);
    answer({});
    QVERIFY(station.lifecycle->OpenRecord(id).ok());
    QCOMPARE(station.examination.imageFolder(), row.folder.isEmpty() ? QString() : station.folder.filePath(row.folder));
    station.form.name = QStringLiteral("吴十");
    station.examination.MarkEdited();
    QVERIFY(station.lifecycle->SaveRecord().ok());
    // The save wrote the record and never replaced a path with nothing.
    QCOMPARE(text(db, id, QStringLiteral("name")), QStringLiteral("吴十"));
    QCOMPARE(text(db, id, QStringLiteral("imagepath")), row.savedImagepath);
    QCOMPARE(text(db, id, QStringLiteral("RecordPath")), row.savedRecordPath);
    QCOMPARE(askedTexts().contains(QStringLiteral("图像路径出错")), row.fault);
    if (row.fault)
        QVERIFY(logged(station.log, row.imagepath));
}

// Selects the scenario: room B opens room A's record, or opens and saves it after room A marked it
// again, or opens its own marked record.
struct MarkCase
{
    bool saveAfterReturn = false; // room A took the record back before room B saves it
    bool ownRecord = false;       // room B opens its own marked record
};
Q_DECLARE_METATYPE(MarkCase)

void tst_RecordLifecycle::marksStayInTheirRoom_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<MarkCase>("row");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/open by another room moved the marks", b.constData()) << backend << MarkCase{false, false};
        QTest::addRow("%s/save by another room moved the marks", b.constData()) << backend << MarkCase{true, false};
        QTest::addRow("%s/own room keeps its marks", b.constData()) << backend << MarkCase{false, true};
    }
}

// Each room sets the capture and writing marks on its own record through RoomMarks. Room B opening
// room A's record clears that record's marks; if room A set them again meanwhile, room B's save
// clears them again and sets LastEditRoom to B. Afterwards room B holds each mark once, on its own
// record, room A at most once, and room B's RoomMarks reads its own number as both targets.
void tst_RecordLifecycle::marksStayInTheirRoom()
{
    QFETCH(MarkCase, row);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    const QString roomA = QStringLiteral("A室");
    const QString roomB = QStringLiteral("B室");
    TestStation a;
    TestStation b;
    QVERIFY(a.open(fixture.link(), roomA, QStringLiteral("张医生"), QStringLiteral("7")).ok());
    QVERIFY(b.open(fixture.link(), roomB, QStringLiteral("李医生"), QStringLiteral("8")).ok());
    // Room B may edit another examining doctor's records, so its save of room A's record is not
    // refused for that.
    b.user.B_EditOtherReport = true;
    RoomMarks marksA(a.connection, roomA, a.folder.filePath(QStringLiteral("images")));
    RoomMarks marksB(b.connection, roomB, b.folder.filePath(QStringLiteral("images")));
    // Each room: a record with both marks.
    Result<qlonglong> recordA = a.lifecycle->CreateRecord();
    QVERIFY(recordA.ok());
    const QString csidA = a.examination.csid();
    QVERIFY(marksA.SetCaptureMark(csidA, true).ok());
    QVERIFY(marksA.SetWritingMark(csidA, true).ok());
    // Released so room B can take the lock when it opens this record.
    QVERIFY(a.lifecycle->releaseShownLock().ok());
    Result<qlonglong> recordB = b.lifecycle->CreateRecord();
    QVERIFY(recordB.ok());
    const QString csidB = b.examination.csid();
    QVERIFY(marksB.SetCaptureMark(csidB, true).ok());
    QVERIFY(marksB.SetWritingMark(csidB, true).ok());
    // Cleared so opening another record does not stop to ask about unsaved edits.
    b.examination.setUnsaved(false);
    answer({});

    if (row.ownRecord) {
        QVERIFY(b.lifecycle->OpenRecord(recordB.value()).ok());
        b.form.name = QStringLiteral("本室");
        QVERIFY(b.lifecycle->SaveRecord().ok());
    } else {
        QVERIFY(b.lifecycle->OpenRecord(recordA.value()).ok());
        if (row.saveAfterReturn) {
            // Room A touched the record again and marked it meanwhile.
            SqlStatement back(db, QStringLiteral("back"),
                              QStringLiteral("UPDATE patient SET LastEditRoom = :room, capReportstatus = 1, WeriteReportStatus = 1 WHERE id = :id"));
            back.bindText(QStringLiteral("room"), roomA).bind(QStringLiteral("id"), recordA.value());
            QVERIFY(back.exec().ok());
            b.form.name = QStringLiteral("他室");
            QVERIFY(b.lifecycle->SaveRecord().ok());
            // The save moves the record's last edit room to B.
            QCOMPARE(text(db, recordA.value(), QStringLiteral("LastEditRoom")), roomB);
        }
        QCOMPARE(column(db, recordA.value(), QStringLiteral("capReportstatus")).toInt(), 0);
        QCOMPARE(column(db, recordA.value(), QStringLiteral("WeriteReportStatus")).toInt(), 0);
    }
    // Room B has one holder of each mark, its own record; room A has at most one.
    for (const QString &mark : {QStringLiteral("capReportstatus"), QStringLiteral("WeriteReportStatus")}) {
        QCOMPARE(holders(db, mark, roomB), 1);
        QVERIFY(holders(db, mark, roomA) <= 1);
    }
    // The targets read back name room B's own record in both marks.
    QCOMPARE(marksB.ReadCaptureTarget().value().csid, csidB);
    QCOMPARE(marksB.ReadWritingTarget().value().csid, csidB);
}

// One case of opening another record while one is shown: whether it was edited, the buttons given,
// whether its save is refused, and the expected outcome.
struct LeaveCase
{
    bool edited = true;
    QList<Messages::Button> answers;
    bool refusedSave = false;  // the shown record's save is refused (no report format)
    bool opened = true;        // the other record is shown afterwards
    bool shownSaved = false;   // the shown record's edit reached the database
};
Q_DECLARE_METATYPE(LeaveCase)

void tst_RecordLifecycle::openAsksBeforeLeaving_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<LeaveCase>("row");
    QList<QPair<const char *, LeaveCase>> cases;
    cases.append({"unedited record left without asking", {false, {}, false, true, false}});
    cases.append({"cancel threw the edits away", {true, {Messages::Cancel}, false, false, false}});
    // Yes saves the shown record, then the other opens.
    cases.append({"yes saves then opens", {true, {Messages::Yes}, false, true, true}});
    // When that save is refused, the shown record stays with its edits and nothing is written.
    cases.append({"refused save threw the edits away", {true, {Messages::Yes}, true, false, false}});
    // No, then Ok to the question that follows, leaves the edits unsaved and opens the other
    // record.
    cases.append({"no and ok leave unsaved", {true, {Messages::No, Messages::Ok}, false, true, false}});
    // No, then Cancel, stays on the shown record.
    cases.append({"no and cancel keep the record", {true, {Messages::No, Messages::Cancel}, false, false, false}});
    for (const QString &backend : DatabaseFixture::backends()) {
        for (const auto &[tag, row] : cases)
            QTest::addRow("%s/%s", backend.toLatin1().constData(), tag) << backend << row;
    }
}

// With unsaved edits, OpenRecord asks a question starting 当前病例操作尚未保存 before leaving; an unedited
// record is left without asking. When the other record is not opened, the shown one keeps its form
// values, unsaved mark and lock and the other stays unlocked; when it is, the form shows cs-other
// and the old lock is released.
void tst_RecordLifecycle::openAsksBeforeLeaving()
{
    QFETCH(LeaveCase, row);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    const qlonglong other = insertRecord(db, QStringLiteral("cs-other"), QStringLiteral("超声一室"), QStringLiteral("张医生"));
    QVERIFY(other > 0);
    Result<qlonglong> shown = station.lifecycle->CreateRecord();
    QVERIFY(shown.ok());
    if (row.edited) {
        station.form.name = QStringLiteral("郑一");
        station.examination.MarkEdited();
    }
    if (row.refusedSave)
        station.part.reportFormat = [] { return QStringLiteral("missing.fr3"); };
    answer(row.answers);
    const Status opened = station.lifecycle->OpenRecord(other);
    QCOMPARE(opened.ok(), row.opened);
    QCOMPARE(station.examination.id(), row.opened ? other : shown.value());
    // Only the first question is checked, since No brings a second one.
    QCOMPARE(askedTexts().value(0).startsWith(QStringLiteral("  当前病例操作尚未保存")), row.edited);
    QCOMPARE(text(db, shown.value(), QStringLiteral("name")), row.shownSaved ? QStringLiteral("郑一") : QStringLiteral("未命名"));
    if (!row.opened) {
        // The shown record stays as it was: its edits, its lock, its unsaved mark.
        QCOMPARE(station.form.name, QStringLiteral("郑一"));
        QVERIFY(station.examination.unsaved());
        QCOMPARE(column(db, shown.value(), QStringLiteral("lock")).toInt(), 1);
        QCOMPARE(column(db, other, QStringLiteral("lock")).toInt(), 0);
    } else {
        QCOMPARE(station.form.csid, QStringLiteral("cs-other"));
        QCOMPARE(column(db, shown.value(), QStringLiteral("lock")).toInt(), 0);
    }
}

// A record's stored columns and what must survive two saves of an unchanged form: the number class
// shown on opening, patientsource and hbsqdguid.
struct KeptCase
{
    QList<QPair<QString, QString>> stored; // columns of the record as stored
    QString numberClass;                   // the class shown after opening
    QString source;                        // patientsource after two saves
    QString guid;                          // hbsqdguid after two saves; "drawn": one GUID kept
};
Q_DECLARE_METATYPE(KeptCase)

void tst_RecordLifecycle::storedValuesKeptBySave_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<KeptCase>("row");
    const QString green = QStringLiteral("绿色通道");
    QList<QPair<const char *, KeptCase>> cases;
    // A green-channel record without a GUID gets one on the first save, and the second save must
    // keep it.
    cases.append({"green channel guid changed on every save",
                  {{{QStringLiteral("patientsource"), green}}, green, green, QStringLiteral("drawn")}});
    // A source outside the known classes shows no class but is saved back as stored.
    cases.append({"source other was erased",
                  {{{QStringLiteral("patientsource"), QStringLiteral("其它")}, {QStringLiteral("menzhennum"), QStringLiteral("M9")}},
                   QString(), QStringLiteral("其它"), QString()}});
    // A bound request-form id is kept although the form does not show it.
    cases.append({"bound request form kept",
                  {{{QStringLiteral("patientsource"), QStringLiteral("门诊")}, {QStringLiteral("hbsqdguid"), QStringLiteral("SQD-17")}},
                   QStringLiteral("门诊号"), QStringLiteral("门诊"), QStringLiteral("SQD-17")}});
    for (const QString &backend : DatabaseFixture::backends()) {
        for (const auto &[tag, row] : cases)
            QTest::addRow("%s/%s", backend.toLatin1().constData(), tag) << backend << row;
    }
}

// Opens a record inserted with the case's columns and imagepath \cs\kept, saves once, restores the
// form as it was after opening and saves again. patientsource and hbsqdguid must equal the first
// save's values, so what the form does not carry comes from the stored row.
void tst_RecordLifecycle::storedValuesKeptBySave()
{
    QFETCH(KeptCase, row);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    QList<QPair<QString, QString>> stored = row.stored;
    stored.append({QStringLiteral("imagepath"), QStringLiteral("\\cs\\kept")});
    const qlonglong id = insertRecord(db, QStringLiteral("cs-k"), QStringLiteral("超声一室"), QStringLiteral("张医生"), stored);
    QVERIFY(id > 0);
    answer({});
    QVERIFY(station.lifecycle->OpenRecord(id).ok());
    QCOMPARE(station.form.numberClass, row.numberClass);
    // The form gives back what it shows (a drawn request-form id is not shown back).
    station.form.name = QStringLiteral("冯二");
    // Taken after the name edit, so both saves give back the same form.
    const PatientRecord shown = station.form;
    QVERIFY(station.lifecycle->SaveRecord().ok());
    const QString first = text(db, id, QStringLiteral("hbsqdguid"));
    station.form = shown;
    QVERIFY(station.lifecycle->SaveRecord().ok());
    QCOMPARE(text(db, id, QStringLiteral("patientsource")), row.source);
    // The second save must keep the first save's GUID or request-form id.
    QCOMPARE(text(db, id, QStringLiteral("hbsqdguid")), first);
    if (row.guid == QLatin1String("drawn"))
        QVERIFY2(first.startsWith(QLatin1Char('{')) && first.size() == 38, qPrintable(first));
    else
        QCOMPARE(first, row.guid);
}

// Whether nameEdited, which writes a changed name at once, may write: it follows the save's rules
// on edit right, examining doctor, edit time limit and lock, and refuses without asking.
struct NameCase
{
    bool editRight = true;
    QString examiningDoctor = QStringLiteral("张医生");
    bool finishedLongAgo = false; // a finished report past the edit time limit
    bool lockedByOther = false;
    // Whether the new name reaches the database.
    bool written = true;
};
Q_DECLARE_METATYPE(NameCase)

void tst_RecordLifecycle::instantNameUpdateFollowsSaveRules_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<NameCase>("row");
    QList<QPair<const char *, NameCase>> cases;
    cases.append({"allowed", NameCase{}});
    cases.append({"written without edit right", NameCase{false, QStringLiteral("张医生"), false, false, false}});
    cases.append({"written for another doctor", NameCase{true, QStringLiteral("李医生"), false, false, false}});
    cases.append({"written past the time limit", NameCase{true, QStringLiteral("张医生"), true, false, false}});
    cases.append({"locked by another station", NameCase{true, QStringLiteral("张医生"), false, true, false}});
    for (const QString &backend : DatabaseFixture::backends()) {
        for (const auto &[tag, row] : cases)
            QTest::addRow("%s/%s", backend.toLatin1().constData(), tag) << backend << row;
    }
}

// Sets one refusal reason on a created record and calls nameEdited; it must succeed only when the
// name is written. The finished case dates the report two days back, well past the limit.
void tst_RecordLifecycle::instantNameUpdateFollowsSaveRules()
{
    QFETCH(NameCase, row);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    Result<qlonglong> id = station.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    station.user.B_EditReport = row.editRight;
    station.user.B_DisablReportAfterPrint = true;
    station.form.jianchadoc = row.examiningDoctor;
    if (row.finishedLongAgo) {
        SqlStatement finish(db, QStringLiteral("finish"), QStringLiteral("UPDATE patient SET ReportState = 1, baogaoriqi = :d WHERE id = :id"));
        finish.bindDate(QStringLiteral("d"), fixedNow.addDays(-2)).bind(QStringLiteral("id"), id.value());
        QVERIFY(finish.exec().ok());
    }
    if (row.lockedByOther) {
        // Makes another user the holder by writing the lock columns directly.
        SqlStatement lock(db, QStringLiteral("lock"), QStringLiteral("UPDATE patient SET lock = 1, DOCuser = '王医生', DOCuserGH = '9' WHERE id = :id"));
        lock.bind(QStringLiteral("id"), id.value());
        QVERIFY(lock.exec().ok());
    }
    answer({});
    const Status updated = station.lifecycle->nameEdited(QStringLiteral("陈三"));
    QCOMPARE(updated.ok(), row.written);
    // nameEdited must not ask anything, whether it writes or refuses.
    QVERIFY(m_asked.isEmpty());
    QCOMPARE(text(db, id.value(), QStringLiteral("name")), row.written ? QStringLiteral("陈三") : QStringLiteral("未命名"));
}

// With showNumberOnCreate off, the form shows 0 instead of the drawn number. Saving with 0 or an
// empty number is refused with a message asking to enter the number, and nothing is written; the
// autosave puts the same message in the log. Putting the drawn number into the form lets the save
// pass.
void tst_RecordLifecycle::emptyNumberRefused()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    station.lifecycle->context().settings.showNumberOnCreate = false;
    Result<qlonglong> id = station.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    QCOMPARE(station.form.csid, QStringLiteral("0"));
    // Kept so the final save can put the drawn number back into the form.
    const QString number = station.examination.csid();
    station.form.name = QStringLiteral("卫四");
    station.examination.MarkEdited();
    const QString refusal = QStringLiteral("超声号为空,此病例数据无法保存!\r\n请双击\"超 声 号:\"输入超声号后再保存!");
    for (const QString &shown : {QStringLiteral("0"), QString()}) {
        station.form.csid = shown;
        answer({});
        QVERIFY(!station.lifecycle->SaveRecord().ok());
        QCOMPARE(askedTexts(), QStringList{refusal});
        QCOMPARE(text(fixture.connection(), id.value(), QStringLiteral("name")), QStringLiteral("未命名"));
        QVERIFY(station.examination.unsaved());
    }
    // The autosave says it in the log only.
    answer({});
    // Same refusal without a dialog.
    station.lifecycle->autosave();
    QVERIFY(m_asked.isEmpty());
    QVERIFY(logged(station.log, refusal));
    // A number typed into the field (number editing on) is saved.
    station.form.csid = number;
    QVERIFY(station.lifecycle->SaveRecord().ok());
    QCOMPARE(text(fixture.connection(), id.value(), QStringLiteral("name")), QStringLiteral("卫四"));
}

// Renaming the patient table makes every statement fail; the save must fail with exactly one
// message starting 保存病例出错:, and the autosave must ask nothing.
void tst_RecordLifecycle::saveErrorShown()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    Result<qlonglong> id = station.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    station.form.name = QStringLiteral("蒋五");
    // The table is gone under the station: every statement of the save fails.
    SqlStatement drop(fixture.connection(), QStringLiteral("drop"), QStringLiteral("ALTER TABLE patient RENAME TO patient_gone"));
    QVERIFY(drop.exec().ok());
    answer({});
    QVERIFY(!station.lifecycle->SaveRecord().ok());
    // One message only, however many statements of the save failed.
    QCOMPARE(m_asked.size(), 1);
    QVERIFY2(askedTexts().value(0).startsWith(QStringLiteral("保存病例出错:")), qPrintable(askedTexts().join(QLatin1Char('|'))));
    // The autosave logs it and asks nothing.
    answer({});
    station.lifecycle->autosave();
    QVERIFY(m_asked.isEmpty());
}

// With forced validation the first save of an unnamed record passes. A capture-only creation adds
// a row but keeps the shown examination and its save count, so the next save is still a second one
// and is refused for the name.
void tst_RecordLifecycle::captureRecordKeepsSaveCount()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    station.lifecycle->context().settings.forceAutoSave = true;
    Result<qlonglong> id = station.lifecycle->CreateRecord();
    QVERIFY(id.ok());
    answer({});
    // The first save of "未命名" passes; a capture-only record inserted meanwhile does
    // not make the second one a first again.
    QVERIFY(station.lifecycle->SaveRecord().ok());
    QVERIFY(station.lifecycle->CreateRecord(RecordLifecycle::CreateVariant::CaptureOnly).ok());
    QCOMPARE(station.examination.id(), id.value());
    answer({});
    // The refusal proves the earlier save was still counted.
    QVERIFY(!station.lifecycle->SaveRecord().ok());
    QCOMPARE(askedTexts(), QStringList{QStringLiteral("  因患者姓名=\"未命名\",此病例数据无法保存! \r\n点\"确定\"后,修改病例内容后再保存!")});
}

// One opening scenario: the stored examining doctor, the right to edit others' reports, a report
// finished long ago, and the expected editingAllowed value and time-limit flag.
struct OpenCase
{
    QString examiningDoctor = QStringLiteral("张医生");
    bool editOtherRight = false;
    bool finishedLongAgo = false;
    bool editingAllowed = true;
    bool pastTimeLimit = false;
};
Q_DECLARE_METATYPE(OpenCase)

void tst_RecordLifecycle::openAppliesEditingRules_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<OpenCase>("row");
    QList<QPair<const char *, OpenCase>> cases;
    cases.append({"own record", OpenCase{}});
    // Without the right, another doctor's record opens with editing off and the mismatch message.
    cases.append({"another doctor's record opened editable", {QStringLiteral("李医生"), false, false, false, false}});
    cases.append({"another doctor's record with the right", {QStringLiteral("李医生"), true, false, true, false}});
    // A finished report three days old is flagged past the limit on opening while editing stays
    // allowed.
    cases.append({"finished report past the limit not flagged", {QStringLiteral("张医生"), false, true, true, true}});
    for (const QString &backend : DatabaseFixture::backends()) {
        for (const auto &[tag, row] : cases)
            QTest::addRow("%s/%s", backend.toLatin1().constData(), tag) << backend << row;
    }
}

// Opens an in-patient record and checks the class and number shown, that editingAllowed is emitted
// once with the expected value, that the doctor-mismatch message appears only when editing is
// refused, and the pastEditTimeLimit flag.
void tst_RecordLifecycle::openAppliesEditingRules()
{
    QFETCH(OpenCase, row);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    station.user.B_EditOtherReport = row.editOtherRight;
    station.user.B_DisablReportAfterPrint = true;
    QList<QPair<QString, QString>> more{{QStringLiteral("patientsource"), QStringLiteral("住院")},
                                        {QStringLiteral("zhuyuannum"), QStringLiteral("Z7")}};
    const qlonglong id = insertRecord(db, QStringLiteral("cs-o"), QStringLiteral("超声一室"), row.examiningDoctor, more);
    QVERIFY(id > 0);
    if (row.finishedLongAgo) {
        SqlStatement old(db, QStringLiteral("old"), QStringLiteral("UPDATE patient SET ReportState = 1, baogaoriqi = :d WHERE id = :id"));
        old.bindDate(QStringLiteral("d"), fixedNow.addDays(-3)).bind(QStringLiteral("id"), id);
        QVERIFY(old.exec().ok());
    }
    QList<bool> allowed;
    connect(station.lifecycle.get(), &RecordLifecycle::editingAllowed, this, [&allowed](bool on) { allowed.append(on); });
    answer({});
    QVERIFY(station.lifecycle->OpenRecord(id).ok());
    QCOMPARE(station.form.numberClass, QStringLiteral("住院号"));
    QCOMPARE(station.form.number, QStringLiteral("Z7"));
    // Exactly one emission, so opening decides editing once.
    QCOMPARE(allowed, QList<bool>{row.editingAllowed});
    QCOMPARE(askedTexts().contains(QStringLiteral("当前登录用户:张医生与检查医生：李医生不相符!无修改权限!")), !row.editingAllowed);
    QCOMPARE(station.examination.pastEditTimeLimit(), row.pastTimeLimit);
}

// serverBack true drops the station's session while the server keeps running; false also makes the
// server refuse new sessions.
void tst_RecordLifecycle::createAfterServerDroppedSession_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("serverBack");
    for (const QString &backend : DatabaseFixture::backends()) {
        // Before: releasing the shown record's lock failed on the dead session and the
        // creation stopped there, with no row, no message and no log line.
        QTest::addRow("%s/serverRestarted", qPrintable(backend)) << backend << true;
        QTest::addRow("%s/serverGone", qPrintable(backend)) << backend << false;
    }
}

// After the station's session is cut and it has stayed idle, creating a record must reconnect when
// the server is back: a second row, the first record's lock released, no message. When sessions
// are refused, creation fails with the connection message and a 病例锁 log entry naming
// DbConnectFailed, and on PostgreSQL the row count stays 1.
void tst_RecordLifecycle::createAfterServerDroppedSession()
{
    QFETCH(bool, serverBack);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TestStation station;
    QVERIFY(station.open(fixture.link(), QStringLiteral("超声一室"), QStringLiteral("张医生"), QStringLiteral("7")).ok());
    const Result<qlonglong> first = station.lifecycle->CreateRecord();
    QVERIFY(first.ok());
    QCOMPARE(rowCount(fixture.connection()), 1);

    QVERIFY((serverBack ? fixture.dropSession(station.connection) : fixture.refuseSessions(station.connection)).ok());
    // Waits past DbConnection::defaultProbeAfterIdleMs, so the next use of the connection comes
    // after that idle period.
    QTest::qWait(DbConnection::defaultProbeAfterIdleMs + 100);
    const Result<qlonglong> second = station.lifecycle->CreateRecord();
    if (serverBack) {
        QVERIFY2(second.ok(), second.ok() ? "" : qPrintable(second.error().logText()));
        QCOMPARE(rowCount(fixture.connection()), 2);
        QCOMPARE(column(fixture.connection(), first.value(), QStringLiteral("lock")).toInt(), 0);
        QVERIFY(askedTexts().isEmpty());
        return;
    }
    QVERIFY(!second.ok());
    // The only question is the connection failure message.
    QCOMPARE(askedTexts(), QStringList{QStringLiteral("新病例没有创建！\r\n数据连接失败!")});
    const QList<RunLog::Entry> entries = station.log.entries();
    QVERIFY(std::any_of(entries.cbegin(), entries.cend(), [](const RunLog::Entry &entry) {
        return entry.title == QStringLiteral("病例锁") && entry.description.contains(QStringLiteral("DbConnectFailed"));
    }));
    if (fixture.link().provider == DbProvider::PostgreSQL)
        QCOMPARE(rowCount(fixture.connection()), 1);
}

QTEST_GUILESS_MAIN(tst_RecordLifecycle)
#include "tst_RecordLifecycle.moc"
