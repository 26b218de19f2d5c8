/*
 * Tests report states on a complete station that runs over the fixture database. WholeStation
 * builds that station by writing a new station folder. It turns off the new record after printing
 * and starts the assembly with a manager login. It then makes each print write a numbered PDF file
 * in the folder. Its helpers type the patient name, print through the preview, run SQL and read
 * integer columns of the patient row by csid. They also open the confirmation window, so each test
 * can drive commands and then check both the database and the widgets. Rows for the confirmation
 * window are inserted straight into v_patient_ItemStatus before it is opened.
 */
#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "app/TSystemParams.h"
#include "output/PrintKeys.h"
#include "output/ReportArchive.h"
#include "output/Trepform.h"
#include "records/CurrentExamination.h"
#include "records/RecordLifecycle.h"
#include "records/RecordOpener.h"
#include "records/TPatientForm.h"
#include "window/CommandRegistry.h"
#include "window/ReportControls.h"
#include "window/StationAssembly.h"
#include "window/Tmainform.h"
#include "window/features/printing/PrintWiring.h"
#include "window/features/records/RecordWiring.h"
#include "window/features/reportstates/ConfirmationGridModel.h"
#include "window/features/reportstates/ReportConfirmation.h"
#include "window/features/reportstates/TReportArchiveForm.h"
#include "window/features/reportstates/TReportStateQueRenState.h"
#include "support/CommandListener.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"
#include "support/PdfText.h"
#include "support/StationLogin.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Typed into the name field and later looked for in the text of each archived PDF.
const QString patientName = QStringLiteral("王五");

// A whole station on the fixture's database with user 1 (manager) logged in, the
// file-transfer companion's stand-in listening, no new record after printing, and its
// printer writing PDF files.
struct WholeStation
{
    // Its port is given to the new station as the file-transfer port; the fee test reads the
    // commands it received.
    test::CommandListener companion;
    // Records the text of each message shown and answers Yes when Yes is offered; tests clear
    // texts before the step whose messages they compare.
    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    test::FakeStationServices fakes;
    Station station;
    std::unique_ptr<StationAssembly> assembly;
    QString folder;
    // Counts prints so that each PDF gets its own file name: the first print writes paper1.pdf and
    // the second paper2.pdf.
    int printed = 0;

    // Ends a started assembly at once with SessionEnd; if start failed before building the
    // assembly, there is nothing to end.
    ~WholeStation()
    {
        if (assembly)
            assembly->endAtOnce(ShutdownSequence::EndReason::SessionEnd);
    }

    // Each step runs only if the previous one succeeded, and the first failure is returned. The
    // config is loaded, changed and saved before the assembly starts, so the station reads
    // newRecordAfterPrint as false. A failed start has no Status of its own, so the error text is
    // built from the recorded messages.
    Status start(DatabaseFixture &db, QObject *context)
    {
        test::NewStation setup;
        setup.fileTransferPort = companion.port();
        const Result<QString> made = setup.make(db);
        if (!made)
            return made.error();
        folder = made.value();
        TSystemParams settings;
        const QString config = folder + QStringLiteral("/config.xml");
        Status written = settings.LoadFromFile(config);
        if (written)
            written = settings.write(printKeys().newRecordAfterPrint, false);
        if (written)
            written = settings.SaveToFile(config);
        if (!written)
            return written;
        assembly = std::make_unique<StationAssembly>(station, fakes.services());
        assembly->setQuit([](int) {});
        // The login answer "m" is arranged before start runs.
        test::answerLogin(context, QStringLiteral("m"));
        if (!assembly->start(folder))
            return makeError(ErrorCode::InternalError, messages.texts.join(QLatin1Char('\n')));
        // Installed after start; each call makes a new high-resolution PDF printer whose file
        // number comes from ++printed. The lambda captures this, so it relies on WholeStation
        // outliving the assembly's printing.
        assembly->printing()->hooks().printerFactory = [this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(folder + QStringLiteral("/paper%1.pdf").arg(++printed));
            return printer;
        };
        return {};
    }

    Tmainform &window() { return *assembly->window(); }
    CurrentExamination &examination() { return *assembly->records().examination(); }
    template<class T>
    T *control(const QString &name) { return window().findChild<T *>(name); }

