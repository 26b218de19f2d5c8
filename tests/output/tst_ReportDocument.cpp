/*
 * Checks that ReportDocumentBuilder picks the right format file for a record and that the
 * ReportDocument it returns answers everything from one read. Each case runs once per database
 * back end. The test opens the database, makes a temporary station folder with two real format
 * files and a config.xml loaded into TSystemParams, inserts one record, and calls prepare() with a
 * Request naming that record. The second test attaches a statement observer to the connection. It
 * then counts the statements run by prepare() and by every later call on the document.
 */
#include "app/DbConnection.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"
#include "app/TSystemParams.h"
#include "output/ReportDocument.h"
#include "output/ReportDocumentBuilder.h"
#include "support/DatabaseFixture.h"
#include "support/TestData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// A record named 张三丰, examined 2024-03-05 09:31:22, with rep_format as given.
Result<qlonglong> insertRecord(DbConnection &db, const QString &format)
{
    // SqlDialect::returning adds a clause so the new id comes back as a result row. next() reads
    // that row, and a missing row becomes DbNotFound instead of an id of zero.
    SqlStatement insert(db, QStringLiteral("insertTestRecord"),
                        QStringLiteral("INSERT INTO patient (csid, name, baogaoriqi, yinyangxing, rep_format) "
                                       "VALUES (:csid, :name, :date, :flag, :format)")
                            + SqlDialect::returning(QStringLiteral("id")));
    insert.bindText(QStringLiteral("csid"), QStringLiteral("CS0001"));
    insert.bindText(QStringLiteral("name"), QStringLiteral("张三丰"));
    // The seconds matter, because exportBaseName() later includes every digit of this timestamp.
    insert.bindDate(QStringLiteral("date"), QDateTime(QDate(2024, 3, 5), QTime(9, 31, 22)));
    insert.bindText(QStringLiteral("flag"), QStringLiteral("阳性"));
    // The format is stored exactly as given, whether blank, a path such as "../a5.fr3" or a name
    // with no file, so prepare() sees the raw column value.
    insert.bindText(QStringLiteral("format"), format);
    // A failed exec hands its error back unchanged through the Result.
    if (Status ran = insert.exec(); !ran)
        return ran.error();
    if (!insert.next())
        return makeError(ErrorCode::DbNotFound, QStringLiteral("no id"));
    return insert.integer64(QStringLiteral("id"));
}

// A station folder with the formats a4.fr3 and a5.fr3 and config.xml whose default
// format is defaultFormat (none when empty).
struct FormatStation
{
    // QTemporaryDir removes the folder and its files when the station is destroyed, so every data
    // row starts from fresh files.
    QTemporaryDir folder;
    // The builder gets a pointer to these settings. In both tests the station is declared before
    // the builder, so it outlives it.
    TSystemParams settings;

    Status make(const QString &defaultFormat)
    {
        // If the folder cannot be made, the copy below fails and make() returns FileWriteFailed.
        QDir(folder.path()).mkpath(QStringLiteral("reportformat"));
        for (const QString &name : {QStringLiteral("a4.fr3"), QStringLiteral("a5.fr3")}) {
            // The real shipped templates are copied from the source tree so that layout works on
            // them; the first failed copy returns an error naming the file.
            if (!QFile::copy(test::sourceDir() + QStringLiteral("/station/reportformat/") + name,
                             folder.filePath(QStringLiteral("reportformat/") + name)))
                return makeError(ErrorCode::FileWriteFailed, name);
        }
        QFile config(folder.filePath(QStringLiteral("config.xml")));
        if (!config.open(QIODevice::WriteOnly))
            return makeError(ErrorCode::FileWriteFailed, config.fileName());
        // An empty defaultFormat writes no Print element, so the builder finds no default and
        // falls back to a4.fr3 (the "no default set" row).
        const QString print =
            defaultFormat.isEmpty() ? QString() : QStringLiteral("<Print DefaultRptFmt=\"%1\"/>").arg(defaultFormat);
        config.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>") + print
                      + QStringLiteral("</config>\n"))
                         .toUtf8());
        config.close();
        // The file is closed before loading so the written bytes are on disk. The load's Status
        // becomes make()'s result.
        return settings.LoadFromFile(config.fileName());
    }
};

} // namespace

