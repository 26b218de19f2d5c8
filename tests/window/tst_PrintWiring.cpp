/*
 * Tests the print wiring of the main window against each database backend row. PrintStation builds
 * a station folder with config.xml and the a4 report format, opens the station, the connection and
 * the number rule, then builds the main window, a record lifecycle whose form data lives in its
 * `form` member, and a PrintWiring whose printer factory writes to a PDF file. OPEN_STATION opens
 * the fixture database and then the station, in that order, and stops the test if either fails.
 * Each test creates a record, drives PrintWiring through its calls, toolbar actions and preview
 * buttons, and checks recorded message texts, widget enabled states, hook journals and the print
 * count read back through ReportStateRepository.
 */
#include "app/DbConnection.h"
#include "app/Messages.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "window/CommandRegistry.h"
#include "window/ReportControls.h"
#include "window/MainToolBar.h"
#include "window/features/printing/PrintWiring.h"
#include "window/Tmainform.h"
#include "output/ReportPreview.h"
#include "output/ReportStateRepository.h"
#include "output/Trepform.h"
#include "records/CurrentExamination.h"
#include "records/ExaminationNumbers.h"
#include "records/RecordLifecycle.h"
#include "records/TPatientForm.h"
#include "support/RecordHookPart.h"
#include "support/DatabaseFixture.h"
#include "support/FakePlatform.h"
#include "support/MessageRecorder.h"
#include "support/TestData.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Fixed time for the lifecycle's clock and for record ages, so a record made N days old is exactly
// N days before this instant whatever the wall clock says.
const QDateTime now(QDate(2024, 3, 15), QTime(17, 0, 0));

// A station folder with config.xml (sections given) and the station's a4 report format,
// a main window without start-up, a record lifecycle on the fixture's database whose
// patient form is played by `form`, and the print wiring printing to a PDF file.
struct PrintStation
{
    // Removed with the fixture; it holds config.xml, reportformat/a4.fr3, the images and videos
    // roots and printed.pdf.
    QTemporaryDir folder;
    Station station;
    test::FakeIpcHub hub;
    test::FakeDesktopOpener desktop;
    DbConnection connection;
    std::unique_ptr<Tmainform> window;
    std::unique_ptr<ExaminationNumbers> numbers;
    CurrentExamination examination;
    std::unique_ptr<RecordLifecycle> lifecycle;
    test::RecordHookPart part;
    std::unique_ptr<PrintWiring> printing;
    // Parented to the window's central widget, so Qt deletes it with the window and nothing here
    // deletes it.
    TPatientForm *patientForm = nullptr;
    // Record data for the hook part: readForm returns a copy of it and showForm overwrites it, so
    // tests change a field here to change what the next save or report sees.
    PatientRecord form;
    QString pdf;

    // The wiring goes first because it holds references to the window, station, connection,
    // lifecycle and examination, which are destroyed later in reverse declaration order; the
    // message log is cleared so no message reaches station.log() once the station is gone.
    ~PrintStation()
    {
        printing.reset();
        Messages::setLog(nullptr);
    }