    // Selects the old text so it is replaced, and sends the name as a committed input-method
    // string so non-Latin text arrives as composed input. Return then finishes the entry.
    void name(const QString &text)
    {
        auto *edit = control<QLineEdit>(QStringLiteral("patient_cs_name"));
        edit->setFocus();
        edit->selectAll();
        QInputMethodEvent typed;
        typed.setCommitString(text);
        QApplication::sendEvent(edit, &typed);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    // Returns Refused without a preview when PreviewReport fails. The preview is held in a
    // QPointer because printing may destroy it, and it is closed only if it still exists.
    ReportPrintJob::Outcome print()
    {
        if (!assembly->printing()->PreviewReport())
            return ReportPrintJob::Outcome::Refused;
        QPointer<Trepform> preview = assembly->printing()->preview();
        const ReportPrintJob::Outcome outcome = preview->TB_PrintClick();
        if (preview)
            preview->close();
        return outcome;
    }

    // Binds each map entry under its key to the statement on the station's main connection and
    // returns the exec status.
    Status sql(const QString &text, const QVariantMap &values = {})
    {
        SqlStatement statement(assembly->dm().mainconnect(), QStringLiteral("test"), text);
        for (auto it = values.begin(); it != values.end(); ++it)
            statement.bind(it.key(), it.value());
        return statement.exec();
    }

    // Returns -1 when the query fails or no row has this csid, and -2 when the column is NULL; the
    // column name is put into the SQL text while csid is bound.
    int integer(const QString &column, const QString &csid)
    {
        SqlStatement statement(assembly->dm().mainconnect(), QStringLiteral("test"),
                               QStringLiteral("SELECT %1 AS v FROM patient WHERE csid = :csid").arg(column));
        statement.bindText(QStringLiteral("csid"), csid);
        if (!statement.exec() || !statement.next())
            return -1;
        return statement.isNull(QStringLiteral("v")) ? -2 : statement.integer(QStringLiteral("v"));
    }

    // Returns null if triggering N_ReportQueRenState created no window with that object name.
    TReportStateQueRenState *openConfirmation()
    {
        window().commands().trigger(QStringLiteral("N_ReportQueRenState"));
        return window().findChild<TReportStateQueRenState *>(QStringLiteral("TReportStateQueRenState"));
    }
};

// Declares db and the station in the calling test, so it needs the test object as this. QVERIFY2
// returns from the test when start fails, and the last line waits up to 10 seconds for the
// station's examination to open.
#define START_STATION(s)                                                                                 \
    DatabaseFixture db;                                                                                  \
    SD_OPEN_DATABASE(db, false);                                                                         \
    WholeStation s;                                                                                      \
    {                                                                                                    \
        const Status sdStarted = s.start(db, this);                                                      \
        QVERIFY2(sdStarted.ok(), sdStarted.ok() ? "" : qPrintable(sdStarted.error().logText()));         \
    }                                                                                                    \
    QTRY_VERIFY_WITH_TIMEOUT(s.examination().isOpen(), 10000)

// The report controls of the Part's list that the station builds today, by name.
const QStringList reportControlNames = {
    QStringLiteral("patient_cs_name"), QStringLiteral("patient_cs_shenhedoc"), QStringLiteral("CB_ChongFuJianCha"),
    QStringLiteral("patient_cs_BSuiFang"), QStringLiteral("TreeView_mod"), QStringLiteral("img_rpt1"),
    QStringLiteral("img_rpt6"), QStringLiteral("R_JY_memo"), QStringLiteral("Memo_Other1"), QStringLiteral("Myce"),
    QStringLiteral("clVE"), QStringLiteral("cbx_clxm"), QStringLiteral("ReportTitlePicker")};

} // namespace