class tst_ReportDocument : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formatOfTheReport_data();
    void formatOfTheReport();
    // This test adds no columns of its own, only the fixture's back-end rows.
    void documentHoldsRowAndPages_data() { DatabaseFixture::addBackendRows(); }
    void documentHoldsRowAndPages();
};

void tst_ReportDocument::formatOfTheReport_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("defaultFormat");
    QTest::addColumn<QString>("expected"); // file name, or the error's code name
    // Every case is repeated for each back end, and the row name is prefixed with the back end so
    // a failure says which one.
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        // The stored a5.fr3 beats both the chosen and the default a4.fr3.
        QTest::addRow("%s/stored before chosen", b.constData()) << backend << "a5.fr3" << "a4.fr3" << "a4.fr3" << "a5.fr3";
        QTest::addRow("%s/chosen before default", b.constData()) << backend << "" << "a5.fr3" << "a4.fr3" << "a5.fr3";
        // Stored and chosen values that are only spaces count as absent, so the default a5.fr3
        // wins.
        QTest::addRow("%s/blank stored and chosen: default", b.constData())
            << backend << "  " << " " << "a5.fr3" << "a5.fr3";
        QTest::addRow("%s/no default set: a4.fr3", b.constData()) << backend << "" << "" << "" << "a4.fr3";
        // The stored path is refused even though chosen and default are both valid; the error is
        // reported, not hidden by a fallback.
        QTest::addRow("%s/stored path refused, not replaced", b.constData())
            << backend << "../a5.fr3" << "a4.fr3" << "a4.fr3" << "ReportFormatUnsafe";
        QTest::addRow("%s/stored missing, not replaced", b.constData())
            << backend << "b5.fr3" << "a4.fr3" << "a4.fr3" << "ReportFormatMissing";
    }
}

// The record's stored format wins over the station's choice, which wins over the
// default; a stored name that is no format of the station is an error, never quietly
// another format.
void tst_ReportDocument::formatOfTheReport()
{
    QFETCH(QString, stored);
    QFETCH(QString, chosen);
    QFETCH(QString, defaultFormat);
    QFETCH(QString, expected);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    FormatStation station;
    const Status made = station.make(defaultFormat);
    // The ternary builds the log text only when make() failed.
    QVERIFY2(made.ok(), made.ok() ? "" : qPrintable(made.error().logText()));
    const Result<qlonglong> id = insertRecord(fixture.connection(), stored);
    QVERIFY2(id.ok(), id.ok() ? "" : qPrintable(id.error().logText()));

    ReportDocumentBuilder builder(fixture.connection(), station.folder.path(), &station.settings);
    ReportDocumentBuilder::Request request;
    request.examination.id = id.value();
    request.examination.csid = QStringLiteral("CS0001");
    request.chosenFormat = chosen;
    const Result<std::shared_ptr<ReportDocument>> document = builder.prepare(request);
    // expected is either a file name or an error code name, and the .fr3 suffix tells which.
    if (expected.endsWith(QLatin1String(".fr3"))) {
        QVERIFY2(document.ok(), document.ok() ? "" : qPrintable(document.error().logText()));
        QCOMPARE(document.value()->templateFile(), station.folder.filePath(QStringLiteral("reportformat/") + expected));
        // The filled template keeps the path of the format file it came from.
        QCOMPARE(document.value()->filledTemplate().fileName(), document.value()->templateFile());
    } else {
        QVERIFY(!document.ok());
        QCOMPARE(document.error().codeName(), expected);
    }
}