    // Returns the first failing step's status and an empty status when every step succeeds; later
    // steps need earlier ones (settings need the opened station, the number rule needs the
    // connection, the wiring needs the window and lifecycle).
    Status open(const DbLink &link, const QString &sections)
    {
        QFile config(folder.filePath(QStringLiteral("config.xml")));
        if (!config.open(QIODevice::WriteOnly))
            return makeError(ErrorCode::FileWriteFailed, config.fileName());
        // `sections` goes in verbatim between the config tags, so a test turns on a feature by
        // passing its XML element, as in the fee and custom field tests.
        config.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>") + sections
                      + QStringLiteral("</config>\n"))
                         .toUtf8());
        config.close();
        QDir(folder.path()).mkpath(QStringLiteral("reportformat"));
        // The copied a4.fr3 is the format part.reportFormat names and the file the double-click in
        // the preview is expected to open.
        QFile::copy(test::sourceDir() + QStringLiteral("/station/reportformat/a4.fr3"),
                    folder.filePath(QStringLiteral("reportformat/a4.fr3")));
        // Opened only after config.xml and the report format are on disk, so the station reads
        // them at open.
        if (Status opened = station.open(folder.path()); !opened)
            return opened;
        Messages::setLog(&station.log());
        if (Status opened = connection.open(link); !opened)
            return opened;
        numbers = std::make_unique<ExaminationNumbers>(station.settings(), connection);
        if (Status rule = numbers->LoadNumberRule(); !rule)
            return rule;
        // The user gets the rights to register, edit and print to paper; rights such as
        // B_CanPrintAfter7Day, B_DisablReportAfterPrint, B_inAndOut and B_EditReportOnPrintView
        // stay unset until a test sets them.
        TLoginQX &user = station.user();
        user.name = QStringLiteral("张医生");
        user.number = QStringLiteral("7");
        user.B_DengJi = true;
        user.B_EditReport = true;
        user.B_PrinttoPaper = true;

        MainformServices services;
        services.ipcHub = &hub;
        services.desktop = &desktop;
        window = std::make_unique<Tmainform>(station, services);
        patientForm = new TPatientForm(window->centralWidget());
        // Adding the form's report controls to the window's set lets a print lock reach patient
        // fields such as patient_cs_name as well as the window's own controls.
        window->reportControls().add(patientForm->reportControls());

        RecordContext context;
        context.main = &connection;
        context.log = &station.log();
        context.user = &user;
        context.numbers = numbers.get();
        context.roomName = QStringLiteral("超声一室");
        context.stationFolder = folder.path();
        context.roots.localImagePath = folder.filePath(QStringLiteral("images"));
        context.roots.localVideoPath = folder.filePath(QStringLiteral("videos"));
        // Each time the lifecycle asks for the current time it gets the fixed instant, keeping
        // record ages and the exported file name reproducible.
        context.clock = [] { return now; };
        lifecycle = std::make_unique<RecordLifecycle>(std::move(context), examination);
        lifecycle->addPart(&part);
        part.readForm = [this] { return form; };
        // Showing a record copies it into `form` but keeps a valid report date already there, so
        // the age set by createRecord survives when the lifecycle shows the saved record.
        part.showForm = [this](const PatientRecord &shown) {
            const QDateTime date = form.baogaoriqi;
            form = shown;
            if (date.isValid())
                form.baogaoriqi = date;
        };
        part.reportFormat = [] { return QStringLiteral("a4.fr3"); };

        printing = std::make_unique<PrintWiring>(*window, station, connection, lifecycle.get(), &examination,
                                                 &desktop);
        printing->setPatientForm(patientForm);
        pdf = folder.filePath(QStringLiteral("printed.pdf"));
        // Each print gets a fresh high-resolution printer writing PDF to `pdf`, so printing needs
        // no device and printFromPreview can check the file is non-empty.
        printing->hooks().printerFactory = [this] {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            return printer;
        };
        return {};
    }

    // A record examined days before now, named and numbered.
    Result<qlonglong> createRecord(int daysOld)
    {
        // The date is set before creation so readForm returns it while the record is created;
        // name, number and date are set afterwards so later previews and prints read a named
        // record of that age, e.g. daysOld 8 gives now minus eight days.
        form.baogaoriqi = now.addDays(-daysOld);
        Result<qlonglong> id = lifecycle->CreateRecord();
        if (!id)
            return id;
        form.name = QStringLiteral("王五");
        form.number = QStringLiteral("MZ001");
        form.baogaoriqi = now.addDays(-daysOld);
        return id;
    }

    int printedCount()
    {
        // A failed read gives -1, which no expected count matches, so a database error fails the
        // comparison.
        return ReportStateRepository(connection).printedCount(examination.csid()).valueOr(-1);
    }
};

// Declares `fixture` and the station in the calling test's scope so both live for the whole test;
// QVERIFY2 returns from the test when opening fails, and the error text is formatted only in that
// case.
#define OPEN_STATION(station, sections)                                                               \
    DatabaseFixture fixture;                                                                          \
    SD_OPEN_DATABASE(fixture, true);                                                                  \
    PrintStation station;                                                                             \
    {                                                                                                 \
        const Status sdStation = station.open(fixture.link(), sections);                              \
        QVERIFY2(sdStation.ok(), sdStation.ok() ? "" : qPrintable(sdStation.error().logText()));      \
    }

} // namespace