// The report states in the whole station: the PDF copy of every print, the print lock
// on opening, the reviewing doctor, and the confirmation window.
class tst_ReportStatesFeature : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once before all tests.
    void initTestCase() { PasswordHash::useMinimumCostForTests(); }
    // Removes any responder or message log left installed by a test's station.
    void cleanup()
    {
        Messages::setResponder(nullptr);
        Messages::setLog(nullptr);
    }
    void everyPrintIsArchived_data() { DatabaseFixture::addBackendRows(); }
    void everyPrintIsArchived();
    void lockOnOpening_data();
    void lockOnOpening();
    void reviewingDoctorFollowsRightToggleAndLock_data() { DatabaseFixture::addBackendRows(); }
    void reviewingDoctorFollowsRightToggleAndLock();
    void releaseChangesOnlyTheReportState_data();
    void releaseChangesOnlyTheReportState();
    void queryColoursAndTitleSorting_data() { DatabaseFixture::addBackendRows(); }
    void queryColoursAndTitleSorting();
    void feeCommandsCheckTheRightWhenTheyRun_data() { DatabaseFixture::addBackendRows(); }
    void feeCommandsCheckTheRightWhenTheyRun();
};

void tst_ReportStatesFeature::everyPrintIsArchived()
{
    START_STATION(s);
    s.name(patientName);
    const QString csid = s.examination().csid();
    const QString imageFolder = s.examination().imageFolder();
    // The archive is complete when the uploads go (they copy the folder).
    QList<int> archivedAtUpload;
    // Counts the archived files each time uploads are requested; {1, 2} means each print's PDF is
    // already in the archive when its upload starts.
    connect(s.assembly->printing(), &PrintWiring::uploadsRequested, this,
            [&] { archivedAtUpload.append(int(ReportArchive::list(imageFolder).size())); });
    QCOMPARE(s.print(), ReportPrintJob::Outcome::Printed);
    QCOMPARE(s.print(), ReportPrintJob::Outcome::Printed);
    QCOMPARE(archivedAtUpload, (QList<int>{1, 2}));
    // Each successful print adds one to PrintedCount.
    QCOMPARE(s.integer(QStringLiteral("PrintedCount"), csid), 2);

    const QFileInfoList archived = ReportArchive::list(imageFolder);
    QCOMPARE(archived.size(), 2);
    const QString clean = ReportArchive::cleanNumber(csid);
    // Archived files are named from the cleaned csid plus a running number and sit in the report
    // subfolder of the image folder.
    QCOMPARE(archived.at(0).fileName(), clean + QStringLiteral("_1.pdf"));
    QCOMPARE(archived.at(1).fileName(), clean + QStringLiteral("_2.pdf"));
    QCOMPARE(archived.at(0).absolutePath(), QDir(imageFolder).filePath(QStringLiteral("report")));
    for (const QFileInfo &file : archived) {
        const QString text = test::pdfText(file.absoluteFilePath());
        // A null text means the PDF could not be read at all, which is different from a PDF
        // without the name.
        QVERIFY2(!text.isNull(), "pdftotext is missing (poppler-utils)");
        QVERIFY2(text.contains(patientName) && text.contains(csid), qPrintable(text.left(400)));
    }

    // "报告存档" lists them.
    QVERIFY(s.window().commands().isEnabled(QStringLiteral("N_ReportArchive")));
    s.window().commands().trigger(QStringLiteral("N_ReportArchive"));
    auto *form = s.window().findChild<TReportArchiveForm *>();
    QVERIFY(form && form->isVisible());
    QCOMPARE(form->list()->topLevelItemCount(), 2);
    // The second list entry is the second print's file.
    QCOMPARE(form->list()->topLevelItem(1)->text(0), clean + QStringLiteral("_2.pdf"));
}

// Four rows per backend; only the first, with the right, opened through the record search and with
// a non-null print count, expects the lock.
void tst_ReportStatesFeature::lockOnOpening_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("fromSearch");
    QTest::addColumn<bool>("nullCount");
    QTest::addColumn<bool>("locked");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/record search, with the right: locked", b.constData()) << backend << true << true << false << true;
        QTest::addRow("%s/today's list, with the right: unlocked", b.constData()) << backend << true << false << false << false;
        QTest::addRow("%s/record search, without the right", b.constData()) << backend << false << true << false << false;
        QTest::addRow("%s/record search, null print count", b.constData()) << backend << true << true << true << false;
    }
}

