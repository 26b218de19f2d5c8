/*
 * Database-backed tests for ReportPrintJob, PrintLock and the report image export, most of them
 * run once per backend listed by the fixture. Each print test inserts examination rows and builds
 * a ReportPrintContext. In that context the printer, print dialog, image folder and fee
 * confirmation are lambdas. It prints the sample a4.fr3 layout into a temporary folder and reads
 * the row back through ReportStateRepository to see which columns were written. A MessageRecorder
 * collects every message the job would show, so the tests check both the outcome value and the
 * text the user would see.
 */
#include "app/DbConnection.h"
#include "app/RunLog.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"
#include "app/TLoginQX.h"
#include "output/Fr3Reader.h"
#include "output/PrintLock.h"
#include "output/ReportLayout.h"
#include "output/ReportObjectFiller.h"
#include "output/ReportPrintJob.h"
#include "output/ReportRecords.h"
#include "output/ReportStateRepository.h"
#include "support/DatabaseFixture.h"
#include "support/MessageRecorder.h"
#include "support/ReportSamples.h"
#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// One examination row as creation leaves it: DoubleCheck set, the room marks set, the
// print count and report state never written (NULL).
Result<qlonglong> insertRecord(DbConnection &db, const QString &csid)
{
    // The insert sets DoubleCheck and the room marks to 1 and leaves PrintedCount and ReportState
    // out, so they start NULL; the dialect's returning clause makes the statement yield the new id
    // as a row.
    SqlStatement insert(db, QStringLiteral("insertTestRecord"),
                        QStringLiteral("INSERT INTO patient (csid, name, baogaoriqi, DoubleCheck, capReportstatus, "
                                       "WeriteReportStatus, uptoris, uptozjk, ImgUpLoadtoCSServer, State) "
                                       "VALUES (:csid, :name, :date, 1, 1, 1, 1, 1, 1, 1)")
                            + SqlDialect::returning(QStringLiteral("id")));
    insert.bindText(QStringLiteral("csid"), csid);
    insert.bindText(QStringLiteral("name"), QStringLiteral("张三丰"));
    insert.bindDate(QStringLiteral("date"), QDateTime(QDate(2024, 3, 5), QTime(9, 31, 22)));
    // A failed exec passes its error through; an insert that runs but yields no row is reported as
    // DbNotFound with the csid.
    if (Status ran = insert.exec(); !ran)
        return ran.error();
    if (!insert.next())
        return makeError(ErrorCode::DbNotFound, csid);
    return insert.integer64(QStringLiteral("id"));
}

// Column names are lower-cased so lookups do not depend on how a backend cases them; a failed read
// gives an empty map, so every column then reads as -1.
QVariantMap row(DbConnection &db, qlonglong id)
{
    const Result<QVariantMap> read = ReportStateRepository(db).recordRow(id);
    QVariantMap folded;
    if (read) {
        for (auto it = read.value().cbegin(); it != read.value().cend(); ++it)
            folded.insert(it.key().toLower(), it.value());
    }
    return folded;
}

int intOf(const QVariantMap &values, const char *column)
{
    const QVariant value = values.value(QString::fromLatin1(column).toLower());
    // -1 stands for NULL or an absent column, the state of a column that was never written.
    return value.isNull() ? -1 : value.toInt();
}

// Any failure reading or laying out the template yields an empty layout; callers check pageCount()
// > 0 where it matters.
ReportLayout sampleLayout()
{
    Result<ReportTemplate> report =
        Fr3Reader::readFile(test::sourceDir() + QStringLiteral("/station/reportformat/a4.fr3"));
    if (!report)
        return {};
    ReportRecords data;
    data.setRecord(QStringLiteral("db"), test::samplePatientRecord());
    Result<ReportLayout> laid = ReportLayout::build(report.value(), data, QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    return laid ? laid.value() : ReportLayout();
}

// A printer that writes a PDF file, as the station's end-to-end tests print.
PrinterFactory pdfPrinter(const QString &path)
{
    // Each call of the factory makes a new high-resolution printer writing PDF to the path, which
    // the lambda holds by value.
    return [path] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        return printer;
    };
}

} // namespace

