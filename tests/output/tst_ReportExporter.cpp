/*
 * Tests ReportExporter's PDF and JPEG export, its page rendering and printing, and TemplateFonts'
 * mapping of template font names. stationReport reads a shipped .fr3 with Fr3Reader, fills a host
 * text, pictures and a band tag, and lays it out with ReportLayout::build against one record in
 * the data set "db". The tests then export or render that layout and inspect the result. pdfinfo
 * and pdftotext check page counts and text when found on the PATH; otherwise those checks are
 * skipped. All tests write into the one temporary folder m_dir, reusing the same file names.
 */
#include "output/Fr3Reader.h"
#include "output/ReportExporter.h"
#include "output/TemplateFonts.h"
#include "output/ReportLayout.h"
#include "output/ReportRecords.h"

#include "support/ReportSamples.h"
#include "support/TestData.h"
#include "support/PdfText.h"

#include <QFontInfo>
#include <QImageReader>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace sd;

namespace {

// findingsParagraphs sets the length of the rtf_suoJian findings text, so large counts force more
// pages. pictures fills Picture1 to PictureN and becomes the tag of band ReportTitle1.
ReportLayout stationReport(const QString &fileName, int findingsParagraphs, int pictures)
{
    const QString path = test::sourceDir() + QStringLiteral("/station/reportformat/") + fileName;
    ReportTemplate report = Fr3Reader::readFile(path).value();
    report.setText(QStringLiteral("hostname"), QStringLiteral("第一人民医院"));
    for (int i = 1; i <= pictures; ++i)
        report.setPicture(QStringLiteral("Picture%1").arg(i), test::samplePicture(i, QSize(640, 360)));
    report.setBandTag(QStringLiteral("ReportTitle1"), pictures);
    ReportRecords data;
    QVariantMap record = test::samplePatientRecord();
    record.insert(QStringLiteral("rtf_suoJian"), test::sampleFindings(findingsParagraphs));
    data.setRecord(QStringLiteral("db"), record);
    // A fixed layout time makes date expressions render the same on every run.
    return ReportLayout::build(report, data, QDateTime(QDate(2024, 3, 5), QTime(10, 0))).value();
}

// Output of a poppler tool, or a null string when the tool is missing.
QString poppler(const QString &tool, const QStringList &arguments)
{
    // A null string means the tool is missing and "<failed>" means it failed or timed out.
    // pdfPages turns both into -1, since neither holds a "Pages:" line.
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        return {};
    QProcess process;
    process.start(program, arguments);
    // The wait is at most 60 seconds, and a nonzero exit code also counts as failure.
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        return QStringLiteral("<failed>");
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pdfPages(const QString &file)
{
    const QString info = poppler(QStringLiteral("pdfinfo"), {file});
    // This reads the page count from pdfinfo's "Pages:" line, so "Pages:      3" gives 3.
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class tst_ReportExporter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void pdfHasThePagesAndTheText_data();
    void pdfHasThePagesAndTheText();
    void jpegOfTheFirstPage_data();
    void jpegOfTheFirstPage();
    void drawsObjectsWhereTheyAre();
    void failedExportLeavesNoFile_data();
    void failedExportLeavesNoFile();
    void printsEveryPageOnItsPaper();
    void mapsTemplateFontsToCjkFonts_data();
    void mapsTemplateFontsToCjkFonts();

private:
    QTemporaryDir m_dir;
    bool m_haveTools = false;
};

void tst_ReportExporter::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Only pdftotext is looked up, though the checks also run pdfinfo; the skip messages treat
    // both as coming from poppler-utils.
    m_haveTools = !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty();
}

void tst_ReportExporter::pdfHasThePagesAndTheText_data()
{
    QTest::addColumn<QString>("templateFile");
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<int>("pictures");

    QTest::newRow("a4 six pictures") << QStringLiteral("a4.fr3") << 2 << 6;
    // 120 paragraphs overflow one A4 page, which exercises pagination and the total in the footer.
    QTest::newRow("a4 long findings") << QStringLiteral("a4.fr3") << 120 << 3;
    // This template has no picture objects, so no pictures are set.
    QTest::newRow("a4 without pictures") << QStringLiteral("a4-nopicture.fr3") << 2 << 0;
    QTest::newRow("a5") << QStringLiteral("a5.fr3") << 4 << 2;
}

void tst_ReportExporter::pdfHasThePagesAndTheText()
{
    QFETCH(QString, templateFile);
    QFETCH(int, paragraphs);
    QFETCH(int, pictures);
    const ReportLayout layout = stationReport(templateFile, paragraphs, pictures);
    const QString file = m_dir.filePath(QStringLiteral("report.pdf"));
    const Status status = ReportExporter::exportPdf(layout, file);
    QVERIFY2(status.ok(), qPrintable(status.ok() ? QString() : status.error().logText()));
    QFile pdf(file);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    // The PDF header is checked even when the poppler tools are absent.
    QVERIFY(pdf.read(5) == "%PDF-");
    if (!m_haveTools)
        QSKIP("poppler-utils (scripts/lib.sh installs them) are missing");
    QCOMPARE(pdfPages(file), layout.pageCount());
    // More than one page is asserted only for the long-findings row.
    if (paragraphs > 100)
        QVERIFY(layout.pageCount() > 1);
    // The text layer with radicals folded back to ideographs (人/⼈, 见/⻅).
    const QString text = test::pdfText(file);
    QVERIFY2(text.contains(QStringLiteral("第一人")), qPrintable(text.left(300)));
    QVERIFY(text.contains(QStringLiteral("张三丰")));
    QVERIFY(text.contains(QStringLiteral("超声表现")));
    QVERIFY(text.contains(QStringLiteral("形态大小正常")));
    // The footer of page 1 must show 1 and the layout's total, with any spacing; two pages give "第
    // 1 页 / 共 2 页".
    QVERIFY2(text.contains(QRegularExpression(QStringLiteral("第\\s*1\\s*页\\s*/\\s*共\\s*%1\\s*页").arg(layout.pageCount()))),
             qPrintable(text.right(300)));
}

void tst_ReportExporter::jpegOfTheFirstPage_data()
{
    QTest::addColumn<QString>("templateFile");
    QTest::addColumn<QSize>("size");

    // Millimetres are converted at 200 dpi: 210 mm gives 1653.5, rounded to 1654, and 297 mm gives
    // 2339. A5's 148 mm gives 1165, and the landscape list swaps A4's sides.
    QTest::newRow("A4 at 200 dpi") << QStringLiteral("a4.fr3") << QSize(1654, 2339);
    QTest::newRow("A5 at 200 dpi") << QStringLiteral("a5.fr3") << QSize(1165, 1654);
    QTest::newRow("A4 landscape list") << QStringLiteral("病案管理-病人列表.fr3") << QSize(2339, 1654);
}

void tst_ReportExporter::jpegOfTheFirstPage()
{
    QFETCH(QString, templateFile);
    QFETCH(QSize, size);
    const ReportLayout layout = stationReport(templateFile, 2, 6);
    const QString file = m_dir.filePath(QStringLiteral("PrtFmt.jpg"));
    const Status status = ReportExporter::exportJpeg(layout, 0, file);
    QVERIFY(status.ok());
    QImageReader reader(file);
    QCOMPARE(reader.format(), QByteArray("jpeg"));
    const QImage image = reader.read();
    QCOMPARE(image.size(), size);
    // dotsPerMeterX times 0.0254 is dots per inch, so the JPEG must carry 200 dpi in its header.
    QCOMPARE(qRound(image.dotsPerMeterX() * 0.0254), 200);
    // White paper at the corner, ink in the title line.
    QVERIFY(qGray(image.pixel(5, 5)) > 245);
    int dark = 0;
    // This scans rows from 1/40 to 1/12 of the height at every second column; for A4 that is rows
    // 58 to 194. More than 200 dark pixels means the title was drawn.
    for (int y = size.height() / 40; y < size.height() / 12; ++y) {
        for (int x = 0; x < size.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 100;
    }
    QVERIFY2(dark > 200, qPrintable(QString::number(dark)));
}

void tst_ReportExporter::drawsObjectsWhereTheyAre()
{
    // A black rectangle one inch square, one inch from the band's corner; a red frame line.
    const QByteArray xml =
        "<TfrxReport><TfrxReportPage PaperWidth=\"210\" PaperHeight=\"297\" LeftMargin=\"0\" TopMargin=\"0\" "
        "RightMargin=\"0\" BottomMargin=\"0\"><TfrxReportTitle Name=\"ReportTitle1\" Height=\"400\">"
        "<TfrxShapeView Name=\"Box\" Left=\"96\" Top=\"96\" Width=\"96\" Height=\"96\" Color=\"0\"/>"
        "<TfrxLineView Name=\"Red\" Left=\"0\" Top=\"300\" Width=\"400\" Height=\"0\" Frame.Color=\"255\" "
        "Frame.Width=\"4\"/></TfrxReportTitle></TfrxReportPage></TfrxReport>";
    const ReportTemplate report = Fr3Reader::readData(xml, QStringLiteral("test")).value();
    // The layout needs no data; the shapes have no fields.
    const ReportRecords data;
    const ReportLayout layout = ReportLayout::build(report, data, QDateTime::currentDateTime()).value();
    const QImage image = ReportExporter::renderImage(layout, 0, 100.0).value();
    // A4 at 100 dpi: 210 mm is 826.8, rounded to 827 pixels, and 297 mm is 1169.3, rounded to
    // 1169.
    QCOMPARE(image.size(), QSize(827, 1169));
    // At 100 dpi one inch is 100 pixels.
    QVERIFY(qGray(image.pixel(150, 150)) < 20);
    QVERIFY(qGray(image.pixel(90, 150)) > 235);
    QVERIFY(qGray(image.pixel(210, 150)) > 235);
    // The line's Top of 300 units is 312.5 pixels, which qRound makes 313; the test expects red
    // there.
    const QRgb line = image.pixel(200, qRound(300 * 100.0 / 96.0));
    QVERIFY(qRed(line) > 200 && qGreen(line) < 60 && qBlue(line) < 60);
}

void tst_ReportExporter::failedExportLeavesNoFile_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::newRow("pdf") << true;
    QTest::newRow("jpeg") << false;
}

void tst_ReportExporter::failedExportLeavesNoFile()
{
    QFETCH(bool, pdf);
    const ReportLayout layout = stationReport(QStringLiteral("a4.fr3"), 2, 0);
    // missing-folder does not exist, so both kinds must fail. The same .jpg name is used for the
    // PDF case too.
    const QString file = m_dir.filePath(QStringLiteral("missing-folder/PrtFmt.jpg"));
    const Status status = pdf ? ReportExporter::exportPdf(layout, file) : ReportExporter::exportJpeg(layout, 0, file);
    QVERIFY(!status.ok());
    QCOMPARE(status.error().code, ErrorCode::ReportExportFailed);
    // The error detail names the path, and no partial file may be left behind.
    QVERIFY(status.error().detail.contains(file));
    QVERIFY(!QFile::exists(file));

    // Page index pageCount() is one past the last page.
    const Result<QImage> beyond = ReportExporter::renderImage(layout, layout.pageCount(), 200);
    QVERIFY(!beyond.ok());
}

void tst_ReportExporter::printsEveryPageOnItsPaper()
{
    // Long findings and six pictures make several pages.
    const ReportLayout layout = stationReport(QStringLiteral("a4.fr3"), 120, 6);
    QVERIFY(layout.pageCount() > 1);
    const QString file = m_dir.filePath(QStringLiteral("printed.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    const Status status = ReportExporter::print(layout, printer);
    QVERIFY2(status.ok(), qPrintable(status.ok() ? QString() : status.error().logText()));
    if (!m_haveTools)
        QSKIP("poppler-utils (scripts/lib.sh installs them) are missing");
    QCOMPARE(pdfPages(file), layout.pageCount());
    const QString info = poppler(QStringLiteral("pdfinfo"), {file});
    // pdfinfo prints the paper size; "(A4)" shows the output used the template's paper.
    QVERIFY2(info.contains(QStringLiteral("(A4)")), qPrintable(info));
    QVERIFY(test::pdfText(file).contains(QStringLiteral("张三丰")));
}

void tst_ReportExporter::mapsTemplateFontsToCjkFonts_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("drawnWith");
    QTest::newRow("song") << QStringLiteral("宋体") << QStringLiteral("AR PL UMing CN");
    QTest::newRow("simsun") << QStringLiteral("SimSun") << QStringLiteral("AR PL UMing CN");
    QTest::newRow("hei") << QStringLiteral("黑体") << QStringLiteral("WenQuanYi Zen Hei");
}

void tst_ReportExporter::mapsTemplateFontsToCjkFonts()
{
    QFETCH(QString, family);
    QFETCH(QString, drawnWith);
    ReportFont font;
    font.family = family;
    font.pointSize = 10.5;
    const QFont drawing = TemplateFonts::font(font);
    QCOMPARE(drawing.pixelSize(), 14);
    // QFontInfo reports the family actually resolved, so this fails when the mapped font is not
    // installed.
    QCOMPARE(QFontInfo(drawing).family(), drawnWith);
}

QTEST_MAIN(tst_ReportExporter)
#include "tst_ReportExporter.moc"
