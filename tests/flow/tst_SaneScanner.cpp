/*
 * Drives SANE's "test" back end through SaneScanner, both through the blocking static scanPage and
 * through a SaneScanner object that scans on a worker and reports progress and the finished page
 * by signal. initTestCase must write the config folder and set SANE_CONFIG_DIR before any test
 * touches SANE. scanPage takes a device name, options, a cancel flag and an optional progress
 * callback. The last test files a scanned page through PaperFormStore as a JPEG and a ShenQingDan
 * row.
 */
#include "flow/PaperFormStore.h"
#include "flow/SaneScanner.h"

#include "app/SqlStatement.h"
#include "support/DatabaseFixture.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

// Registers Result<QImage> with Qt's meta-type system, which signal arguments queued across
// threads need.
Q_DECLARE_METATYPE(sd::Result<QImage>)

// SANE's "test" back end only: SANE_CONFIG_DIR names a folder whose dll.conf lists it
// (Debian ships it commented out), before SANE is first initialised.
class tst_SaneScanner : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void testDeviceIsListed();
    void pageOfEachMode_data();
    void pageOfEachMode();
    void resolutionIsKeptInTheDevicesRange_data();
    void resolutionIsKeptInTheDevicesRange();
    void unknownDevice();
    void cancelledScan();
    void scanOnTheWorkerReportsProgress();
    void scanIsFiledAsPaperForm_data() { DatabaseFixture::addBackendRows(); }
    void scanIsFiledAsPaperForm();

private:
    // Kept as a member so that the folder, and the SANE_CONFIG_DIR that points at it, outlive
    // every test.
    QTemporaryDir m_config;
};

void tst_SaneScanner::initTestCase()
{
    QVERIFY(m_config.isValid());
    QFile dll(QDir(m_config.path()).filePath(QStringLiteral("dll.conf")));
    QVERIFY(dll.open(QIODevice::WriteOnly));
    // dll.conf names only the "test" back end, so no real scanner is loaded.
    dll.write("test\n");
    dll.close();
    qputenv("SANE_CONFIG_DIR", m_config.path().toLocal8Bit());
}

void tst_SaneScanner::testDeviceIsListed()
{
    const Result<QList<ScannerDevice>> devices = SaneScanner::devices();
    QVERIFY2(devices.ok(), qPrintable(devices ? QString() : devices.error().logText()));
    QStringList names;
    for (const ScannerDevice &device : devices.value())
        names.append(device.name);
    // On failure, the message lists the device names that were found.
    QVERIFY2(names.contains(QStringLiteral("test:0")), qPrintable(names.join(QLatin1Char(','))));
    const Result<SaneScanner::Choices> choices = SaneScanner::choices(QStringLiteral("test:0"));
    QVERIFY(choices.ok());
    QVERIFY(choices.value().modes.contains(QStringLiteral("Color")));
    QVERIFY(!choices.value().resolutions.isEmpty());
}

void tst_SaneScanner::pageOfEachMode_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<int>("format");
    // Gray must give an 8-bit grayscale image and Color a 24-bit RGB image.
    QTest::newRow("gray") << QStringLiteral("Gray") << int(QImage::Format_Grayscale8);
    QTest::newRow("colour") << QStringLiteral("Color") << int(QImage::Format_RGB888);
}

void tst_SaneScanner::pageOfEachMode()
{
    QFETCH(QString, mode);
    QFETCH(int, format);
    // A flag left false lets the scan run to the end. cancelledScan covers a flag that is already
    // set.
    std::atomic_bool cancelled{false};
    QList<int> steps;
    const Result<QImage> page = SaneScanner::scanPage(QStringLiteral("test:0"), ScanOptions{mode, 50}, cancelled,
                                                      [&steps](int percent) { steps.append(percent); });
    QVERIFY2(page.ok(), qPrintable(page ? QString() : page.error().logText()));
    QCOMPARE(int(page.value().format()), format);
    // The test device's page at 50 dpi: a few hundred pixels each way.
    QVERIFY(page.value().width() > 50 && page.value().height() > 50);
    QVERIFY(!steps.isEmpty());
    QCOMPARE(steps.last(), 100);
    // The reported percentages never go down and end at 100.
    QVERIFY(std::is_sorted(steps.cbegin(), steps.cend()));
}

// A resolution the device does not offer is its nearest one: the test device's range is
// 1..1200 dpi, and its page 80 x 100 mm.
void tst_SaneScanner::resolutionIsKeptInTheDevicesRange_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("width");
    QTest::newRow("forms' resolution") << int(ScanOptions::formResolution) << 472;
    // Asking for 5000 dpi is clamped to the device's maximum of 1200, and 80 mm × 1200 / 25.4 ≈
    // 3779 pixels. The row above expects 80 mm at the form resolution.
    QTest::newRow("above the range") << 5000 << 3779;
}