// The record is saved first, then marked as printed directly in the table. The print count is set
// to NULL in the null-count rows, so that case can be checked. Whether the lock applies comes from
// B_DisablReportAfterPrint on the logged-in user.
void tst_ReportStatesFeature::lockOnOpening()
{
    QFETCH(bool, right);
    QFETCH(bool, fromSearch);
    QFETCH(bool, nullCount);
    QFETCH(bool, locked);
    START_STATION(s);
    s.name(patientName);
    QVERIFY(s.window().commands().isEnabled(QStringLiteral("TB_Save")));
    s.window().commands().trigger(QStringLiteral("TB_Save"));
    const qlonglong id = s.examination().id();
    const QString csid = s.examination().csid();
    QVERIFY(s.sql(nullCount ? QStringLiteral("UPDATE patient SET PrintedCount = NULL, ReportState = 1 WHERE id = :id")
                            : QStringLiteral("UPDATE patient SET PrintedCount = 1, ReportState = 1 WHERE id = :id"),
                  {{QStringLiteral("id"), id}})
                  .ok());
    s.station.user().B_DisablReportAfterPrint = right;
    // Another record first, then the printed one again.
    QVERIFY(s.assembly->records().lifecycle()->CreateRecord().ok());
    QVERIFY(s.examination().id() != id);
    RecordOpener *opener = s.assembly->find<RecordOpener>();
    QVERIFY(opener);
    // Opens the printed record again after another record, so the lock is applied on opening
    // rather than carried over from the save.
    QVERIFY(opener->openRecord(id, csid));
    // The record search applies the lock once more once its record is loaded.
    if (fromSearch)
        s.window().reportControls().ApplyPrintLock(csid);
    // Every listed control must exist and belong to the report controls. Each must be disabled
    // exactly when locked, except the reviewing-doctor picker when unlocked.
    for (const QString &name : reportControlNames) {
        QWidget *control = s.control<QWidget>(name);
        QVERIFY2(control, qPrintable(name));
        QVERIFY2(s.window().reportControls().contains(control), qPrintable(name));
        if (locked || name != QStringLiteral("patient_cs_shenhedoc")) // the picker also needs its own right
            QVERIFY2(control->isEnabled() == !locked, qPrintable(name));
    }
    // The save command follows the lock as well.
    QCOMPARE(s.window().commands().isEnabled(QStringLiteral("TB_Save")), !locked);
    // The findings editor is not a report control.
    QWidget *findings = s.control<QWidget>(QStringLiteral("r_t"));
    QVERIFY(findings);
    QVERIFY(!s.window().reportControls().contains(findings));
}

// Double-clicking the label toggles the picker only while the user has
// B_ChangeSheHeDocNameOnEditEditReport and the controls are unlocked. refresh() applies a changed
// right, and unlocking restores the picker only as far as the right allows.
void tst_ReportStatesFeature::reviewingDoctorFollowsRightToggleAndLock()
{
    START_STATION(s);
    auto *picker = s.control<QComboBox>(QStringLiteral("patient_cs_shenhedoc"));
    TPatientForm *form = s.assembly->records().form();
    QLabel *label = form->labelOf(QStringLiteral("shenhedoc"));
    QVERIFY(picker && label);
    QCOMPARE(label->text(), QStringLiteral("审核医生:"));
    ReportControls &controls = s.window().reportControls();

    s.station.user().B_ChangeSheHeDocNameOnEditEditReport = true;
    controls.refresh();
    QVERIFY(picker->isEnabled());
    QTest::mouseDClick(label, Qt::LeftButton);
    QVERIFY(!picker->isEnabled());
    QTest::mouseDClick(label, Qt::LeftButton);
    QVERIFY(picker->isEnabled());
    // The lock closes it, and the label does not open it while locked.
    controls.setLocked(true);
    QVERIFY(!picker->isEnabled());
    QTest::mouseDClick(label, Qt::LeftButton);
    QVERIFY(!picker->isEnabled());
    controls.setLocked(false);
    QVERIFY(picker->isEnabled());
    // Unlocking used to enable it for a user without the right.
    s.station.user().B_ChangeSheHeDocNameOnEditEditReport = false;
    controls.refresh();
    QVERIFY(!picker->isEnabled());
    controls.setLocked(true);
    controls.setLocked(false);
    QVERIFY(!picker->isEnabled());
    QTest::mouseDClick(label, Qt::LeftButton);
    QVERIFY(!picker->isEnabled());
}

