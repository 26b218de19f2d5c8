/*
 * Tests PaperFormStore, which keeps scanned form pictures as JPEG files and links them to
 * examinations in the database. Local helpers run SQL with bound values, read one trimmed column,
 * count rows, and seed patient and setting rows. The main flow is newFile to get a day-folder path
 * and a stored name, then writeJpeg, then record to add a ShenQingDan row and point the patient's
 * sqdTag at it. scannedForm follows that tag back to a file on disk. Other cases cover refused
 * records, broken or out-of-folder stored names, copyScanned into a separate folder, and a day
 * folder that cannot be made.
 */
#include "flow/PaperFormStore.h"

#include "app/SqlStatement.h"
#include "support/DatabaseFixture.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Binds each name/value pair, then runs the statement. The returned Status tests as a bool, so
// QVERIFY can take it directly.
Status exec(DbConnection &connection, const QString &sql, const QList<QPair<QString, QVariant>> &values = {})
{
    SqlStatement statement(connection, QStringLiteral("test"), sql);
    for (const auto &[name, value] : values)
        statement.bind(name, value);
    return statement.exec();
}

// Returns "<no row>" when the query fails or finds nothing, and "<null>" for a NULL column.
// Otherwise it returns the column text with blanks trimmed, so expected values need no padding.
QString text(DbConnection &db, const QString &sql, const QString &column, const QList<QPair<QString, QVariant>> &values = {})
{
    SqlStatement select(db, QStringLiteral("text"), sql);
    for (const auto &[name, value] : values)
        select.bind(name, value);
    if (!select.exec() || !select.next())
        return QStringLiteral("<no row>");
    return select.isNull(column) ? QStringLiteral("<null>") : select.text(column).trimmed();
}

// -1 marks a failed query, distinct from an empty table's 0.
int count(DbConnection &db, const QString &table)
{
    // The table name is formatted into the text because identifiers cannot be bound.
    SqlStatement select(db, QStringLiteral("count"), QStringLiteral("SELECT count(*) AS n FROM %1").arg(table));
    if (!select.exec() || !select.next())
        return -1;
    return select.integer(QStringLiteral("n"));
}

// A failing QVERIFY inside a void helper returns only from the helper; the calling test carries
// on.
void addRecord(DbConnection &db, const QString &csid)
{
    QVERIFY(exec(db, QStringLiteral("INSERT INTO patient (csid, name) VALUES (:c, '张三')"), {{"c", csid}}));
}

// Stores root as the '申请单路径' row of ExFieldItemLst.
void setFormRoot(DbConnection &db, const QString &root)
{
    QVERIFY(exec(db, QStringLiteral("INSERT INTO ExFieldItemLst (ExFieldName, ExFieldItemValues) VALUES ('申请单路径', :r)"),
                 {{"r", root}}));
}

// A 64×80 page of one colour; its size is checked again after writing.
QImage page()
{
    QImage image(64, 80, QImage::Format_RGB888);
    image.fill(QColor(200, 210, 220));
    return image;
}

// The day used throughout, so files go under 2024/03/05.
const QDate day(2024, 3, 5);

} // namespace

class tst_PaperFormStore : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // addBackendRows adds one row per database backend; the other _data slots add that backend
    // column themselves.
    void scansAreFiledUnderTheDay_data() { DatabaseFixture::addBackendRows(); }
    void scansAreFiledUnderTheDay();
    void recordRefuses_data();
    void recordRefuses();
    void scannedFormOpensOnlyAnExistingJpeg_data();
    void scannedFormOpensOnlyAnExistingJpeg();
    void copiedForm_data();
    void copiedForm();
    void folderThatCannotBeMade();
};