// Most _data functions add one row per database backend, either through addBackendRows or with
// their own backend column and extra columns.
class tst_PrintWiring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void commandsFollowTheShownRecord_data() { DatabaseFixture::addBackendRows(); }
    void commandsFollowTheShownRecord();
    void sevenDayLimit_data();
    void sevenDayLimit();
    void printFromPreview_data() { DatabaseFixture::addBackendRows(); }
    void printFromPreview();
    void printedRecordLocksForUsersWithTheRight_data();
    void printedRecordLocksForUsersWithTheRight();
    void printLockLeavesTheNumberClass_data() { DatabaseFixture::addBackendRows(); }
    void printLockLeavesTheNumberClass();
    void feeConfirmationEnablesPrint_data() { DatabaseFixture::addBackendRows(); }
    void feeConfirmationEnablesPrint();
    void feeRequestGoesToTheFeeProgram_data();
    void feeRequestGoesToTheFeeProgram();
    void directPrintPrintsAndCloses_data() { DatabaseFixture::addBackendRows(); }
    void directPrintPrintsAndCloses();
    void previewControlsWriteAtOnce_data() { DatabaseFixture::addBackendRows(); }
    void previewControlsWriteAtOnce();
    void recordRowReadOncePerUseCase_data();
    void recordRowReadOncePerUseCase();
};

// The preview and direct print actions start disabled with no record shown and become enabled once
// a record is created and shown.
void tst_PrintWiring::commandsFollowTheShownRecord()
{
    OPEN_STATION(s, QString());
    QAction *preview = s.window->commands().action(QStringLiteral("TB_PrintPreview"));
    QAction *direct = s.window->commands().action(QStringLiteral("TB_DirectPrint"));
    QVERIFY(!preview->isEnabled());
    QVERIFY(!direct->isEnabled());
    QVERIFY(s.createRecord(0).ok());
    QVERIFY(preview->isEnabled());
    QVERIFY(direct->isEnabled());
}

// Boundary of the limit: seven days old previews, eight days old is refused, and eight days old
// previews again when the user has B_CanPrintAfter7Day.
void tst_PrintWiring::sevenDayLimit_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("daysOld");
    QTest::addColumn<bool>("lateRight");
    QTest::addColumn<bool>("shown");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/eight days", b.constData()) << backend << 8 << false << false;
        QTest::addRow("%s/seven days", b.constData()) << backend << 7 << false << true;
        QTest::addRow("%s/eight days with B_CanPrintAfter7Day", b.constData()) << backend << 8 << true << true;
    }
}

void tst_PrintWiring::sevenDayLimit()
{
    QFETCH(int, daysOld);
    QFETCH(bool, lateRight);
    QFETCH(bool, shown);
    OPEN_STATION(s, QString());
    s.station.user().B_CanPrintAfter7Day = lateRight;
    QVERIFY(s.createRecord(daysOld).ok());
    // Collects the text of each message shown and answers with Yes, so the refusal text can be
    // looked up after PreviewReport returns.
    test::MessageRecorder recorder(Messages::Yes);
    QCOMPARE(s.printing->PreviewReport(), shown);
    const QString refusal = QStringLiteral("打印时间,距检查时已超过七天,禁止打印");
    QCOMPARE(recorder.texts.contains(refusal), !shown);
    QCOMPARE(bool(s.printing->preview()), shown);
    // A refused preview leaves no Trepform under the window, so a refusal builds no preview at
    // all, not merely a hidden one.
    QCOMPARE(s.window->findChildren<Trepform *>().isEmpty(), !shown);
    if (shown) {
        Trepform *preview = s.printing->preview();
        QVERIFY(preview->isVisible());
        QCOMPARE(preview->windowTitle(), QStringLiteral("报告预览"));
        QVERIFY(preview->layout().pageCount() > 0);
        // "多页显示" shows the page overview; "整页显示" goes back to one page.
        preview->findChild<QToolButton *>(QStringLiteral("TB_MultiPage"))->click();
        QVERIFY(preview->findChild<QLabel *>(QStringLiteral("PageImage1")));
        QVERIFY(preview->findChild<ReportPreview *>()->isMultiPage());
        preview->findChild<QToolButton *>(QStringLiteral("TB_WholePage"))->click();
        QVERIFY(!preview->findChild<ReportPreview *>()->isMultiPage());
    }
}

