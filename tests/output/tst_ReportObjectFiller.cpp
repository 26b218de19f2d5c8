/*
 * Checks ReportObjectFiller::fill and ReportPrintSettings against the station's .fr3 templates.
 * The cases cover print pictures found in an image folder, named texts and the logo, forced fonts,
 * the report font size, and settings read with defaults from a TSystemParams configuration. Each
 * test reads a template with stationTemplate, sets only the ReportFillValues fields it needs and
 * calls fill on the template. It then inspects objects by name through findObject; one test also
 * lays the result out with ReportLayout::build to check what is finally printed. Pictures are
 * written as small single-colour JPEGs into a QTemporaryDir.
 */
#include "output/Fr3Reader.h"
#include "output/ReportLayout.h"
#include "output/ReportObjectFiller.h"
#include "output/ReportPrintSettings.h"
#include "output/ReportRecords.h"
#include "output/ReportTemplate.h"
#include "app/TSystemParams.h"
#include "support/ReportSamples.h"
#include "support/TestData.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTest>

using namespace sd;

namespace {

// Reads a template by file name from the station's reportformat folder in the source tree;
// failures come back in the Result.
Result<ReportTemplate> stationTemplate(const QString &fileName)
{
    return Fr3Reader::readFile(test::sourceDir() + QStringLiteral("/station/reportformat/") + fileName);
}

// Writes a 64 x 48 JPEG filled with one colour and returns whether Qt saved it.
bool writePicture(const QString &path, const QColor &color)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(color);
    return image.save(path, "JPEG");
}

} // namespace

class tst_ReportObjectFiller : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void printPicturesSetTagAndPictures_data();
    void printPicturesSetTagAndPictures();
    void namedObjectsFilled_data();
    void namedObjectsFilled();
    void reportFontSizeReachesTheReportTexts_data();
    void reportFontSizeReachesTheReportTexts();
    void settingsReadWithDefaults_data();
    void settingsReadWithDefaults();
};

void tst_ReportObjectFiller::printPicturesSetTagAndPictures_data()
{
    // present lists the slot numbers that get an rptN.jpg file.
    QTest::addColumn<QList<int>>("present");
    QTest::addColumn<bool>("withMeasurement");

    QTest::newRow("three in slots 1 to 3") << QList<int>{1, 2, 3} << false;
    QTest::newRow("none") << QList<int>{} << false;
    QTest::newRow("all six and the measurement picture") << QList<int>{1, 2, 3, 4, 5, 6} << true;
    QTest::newRow("gaps: slots 2 and 5") << QList<int>{2, 5} << false;
}

void tst_ReportObjectFiller::printPicturesSetTagAndPictures()
{
    QFETCH(QList<int>, present);
    QFETCH(bool, withMeasurement);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Each listed slot N gets its rptN.jpg.
    for (int number : present)
        QVERIFY(writePicture(folder.filePath(QStringLiteral("rpt%1.jpg").arg(number)), Qt::red));
    // CeLiang.jpg is written only in the row that expects Picturecl to be filled.
    if (withMeasurement)
        QVERIFY(writePicture(folder.filePath(QStringLiteral("CeLiang.jpg")), Qt::blue));
    // A picture of another name is not a print picture.
    QVERIFY(writePicture(folder.filePath(QStringLiteral("c20240305093122.jpg")), Qt::green));

    Result<ReportTemplate> report = stationTemplate(QStringLiteral("a4.fr3"));
    QVERIFY2(report.ok(), report.ok() ? "" : qPrintable(report.error().logText()));
    // Picturecl is not in the station's template; a test object stands in for it.
    ReportBand *title = report.value().findBand(QStringLiteral("ReportTitle1"));
    QVERIFY(title);
    ReportObject measurement;
    measurement.kind = ReportObjectKind::Picture;
    measurement.name = QStringLiteral("Picturecl");
    // A Picture object with only its kind and name set, appended to the title band so fill can
    // find it by name.
    title->objects.push_back(measurement);

    ReportFillValues values;
    // Only the image folder is set; every other fill value keeps its default.
    values.imageFolder = folder.path();
    ReportObjectFiller::fill(report.value(), values);

    // The title band's tag must equal the number of rptN files found, whatever their numbers;
    // slots 2 and 5, for example, give 2.
    QCOMPARE(report.value().findBand(QStringLiteral("ReportTitle1"))->tag, int(present.size()));
    for (int number = 1; number <= 6; ++number) {
        const ReportObject *picture = report.value().findObject(QStringLiteral("Picture%1").arg(number));
        QVERIFY(picture);
        // A slot holds a picture exactly when its own file exists, so with slots 2 and 5 the
        // pictures stay there rather than moving to 1 and 2.
        QCOMPARE(picture->hasPicture(), present.contains(number));
    }
    // Picturecl is filled from CeLiang.jpg only when that file exists.
    QCOMPARE(report.value().findObject(QStringLiteral("Picturecl"))->hasPicture(), withMeasurement);
}