class tst_ReportPrintJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printTwiceMarksAndCounts_data();
    void printTwiceMarksAndCounts();
    void withoutPrintingRightNothingWritten_data() { DatabaseFixture::addBackendRows(); }
    void withoutPrintingRightNothingWritten();
    void noPrinterIsReportedNotSilent_data() { DatabaseFixture::addBackendRows(); }
    void noPrinterIsReportedNotSilent();
    void failingPrinterNotCounted_data() { DatabaseFixture::addBackendRows(); }
    void failingPrinterNotCounted();
    void feeCheckNeedsConfirmation_data() { DatabaseFixture::addBackendRows(); }
    void feeCheckNeedsConfirmation();
    void printLockByCount_data();
    void printLockByCount();
    void reportImageRetriesThenGivesUp();
};

void tst_ReportPrintJob::printTwiceMarksAndCounts_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("outImageDir");
    QTest::addColumn<bool>("extraField");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        // Two rows per backend: images in the given folder with no extra field, or images in its
        // out subfolder with the first extra field chosen.
        QTest::addRow("%s/image folder", b.constData()) << backend << false << false;
        QTest::addRow("%s/out folder and extra field", b.constData()) << backend << true << true;
    }
}

void tst_ReportPrintJob::printTwiceMarksAndCounts()
{
    QFETCH(bool, outImageDir);
    QFETCH(bool, extraField);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    const Result<qlonglong> id = insertRecord(db, QStringLiteral("CS0001"));
    QVERIFY2(id.ok(), id.ok() ? "" : qPrintable(id.error().logText()));
    // A second record gives a row the print must leave alone.
    const Result<qlonglong> other = insertRecord(db, QStringLiteral("CS0002"));
    QVERIFY(other.ok());

    const ReportLayout layout = sampleLayout();
    QVERIFY(layout.pageCount() > 0);
    QTemporaryDir dir;
    const QString imageFolder = dir.filePath(QStringLiteral("images"));
    QVERIFY(QDir().mkpath(imageFolder));
    RunLog log;
    TLoginQX user;
    // Printing on paper needs this right; without it the job refuses, as
    // withoutPrintingRightNothingWritten shows.
    user.B_PrinttoPaper = true;
    ReportPrintContext context;
    context.main = &db;
    context.log = &log;
    context.user = &user;
    context.id = id.value();
    context.csid = QStringLiteral("CS0001");
    context.settings.useOutImageDir = outImageDir;
    // The job takes its image folder from this callback, which keeps all output inside the
    // temporary directory.
    context.writableFolder = [imageFolder]() -> Result<QString> { return imageFolder; };
    ReportPrintChoices choices;
    choices.positiveFlag = QStringLiteral("阳性");
    if (extraField)
        choices.extraField[0] = true;

    test::MessageRecorder recorder;
    for (int print = 1; print <= 2; ++print) {
        const QString pdf = dir.filePath(QStringLiteral("print%1.pdf").arg(print));
        // A new PDF per print shows each run produced its own document, checked by the PDF header
        // and a page object.
        context.seams.printerFactory = pdfPrinter(pdf);
        QCOMPARE(ReportPrintJob::print(context, layout, choices), ReportPrintJob::Outcome::Printed);
        QFile file(pdf);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF"));
        QVERIFY(bytes.contains("/Type /Page"));
    }
    // No message may appear on either successful print; on failure the recorded texts are joined
    // into the failure message.
    QVERIFY2(recorder.texts.isEmpty(), qPrintable(recorder.texts.join(QLatin1Char('|'))));

    const QVariantMap printed = row(db, id.value());
    // Two prints leave a count of 2 and ReportState 1, and clear DoubleCheck.
    QCOMPARE(intOf(printed, "PrintedCount"), 2);
    QCOMPARE(intOf(printed, "ReportState"), 1);
    QCOMPARE(intOf(printed, "DoubleCheck"), 0);
    // Every room mark set to 1 by insertRecord must be reset to 0 by printing.
    for (const char *column : {"State", "uptoris", "ImgUpLoadtoCSServer", "uptozjk", "WeriteReportStatus",
                               "capReportstatus"})
        QVERIFY2(intOf(printed, column) == 0, column);
    QCOMPARE(printed.value(QStringLiteral("yinyangxing")).toString(), QStringLiteral("阳性"));
    // The extra field bit is written only when chosen; otherwise it stays NULL.
    QCOMPARE(intOf(printed, "ExFieldBit0"), extraField ? 1 : -1);
    // The other record is untouched.
    const QVariantMap untouched = row(db, other.value());
    // The second record keeps its NULL count and its creation marks.
    QCOMPARE(intOf(untouched, "PrintedCount"), -1);
    QCOMPARE(intOf(untouched, "DoubleCheck"), 1);
    QCOMPARE(intOf(untouched, "capReportstatus"), 1);

    // With useOutImageDir the report images go to an out subfolder of the writable folder.
    const QString reportFolder = outImageDir ? QDir(imageFolder).filePath(QStringLiteral("out")) : imageFolder;
    const QString reportImage = QDir(reportFolder).filePath(QStringLiteral("PrtFmt.jpg"));
    // A per-page image and the combined PrtFmt.jpg are both written; the combined one must be a
    // JPEG of exactly this size.
    QVERIFY(QFileInfo::exists(QDir(reportFolder).filePath(QStringLiteral("PrtFmt.1.jpg"))));
    QImageReader reader(reportImage);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    QCOMPARE(reader.size(), QSize(1654, 2339));
    // PrtFmt.jpg lands in the image folder itself only when the out folder is not used.
    QCOMPARE(QFileInfo::exists(QDir(imageFolder).filePath(QStringLiteral("PrtFmt.jpg"))), !outImageDir);
}