// Prints the same record twice from a new preview each time; each print closes the preview and
// raises the print count by one (1, then 2), and saving stays disabled after printing.
void tst_PrintWiring::printFromPreview()
{
    OPEN_STATION(s, QString());
    QVERIFY(s.createRecord(1).ok());
    test::MessageRecorder recorder(Messages::Yes);
    for (int print = 1; print <= 2; ++print) {
        QVERIFY(s.printing->PreviewReport());
        QPointer<Trepform> preview = s.printing->preview();
        QVERIFY(preview->printButton()->isEnabled());
        QSignalSpy printed(preview.data(), &Trepform::printed);
        QCOMPARE(preview->TB_PrintClick(), ReportPrintJob::Outcome::Printed);
        QCOMPARE(printed.count(), 1);
        // QTRY keeps running the event loop until the QPointer turns null, because the preview is
        // freed later from the event loop rather than inside TB_PrintClick.
        QTRY_VERIFY(!preview); // closed and freed
        QCOMPARE(s.printedCount(), print);
        QVERIFY(!s.window->commands().action(QStringLiteral("TB_Save"))->isEnabled());
    }
    QVERIFY(QFileInfo(s.pdf).size() > 0);
    // Printing also leaves a PrtFmt.jpg in the examination's image folder.
    const QString image = QDir(s.examination.imageFolder()).filePath(QStringLiteral("PrtFmt.jpg"));
    QVERIFY2(QFileInfo::exists(image), qPrintable(image));
}

void tst_PrintWiring::printedRecordLocksForUsersWithTheRight_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("right");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/B_DisablReportAfterPrint", b.constData()) << backend << true;
        QTest::addRow("%s/without the right", b.constData()) << backend << false;
    }
}

// With B_DisablReportAfterPrint a print locks the patient fields, the image slot, the next
// preview's controls and TB_Save; without it each of them stays enabled.
void tst_PrintWiring::printedRecordLocksForUsersWithTheRight()
{
    QFETCH(bool, right);
    OPEN_STATION(s, QString());
    s.station.user().B_DisablReportAfterPrint = right;
    QVERIFY(s.createRecord(1).ok());
    QWidget *name = s.window->findChild<QWidget *>(QStringLiteral("patient_cs_name"));
    QWidget *slot = s.window->findChild<QWidget *>(QStringLiteral("img_rpt1"));
    QVERIFY(name && slot);
    test::MessageRecorder recorder(Messages::Yes);

    // Never printed: the preview's controls are open.
    QVERIFY(s.printing->PreviewReport());
    QVERIFY(s.printing->preview()->fontSizeBox()->isEnabled());
    QVERIFY(s.printing->preview()->TB_PrintClick() == ReportPrintJob::Outcome::Printed);
    // Locking follows at once from the print: name and slot are disabled only when the user has
    // the right.
    QCOMPARE(name->isEnabled(), !right);
    QCOMPARE(slot->isEnabled(), !right);

    // Printed once: a new preview locks its controls; "关闭" locks the main window.
    s.printing->EnableReportControls(true, PrintLock::Target::Main);
    QVERIFY(s.printing->PreviewReport());
    QPointer<Trepform> preview = s.printing->preview();
    QCOMPARE(preview->fontSizeBox()->isEnabled(), !right);
    QCOMPARE(preview->positiveFlagBox()->isEnabled(), !right);
    QCOMPARE(preview->extraFieldBox(0)->isEnabled(), !right);
    // Closing the preview applies the lock to the main window again, so name and TB_Save follow
    // the right once more.
    preview->TB_CloseClick();
    QTRY_VERIFY(!preview);
    QCOMPARE(name->isEnabled(), !right);
    QCOMPARE(s.window->commands().action(QStringLiteral("TB_Save"))->isEnabled(), !right);
    // A record never printed unlocks again.
    s.printing->ApplyPrintLock(QStringLiteral("never-printed"), PrintLock::Target::Main);
    QVERIFY(name->isEnabled());
}

void tst_PrintWiring::printLockLeavesTheNumberClass()
{
    OPEN_STATION(s, QString());
    QVERIFY(s.createRecord(1).ok());
    // Creation and opening disable the number-class picker after the print lock; the lock
    // opening the report controls again must not enable it (it did on opening).
    QWidget *numberClass = s.patientForm->field(QStringLiteral("numberClass"));
    QWidget *number = s.patientForm->field(QStringLiteral("number"));
    s.patientForm->setNumberClassEnabled(false);
    s.printing->EnableReportControls(false, PrintLock::Target::Main);
    QVERIFY(!number->isEnabled());
    s.printing->EnableReportControls(true, PrintLock::Target::Main);
    QVERIFY(number->isEnabled());
    QVERIFY(!numberClass->isEnabled());
}