// Two scans of one examination: two JPEG files under root\yyyy\MM\dd, two ShenQingDan rows
// with the stored Windows name, and sqdTag points to the second, which v_ScanSQD finds.
void tst_PaperFormStore::scansAreFiledUnderTheDay()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    const QString root = QDir(fixture.folder()).filePath(QStringLiteral("sqd"));
    addRecord(db, QStringLiteral("US1"));
    setFormRoot(db, root);
    PaperFormStore store(db, RootMap());

    QStringList files;
    PaperFormFile last;
    // Two scans on the same day must get different files; the loop keeps the last one for the
    // sqdTag checks.
    for (int scan = 0; scan < 2; ++scan) {
        const Result<PaperFormFile> file = store.newFile(root, day);
        QVERIFY2(file.ok(), qPrintable(file ? QString() : file.error().logText()));
        // The local folder is root/2024/03/05, while storedName uses backslashes with a leading
        // one, as in "\2024\03\05\{…}.jpg".
        QCOMPARE(QFileInfo(file.value().localPath).absolutePath(), QDir(root).filePath(QStringLiteral("2024/03/05")));
        QVERIFY(file.value().storedName.startsWith(QStringLiteral("\\2024\\03\\05\\{")));
        QVERIFY(file.value().storedName.endsWith(QStringLiteral("}.jpg")));
        QVERIFY(PaperFormStore::writeJpeg(page(), file.value().localPath).ok());
        const Status recorded = store.record(file.value(), QStringLiteral("US1"));
        QVERIFY2(recorded.ok(), qPrintable(recorded ? QString() : recorded.error().logText()));
        files.append(file.value().localPath);
        last = file.value();
    }
    QVERIFY(files.at(0) != files.at(1));
    QCOMPARE(count(db, QStringLiteral("ShenQingDan")), 2);
    // After two records, sqdTag must name the second file's sqdid: each record moves the tag.
    QCOMPARE(text(db, QStringLiteral("SELECT sqdTag FROM patient WHERE csid = 'US1'"), QStringLiteral("sqdTag")), last.sqdid);
    QCOMPARE(text(db, QStringLiteral("SELECT sqdFileName FROM ShenQingDan WHERE sqdid = :id"), QStringLiteral("sqdFileName"),
                  {{"id", last.sqdid}}),
             last.storedName);
    QImage written(files.at(1));
    QCOMPARE(written.size(), QSize(64, 80));

    const Result<std::optional<QString>> shown = store.scannedForm(QStringLiteral("US1"));
    QVERIFY2(shown.ok(), qPrintable(shown ? QString() : shown.error().logText()));
    QVERIFY(shown.value().has_value());
    // Comparing canonical paths evens out separator and relative-part differences between the
    // returned path and the written one.
    QCOMPARE(QFileInfo(*shown.value()).canonicalFilePath(), QFileInfo(files.at(1)).canonicalFilePath());
    // An unknown examination number gives an ok result holding no path, not an error.
    QVERIFY(!store.scannedForm(QStringLiteral("US2")).value().has_value());
}

void tst_PaperFormStore::recordRefuses_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("csid");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("code");
    // Each case is added once per backend, named "<backend>/<case>".
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/no such examination", qPrintable(backend)) << backend << QStringLiteral("US9") << QByteArray()
                                                                     << int(ErrorCode::DbNotFound);
        // The file exists but holds plain text, so the JPEG check refuses it.
        QTest::addRow("%s/not a JPEG", qPrintable(backend)) << backend << QStringLiteral("US1") << QByteArray("not a picture")
                                                            << int(ErrorCode::JpegDecodeFailed);
    }
}