void tst_ReportPrintJob::withoutPrintingRightNothingWritten()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    const Result<qlonglong> id = insertRecord(db, QStringLiteral("CS0001"));
    QVERIFY(id.ok());
    QTemporaryDir dir;
    TLoginQX user; // every right false
    ReportPrintContext context;
    context.main = &db;
    context.user = &user;
    context.id = id.value();
    context.csid = QStringLiteral("CS0001");
    context.writableFolder = [&dir]() -> Result<QString> { return dir.path(); };
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    context.seams.printerFactory = pdfPrinter(pdf);
    ReportPrintChoices choices;
    choices.positiveFlag = QStringLiteral("阳性");
    choices.extraField[1] = true;

    test::MessageRecorder recorder;
    // Refusal shows exactly one permission message under its title and writes nothing. No count,
    // state or marks are written, and neither is the positive flag or the chosen extra field. No
    // PDF or report image is produced either.
    QCOMPARE(ReportPrintJob::print(context, sampleLayout(), choices), ReportPrintJob::Outcome::Refused);
    QCOMPARE(recorder.texts, QStringList{QStringLiteral("    您没有权限来执行此操作！")});
    QCOMPARE(recorder.requests.first().title, QStringLiteral("权限管理"));
    const QVariantMap after = row(db, id.value());
    QCOMPARE(intOf(after, "PrintedCount"), -1);
    QCOMPARE(intOf(after, "ReportState"), -1);
    QCOMPARE(intOf(after, "DoubleCheck"), 1);
    QCOMPARE(intOf(after, "ExFieldBit1"), -1);
    QVERIFY(after.value(QStringLiteral("yinyangxing")).toString().isEmpty());
    QVERIFY(!QFileInfo::exists(pdf));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("PrtFmt.jpg"))));
}

void tst_ReportPrintJob::noPrinterIsReportedNotSilent()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    const Result<qlonglong> id = insertRecord(db, QStringLiteral("CS0001"));
    QVERIFY(id.ok());
    QTemporaryDir dir;
    TLoginQX user;
    user.B_PrinttoPaper = true;
    ReportPrintContext context;
    context.main = &db;
    context.user = &user;
    context.id = id.value();
    context.csid = QStringLiteral("CS0001");
    context.writableFolder = [&dir]() -> Result<QString> { return dir.path(); };
    // A factory that returns a null printer stands for a machine with no printer.
    context.seams.printerFactory = [] { return std::unique_ptr<QPrinter>(); };

    test::MessageRecorder recorder;
    // With no printer the job must fail with a critical message rather than return quietly.
    QCOMPARE(ReportPrintJob::print(context, sampleLayout(), {}), ReportPrintJob::Outcome::PrintFailed);
    QVERIFY(!recorder.texts.isEmpty());
    QVERIFY(recorder.texts.last().startsWith(QStringLiteral("没有可用的打印机")));
    QCOMPARE(recorder.requests.last().icon, Messages::Icon::Critical);
    // Nothing was counted or marked (the new record's columns are still unset, -1 here):
    // the report was not printed.
    QCOMPARE(intOf(row(db, id.value()), "PrintedCount"), -1);
    QCOMPARE(intOf(row(db, id.value()), "ReportState"), -1);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("PrtFmt.jpg"))));

    // A cancelled printer dialog is the same: nothing written.
    context.seams.printerFactory = [] { return std::make_unique<QPrinter>(); };
    context.settings.print.showPrintDialog = true;
    // The dialog lambda returning false acts as the user cancelling; showPrintDialog must be on
    // for the job to ask it.
    context.seams.printDialog = [](QPrinter &) { return false; };
    QCOMPARE(ReportPrintJob::print(context, sampleLayout(), {}), ReportPrintJob::Outcome::Cancelled);
    QCOMPARE(intOf(row(db, id.value()), "PrintedCount"), -1);
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("PrtFmt.jpg"))));
}