void tst_PrintWiring::feeConfirmationEnablesPrint()
{
    // The HIS section turns on the fee check, which sends a request to the fee program when the
    // preview opens and holds the print button until it confirms.
    OPEN_STATION(s, QStringLiteral("<HIS FangLouFei_System=\"True\"/>"));
    QVERIFY(s.createRecord(1).ok());
    test::MessageRecorder recorder(Messages::Yes);
    QVERIFY(s.printing->PreviewReport());
    // The request has no channel to the fee program: the missing-window message.
    QVERIFY(recorder.texts.contains(QStringLiteral("与防漏费系统接口通迅失败!")));
    QPointer<Trepform> preview = s.printing->preview();
    QVERIFY(!preview->printButton()->isEnabled());
    QVERIFY(preview->findChild<QToolButton *>(QStringLiteral("TB_Check"))->isVisibleTo(preview));

    // The window's textMessage signal carries the fee program's reply: the TRUE reply enables
    // printing, the FALSE reply disables it again.
    Q_EMIT s.window->textMessage(QStringLiteral("YYZ#TRUE"));
    QVERIFY(preview->printButton()->isEnabled());
    Q_EMIT s.window->textMessage(QStringLiteral("YYZ#FALSE"));
    QVERIFY(!preview->printButton()->isEnabled());
    // A print click while unconfirmed is refused and writes no print count.
    QCOMPARE(preview->TB_PrintClick(), ReportPrintJob::Outcome::Refused);
    QCOMPARE(s.printedCount(), 0);

    Q_EMIT s.window->textMessage(QStringLiteral("YYZ#TRUE"));
    QVERIFY(s.printing->feeConfirmed());
    preview->TB_CloseClick();
    QTRY_VERIFY(!preview);
    // Closing the preview clears the confirmation, so the next preview must be confirmed again.
    QVERIFY(!s.printing->feeConfirmed()); // closing ends the confirmation
}

void tst_PrintWiring::feeRequestGoesToTheFeeProgram_data()
{
    // Only the connected column is added here, with one row per backend name.
    QTest::addColumn<bool>("connected");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        // With the fee program connected the request had no channel all the same.
        QTest::addRow("%s/no channel: fee program connected", b.constData()) << true;
        QTest::addRow("%s/fee program not connected", b.constData()) << false;
    }
}

void tst_PrintWiring::feeRequestGoesToTheFeeProgram()
{
    QFETCH(bool, connected);
    OPEN_STATION(s, QStringLiteral("<HIS FangLouFei_System=\"True\"/>"));
    // Routes the fee request through the fake hub so its journal records each send line.
    s.printing->setMessageHub(&s.hub);
    if (connected)
        s.hub.peers.append(QStringLiteral("防漏费系统接口"));
    QVERIFY(s.createRecord(1).ok());
    s.form.sex = QStringLiteral("男");
    s.form.age = QStringLiteral("40");
    s.form.shenqingdoc = QStringLiteral("李医生");
    test::MessageRecorder recorder(Messages::Yes);
    QVERIFY(s.printing->PreviewReport());
    // The send line names the fee peer, then the request with the form's name, sex, age and
    // requesting doctor set just above after their field prefixes.
    const QString request = QStringLiteral("send 防漏费系统接口 74 YZP#xm_王五#xb_男#nl_40#kdys_李医生");
    QVERIFY2(s.hub.journal.contains(request), qPrintable(s.hub.journal.join(QLatin1Char('\n'))));
    // The failure message appears only when the hub has no fee peer; the request is journaled in
    // both rows.
    QCOMPARE(recorder.texts.contains(QStringLiteral("与防漏费系统接口通迅失败!")), !connected);
    QPointer<Trepform> preview = s.printing->preview();
    QVERIFY(!preview->printButton()->isEnabled());

    // "验证" sends it again.
    const auto sends = [&s, &request] { return s.hub.journal.count(request); };
    const qsizetype before = sends();
    preview->findChild<QToolButton *>(QStringLiteral("TB_Check"))->click();
    QCOMPARE(sends(), before + 1);
    if (connected) {
        Q_EMIT s.window->textMessage(QStringLiteral("YYZ#TRUE"));
        QVERIFY(preview->printButton()->isEnabled());
    }
    preview->TB_CloseClick();
    QTRY_VERIFY(!preview);
}