// The prepared document answers from the row it read: values, pages, pictures, export
// and printing go without another statement; a missing record is no document.
void tst_ReportDocument::documentHoldsRowAndPages()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    FormatStation station;
    QVERIFY(station.make(QString()).ok());
    const Result<qlonglong> id = insertRecord(db, QStringLiteral("a4.fr3"));
    QVERIFY(id.ok());

    ReportDocumentBuilder builder(db, station.folder.path(), &station.settings);
    ReportDocumentBuilder::Request request;
    // Only one record exists, so id + 1000 names no row and prepare() must fail with
    // ReportRecordMissing.
    request.examination.id = id.value() + 1000;
    QCOMPARE(builder.prepare(request).error().code, ErrorCode::ReportRecordMissing);

    QStringList seen;
    // The observer is attached after the failed prepare, so only the successful one is counted; it
    // records each statement's name.
    db.setStatementObserver([&seen](const QString &name, const QString &) { seen.append(name); });
    request.examination.id = id.value();
    request.examination.csid = QStringLiteral("CS0001");
    request.examination.reportTitle = QStringLiteral("超声检查报告单");
    const Result<std::shared_ptr<ReportDocument>> prepared = builder.prepare(request);
    QVERIFY2(prepared.ok(), prepared.ok() ? "" : qPrintable(prepared.error().logText()));
    // Exactly one statement: prepare() reads the whole row in a single query.
    QCOMPARE(seen.size(), 1);
    // From here on every call must leave seen empty, which the last line checks.
    seen.clear();

    ReportDocument &document = *prepared.value();
    QCOMPARE(document.id(), id.value());
    QCOMPARE(document.csid(), QStringLiteral("CS0001"));
    // Column names as either back end gives them.
    QCOMPARE(document.value(QStringLiteral("NAME")).toString(), QStringLiteral("张三丰"));
    // Mixed-case lookup of a column, like "NAME" above.
    QCOMPARE(document.value(QStringLiteral("YinYangXing")).toString(), QStringLiteral("阳性"));
    // An unknown column gives an invalid QVariant rather than an error.
    QVERIFY(!document.value(QStringLiteral("no_such_column")).isValid());
    QVERIFY(document.layoutStatus().ok());
    QVERIFY(document.pageCount() > 0);
    // The base name is the timestamp's digits as yyyyMMddhhmmss followed by the name, the same
    // form ReportFileExport::suggestedBaseName builds.
    QCOMPARE(document.exportBaseName(), QStringLiteral("20240305093122张三丰"));

    const Result<QImage> page = document.pageImage(0, 50.0);
    QVERIFY(page.ok());
    QVERIFY(!page.value().isNull());
    // Pages are zero-based, so pageCount() is one past the last page and must be refused.
    QVERIFY(!document.pageImage(document.pageCount(), 50.0).ok());
    QTemporaryDir out;
    // The extension of r.x is replaced, so exactly one file, r.pdf, is written.
    const Result<QStringList> written = document.exportTo(ReportFileExport::Kind::Pdf, out.filePath(QStringLiteral("r.x")));
    QVERIFY(written.ok());
    QCOMPARE(written.value(), QStringList{out.filePath(QStringLiteral("r.pdf"))});
    QVERIFY(QFileInfo(written.value().first()).size() > 0);
    // A PDF printer writes to a file, so printing is checked without a device.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(out.filePath(QStringLiteral("printed.pdf")));
    QVERIFY(document.print(printer).ok());
    QVERIFY(QFileInfo(out.filePath(QStringLiteral("printed.pdf"))).size() > 0);
    // setFontSize reports false for an object name the layout does not have.
    QVERIFY(!document.setFontSize(QStringLiteral("no such object"), 20));
    // Laying out again still succeeds, and the empty seen list shows none of these calls touched
    // the database.
    QVERIFY(document.layOut().ok());
    QVERIFY(seen.isEmpty());
}

QTEST_MAIN(tst_ReportDocument)
#include "tst_ReportDocument.moc"