// The non-manager row has the release refused because the authorise dialog gets a wrong second
// password.
void tst_ReportStatesFeature::releaseChangesOnlyTheReportState_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("manager");
    QTest::addColumn<bool>("released");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/manager", b.constData()) << backend << true << true;
        // Anyone could release before; now a user who is no manager must authorise.
        QTest::addRow("%s/no manager, wrong second password", b.constData()) << backend << false << false;
    }
}

// Printing sets ReportState to 1. The inserted item-status row uses the record's csid as accnu, so
// the confirmation query finds exactly one row for it.
void tst_ReportStatesFeature::releaseChangesOnlyTheReportState()
{
    QFETCH(bool, manager);
    QFETCH(bool, released);
    START_STATION(s);
    s.name(patientName);
    const QString csid = s.examination().csid();
    QCOMPARE(s.print(), ReportPrintJob::Outcome::Printed);
    QCOMPARE(s.integer(QStringLiteral("ReportState"), csid), 1);
    QVERIFY(s.sql(QStringLiteral("INSERT INTO v_patient_ItemStatus (studyid, Itemid, itemname, feeTag, accnu, name, "
                                 "WorkRoomName, feetagall, baogaoriqi) VALUES ('SQ1', 'I1', '肝胆', '0', :accnu, :name, "
                                 "'超声一室', '未完成', :day)"),
                  {{QStringLiteral("accnu"), csid}, {QStringLiteral("name"), patientName},
                   {QStringLiteral("day"), QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))}})
                  .ok());
    s.station.user().B_IsManger = manager;

    TReportStateQueRenState *confirmation = s.openConfirmation();
    QVERIFY(confirmation && confirmation->isVisible());
    confirmation->Btn_QueryClick();
    QCOMPARE(confirmation->masterModel()->rowCount(), 1);
    // Queued before the release is triggered, because the trigger blocks in the modal authorise
    // dialog. The zero-time timer runs inside that dialog's event loop, enters a wrong password
    // and presses OK.
    if (!manager) {
        QTimer::singleShot(0, this, [] {
            QWidget *dialog = QApplication::activeModalWidget();
            QVERIFY(dialog && dialog->objectName() == QStringLiteral("TAuthoriseForm"));
            dialog->findChild<QLineEdit *>(QStringLiteral("Edit_SecondPassword"))->setText(QStringLiteral("wrong"));
            QTest::mouseClick(dialog->findChild<QPushButton *>(QStringLiteral("Button_Ok")), Qt::LeftButton);
        });
    }
    // Only the messages from the release itself are compared.
    s.messages.texts.clear();
    confirmation->masterMenu()->findChild<QAction *>(QStringLiteral("N_ReleaseReport"))->trigger();
    if (released)
        QCOMPARE(s.messages.texts, QStringList{QStringLiteral("超声号为") + csid
                                               + QStringLiteral("的病人状态更改成功,客户端已经可以再次修改,保存,并打印!")});
    else
        QCOMPARE(s.messages.texts, QStringList{QStringLiteral("    您没有权限来执行此操作！")});
    // Only ReportState changes: PrintedCount stays at 1 and DoubleCheck at 0 whether or not the
    // release went through.
    QCOMPARE(s.integer(QStringLiteral("ReportState"), csid), released ? 0 : 1);
    QCOMPARE(s.integer(QStringLiteral("PrintedCount"), csid), 1);
    QCOMPARE(s.integer(QStringLiteral("DoubleCheck"), csid), 0);

    // A number that no record has.
    s.station.user().B_IsManger = true;
    s.messages.texts.clear();
    QVERIFY(!s.assembly->find<ReportConfirmation>()->releaseReport(QStringLiteral("CS-none"), confirmation));
    QCOMPARE(s.messages.texts, QStringList{QStringLiteral("记录数为0,无法定位要更改的记录,放弃操作")});
}