void tst_ReportObjectFiller::namedObjectsFilled_data()
{
    QTest::addColumn<bool>("logoExists");
    QTest::addColumn<bool>("fontUsed");

    QTest::newRow("logo present, forced font") << true << true;
    QTest::newRow("logo missing stays empty") << false << true;
    QTest::newRow("font switch off keeps template fonts") << true << false;
}

void tst_ReportObjectFiller::namedObjectsFilled()
{
    QFETCH(bool, logoExists);
    QFETCH(bool, fontUsed);
    QTemporaryDir folder;
    // The logo file is created only in rows where it should exist; otherwise the path points to
    // nothing.
    const QString logo = folder.filePath(QStringLiteral("院标.jpg"));
    if (logoExists)
        QVERIFY(writePicture(logo, Qt::darkGreen));

    Result<ReportTemplate> report = stationTemplate(QStringLiteral("a4.fr3"));
    QVERIFY(report.ok());
    // Template fonts are recorded before fill so the results can be compared against them.
    const QString hostFamily = report.value().findObject(QStringLiteral("hostname"))->font.family;
    const QString nameFamily = report.value().findObject(QStringLiteral("Memo_name"))->font.family;
    ReportFillValues values;
    values.hospitalName = QStringLiteral("第一人民医院");
    values.logoFile = logo;
    values.reportTitle = QStringLiteral("彩色多普勒超声检查报告单");
    values.imageFolder = folder.path();
    values.reportFontSize = 15;
    values.wysiwyg = true;
    values.fontUsed = fontUsed;
    values.fontCharset = QStringLiteral("GB2312_CHARSET");
    values.fontName = QStringLiteral("黑体");
    ReportObjectFiller::fill(report.value(), values);

    const ReportObject *host = report.value().findObject(QStringLiteral("hostname"));
    QCOMPARE(host->text, values.hospitalName);
    // The hospital name must be flagged as literal text.
    QVERIFY(host->literalText);
    QCOMPARE(report.value().findObject(QStringLiteral("reportTitle"))->text, values.reportTitle);
    QCOMPARE(report.value().findObject(QStringLiteral("logo"))->hasPicture(), logoExists);
    QCOMPARE(report.value().findObject(QStringLiteral("Memo44"))->font.pointSize, 15.0);
    // The wysiwyg fill value must reach both this memo and the findings object.
    QVERIFY(report.value().findObject(QStringLiteral("Memo_name"))->wysiwyg);
    QVERIFY(report.value().findObject(QStringLiteral("dbjinchasuojian"))->wysiwyg);
    // The hospital name keeps its font; every other text takes the forced one.
    QCOMPARE(host->font.family, hostFamily);
    const ReportObject *name = report.value().findObject(QStringLiteral("Memo_name"));
    QCOMPARE(name->font.family, fontUsed ? values.fontName : nameFamily);
    QCOMPARE(name->charset, fontUsed ? values.fontCharset : QString());
    // With the switch on, the charset goes to the hospital name too, even though its family is
    // kept; with the switch off both charsets stay empty.
    QCOMPARE(host->charset, fontUsed ? values.fontCharset : QString());
}

void tst_ReportObjectFiller::reportFontSizeReachesTheReportTexts_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<double>("size");
    // The shipped templates named the findings and impression objects otherwise, so
    // the preview's "字号" never reached them.
    for (const double size : {9.0, 20.0}) {
        QTest::addRow("ignored: a4.fr3 at %g", size) << QStringLiteral("a4.fr3") << size;
        QTest::addRow("ignored: a5.fr3 at %g", size) << QStringLiteral("a5.fr3") << size;
        QTest::addRow("a4-nopicture.fr3 at %g", size) << QStringLiteral("a4-nopicture.fr3") << size;
    }
}