// Triggers direct print twice while the first job waits; only one job runs, ends Printed, leaves
// no preview behind and counts one print.
void tst_PrintWiring::directPrintPrintsAndCloses()
{
    OPEN_STATION(s, QString());
    QVERIFY(s.createRecord(1).ok());
    test::MessageRecorder recorder(Messages::Yes);
    QSignalSpy finished(s.printing.get(), &PrintWiring::directPrintFinished);
    s.window->commands().action(QStringLiteral("TB_DirectPrint"))->trigger();
    s.window->commands().action(QStringLiteral("TB_DirectPrint"))->trigger(); // a second click while it waits is ignored
    QTRY_COMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().value<ReportPrintJob::Outcome>(), ReportPrintJob::Outcome::Printed);
    QVERIFY(!s.printing->preview());
    QCOMPARE(s.printedCount(), 1);

    // Without the printing right nothing is saved, shown or printed.
    s.station.user().B_PrinttoPaper = false;
    recorder.texts.clear();
    s.window->commands().action(QStringLiteral("TB_DirectPrint"))->trigger();
    QCOMPARE(recorder.texts, QStringList{QStringLiteral("    您没有权限来执行此操作！")});
    QVERIFY(!s.printing->preview());
    QCOMPARE(s.printedCount(), 1);
}

void tst_PrintWiring::previewControlsWriteAtOnce()
{
    // The CustomUI section shows extra field box 0 with its caption and leaves box 1 hidden.
    OPEN_STATION(s, QStringLiteral("<CustomUI B_useExFieldBit0=\"True\" ExFieldBit0=\"传染病\"/>"));
    QString suggested;
    const QString exported = s.folder.filePath(QStringLiteral("exported.pdf"));
    // Replaces the file dialog: records the name offered and always returns the same export path.
    s.printing->hooks().chooseExportFile = [&](const QString &offered, const QString &) {
        suggested = offered;
        return exported;
    };
    QVERIFY(s.createRecord(1).ok());
    test::MessageRecorder recorder(Messages::Yes);
    QVERIFY(s.printing->PreviewReport());
    Trepform *preview = s.printing->preview();
    QVERIFY(preview->extraFieldBox(0)->isVisibleTo(preview));
    QVERIFY(!preview->extraFieldBox(1)->isVisibleTo(preview));

    // Each change is written at once, without a save: the positive flag and extra field go to the
    // record row, the font size to the settings.
    preview->positiveFlagBox()->setCurrentText(QStringLiteral("阳性"));
    preview->extraFieldBox(0)->setCurrentText(QStringLiteral("是"));
    preview->fontSizeBox()->setValue(15);
    const Result<QVariantMap> row = ReportStateRepository(s.connection).recordRow(s.examination.id());
    QVERIFY(row.ok());
    // Column names are folded to lower case because backends may return them in different case.
    QVariantMap folded;
    for (auto it = row.value().cbegin(); it != row.value().cend(); ++it)
        folded.insert(it.key().toLower(), it.value());
    QCOMPARE(folded.value(QStringLiteral("yinyangxing")).toString(), QStringLiteral("阳性"));
    QCOMPARE(folded.value(QStringLiteral("exfieldbit0")).toInt(), 1);
    QCOMPARE(s.station.settings()
                 .ReadInteger(QStringLiteral("/config/招告编辑器"), QStringLiteral("ReportFontSize"), 0)
                 .valueOr(0),
             15);
    // Reloading config.xml from disk shows the font size was written to the file, not only held in
    // memory.
    TSystemParams saved;
    QVERIFY(saved.LoadFromFile(s.folder.filePath(QStringLiteral("config.xml"))).ok());
    QCOMPARE(saved.ReadInteger(QStringLiteral("/config/招告编辑器"), QStringLiteral("ReportFontSize"), 0).valueOr(0), 15);

    // "导出" needs B_inAndOut; the offered name is the report date-time and the name.
    QVERIFY(!preview->exportTo(ReportFileExport::Kind::Pdf).ok());
    QCOMPARE(recorder.texts.last(), QStringLiteral("    您没有权限来执行此操作！"));
    QVERIFY(!QFileInfo::exists(exported));
    s.station.user().B_inAndOut = true;
    QVERIFY(preview->exportTo(ReportFileExport::Kind::Pdf).ok());
    QVERIFY(QFileInfo(exported).size() > 0);
    // createRecord(1) dates the report one day before the fixed now, so the offered name is that
    // date-time as fourteen digits followed by the patient name and .pdf.
    QCOMPARE(QFileInfo(suggested).fileName(), QStringLiteral("20240314170000王五.pdf"));

    // Double-click on the page: without the right a message, with it the template opens.
    preview->PreviewDblClick();
    QCOMPARE(recorder.texts.last(), QStringLiteral("非管理员用户，没有权限打印前编辑报告!"));
    QVERIFY(s.desktop.journal.isEmpty());
    s.station.user().B_EditReportOnPrintView = true;
    preview->PreviewDblClick();
    QCOMPARE(s.desktop.journal.size(), 1);
    QVERIFY(s.desktop.journal.first().endsWith(QStringLiteral("reportformat/a4.fr3")));
}

