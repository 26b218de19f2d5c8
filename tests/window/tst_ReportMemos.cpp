/*
 * Runs one test per database backend that puts ReportMemos on a CapturePage and joins it to a
 * RecordLifecycle over the fixture database. It checks that the advice and critical-values memos
 * are written to the patient row's jianyi and ExFiedNvarchar0 columns on save. It also checks that
 * a new record empties both memos, that reopening shows the stored texts without marking the
 * examination unsaved, and that saving empty memos empties the columns. The record's form data
 * never comes from widgets: the part's hooks read and write the local PatientRecord.
 */
#include "app/DbConnection.h"
#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "window/CapturePage.h"
#include "window/features/editors/ReportMemos.h"
#include "records/CurrentExamination.h"
#include "records/ExaminationNumbers.h"
#include "records/RecordLifecycle.h"
#include "support/RecordHookPart.h"
#include "support/DatabaseFixture.h"
#include "support/RecordStationFiles.h"

#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Reads one column of the patient row with the given id. It returns "<no row>" when the query
// fails or finds nothing, so a missing row fails the comparisons instead of matching the empty
// text expected after clearing.
QString column(DbConnection &db, qlonglong id, const QString &name)
{
    SqlStatement select(db, QStringLiteral("column"), QStringLiteral("SELECT * FROM patient WHERE id = :id"));
    select.bind(QStringLiteral("id"), id);
    if (!select.exec() || !select.next())
        return QStringLiteral("<no row>");
    return select.text(name);
}

} // namespace

class tst_ReportMemos : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Answers Yes whenever a message offers Yes and Ok otherwise, so no question asked during
        // the test waits on a dialog.
        Messages::setResponder([](const Messages::Request &request) {
            return request.buttons & Messages::Yes ? Messages::Yes : Messages::Ok;
        });
    }
    // Removes the canned answers so the next test starts without them.
    void cleanup() { Messages::setResponder(nullptr); }

    // One data row per backend, supplied by the fixture.
    void memosSavedAndShownWithRecord_data() { DatabaseFixture::addBackendRows(); }
    void memosSavedAndShownWithRecord();
};

void tst_ReportMemos::memosSavedAndShownWithRecord()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QTemporaryDir folder;
    Station station;
    // The station files must be written into the temporary folder before the station can open it.
    QVERIFY(test::writeRecordStationFiles(folder.path(), station.settings()).ok());
    QVERIFY(station.open(folder.path()).ok());
    DbConnection connection;
    QVERIFY(connection.open(fixture.link()).ok());
    ExaminationNumbers numbers(station.settings(), connection);
    // The number rule is loaded before the numbers object goes into the record context that
    // creates records.
    QVERIFY(numbers.LoadNumberRule().ok());
    TLoginQX user;
    user.name = QStringLiteral("张医生");
    user.number = QStringLiteral("7");
    user.B_DengJi = true;
    user.B_EditReport = true;
    RecordContext context;
    context.main = &connection;
    context.log = &station.log();
    context.user = &user;
    context.numbers = &numbers;
    context.roomName = QStringLiteral("超声一室");
    context.stationFolder = folder.path();
    context.roots.localImagePath = folder.filePath(QStringLiteral("images"));
    context.roots.localVideoPath = folder.filePath(QStringLiteral("videos"));
    CurrentExamination examination;
    // The context is moved into the lifecycle, so the local context is not used after this line.
    RecordLifecycle lifecycle(std::move(context), examination);
    PatientRecord form;
    test::RecordHookPart part;
    lifecycle.addPart(&part);
    // These hooks make the lifecycle read and show the form through the local PatientRecord, which
    // is why setting form.name below counts as form input.
    part.readForm = [&form] { return form; };
    part.showForm = [&form](const PatientRecord &shown) { form = shown; };
    part.reportFormat = [] { return QStringLiteral("a4.fr3"); };

    QTabWidget pages;
    auto *capturePage = new CapturePage;
    capturePage->setExtraMemo(true, QStringLiteral(" 危机值"));
    pages.addTab(capturePage, QStringLiteral("新病人"));
    ReportMemos memos(*capturePage, station);
    // Joining the memos to the lifecycle and examination is what makes create, open and save carry
    // the memo texts.
    memos.joinRecord(lifecycle, examination);
    pages.show();

    Result<qlonglong> id = lifecycle.CreateRecord();
    QVERIFY2(id.ok(), id.ok() ? "" : qPrintable(id.error().logText()));
    form.name = QStringLiteral("王五");
    QVERIFY(!examination.unsaved());
    // Brings the ts_QiTa bottom page to the front before the advice memo takes focus and receives
    // the key clicks.
    capturePage->bottomPages->setCurrentWidget(capturePage->bottomPages->findChild<QWidget *>(QStringLiteral("ts_QiTa")));
    memos.advice()->setFocus();
    QTest::keyClicks(memos.advice(), QStringLiteral("follow up"));
    QVERIFY(examination.unsaved()); // typing in a memo is an edit
    // The text holds a newline, so the stored column must keep multi-line text intact.
    memos.advice()->setPlainText(QStringLiteral("建议复查\n三月后随访"));
    memos.criticalValues()->setPlainText(QStringLiteral("血钾 6.5"));
    QVERIFY(lifecycle.SaveRecord().ok());
    DbConnection &db = fixture.connection();
    // Advice is stored in jianyi and critical values in ExFiedNvarchar0.
    QCOMPARE(column(db, id.value(), QStringLiteral("jianyi")), QStringLiteral("建议复查\n三月后随访"));
    QCOMPARE(column(db, id.value(), QStringLiteral("ExFiedNvarchar0")), QStringLiteral("血钾 6.5"));

    // A new record clears both memos; reopening shows the stored texts, without an edit.
    Result<qlonglong> second = lifecycle.CreateRecord();
    QVERIFY(second.ok());
    QVERIFY(memos.advice()->toPlainText().isEmpty());
    QVERIFY(memos.criticalValues()->toPlainText().isEmpty());
    QVERIFY(lifecycle.OpenRecord(id.value()).ok());
    QCOMPARE(memos.advice()->toPlainText(), QStringLiteral("建议复查\n三月后随访"));
    QCOMPARE(memos.criticalValues()->toPlainText(), QStringLiteral("血钾 6.5"));
    QVERIFY(!examination.unsaved());

    // Emptying the memos and saving empties the stored texts: they do not come back.
    memos.advice()->clear();
    memos.criticalValues()->clear();
    QVERIFY(lifecycle.SaveRecord().ok());
    // An emptied memo must be written as empty text, not left at its old value.
    QCOMPARE(column(db, id.value(), QStringLiteral("jianyi")), QString());
    QCOMPARE(column(db, id.value(), QStringLiteral("ExFiedNvarchar0")), QString());
    QVERIFY(lifecycle.OpenRecord(id.value()).ok());
    // Reopening after the empty save shows no leftover critical-values text.
    QVERIFY(memos.criticalValues()->toPlainText().isEmpty());
}

QTEST_MAIN(tst_ReportMemos)
#include "tst_ReportMemos.moc"