void tst_ReportObjectFiller::reportFontSizeReachesTheReportTexts()
{
    QFETCH(QString, file);
    QFETCH(double, size);
    Result<ReportTemplate> report = stationTemplate(file);
    QVERIFY(report.ok());
    ReportFillValues values;
    values.reportFontSize = size;
    // Only the report font size is set before filling.
    ReportObjectFiller::fill(report.value(), values);

    ReportRecords data;
    data.setRecord(QStringLiteral("db"), test::samplePatientRecord());
    // The filled template is laid out, so the check covers what is printed rather than what the
    // template holds.
    const Result<ReportLayout> built = ReportLayout::build(report.value(), data, QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    QVERIFY(built.ok());
    const ReportLayout layout = built.value();
    const ReportPage &page = layout.page(0);
    // Both objects are looked up on page 0, and the inner loop keeps the last item of each name
    // found there.
    for (const QString &name : {QStringLiteral("dbjinchasuojian"), QStringLiteral("dbjianchajielun")}) {
        const ReportItem *printed = nullptr;
        for (const ReportItem &item : page.items) {
            if (item.object.name == name)
                printed = &item;
        }
        QVERIFY2(printed, qPrintable(name));
        // A memo carries the size in its object font, while a rich object carries it in the
        // character formats of its document.
        if (printed->object.kind == ReportObjectKind::Memo) {
            QCOMPARE(printed->object.font.pointSize, size);
            QVERIFY(!printed->text.isEmpty());
            continue;
        }
        QVERIFY(printed->document);
        QVERIFY(!printed->document->isEmpty());
        // Every character of the printed text, whatever size the editor gave it.
        for (QTextBlock block = printed->document->begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it)
                QCOMPARE(it.fragment().charFormat().fontPointSize(), size);
        }
    }
}

void tst_ReportObjectFiller::settingsReadWithDefaults_data()
{
    QTest::addColumn<QString>("sections");
    QTest::addColumn<QString>("hospital");
    QTest::addColumn<int>("fontSize");
    QTest::addColumn<bool>("fontUsed");

    // With no sections every value falls back to its default: this hospital name, 12 pt and the
    // font switch on.
    QTest::newRow("empty config") << QString() << QStringLiteral("xx人民医院") << 12 << true;
    // font_used="False" must read as false.
    QTest::newRow("set values") << QStringLiteral("<医院 医院名称=\"县医院\"/><招告编辑器 ReportFontSize=\"14\"/>"
                                                  "<Print font_used=\"False\"/>")
                                << QStringLiteral("县医院") << 14 << false;
    // A font size that does not parse as a number falls back to 12.
    QTest::newRow("font size not a number keeps 12")
        << QStringLiteral("<招告编辑器 ReportFontSize=\"大\"/>") << QStringLiteral("xx人民医院") << 12 << true;
}

void tst_ReportObjectFiller::settingsReadWithDefaults()
{
    QFETCH(QString, sections);
    QFETCH(QString, hospital);
    QFETCH(int, fontSize);
    QFETCH(bool, fontUsed);
    TSystemParams settings;
    // The sections are wrapped in a config root and loaded from text, so the paths read below
    // start at /config.
    QVERIFY(settings.LoadFromText(QStringLiteral("<config>") + sections + QStringLiteral("</config>")).ok());
    const ReportPrintSettings read = ReportPrintSettings::read(settings);
    QCOMPARE(read.hospitalName, hospital);
    QCOMPARE(read.reportFontSize, fontSize);
    QCOMPARE(read.print.fontUsed, fontUsed);
    // The font name is 宋体 in every row, since none of them sets one.
    QCOMPARE(read.print.fontName, QStringLiteral("宋体"));

    // "字号" writes the value back under the section's own spelling.
    QVERIFY(ReportPrintSettings::storeReportFontSize(settings, 16).ok());
    // Read back with a default of 0, so the 16 can only come from the stored value.
    QCOMPARE(settings.ReadInteger(QStringLiteral("/config/招告编辑器"), QStringLiteral("ReportFontSize"), 0).valueOr(0), 16);
}

// A GUI application: laying out the report texts needs the font database.
QTEST_MAIN(tst_ReportObjectFiller)
#include "tst_ReportObjectFiller.moc"