void tst_ReportPrintJob::failingPrinterNotCounted()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    const Result<qlonglong> id = insertRecord(db, QStringLiteral("CS0001"));
    QVERIFY(id.ok());
    QTemporaryDir dir;
    TLoginQX user;
    user.B_PrinttoPaper = true;
    ReportPrintContext context;
    context.main = &db;
    context.user = &user;
    context.id = id.value();
    context.csid = QStringLiteral("CS0001");
    context.writableFolder = [&dir]() -> Result<QString> { return dir.path(); };
    // A printer that is there but fails once the job starts: its output cannot be opened.
    context.seams.printerFactory = pdfPrinter(dir.filePath(QStringLiteral("no such folder/print.pdf")));
    int noticesAfter = 0;
    // Counts the after-print callback, which must run only after a successful print.
    context.noticesAfterPrint = [&noticesAfter] { ++noticesAfter; };
    ReportPrintChoices choices;
    choices.positiveFlag = QStringLiteral("阳性");
    choices.extraField[0] = true;

    test::MessageRecorder recorder;
    // The output folder does not exist, so the printer fails after the job has started.
    QCOMPARE(ReportPrintJob::print(context, sampleLayout(), choices), ReportPrintJob::Outcome::PrintFailed);
    QVERIFY(!recorder.texts.isEmpty());
    QVERIFY(recorder.texts.last().startsWith(QStringLiteral("报告打印失败")));
    const QVariantMap after = row(db, id.value());
    // Counted and marked printed although nothing came out: the fault this row is for.
    QCOMPARE(intOf(after, "PrintedCount"), -1);
    QCOMPARE(intOf(after, "ReportState"), -1);
    QCOMPARE(intOf(after, "DoubleCheck"), 1);
    QCOMPARE(intOf(after, "capReportstatus"), 1);
    QCOMPARE(noticesAfter, 0);
    // The preview's own choices are kept, and the report image was made before printing.
    QCOMPARE(intOf(after, "ExFieldBit0"), 1);
    QCOMPARE(after.value(QStringLiteral("yinyangxing")).toString(), QStringLiteral("阳性"));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("PrtFmt.jpg"))));

    // The same print on a working printer counts and marks it.
    context.seams.printerFactory = pdfPrinter(dir.filePath(QStringLiteral("print.pdf")));
    // The same context then prints, so the earlier failure leaves nothing that blocks a later
    // print.
    QCOMPARE(ReportPrintJob::print(context, sampleLayout(), choices), ReportPrintJob::Outcome::Printed);
    const QVariantMap printed = row(db, id.value());
    QCOMPARE(intOf(printed, "PrintedCount"), 1);
    QCOMPARE(intOf(printed, "ReportState"), 1);
    QCOMPARE(intOf(printed, "DoubleCheck"), 0);
    // The callback ran once, for the one successful print.
    QCOMPARE(noticesAfter, 1);
}

void tst_ReportPrintJob::feeCheckNeedsConfirmation()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    const Result<qlonglong> id = insertRecord(db, QStringLiteral("CS0001"));
    QVERIFY(id.ok());
    QTemporaryDir dir;
    TLoginQX user;
    user.B_PrinttoPaper = true;
    bool confirmed = false;
    ReportPrintContext context;
    context.main = &db;
    context.user = &user;
    context.id = id.value();
    context.csid = QStringLiteral("CS0001");
    // With feeCheck on, the job asks feeConfirmed before printing.
    context.settings.feeCheck = true;
    context.feeConfirmed = [&confirmed] { return confirmed; };
    context.writableFolder = [&dir]() -> Result<QString> { return dir.path(); };
    context.seams.printerFactory = pdfPrinter(dir.filePath(QStringLiteral("print.pdf")));

    test::MessageRecorder recorder;
    // Unconfirmed fees refuse with exactly the job's fee text and leave the count NULL.
    QCOMPARE(ReportPrintJob::print(context, sampleLayout(), {}), ReportPrintJob::Outcome::Refused);
    QCOMPARE(recorder.texts, QStringList{ReportPrintJob::feeRefusalText()});
    QCOMPARE(intOf(row(db, id.value()), "PrintedCount"), -1);
    // The lambda holds confirmed by reference, so setting it lets the same context print.
    confirmed = true;
    QCOMPARE(ReportPrintJob::print(context, sampleLayout(), {}), ReportPrintJob::Outcome::Printed);
    QCOMPARE(intOf(row(db, id.value()), "PrintedCount"), 1);
}

