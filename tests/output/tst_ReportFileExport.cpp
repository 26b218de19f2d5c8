/*
 * Tests ReportFileExport: suggestedBaseName, which builds a file name from a timestamp and a
 * person's name, and write, which produces one or more files per Kind from a laid-out A4 report.
 * sampleLayout returns an empty ReportLayout on any read or layout failure. The pageCount() > 0
 * check then catches that failure before any file is compared.
 */
#include "output/Fr3Reader.h"
#include "output/ReportFileExport.h"
#include "output/ReportLayout.h"
#include "output/ReportRecords.h"
#include "support/ReportSamples.h"
#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

// Declaring the metatype lets Kind be a QTest data column.
Q_DECLARE_METATYPE(sd::ReportFileExport::Kind)

namespace {

ReportLayout sampleLayout(int paragraphs)
{
    Result<ReportTemplate> report =
        Fr3Reader::readFile(test::sourceDir() + QStringLiteral("/station/reportformat/a4.fr3"));
    // A failed read yields an empty layout instead of aborting, and the pageCount() check reports
    // it.
    if (!report)
        return {};
    QVariantMap record = test::samplePatientRecord();
    record.insert(QStringLiteral("rtf_suoJian"), test::sampleFindings(paragraphs));
    ReportRecords data;
    data.setRecord(QStringLiteral("db"), record);
    Result<ReportLayout> laid = ReportLayout::build(report.value(), data, QDateTime(QDate(2024, 3, 5), QTime(10, 0)));
    return laid ? laid.value() : ReportLayout();
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    // An unreadable file gives an empty array, so every startsWith check on it fails.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_ReportFileExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void suggestedName_data();
    void suggestedName();
    void everyKindWritesItsFiles_data();
    void everyKindWritesItsFiles();
};

void tst_ReportFileExport::suggestedName_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    const QDateTime date(QDate(2024, 3, 5), QTime(9, 31, 22));
    QTest::newRow("date and name") << date << QStringLiteral("张三丰") << QStringLiteral("20240305093122张三丰");
    // Leading dots are dropped and each '/' becomes '_': "../../etc/王五" becomes "_.._etc_王五".
    QTest::newRow("path separators in the name") << date << QStringLiteral("../../etc/王五")
                                                 << QStringLiteral("20240305093122_.._etc_王五");
    // ':' and '\' are both replaced, giving "C__temp_李四".
    QTest::newRow("backslash and drive colon") << date << QStringLiteral("C:\\temp\\李四")
                                               << QStringLiteral("20240305093122C__temp_李四");
    // The newline, the tab and \x01 each become one underscore, giving "赵_六__".
    QTest::newRow("control characters") << date << QStringLiteral("赵\n六\t\x01")
                                        << QStringLiteral("20240305093122赵_六__");
    // With no date the name stands alone, with its leading dots removed.
    QTest::newRow("no date: name alone, no leading dot") << QDateTime() << QStringLiteral("..王五")
                                                         << QStringLiteral("王五");
    // An empty name with no date falls back to "report".
    QTest::newRow("nothing left") << QDateTime() << QStringLiteral("") << QStringLiteral("report");
}

void tst_ReportFileExport::suggestedName()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    const QString base = ReportFileExport::suggestedBaseName(date, name);
    QCOMPARE(base, expected);
    QVERIFY(!base.contains(QLatin1Char('/')));
}

void tst_ReportFileExport::everyKindWritesItsFiles_data()
{
    QTest::addColumn<ReportFileExport::Kind>("kind");
    QTest::addColumn<int>("paragraphs");
    QTest::addColumn<QStringList>("files");
    // head holds each format's leading magic bytes.
    QTest::addColumn<QByteArray>("head"); // start of the first file

    QTest::newRow("pdf") << ReportFileExport::Kind::Pdf << 2 << QStringList{QStringLiteral("r.pdf")} << QByteArray("%PDF");
    // 120 paragraphs make two pages, written as one JPEG per page numbered from 1.
    QTest::newRow("jpeg, two pages") << ReportFileExport::Kind::Jpeg << 120
                                     << QStringList{QStringLiteral("r.1.jpg"), QStringLiteral("r.2.jpg")}
                                     << QByteArray("\xff\xd8");
    QTest::newRow("bmp") << ReportFileExport::Kind::Bmp << 2 << QStringList{QStringLiteral("r.1.bmp")} << QByteArray("BM");
    QTest::newRow("tiff") << ReportFileExport::Kind::Tiff << 2 << QStringList{QStringLiteral("r.1.tif")} << QByteArray("II*");
    // The HTML file comes with one PNG per page, which it references by relative name.
    QTest::newRow("html with page pictures") << ReportFileExport::Kind::Html << 2
                                             << QStringList{QStringLiteral("r.html"), QStringLiteral("r.1.png")}
                                             << QByteArray("<!DOCTYPE html>");
    QTest::newRow("rtf holding the pages") << ReportFileExport::Kind::Rtf << 2 << QStringList{QStringLiteral("r.rtf")}
                                           << QByteArray("{\\rtf1");
}

void tst_ReportFileExport::everyKindWritesItsFiles()
{
    QFETCH(ReportFileExport::Kind, kind);
    QFETCH(int, paragraphs);
    QFETCH(QStringList, files);
    QFETCH(QByteArray, head);
    const ReportLayout layout = sampleLayout(paragraphs);
    QVERIFY(layout.pageCount() > 0);
    QTemporaryDir dir;
    // The chosen name's extension is replaced by the kind's.
    const Result<QStringList> written = ReportFileExport::write(layout, kind, dir.filePath(QStringLiteral("r.xyz")));
    QVERIFY2(written.ok(), written.ok() ? "" : qPrintable(written.error().logText()));
    QStringList expected;
    for (const QString &file : files)
        expected.append(dir.filePath(file));
    // mid compares only the leading files, so files beyond those listed do not fail the test.
    QCOMPARE(written.value().mid(0, expected.size()), expected);
    QVERIFY(contents(expected.first()).startsWith(head));
    // 150 dpi turns 210 mm into 1240.2 and 297 mm into 1754.1 pixels, which are truncated or
    // rounded to 1240 by 1754.
    if (kind == ReportFileExport::Kind::Jpeg)
        QCOMPARE(QImageReader(expected.first()).size(), QSize(1240, 1754)); // A4 at 150 dpi
    if (kind == ReportFileExport::Kind::Html)
        QVERIFY(contents(expected.first()).contains("<img src=\"r.1.png\""));
    if (kind == ReportFileExport::Kind::Rtf)
        QVERIFY(contents(expected.first()).contains("\\pict"));
}

QTEST_MAIN(tst_ReportFileExport)
#include "tst_ReportFileExport.moc"