void tst_ReportStatesFeature::queryColoursAndTitleSorting()
{
    START_STATION(s);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    // Rows are inserted out of time order: CS2 at 10:00 done, CS1 at 09:00 and CS3 at 11:00 not
    // done.
    const struct
    {
        const char *accnu;
        const char *name;
        const char *all;
        const char *time;
    } rows[] = {{"CS2", "乙", "完成", "10:00:00"}, {"CS1", "甲", "未完成", "09:00:00"}, {"CS3", "丙", "未完成", "11:00:00"}};
    for (const auto &row : rows)
        QVERIFY(s.sql(QStringLiteral("INSERT INTO v_patient_ItemStatus (studyid, Itemid, feeTag, accnu, name, WorkRoomName, "
                                     "feetagall, baogaoriqi) VALUES ('SQ', 'I', '1', :accnu, :name, '超声一室', :all, :day)"),
                      {{QStringLiteral("accnu"), QString::fromLatin1(row.accnu)},
                       {QStringLiteral("name"), QString::fromUtf8(row.name)},
                       {QStringLiteral("all"), QString::fromUtf8(row.all)},
                       {QStringLiteral("day"), today + QLatin1Char(' ') + QLatin1String(row.time)}})
                      .ok());
    TReportStateQueRenState *confirmation = s.openConfirmation();
    QVERIFY(confirmation);
    // On show: "未完成", today, the station's room (with "不限" offered), "工号" off.
    QCOMPARE(confirmation->conditions().status, QStringLiteral("未完成"));
    QCOMPARE(confirmation->conditions().from, QDate::currentDate());
    QCOMPARE(confirmation->conditions().room, QStringLiteral("超声一室"));
    QVERIFY(confirmation->findChild<QComboBox *>(QStringLiteral("Cbx_Room"))->findText(QStringLiteral("不限")) >= 0);
    QVERIFY(confirmation->conditions().userNumber.isEmpty());
    // Emptying the status filter lets the query return all three rows, the done one included.
    confirmation->findChild<QComboBox *>(QStringLiteral("Cbx_State"))->setCurrentText(QString());
    confirmation->Btn_QueryClick();
    ConfirmationGridModel *model = confirmation->masterModel();
    QCOMPARE(model->rowCount(), 3);

    // Colours by "确费状态".
    for (int row = 0; row < model->rowCount(); ++row) {
        // Done rows get a yellow background with navy text, and the other rows get red with white
        // text.
        const bool done = model->text(row, QStringLiteral("确费状态")) == QStringLiteral("完成");
        QCOMPARE(model->index(row, 0).data(Qt::BackgroundRole).value<QColor>(),
                 done ? QColor(244, 240, 151) : QColor(255, 89, 89));
        QCOMPARE(model->index(row, 0).data(Qt::ForegroundRole).value<QColor>(), done ? QColor(0, 0, 128) : QColor(Qt::white));
    }

    QTableView *grid = confirmation->masterGrid();
    const int date = model->rows().column(QStringLiteral("日期"));
    const int name = model->rows().column(QStringLiteral("姓名"));
    // Lists the accnu of each row in the model's current order.
    auto order = [model] {
        QStringList numbers;
        for (int row = 0; row < model->rowCount(); ++row)
            numbers.append(model->text(row, QStringLiteral("accnu")));
        return numbers;
    };
    // The first click on the date title sorts ascending and marks it with ↑ (CS1, CS2, CS3 by
    // time). A second click reverses the order, and clicking another title moves the mark there
    // and removes it from the date title.
    confirmation->titleClicked(grid, date);
    QCOMPARE(model->headerData(date, Qt::Horizontal).toString(), QStringLiteral("日期↑"));
    QCOMPARE(order(), (QStringList{"CS1", "CS2", "CS3"}));
    confirmation->titleClicked(grid, date);
    QCOMPARE(model->headerData(date, Qt::Horizontal).toString(), QStringLiteral("日期↓"));
    QCOMPARE(order(), (QStringList{"CS3", "CS2", "CS1"}));
    confirmation->titleClicked(grid, name);
    QCOMPARE(model->headerData(name, Qt::Horizontal).toString(), QStringLiteral("姓名↑"));
    QCOMPARE(model->headerData(date, Qt::Horizontal).toString(), QStringLiteral("日期"));
    confirmation->close();
}

