/*
 * Checks Station's folder setup and opening. initFolder writes a station folder's template files
 * and reports what it created, and a second call writes nothing. open loads config.xml into
 * settings() and starts a log under cslog. It fails without touching the disk when the folder or
 * file is missing or the file's root element is not config.
 */
#include "app/Station.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

namespace {

// Relative name -> content hash of every file under folder.
QMap<QString, QByteArray> snapshot(const QString &folder)
{
    // Keys keep the leading "/" left after the folder prefix is cut off. Files that cannot be
    // opened are left out, and hidden files and subfolders are included.
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString name = it.next();
        QFile file(name);
        if (file.open(QIODevice::ReadOnly))
            files.insert(name.mid(folder.size()), QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha1));
    }
    return files;
}

} // namespace

class tst_Station : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTwiceKeepsFolder();
    void openReadsSettingsAndLogs();
    void openMissingConfig();
    void openRefusesAnotherRoot_data();
    void openRefusesAnotherRoot();
};

void tst_Station::initTwiceKeepsFolder()
{
    QTemporaryDir dir;
    QStringList created;
    // created gets paths relative to the folder, such as "backimage/boad.gif".
    QVERIFY(Station::initFolder(dir.path(), &created).ok());
    QVERIFY(created.contains("config.xml"));
    QVERIFY(created.contains("backimage/boad.gif"));
    QVERIFY(QFileInfo(dir.filePath("sql")).isDir());

    // A user's edit survives a second run, which writes nothing.
    QFile config(dir.filePath("config.xml"));
    QVERIFY(config.open(QIODevice::Append));
    config.write("<!-- edited -->\n");
    config.close();
    // The hashes of every file, taken before the second run, show that nothing was rewritten,
    // including the edited config.xml.
    const QMap<QString, QByteArray> before = snapshot(dir.path());
    created.clear();
    QVERIFY(Station::initFolder(dir.path(), &created).ok());
    QVERIFY(created.isEmpty());
    QCOMPARE(snapshot(dir.path()), before);
}

void tst_Station::openReadsSettingsAndLogs()
{
    QTemporaryDir dir;
    QVERIFY(Station::initFolder(dir.path()).ok());
    Station station;
    QVERIFY(station.open(dir.path()).ok());
    // Both values come from the template config.xml that initFolder wrote.
    QCOMPARE(station.settings().ReadString("/config/WorkRoom", "WorkRoomName", ""), QString("超声一室"));
    QCOMPARE(station.settings().ReadString("/config/Workroom", "WorkRoomClass", ""), QString("超声一科"));
    station.log().add("MainFrom", "超声工作站启动！");
    // The log file lives under cslog and its name starts with VUDE; writing one entry makes it
    // non-empty.
    QVERIFY(station.log().fileName().startsWith(dir.filePath("cslog/VUDE")));
    QVERIFY(QFileInfo(station.log().fileName()).size() > 0);
}

void tst_Station::openMissingConfig()
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("nothing-here");
    Station station;
    const Status status = station.open(folder);
    QVERIFY(!status.ok());
    // The detail holds the full config.xml path followed by the not-found message.
    QCOMPARE(status.error().detail, folder + "/config.xml 文件没有找到,加载xml失败");
    // A folder that is not a station is left as it was.
    QVERIFY(!QFileInfo::exists(folder));
}

void tst_Station::openRefusesAnotherRoot_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("message");
    // Before: the station ran on built-in defaults (another room, maybe another database)
    // and Save() reported success while every write was dropped.
    QTest::newRow("root settings") << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<settings><WorkRoom WorkRoomName=\"B超室\"/></settings>\n")
                                   << QStringLiteral("已经有一个根元素settings了，不能再加一个不同的根config");
    QTest::newRow("root Config in another case") << QByteArray("<Config/>\n")
                                                 << QStringLiteral("已经有一个根元素Config了，不能再加一个不同的根config");
}

void tst_Station::openRefusesAnotherRoot()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(Station::initFolder(dir.path()).ok());
    QFile config(dir.filePath("config.xml"));
    QVERIFY(config.open(QIODevice::WriteOnly | QIODevice::Truncate));
    config.write(xml);
    config.close();
    Station station;
    const Status status = station.open(dir.path());
    QVERIFY(!status.ok());
    // The detail names the root that was found and the expected root config.
    QCOMPARE(status.error().code, ErrorCode::ConfigRootMismatch);
    QCOMPARE(status.error().detail, message);
    // The file is left as it was.
    QVERIFY(config.open(QIODevice::ReadOnly));
    // A refused open must not rewrite the file, so its bytes are unchanged.
    QCOMPARE(config.readAll(), xml);
}

QTEST_GUILESS_MAIN(tst_Station)
#include "tst_Station.moc"