void tst_PrintWiring::recordRowReadOncePerUseCase_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("useCase");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        for (const char *useCase : {"preview", "direct print", "pdf export"})
            QTest::addRow("%s/%s", b.constData(), useCase) << backend << QString::fromLatin1(useCase);
    }
}

// Preparing the report reads the record's row once; printing or exporting the prepared
// report reads it no more.
void tst_PrintWiring::recordRowReadOncePerUseCase()
{
    QFETCH(QString, useCase);
    OPEN_STATION(s, QString());
    s.station.user().B_inAndOut = true;
    const QString exported = s.folder.filePath(QStringLiteral("exported.pdf"));
    // Export goes to a fixed path without a dialog, and B_inAndOut is granted so the export is
    // allowed.
    s.printing->hooks().chooseExportFile = [&exported](const QString &, const QString &) { return exported; };
    QVERIFY(s.createRecord(1).ok());
    test::MessageRecorder recorder(Messages::Yes);
    // The statements by name (the save before the preview reads and writes the record
    // under its own names).
    QStringList seen;
    // The observer is installed after createRecord, so statements from creating the record are not
    // counted.
    s.connection.setStatementObserver([&seen](const QString &name, const QString &) { seen.append(name); });
    const auto rowReads = [&seen] { return seen.count(ReportStateRepository::recordRowStatement()); };

    // Direct print prepares and prints in one step, so the row must have been read exactly once
    // when it finishes.
    if (useCase == QLatin1String("direct print")) {
        QSignalSpy finished(s.printing.get(), &PrintWiring::directPrintFinished);
        s.window->commands().action(QStringLiteral("TB_DirectPrint"))->trigger();
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(finished.first().first().value<ReportPrintJob::Outcome>(), ReportPrintJob::Outcome::Printed);
        QCOMPARE(s.printedCount(), 1);
        QVERIFY2(rowReads() == 1, qPrintable(seen.join(QLatin1Char('\n'))));
        return;
    }
    QVERIFY(s.printing->PreviewReport());
    QVERIFY2(rowReads() == 1, qPrintable(seen.join(QLatin1Char('\n'))));
    // The prepared document belongs to the shown examination; printing or exporting from the
    // preview reuses it, which keeps the row read count at one.
    QVERIFY(s.printing->document());
    QCOMPARE(s.printing->document()->id(), s.examination.id());
    if (useCase == QLatin1String("pdf export")) {
        QVERIFY(s.printing->preview()->exportTo(ReportFileExport::Kind::Pdf).ok());
        QVERIFY(QFileInfo(exported).size() > 0);
    } else {
        QCOMPARE(s.printing->preview()->TB_PrintClick(), ReportPrintJob::Outcome::Printed);
        QCOMPARE(s.printedCount(), 1);
    }
    QVERIFY2(rowReads() == 1, qPrintable(seen.join(QLatin1Char('\n'))));
}

QTEST_MAIN(tst_PrintWiring)
#include "tst_PrintWiring.moc"