// Nothing is recorded for a number without a record or a file that is no JPEG.
void tst_PaperFormStore::recordRefuses()
{
    QFETCH(QString, csid);
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    addRecord(db, QStringLiteral("US1"));
    PaperFormStore store(db, RootMap());
    // The root is passed in directly; this test stores no form-root setting.
    const PaperFormFile file = store.newFile(QDir(fixture.folder()).filePath(QStringLiteral("sqd")), day).value();
    // An empty content column means a valid JPEG is written, so in that row the only fault is the
    // unknown number US9.
    if (content.isEmpty()) {
        QVERIFY(PaperFormStore::writeJpeg(page(), file.localPath).ok());
    } else {
        QFile raw(file.localPath);
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.write(content);
    }
    const Status recorded = store.record(file, csid);
    QVERIFY(!recorded.ok());
    QCOMPARE(int(recorded.error().code), code);
    // Both refusals must leave no ShenQingDan row and US1's sqdTag NULL.
    QCOMPARE(count(db, QStringLiteral("ShenQingDan")), 0);
    QCOMPARE(text(db, QStringLiteral("SELECT sqdTag FROM patient WHERE csid = 'US1'"), QStringLiteral("sqdTag")),
             QStringLiteral("<null>"));
}

void tst_PaperFormStore::scannedFormOpensOnlyAnExistingJpeg_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("storedName");
    QTest::addColumn<QByteArray>("content"); // written at root + storedName when not empty
    QTest::addColumn<int>("code");
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/missing file", qPrintable(backend)) << backend << QStringLiteral("\\2024\\03\\05\\a.jpg") << QByteArray()
                                                              << int(ErrorCode::FileNotFound);
        QTest::addRow("%s/not a JPEG", qPrintable(backend)) << backend << QStringLiteral("\\2024\\03\\05\\b.jpg")
                                                            << QByteArray("#!/bin/sh\n") << int(ErrorCode::JpegDecodeFailed);
        // The stored name climbs two levels above root, which the store must refuse as UnsafePath.
        QTest::addRow("%s/out of the folder", qPrintable(backend)) << backend << QStringLiteral("\\..\\..\\etc\\passwd")
                                                                   << QByteArray() << int(ErrorCode::UnsafePath);
    }
}

