/*
 * Tests SpreadsheetExport: the row limits of .xls and .xlsx, choosing the format from a file name,
 * writing a large sheet, stopping at the .xls limit, failing when the office program is missing,
 * and cancelling through the progress callback. Sheet generates the data, and the written files
 * are read back by outside tools. Python's openpyxl reads the .xlsx files, and LibreOffice
 * converts the .xls files to CSV. Those programs must be installed for the write tests to pass.
 */
#include "records/SpreadsheetExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace sd;

namespace {

// rows × three columns: a running number, a text, and a cell left empty on odd rows.
class Sheet : public SpreadsheetSource
{
public:
    // Row r holds r + 1, "病人" followed by r + 1, and "12.5" on even rows with a null value on odd
    // rows.
    explicit Sheet(int rows) : m_rows(rows) {}
    int columnCount() const override { return 3; }
    QString title(int column) const override
    {
        static const QStringList titles{QStringLiteral("序号"), QStringLiteral("姓名"), QStringLiteral("费用")};
        // column must be 0, 1 or 2, matching columnCount.
        return titles.at(column);
    }
    int rowCount() const override { return m_rows; }
    QVariant value(int row, int column) const override
    {
        if (column == 0)
            return row + 1;
        if (column == 1)
            return QStringLiteral("病人%1").arg(row + 1);
        // Row 0 gives "12.5" and row 1 gives a null QVariant, which is why the second data row
        // reads back as "2,病人2," with an empty last field.
        return row % 2 ? QVariant() : QVariant(QStringLiteral("12.5"));
    }

private:
    int m_rows;
};

// The system's Python with openpyxl (a user's own Python may lack it).
QString python()
{
    // /usr/bin/python3 is used when it exists; otherwise python3 is found through PATH.
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3");
}

// "rows|first row|second row|third row" of the first sheet of an .xlsx.
QString readXlsx(const QString &path)
{
    QProcess process;
    // The script prints the row count and the first three rows with None as empty. For 70000 data
    // rows plus the title row that is "70001|序号,姓名,费用|1,病人1,12.5|2,病人2,". If Python or openpyxl is
    // missing, the output is empty and the comparison fails.
    process.start(python(), {QStringLiteral("-c"),
                             QStringLiteral("import sys, openpyxl\n"
                                            "ws = openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0]\n"
                                            "rows = list(ws.iter_rows(values_only=True))\n"
                                            "fmt = lambda r: ','.join('' if v is None else str(v) for v in r)\n"
                                            "print('%d|%s|%s|%s' % (len(rows), fmt(rows[0]), fmt(rows[1]), fmt(rows[2])))\n"),
                             path});
    process.waitForFinished(120000);
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// The first sheet of an .xls as CSV lines, converted back by LibreOffice.
QStringList readXls(const QString &path, const QString &folder)
{
    QProcess process;
    // -env:UserInstallation points LibreOffice at a profile inside the temporary folder, given as
    // a file URL, so the conversion runs with its own profile.
    const QString profile = QUrl::fromLocalFile(folder + QStringLiteral("/profile")).toString();
    process.start(SpreadsheetExport::officeProgram(),
                  {QStringLiteral("-env:UserInstallation=") + profile, QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                   QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"), QStringLiteral("--outdir"), folder + QStringLiteral("/csv"), path});
    process.waitForFinished(300000);
    QFile csv(folder + QStringLiteral("/csv/") + QFileInfo(path).completeBaseName() + QStringLiteral(".csv"));
    // A conversion that produced nothing gives an empty list, which then fails the line-count
    // check.
    if (!csv.open(QIODevice::ReadOnly))
        return {};
    // SkipEmptyParts drops the empty piece after the final newline, so the list holds one entry
    // per sheet row.
    return QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

class tst_SpreadsheetExport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void limits_data();
    void limits();
    void formatOfName_data();
    void formatOfName();
    void xlsxWritesEveryRow();
    void xlsStopsAtItsLimit();
    void xlsWithoutOfficeFails();
    void cancelledLeavesNoFile();
};

void tst_SpreadsheetExport::limits_data()
{
    QTest::addColumn<int>("rows");
    QTest::addColumn<bool>("xls");
    QTest::addColumn<int>("written");
    QTest::addColumn<bool>("exceeds");
    // .xls holds 65535 data rows: 65535 rows fit exactly, while 65536 or 70000 rows are reported
    // as exceeding and only 65535 are written.
    QTest::newRow("xls at its limit") << 65535 << true << 65535 << false;
    QTest::newRow("xls one over") << 65536 << true << 65535 << true;
    QTest::newRow("xls far over") << 70000 << true << 65535 << true;
    // 70000 rows are beyond .xls but within .xlsx, so all are written without exceeding.
    QTest::newRow("xlsx far over xls") << 70000 << false << 70000 << false;
    // .xlsx holds 1048575 data rows, so 1048576 rows exceed the format and one row is dropped.
    QTest::newRow("xlsx over its own") << 1048576 << false << 1048575 << true;
    // Zero rows write nothing and do not count as exceeding.
    QTest::newRow("none") << 0 << true << 0 << false;
}

void tst_SpreadsheetExport::limits()
{
    QFETCH(int, rows);
    QFETCH(bool, xls);
    QFETCH(int, written);
    QFETCH(bool, exceeds);
    const auto format = xls ? SpreadsheetExport::Format::Xls : SpreadsheetExport::Format::Xlsx;
    QCOMPARE(SpreadsheetExport::rowsWritten(rows, format), written);
    QCOMPARE(SpreadsheetExport::exceedsFormat(rows, format), exceeds);
}

void tst_SpreadsheetExport::formatOfName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("xls");
    QTest::newRow("xls") << QStringLiteral("a.xls") << true;
    QTest::newRow("XLS") << QStringLiteral("a.XLS") << true;
    QTest::newRow("xlsx") << QStringLiteral("a.xlsx") << false;
    // "a.XLS" counts as .xls, but "a.xls/b" does not: only the last path part's suffix decides.
    QTest::newRow("xls in folder name") << QStringLiteral("a.xls/b") << false;
}

void tst_SpreadsheetExport::formatOfName()
{
    QFETCH(QString, name);
    QFETCH(bool, xls);
    QCOMPARE(SpreadsheetExport::formatOf(name) == SpreadsheetExport::Format::Xls, xls);
}

void tst_SpreadsheetExport::xlsxWritesEveryRow()
{
    QVERIFY(SpreadsheetExport::available());
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("结果.xlsx"));
    int lastProgress = 0;
    SpreadsheetExport::Options options;
    // The callback keeps the last done value and returns true (keep going) only while total is
    // 70000. Returning false cancels, as cancelledLeavesNoFile uses.
    options.progress = [&](int done, int total) {
        lastProgress = done;
        return total == 70000;
    };
    QVERIFY(SpreadsheetExport::write(Sheet(70000), path, options).ok());
    // The final callback must report every row, done = 70000.
    QCOMPARE(lastProgress, 70000);
    QCOMPARE(readXlsx(path), QStringLiteral("70001|序号,姓名,费用|1,病人1,12.5|2,病人2,"));
}

void tst_SpreadsheetExport::xlsStopsAtItsLimit()
{
    QVERIFY2(SpreadsheetExport::canWriteXls(), "LibreOffice (libreoffice-calc-nogui) is needed for .xls");
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("result.xls"));
    // An existing file holding "old" is put at the target path first. The read-back below only
    // succeeds if the export replaced it with a real workbook.
    QFile old(path);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QVERIFY(SpreadsheetExport::write(Sheet(70000), path).ok());
    const QStringList lines = readXls(path, folder.path());
    // One title line plus xlsDataRows data lines. The last line is row index 65534, which is even,
    // so its number is 65535 and its third cell is "12.5".
    QCOMPARE(lines.size(), 1 + SpreadsheetExport::xlsDataRows);
    QCOMPARE(lines.first().trimmed(), QStringLiteral("序号,姓名,费用"));
    QCOMPARE(lines.at(1).trimmed(), QStringLiteral("1,病人1,12.5"));
    QCOMPARE(lines.last().trimmed(), QStringLiteral("65535,病人65535,12.5"));
}

void tst_SpreadsheetExport::xlsWithoutOfficeFails()
{
    const QString program = SpreadsheetExport::officeProgram();
    // The office program is swapped for a missing path and restored before any check. A failing
    // check therefore cannot leave the bad path set for later tests.
    SpreadsheetExport::setOfficeProgram(QStringLiteral("/no/such/soffice"));
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("result.xls"));
    const Status written = SpreadsheetExport::write(Sheet(3), path);
    SpreadsheetExport::setOfficeProgram(program);
    QVERIFY(!written.ok());
    QCOMPARE(written.error().userText(), QStringLiteral("无法调用Excel！"));
    // The failed .xls write must leave no file behind.
    QVERIFY(!QFile::exists(path));
}

void tst_SpreadsheetExport::cancelledLeavesNoFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("result.xlsx"));
    SpreadsheetExport::Options options;
    // Progress returns false once done reaches 10, so the write stops with Cancelled and the
    // partly written file must be gone.
    options.progress = [](int done, int) { return done < 10; };
    const Status written = SpreadsheetExport::write(Sheet(100), path, options);
    QVERIFY(!written.ok());
    QCOMPARE(written.error().code, ErrorCode::Cancelled);
    QVERIFY(!QFile::exists(path));
}

QTEST_GUILESS_MAIN(tst_SpreadsheetExport)
#include "tst_SpreadsheetExport.moc"