void tst_ReportPrintJob::printLockByCount_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("prints"); // -1: PrintedCount NULL
    QTest::addColumn<bool>("right");
    QTest::addColumn<bool>("locked");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        // Going by these rows, only the printed-once row locks: the right is set and the count is
        // above zero. A NULL or zero count never locks, and neither does a user without
        // B_DisablReportAfterPrint.
        QTest::addRow("%s/count null, with right", b.constData()) << backend << -1 << true << false;
        QTest::addRow("%s/count 0, with right", b.constData()) << backend << 0 << true << false;
        QTest::addRow("%s/printed once, with right", b.constData()) << backend << 1 << true << true;
        QTest::addRow("%s/printed twice, without right", b.constData()) << backend << 2 << false << false;
    }
}

void tst_ReportPrintJob::printLockByCount()
{
    QFETCH(int, prints);
    QFETCH(bool, right);
    QFETCH(bool, locked);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(insertRecord(db, QStringLiteral("CS0001")).ok());
    ReportStateRepository states(db);
    // A count of 0 needs an explicit UPDATE, because a fresh row holds NULL; higher counts come
    // from one increasePrintCount call per print.
    if (prints == 0) {
        SqlStatement zero(db, QStringLiteral("zero"), QStringLiteral("UPDATE patient SET PrintedCount = 0"));
        QVERIFY(zero.exec().ok());
    }
    for (int i = 0; i < prints; ++i)
        QVERIFY(states.increasePrintCount(QStringLiteral("CS0001")).ok());
    // printedCount reads NULL as 0; the -99 fallback makes a failed read fail the comparison.
    QCOMPARE(states.printedCount(QStringLiteral("CS0001")).valueOr(-99), qMax(prints, 0));
    TLoginQX user;
    user.B_DisablReportAfterPrint = right;
    const Result<bool> lock = PrintLock::locked(db, QStringLiteral("CS0001"), user);
    QVERIFY(lock.ok());
    QCOMPARE(lock.value(), locked);
    // A number with no record counts as never printed.
    QCOMPARE(PrintLock::locked(db, QStringLiteral("CS9999"), user).valueOr(true), false);
}

void tst_ReportPrintJob::reportImageRetriesThenGivesUp()
{
    QTemporaryDir dir;
    // A plain file stands where the folder should be: it cannot be made, nothing to retry.
    const QString blocked = dir.filePath(QStringLiteral("blocked"));
    QFile file(blocked);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // A folder stands where the page image should be: every attempt fails (for any user).
    const QString folder = dir.filePath(QStringLiteral("images"));
    const QString pageImage = QDir(folder).filePath(QStringLiteral("PrtFmt.1.jpg"));
    // mkpath makes a directory at the page image's file path, so writing that file fails on every
    // attempt.
    QVERIFY(QDir().mkpath(pageImage));

    test::MessageRecorder recorder;
    RunLog log;
    const ReportLayout layout = sampleLayout();
    // When the target folder cannot be made, the export fails at once without any retry message.
    QVERIFY(!ReportPrintJob::exportReportImage(layout, blocked, 2, &log).ok());
    QVERIFY(recorder.texts.isEmpty());

    // With 2 attempts the page image write fails twice, showing the retry message once per
    // attempt, and the combined PrtFmt.jpg is never written.
    QVERIFY(!ReportPrintJob::exportReportImage(layout, folder, 2, &log).ok());
    const QString retry = QStringLiteral("  生成报告图像") + pageImage + QStringLiteral("失败，点确定，再次生成!");
    QCOMPARE(recorder.texts, (QStringList{retry, retry}));
    QCOMPARE(recorder.requests.first().title, QStringLiteral("生成报告图像"));
    QVERIFY(!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("PrtFmt.jpg"))));

    // Once the blocking directory is gone, the same export succeeds silently and its returned
    // image has the expected size.
    QVERIFY(QDir(pageImage).removeRecursively());
    recorder.texts.clear();
    const Result<QString> made = ReportPrintJob::exportReportImage(layout, folder, 2, &log);
    QVERIFY(made.ok());
    QVERIFY(recorder.texts.isEmpty());
    QCOMPARE(QImageReader(made.value()).size(), QSize(1654, 2339));
}

QTEST_MAIN(tst_ReportPrintJob)
#include "tst_ReportPrintJob.moc"