void tst_ReportStatesFeature::feeCommandsCheckTheRightWhenTheyRun()
{
    START_STATION(s);
    const QString day = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Two items of the same study SQ1 and number CS5, so the query gives one master row with two
    // item rows.
    for (const char *item : {"IT1", "IT2"})
        QVERIFY(s.sql(QStringLiteral("INSERT INTO v_patient_ItemStatus (studyid, Itemid, feeTag, accnu, Ris_PatientId, "
                                     "patientsource, deptcode, DocGH, iDBName, name, WorkRoomName, feetagall, baogaoriqi) "
                                     "VALUES ('SQ1', :item, '0', 'CS5', 'P1', '门诊', 'D1', 'G1', 'HIS', '甲', '超声一室', "
                                     "'未完成', :day)"),
                      {{QStringLiteral("item"), QString::fromLatin1(item)}, {QStringLiteral("day"), day}})
                      .ok());
    TReportStateQueRenState *confirmation = s.openConfirmation();
    QVERIFY(confirmation);
    QAction *leftConfirm = confirmation->masterMenu()->findChild<QAction *>(QStringLiteral("N_MainConfirm"));
    QAction *rightCancel = confirmation->itemMenu()->findChild<QAction *>(QStringLiteral("N_ItemCancel"));
    QVERIFY(leftConfirm && rightCancel);

    // No result yet.
    s.station.user().B_HisFeeChange = true;
    s.messages.texts.clear();
    // Triggered before any query, the confirm command finds no result set and says so.
    leftConfirm->trigger();
    QCOMPARE(s.messages.texts, QStringList{QStringLiteral("没有数据集")});

    confirmation->Btn_QueryClick();
    QCOMPARE(confirmation->masterModel()->rowCount(), 1);
    confirmation->showItems(0);
    QCOMPARE(confirmation->itemModel()->rowCount(), 2);
    // The item grid keeps the accnu column hidden.
    QVERIFY(confirmation->itemGrid()->isColumnHidden(confirmation->itemModel()->rows().column(QStringLiteral("accnu"))));

    // The menu offers the commands by the right ...
    s.station.user().B_HisFeeChange = false;
    // Emitting aboutToShow makes the menu set each command's enabled state from the current right.
    Q_EMIT confirmation->masterMenu()->aboutToShow();
    QVERIFY(!leftConfirm->isEnabled());
    s.station.user().B_HisFeeChange = true;
    Q_EMIT confirmation->masterMenu()->aboutToShow();
    QVERIFY(leftConfirm->isEnabled());
    // ... and each asks again when it runs: the right is gone since the menu was built.
    s.station.user().B_HisFeeChange = false;
    s.messages.texts.clear();
    leftConfirm->trigger();
    QCOMPARE(s.messages.texts, QStringList{QStringLiteral("    您没有权限来执行此操作！")});

    s.station.user().B_HisFeeChange = true;
    // With the right back, the main confirm runs, then the cancel runs on item row 1, whose number
    // is kept to check the last status line.
    leftConfirm->trigger();
    confirmation->itemGrid()->setCurrentIndex(confirmation->itemModel()->index(1, 0));
    const QString cancelled = confirmation->itemModel()->text(1, QStringLiteral("项目编号"));
    rightCancel->trigger();
    const QString head = QStringLiteral("WB^FUNTAG:1^SQDTYPE:M^PATIENTID:P1^SQDID:SQ1^ITEMID:");
    // The refused command sent nothing: the companion hears three status lines.
    const auto statusLines = [&s] { return s.companion.commands().filter(QRegularExpression(QStringLiteral("^WB\\^"))); };
    // Waits up to 15 seconds for three lines. The first two carry SQDSTATUS:1 from the main
    // confirm, and the third is the cancelled item, its number uppercased, with SQDSTATUS:0.
    QTRY_COMPARE_WITH_TIMEOUT(statusLines().size(), 3, 15000);
    const QStringList sent = statusLines();
    QVERIFY2(sent.at(0).startsWith(head) && sent.at(0).contains(QStringLiteral("^SQDSTATUS:1^")), qPrintable(sent.join('\n')));
    QVERIFY(sent.at(1).contains(QStringLiteral("^SQDSTATUS:1^")));
    QVERIFY2(sent.at(2).startsWith(head + cancelled.toUpper() + QStringLiteral("^SQDSTATUS:0^")), qPrintable(sent.join('\n')));
}

QTEST_MAIN(tst_ReportStatesFeature)
#include "tst_ReportStatesFeature.moc"