void tst_SaneScanner::resolutionIsKeptInTheDevicesRange()
{
    QFETCH(int, asked);
    QFETCH(int, width);
    std::atomic_bool cancelled{false};
    const Result<QImage> page = SaneScanner::scanPage(QStringLiteral("test:0"), ScanOptions{QStringLiteral("Gray"), asked}, cancelled);
    QVERIFY2(page.ok(), qPrintable(page ? QString() : page.error().logText()));
    // Two pixels of slack allow for the device's rounding of the page size.
    QVERIFY2(qAbs(page.value().width() - width) <= 2, qPrintable(QString::number(page.value().width())));
}

void tst_SaneScanner::unknownDevice()
{
    std::atomic_bool cancelled{false};
    // An unknown name may fail as missing or as a general scanner failure, depending on how SANE
    // reports it. An empty name is always ScannerMissing.
    const Result<QImage> page = SaneScanner::scanPage(QStringLiteral("nosuch:0"), {}, cancelled);
    QVERIFY(!page.ok());
    QVERIFY(page.error().code == ErrorCode::ScannerMissing || page.error().code == ErrorCode::ScannerFailed);
    const Result<QImage> none = SaneScanner::scanPage(QString(), {}, cancelled);
    QCOMPARE(none.error().code, ErrorCode::ScannerMissing);
}

void tst_SaneScanner::cancelledScan()
{
    // A flag set before the scan starts yields Cancelled instead of a page.
    std::atomic_bool cancelled{true};
    const Result<QImage> page = SaneScanner::scanPage(QStringLiteral("test:0"), {}, cancelled);
    QVERIFY(!page.ok());
    QCOMPARE(page.error().code, ErrorCode::Cancelled);
}

void tst_SaneScanner::scanOnTheWorkerReportsProgress()
{
    SaneScanner scanner;
    QSignalSpy progress(&scanner, &SaneScanner::progress);
    std::optional<Result<QImage>> result;
    connect(&scanner, &SaneScanner::finished, this, [&result](const Result<QImage> &page) { result = page; });
    // scan returns true when a scan starts. A second call while one is running is refused, because
    // only one scan runs at a time.
    QVERIFY(scanner.scan(QStringLiteral("test:0"), ScanOptions{QStringLiteral("Color"), 50}));
    QVERIFY(!scanner.scan(QStringLiteral("test:0"))); // one at a time
    // Spins the event loop for up to 30 seconds until finished has delivered the page to the
    // lambda.
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 30000);
    QVERIFY2(result->ok(), qPrintable(result->ok() ? QString() : result->error().logText()));
    QVERIFY(!result->value().isNull());
    QVERIFY(!progress.isEmpty());
    // The last progress signal's first argument is 100.
    QCOMPARE(progress.last().first().toInt(), 100);
    QVERIFY(!scanner.busy());
    // stop on an idle scanner, called twice, must do no harm.
    scanner.stop();
    scanner.stop();
}

// A scan from the test device becomes a JPEG under the form folder and a ShenQingDan row
// the examination points to.
void tst_SaneScanner::scanIsFiledAsPaperForm()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // The patient row US1 must exist so that record can point it at the new form.
    SqlStatement insert(db, QStringLiteral("record"), QStringLiteral("INSERT INTO patient (csid, name) VALUES ('US1', '张三')"));
    QVERIFY(insert.exec().ok());
    std::atomic_bool cancelled{false};
    const Result<QImage> page = SaneScanner::scanPage(QStringLiteral("test:0"), ScanOptions{QStringLiteral("Color"), 50}, cancelled);
    QVERIFY(page.ok());
    const QString root = QDir(fixture.folder()).filePath(QStringLiteral("sqd"));
    PaperFormStore store(db, RootMap());
    // newFile places the file under the root by date, here root/2024/03/05/.
    const PaperFormFile file = store.newFile(root, QDate(2024, 3, 5)).value();
    QVERIFY(PaperFormStore::writeJpeg(page.value(), file.localPath).ok());
    // record adds the ShenQingDan row and sets the patient's sqdTag to its sqdid, which the join
    // below follows.
    QVERIFY(store.record(file, QStringLiteral("US1")).ok());
    QVERIFY(file.localPath.startsWith(QDir(root).filePath(QStringLiteral("2024/03/05/"))));
    QVERIFY(PaperFormStore::checkJpeg(file.localPath).ok());
    SqlStatement row(db, QStringLiteral("row"),
                     QStringLiteral("SELECT s.sqdFileName FROM ShenQingDan s JOIN patient p ON p.sqdTag = s.sqdid WHERE p.csid = 'US1'"));
    QVERIFY(row.exec().ok());
    QVERIFY(row.next());
    // The row keeps the stored name, which may differ from the local path.
    QCOMPARE(row.text(QStringLiteral("sqdFileName")), file.storedName);
}

QTEST_GUILESS_MAIN(tst_SaneScanner)
#include "tst_SaneScanner.moc"
