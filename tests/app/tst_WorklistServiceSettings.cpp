/*
 * Tests how WorklistServiceSettings reads and writes the worklist service's ini file inside a
 * station folder, using a QTemporaryDir as that folder. The tests cover the defaults when the file
 * is missing, parsing of keys, section names and separators, and the fallback for a bad port. They
 * also check that saving rewrites only its own keys and keeps other lines, and that invalid values
 * are refused before any file is written. The last test checks that a folder prepared by
 * Station::initFolder yields settings whose link file is the station's own.
 */
#include "app/Station.h"
#include "app/WorklistServiceSettings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

namespace {

// The settings file lives in a subfolder, so the parent folders are created first. The function
// returns true only when every byte was written.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The worklist service's "DcmTool/MWL_US.ini" as the settings window and the service read it.
class tst_WorklistServiceSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reads_data();
    void reads();
    void savesAndKeepsOtherLines();
    void refuses_data();
    void refuses();
    void newStationPointsAtItsDatabase();
};

void tst_WorklistServiceSettings::reads_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<QString>("localAe");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("link"); // relative to the station folder
    // The defaults are AE, port 1000 and DcmTool/Connect_Local.udl.
    QTest::newRow("no file: the defaults") << QByteArray() << QStringLiteral("AE") << 1000
                                           << QStringLiteral("DcmTool/Connect_Local.udl");
    QTest::newRow("all keys, relative link") << QByteArray("[MWL_US]\r\nLocalAE=SONO\r\nPort=11112\r\nUDL_Path=sonodesk.udl\r\n")
                                             << QStringLiteral("SONO") << 11112 << QStringLiteral("sonodesk.udl");
    // The lower-case section name is still read, and the backslash in the path comes back as a
    // forward slash.
    QTest::newRow("Windows separators") << QByteArray("[mwl_us]\r\nUDL_Path=DcmTool\\other.udl\r\n") << QStringLiteral("AE")
                                        << 1000 << QStringLiteral("DcmTool/other.udl");
    // Plain LF line endings are read as well, and a port that is not a number falls back to 1000.
    QTest::newRow("port not a number: the default") << QByteArray("[MWL_US]\nPort=abc\n") << QStringLiteral("AE") << 1000
                                                    << QStringLiteral("DcmTool/Connect_Local.udl");
}

void tst_WorklistServiceSettings::reads()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, localAe);
    QFETCH(int, port);
    QFETCH(QString, link);
    QTemporaryDir station;
    if (!file.isEmpty())
        QVERIFY(writeFile(WorklistServiceSettings::filePath(station.path()), file));
    const Result<WorklistServiceSettings> read = WorklistServiceSettings::load(station.path());
    QVERIFY(read.ok());
    QCOMPARE(read.value().localAe, localAe);
    QCOMPARE(read.value().port, port);
    // linkFile resolves udlPath against the station folder.
    QCOMPARE(read.value().linkFile(station.path()), QDir(station.path()).filePath(link));
}

void tst_WorklistServiceSettings::savesAndKeepsOtherLines()
{
    QTemporaryDir station;
    const QString path = WorklistServiceSettings::filePath(station.path());
    // The comment line and the unknown key LogLevel must survive the save, while LocalAE=OLD is
    // replaced.
    QVERIFY(writeFile(path, "; the machines of the second floor\r\n[MWL_US]\r\nLocalAE=OLD\r\nLogLevel=2\r\n"));
    WorklistServiceSettings settings;
    settings.localAe = QStringLiteral("SONOMWL");
    settings.port = 11113;
    settings.udlPath = QStringLiteral("sonodesk.udl");
    QVERIFY(settings.save(station.path()).ok());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.contains("; the machines of the second floor"));
    QVERIFY(bytes.contains("LogLevel=2"));
    // Loading the file again proves that the saved values round-trip.
    const WorklistServiceSettings read = WorklistServiceSettings::load(station.path()).value();
    QCOMPARE(read.localAe, QStringLiteral("SONOMWL"));
    QCOMPARE(read.port, 11113);
    QCOMPARE(read.udlPath, QStringLiteral("sonodesk.udl"));
}

void tst_WorklistServiceSettings::refuses_data()
{
    QTest::addColumn<QString>("localAe");
    QTest::addColumn<int>("port");
    QTest::newRow("port 0") << QStringLiteral("AE") << 0;
    QTest::newRow("port above 65535") << QStringLiteral("AE") << 70000;
    QTest::newRow("empty AE title") << QStringLiteral("  ") << 11112;
    // This is one character more than the 16 a DICOM AE title allows.
    QTest::newRow("AE title of 17 characters") << QString(17, QLatin1Char('A')) << 11112;
    QTest::newRow("AE title with a backslash") << QStringLiteral("A\\B") << 11112;
    QTest::newRow("AE title in Chinese") << QStringLiteral("超声") << 11112;
}

void tst_WorklistServiceSettings::refuses()
{
    QFETCH(QString, localAe);
    QFETCH(int, port);
    QTemporaryDir station;
    WorklistServiceSettings settings;
    settings.localAe = localAe;
    settings.port = port;
    QCOMPARE(settings.save(station.path()).error().code, ErrorCode::InvalidArgument);
    // A refused save must not create the file.
    QVERIFY(!QFileInfo::exists(WorklistServiceSettings::filePath(station.path())));
}

void tst_WorklistServiceSettings::newStationPointsAtItsDatabase()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("station"));
    // initFolder prepares the folder, so load must find a settings file there.
    QVERIFY(Station::initFolder(folder).ok());
    const WorklistServiceSettings read = WorklistServiceSettings::load(folder).value();
    QCOMPARE(read.port, WorklistServiceSettings::defaultPort);
    QCOMPARE(read.localAe, QStringLiteral("AE"));
    // The same link file as the station's own.
    Station station;
    QVERIFY(station.open(folder).ok());
    // Both paths must name the same link file.
    QCOMPARE(read.linkFile(folder), station.mainLinkFile());
}

QTEST_GUILESS_MAIN(tst_WorklistServiceSettings)
#include "tst_WorklistServiceSettings.moc"