void tst_PaperFormStore::scannedFormOpensOnlyAnExistingJpeg()
{
    QFETCH(QString, storedName);
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    const QString root = QDir(fixture.folder()).filePath(QStringLiteral("sqd"));
    addRecord(db, QStringLiteral("US1"));
    setFormRoot(db, root);
    // The tag and the ShenQingDan row are written directly, so scannedForm meets whatever stored
    // name the row gives.
    QVERIFY(exec(db, QStringLiteral("UPDATE patient SET sqdTag = 'T1' WHERE csid = 'US1'")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO ShenQingDan (sqdid, sqdFileName) VALUES ('T1', :n)"), {{"n", storedName}}));
    if (!content.isEmpty()) {
        // Backslashes become slashes to build the local path: "\2024\03\05\b.jpg" gives root +
        // "/2024/03/05/b.jpg".
        const QString path = root + QString(storedName).replace(QLatin1Char('\\'), QLatin1Char('/'));
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile raw(path);
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.write(content);
    }
    PaperFormStore store(db, RootMap());
    const Result<std::optional<QString>> shown = store.scannedForm(QStringLiteral("US1"));
    QVERIFY(!shown.ok());
    QCOMPARE(int(shown.error().code), code);
}

void tst_PaperFormStore::copiedForm_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("source");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("scanned");
    QTest::addColumn<QString>("subPath");
    QTest::addColumn<QString>("image");
    for (const QString &backend : DatabaseFixture::backends()) {
        // On success SQDScaned is "1", SQDSubPath is the day with backslashes, and SQDImg is
        // "<number>_sqd.jpg".
        QTest::addRow("%s/copied", qPrintable(backend)) << backend << true << true << int(CopiedForm::Copied) << "1"
                                                        << "2024\\03\\05" << "US1_sqd.jpg";
        QTest::addRow("%s/no file: nothing changes", qPrintable(backend))
            << backend << true << false << int(CopiedForm::NoSource) << "<null>" << "<null>" << "<null>";
        // Without a vSqdPath row there is no target root, so nothing is copied.
        QTest::addRow("%s/no folder: nothing happens", qPrintable(backend))
            << backend << false << true << int(CopiedForm::NoFolder) << "<null>" << "<null>" << "<null>";
    }
}

// The file a scanning program leaves becomes "<number>_sqd.jpg" in the day folder under
// vSqdPath; the source goes only once it is copied and recorded.
void tst_PaperFormStore::copiedForm()
{
    QFETCH(bool, folder);
    QFETCH(bool, source);
    QFETCH(int, kind);
    QFETCH(QString, scanned);
    QFETCH(QString, subPath);
    QFETCH(QString, image);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    addRecord(db, QStringLiteral("US1"));
    const QString root = QDir(fixture.folder()).filePath(QStringLiteral("copied"));
    // The vSqdPath row supplies the root that the copy goes under.
    if (folder)
        QVERIFY(exec(db, QStringLiteral("INSERT INTO vSqdPath (tValue) VALUES (:r)"), {{"r", root}}));
    const QString local = QDir(fixture.folder()).filePath(QStringLiteral("scan.jpg"));
    if (source)
        QVERIFY(PaperFormStore::writeJpeg(page(), local).ok());
    PaperFormStore store(db, RootMap());
    // isScanned must start false, so the later true comes from copyScanned.
    QVERIFY(!store.isScanned(QStringLiteral("US1")).value());
    const Result<CopiedForm> copied = store.copyScanned(QStringLiteral("US1"), local, day);
    // The result is ok in all three rows; NoSource and NoFolder are kinds of result, not errors.
    QVERIFY2(copied.ok(), qPrintable(copied ? QString() : copied.error().logText()));
    QCOMPARE(int(copied.value().kind), kind);
    const QString row = QStringLiteral("SELECT SQDScaned, SQDSubPath, SQDImg FROM patient WHERE csid = 'US1'");
    QCOMPARE(text(db, row, QStringLiteral("SQDScaned")), scanned);
    QCOMPARE(text(db, row, QStringLiteral("SQDSubPath")), subPath);
    QCOMPARE(text(db, row, QStringLiteral("SQDImg")), image);
    const QString target = QDir(root).filePath(QStringLiteral("2024/03/05/US1_sqd.jpg"));
    QCOMPARE(QFileInfo::exists(target), kind == CopiedForm::Copied);
    // The source stays unless the copy succeeded; in the no-source row it never existed.
    QCOMPARE(QFileInfo::exists(local), source && kind != CopiedForm::Copied);
    QCOMPARE(store.isScanned(QStringLiteral("US1")).value(), kind == CopiedForm::Copied);
    if (kind == CopiedForm::Copied) {
        // markNotScanned must clear what isScanned reads.
        QVERIFY(store.markNotScanned(QStringLiteral("US1")).ok());
        QVERIFY(!store.isScanned(QStringLiteral("US1")).value());
    }
}

// The folder's failure names the folder (the message shows it).
void tst_PaperFormStore::folderThatCannotBeMade()
{
    QTemporaryDir temp;
    // A plain file standing where the root folder should be makes the day folder impossible to
    // create.
    QFile blocker(QDir(temp.path()).filePath(QStringLiteral("file")));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    DatabaseFixture fixture;
    // Opens SQLite directly, since this case only needs a connection and has no backend rows.
    QVERIFY(fixture.open(QStringLiteral("sqlite"), true).ok());
    PaperFormStore store(fixture.connection(), RootMap());
    const Result<QString> folder = store.dayFolder(blocker.fileName(), day);
    QVERIFY(!folder.ok());
    QCOMPARE(folder.error().code, ErrorCode::FileWriteFailed);
    // The error detail must name the day folder, checked through its "2024" part.
    QVERIFY(folder.error().detail.contains(QStringLiteral("2024")));
}

QTEST_GUILESS_MAIN(tst_PaperFormStore)
#include "tst_PaperFormStore.moc"
