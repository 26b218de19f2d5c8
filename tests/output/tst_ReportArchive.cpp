/*
 * Checks ReportArchive: how a csid becomes a PDF file name, that each write into an image folder
 * lands in its report subfolder under a name not yet taken, and what it refuses to write.
 * sampleReport() lays out the a4.fr3 template with the sample patient record at a fixed time, and
 * the write tests hand that layout to ReportArchive::write inside a fresh QTemporaryDir. The PDF
 * text is read back only when pdftotext is available, and its check is skipped after the file
 * checks have already run.
 */
#include "output/Fr3Reader.h"
#include "output/ReportArchive.h"
#include "output/ReportLayout.h"
#include "output/ReportRecords.h"

#include "support/PdfText.h"
#include "support/ReportSamples.h"
#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace sd;

namespace {

// value() is taken on both Results, so a template that fails to read or lay out stops the calling
// test; the fixed time keeps the layout independent of the clock.
ReportLayout sampleReport()
{
    const QString path = test::sourceDir() + QStringLiteral("/station/reportformat/a4.fr3");
    ReportTemplate report = Fr3Reader::readFile(path).value();
    ReportRecords data;
    data.setRecord(QStringLiteral("db"), test::samplePatientRecord());
    return ReportLayout::build(report, data, QDateTime(QDate(2024, 3, 5), QTime(10, 0))).value();
}

// Keeps only the file names, dropping their folders.
QStringList names(const QFileInfoList &files)
{
    QStringList list;
    for (const QFileInfo &file : files)
        list.append(file.fileName());
    return list;
}

} // namespace

class tst_ReportArchive : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanNumber_data();
    void cleanNumber();
    void everyPrintAddsAFile();
    void neverReplacesAFileThere();
    void refusesWhatCannotBeArchived_data();
    void refusesWhatCannotBeArchived();
};

void tst_ReportArchive::cleanNumber_data()
{
    QTest::addColumn<QString>("csid");
    QTest::addColumn<QString>("clean");
    QTest::newRow("plain") << "CS202403050012" << "CS202403050012";
    // Backslash and slash become underscores while the hyphen is kept.
    QTest::newRow("number rule separators") << "CS\\2024/03-12" << "CS_2024_03-12";
    QTest::newRow("Chinese prefix kept") << "超声_0012" << "超声_0012";
    // Each dot and blank of ".. a b" becomes an underscore, giving "___a_b".
    QTest::newRow("dots and blanks") << ".. a b" << "___a_b";
    // Three blanks give the fallback "report" rather than underscores.
    QTest::newRow("nothing left") << "   " << "report";
}

void tst_ReportArchive::cleanNumber()
{
    QFETCH(QString, csid);
    QFETCH(QString, clean);
    QCOMPARE(ReportArchive::cleanNumber(csid), clean);
    // fileName appends _count, and with a third argument _count-n, after the cleaned number.
    QCOMPARE(ReportArchive::fileName(csid, 3), clean + QStringLiteral("_3.pdf"));
    QCOMPARE(ReportArchive::fileName(csid, 3, 2), clean + QStringLiteral("_3-2.pdf"));
}

void tst_ReportArchive::everyPrintAddsAFile()
{
    QTemporaryDir folder;
    const ReportLayout layout = sampleReport();
    const QString csid = QStringLiteral("CS202403050012");
    const Result<QString> first = ReportArchive::write(layout, folder.path(), csid, 1);
    QVERIFY2(first.ok(), first.ok() ? "" : qPrintable(first.error().logText()));
    // The same count again (a print whose count was not raised) adds a file.
    const Result<QString> again = ReportArchive::write(layout, folder.path(), csid, 1);
    const Result<QString> second = ReportArchive::write(layout, folder.path(), csid, 2);
    QVERIFY(again.ok() && second.ok());
    // Files go to a report subfolder of the given folder.
    const QDir report(folder.filePath(QStringLiteral("report")));
    QCOMPARE(first.value(), report.filePath(QStringLiteral("CS202403050012_1.pdf")));
    // A second write with the same count takes the suffix -2 instead of replacing the first file.
    QCOMPARE(again.value(), report.filePath(QStringLiteral("CS202403050012_1-2.pdf")));
    QCOMPARE(second.value(), report.filePath(QStringLiteral("CS202403050012_2.pdf")));
    QCOMPARE(names(ReportArchive::list(folder.path())).size(), 3);
    // Writing creates no out folder beside the report folder.
    QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("out"))));
    const QString text = test::pdfText(second.value());
    // Skipped only after the file checks above have passed.
    if (text.isNull())
        QSKIP("pdftotext is not installed");
    QVERIFY2(text.contains(QStringLiteral("张三丰")), qPrintable(text.left(300)));
    QVERIFY2(text.contains(csid), qPrintable(text.left(300)));
}

void tst_ReportArchive::neverReplacesAFileThere()
{
    QTemporaryDir folder;
    QVERIFY(QDir(folder.path()).mkpath(QStringLiteral("report")));
    // A file already there under the name the write would choose first.
    QFile kept(folder.filePath(QStringLiteral("report/CS7_4.pdf")));
    QVERIFY(kept.open(QIODevice::WriteOnly));
    kept.write("another station's copy");
    kept.close();
    const Result<QString> written = ReportArchive::write(sampleReport(), folder.path(), QStringLiteral("CS7"), 4);
    QVERIFY(written.ok());
    // The write moves on to -2 and leaves the existing file's bytes untouched.
    QCOMPARE(QFileInfo(written.value()).fileName(), QStringLiteral("CS7_4-2.pdf"));
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), QByteArray("another station's copy"));
    // Over a thousand bytes rules out an empty file.
    QVERIFY(QFileInfo(written.value()).size() > 1000);
}

void tst_ReportArchive::refusesWhatCannotBeArchived_data()
{
    QTest::addColumn<bool>("emptyReport");
    QTest::addColumn<QString>("imageFolder");
    // Three refusals: a layout with no pages, a relative folder, and no folder at all.
    QTest::newRow("no pages") << true << QString();
    QTest::newRow("relative folder") << false << QStringLiteral("images/cs");
    QTest::newRow("no folder") << false << QStringLiteral("-");
}

void tst_ReportArchive::refusesWhatCannotBeArchived()
{
    QFETCH(bool, emptyReport);
    QFETCH(QString, imageFolder);
    QTemporaryDir folder;
    // An empty column means the temporary folder, "-" means an empty folder path, anything else is
    // used as given.
    const QString target = imageFolder.isEmpty() ? folder.path() : imageFolder == QStringLiteral("-") ? QString() : imageFolder;
    const ReportLayout layout = emptyReport ? ReportLayout() : sampleReport();
    const Result<QString> written = ReportArchive::write(layout, target, QStringLiteral("CS1"), 1);
    QVERIFY(!written.ok());
    // A refused write leaves nothing listed in the temporary folder.
    QVERIFY(ReportArchive::list(folder.path()).isEmpty());
}

QTEST_MAIN(tst_ReportArchive)
#include "tst_ReportArchive.moc"
