/*
 * Checks Tdm, the data module a Station builds at start-up. It connects to the main database named
 * by the station's link file and, when model.udl is usable, to a template database. It loads image
 * paths and dictionary values, and it reconnects when the session is lost. Most tests run once per
 * backend: a DatabaseFixture opens the database, makeStation writes a station folder whose link
 * file names it, and a Station opened on that folder is handed to Tdm::create. MessageRecorder
 * collects the texts shown to the user, so a test can assert exactly which messages appeared.
 * logHas searches the station's RunLog for the entries each step writes.
 */
#include "app/DbSchema.h"
#include "app/Messages.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "support/DatabaseFixture.h"
#include "support/MessageRecorder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

using sd::test::MessageRecorder;

namespace {

// True when any entry has exactly this title and a description containing part; substring matching
// spares tests from reproducing whole log texts.
bool logHas(Station &station, const QString &title, const QString &part)
{
    const QList<RunLog::Entry> entries = station.log().entries();
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const RunLog::Entry &entry) { return entry.title == title && entry.description.contains(part); });
}

// Runs sql on db under the statement name "test", binding each named value in order before exec.
// It returns the statement's Status so callers can QVERIFY it.
Status exec(DbConnection &db, const QString &sql, const QList<QPair<QString, QVariant>> &values = {})
{
    SqlStatement statement(db, QStringLiteral("test"), sql);
    for (const auto &[name, value] : values)
        statement.bind(name, value);
    return statement.exec();
}

// A writing statement after a reconnect: one examination row.
Status insertRow(DbConnection &db, const QString &csid)
{
    return exec(db, QStringLiteral("INSERT INTO patient (csid, name) VALUES (:csid, :name)"),
                {{QStringLiteral("csid"), csid}, {QStringLiteral("name"), QStringLiteral("重连")}});
}

// A station folder whose main link file names the fixture's database; model.udl is
// removed unless templateLink is given.
QString makeStation(DatabaseFixture &fixture, const QByteArray &templateLink = {})
{
    // An empty string on any failure tells the caller the folder could not be prepared; callers
    // check folder.isEmpty().
    const QString folder = fixture.folder() + QStringLiteral("/station");
    if (!Station::initFolder(folder))
        return {};
    if (!fixture.writeLinkFile(folder + QStringLiteral("/sonodesk.udl")))
        return {};
    // Removed unconditionally, so without templateLink the station has no template link and, as
    // startUp expects, templateConnected stays false.
    QFile::remove(folder + QStringLiteral("/model.udl"));
    if (!templateLink.isEmpty()) {
        QFile file(folder + QStringLiteral("/model.udl"));
        if (!file.open(QIODevice::WriteOnly))
            return {};
        file.write(templateLink);
    }
    return folder;
}

} // namespace

class tst_Tdm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void missingLinkFileEndsStartUp();
    void startUp_data() { DatabaseFixture::addBackendRows(); }
    void startUp();
    void brokenTemplateLinkGoesOn_data() { DatabaseFixture::addBackendRows(); }
    void brokenTemplateLinkGoesOn();
    void checkConnectionReconnects_data() { DatabaseFixture::addBackendRows(); }
    void checkConnectionReconnects();
    void statementsReconnect_data();
    void statementsReconnect();
    void longLivedQueries_data() { DatabaseFixture::addBackendRows(); }
    void longLivedQueries();
};

// No fixture database is used here. MainDBLinkFile points at a file that does not exist.
void tst_Tdm::missingLinkFileEndsStartUp()
{
    MessageRecorder messages;
    QTemporaryDir dir;
    QVERIFY(Station::initFolder(dir.path()).ok());
    Station station;
    QVERIFY(station.open(dir.path()).ok());
    // Written to the opened station's in-memory settings before Tdm is built, so create reads this
    // link file name.
    station.settings().WriteString(QStringLiteral("/config/DataBase"), QStringLiteral("MainDBLinkFile"), QStringLiteral("nowhere.udl"));
    Tdm dm(station);
    const Status created = dm.create(false);
    QVERIFY(!created.ok());
    QCOMPARE(created.error().code, ErrorCode::DbConnectFailed);
    QVERIFY(messages.texts.isEmpty()); // start-up shows "数据连接失败!" once, not the data module
    QVERIFY(!dm.connectionGood());
    // The failure is logged under the connection title together with the link file name that was
    // tried.
    QVERIFY(logHas(station, QStringLiteral("数据库连接"), QStringLiteral("nowhere.udl")));
}

void tst_Tdm::startUp()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // Only the image row: the video roots stay empty and start-up goes on.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO ServerImagePath (ServerName, ImagePath, localImagePath) VALUES (:n, :s, :l)"),
                 {{QStringLiteral("n"), QStringLiteral("CSServer1")}, {QStringLiteral("s"), QStringLiteral("\\\\srv\\图像")},
                  {QStringLiteral("l"), QStringLiteral("/data/images")}})
                .ok());
    // The part-width item holds non-numeric text, so the dictionary keeps defaultPartWidth. The
    // worklist width 180 parses, and the empty-part warning is switched on. No item sets
    // todayNameColumn, so its value "1" comes from Tdm itself.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO ExFieldItemLst (ExFieldName, ExFieldItemValues) VALUES (:n, :v), (:n2, :v2), (:n3, :v3), (:n4, :v4)"),
                 {{QStringLiteral("n"), QStringLiteral("科室代码")}, {QStringLiteral("v"), QStringLiteral("612")},
                  {QStringLiteral("n2"), QStringLiteral("检查部位宽度")}, {QStringLiteral("v2"), QStringLiteral("宽")},
                  {QStringLiteral("n3"), QStringLiteral("工作列表检查部位宽度")}, {QStringLiteral("v3"), QStringLiteral("180")},
                  {QStringLiteral("n4"), QStringLiteral("打印时部位为空时警告提示")}, {QStringLiteral("v4"), QStringLiteral("是")}})
                .ok());
    const QString folder = makeStation(fixture);
    QVERIFY(!folder.isEmpty());
    MessageRecorder messages;
    Station station;
    QVERIFY(station.open(folder).ok());
    Tdm dm(station);
    const Status created = dm.create(false);
    // The ternary calls error() only when the status failed; on success the message is empty.
    QVERIFY2(created.ok(), created.ok() ? "" : qPrintable(created.error().logText()));
    QVERIFY(messages.texts.isEmpty());
    QVERIFY(dm.connectionGood());
    QVERIFY(!dm.templateConnected());

    QCOMPARE(dm.savePath().serverImagePath, QStringLiteral("\\\\srv\\图像"));
    QCOMPARE(dm.savePath().localImagePath, QStringLiteral("/data/images"));
    QVERIFY(dm.savePath().localVideoPath.isEmpty());
    QVERIFY(dm.savePath().serverVideoPath.isEmpty());
    // The log lists local, server, video-server and video-local paths, each ended by CRLF; both
    // video paths are empty here.
    QVERIFY(logHas(station, QStringLiteral("获取图像路径"),
                   QStringLiteral("本地路径:/data/images\r\n服务器路径:\\\\srv\\图像\r\n录像服务器路径:\r\n录像本地路径:\r\n")));

    // For PostgreSQL the name is the link's database. Other backends use the data source file's
    // name up to its last suffix, e.g. "dir/sonodesk.db" gives "sonodesk".
    const QString expectedName = fixture.link().provider == DbProvider::PostgreSQL
                                     ? fixture.link().database
                                     : QFileInfo(fixture.link().dataSource).completeBaseName();
    QCOMPARE(dm.databaseName(), expectedName);

    QCOMPARE(dm.dictionary().departmentCode, QStringLiteral("612"));
    QCOMPARE(dm.dictionary().todayNameColumn, QStringLiteral("1"));
    QCOMPARE(dm.dictionary().partColumnWidth, DictionaryValues::defaultPartWidth);
    QCOMPARE(dm.dictionary().worklistPartColumnWidth, 180);
    QVERIFY(dm.dictionary().warnEmptyPartOnPrint);
    QVERIFY(logHas(station, QStringLiteral("字典"), QStringLiteral("检查部位宽度")));
    // An item missing from ExFieldItemLst looks up as an empty string, not as an error.
    QCOMPARE(dm.LookupDictionary(QStringLiteral("没有这一项")), QString());
    QCOMPARE(dm.LookupDictionary(QStringLiteral("科室代码")), QStringLiteral("612"));
}

void tst_Tdm::brokenTemplateLinkGoesOn()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    // The template link names an SQLite file in a folder that does not exist.
    const QString folder = makeStation(fixture, QByteArray("[oledb]\r\nProvider=SQLite;Data Source=missing/templates.db\r\n"));
    QVERIFY(!folder.isEmpty());
    MessageRecorder messages;
    Station station;
    QVERIFY(station.open(folder).ok());
    Tdm dm(station);
    // A bad template link does not fail create: one message names the station's model.udl, and the
    // main connection still works.
    QVERIFY(dm.create(false).ok());
    QCOMPARE(messages.texts,
             QStringList{QStringLiteral("模板路径不正确!请检查") + folder + QStringLiteral("/model.udl是否存在!")});
    QVERIFY(!dm.templateConnected());
    QVERIFY(dm.connectionGood());
}

void tst_Tdm::checkConnectionReconnects()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    const QString folder = makeStation(fixture);
    MessageRecorder messages;
    Station station;
    QVERIFY(station.open(folder).ok());
    Tdm dm(station);
    QVERIFY(dm.create(false).ok());
    // The spy is attached after create, so it counts only reloads caused by CheckConnection.
    QSignalSpy reload(&dm, &Tdm::templateTreeReloadRequested);
    QVERIFY(dm.CheckConnection().ok());
    QCOMPARE(reload.count(), 0);

    // The server drops the station's session (a restart) or the connection is lost.
    if (fixture.link().provider == DbProvider::PostgreSQL) {
        // Every other session on the database is terminated, which includes the station's. The pid
        // filter keeps the fixture's own session alive for later statements.
        QVERIFY(exec(fixture.connection(),
                     QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = current_database() "
                                    "AND pid <> pg_backend_pid()"))
                    .ok());
    } else {
        // Other backends have no server session to kill, so the main connection's database handle
        // is closed directly.
        dm.mainconnect().database().close();
    }
    QVERIFY(dm.CheckConnection().ok());
    // A successful reconnect emits templateTreeReloadRequested exactly once and shows no message,
    // and the next write goes through.
    QCOMPARE(reload.count(), 1);
    QVERIFY(dm.connectionGood());
    QVERIFY(messages.texts.isEmpty());
    QVERIFY(insertRow(dm.mainconnect(), QStringLiteral("after")).ok());

    // A reconnect that fails shows the message and the caller goes on.
    QFile::remove(folder + QStringLiteral("/sonodesk.udl"));
    // Closing after the link file is gone forces CheckConnection to reconnect, and that reconnect
    // cannot find its link.
    dm.mainconnect().close();
    QVERIFY(!dm.CheckConnection().ok());
    QCOMPARE(messages.texts, QStringList{QStringLiteral("数据连接失败!")});
}

// Each backend gets two rows. In one the session is dropped but the server still accepts a new
// one; in the other every new session is refused.
void tst_Tdm::statementsReconnect_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("serverBack");
    for (const QString &backend : DatabaseFixture::backends()) {
        // Before: every statement after a server restart failed until the station was restarted.
        QTest::addRow("%s/serverRestarted", qPrintable(backend)) << backend << true;
        // Before: the failures were silent.
        QTest::addRow("%s/serverGone", qPrintable(backend)) << backend << false;
    }
}

void tst_Tdm::statementsReconnect()
{
    QFETCH(bool, serverBack);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    const QString folder = makeStation(fixture);
    MessageRecorder messages;
    Station station;
    QVERIFY(station.open(folder).ok());
    Tdm dm(station);
    QVERIFY(dm.create(false).ok());
    QSignalSpy reload(&dm, &Tdm::templateTreeReloadRequested);
    // Both delays set to 0 so the statements below do not wait on idle or retry intervals before
    // reconnecting.
    dm.mainconnect().setProbeAfterIdle(0);
    dm.mainconnect().setRetryAfterFailure(0);
    QVERIFY((serverBack ? fixture.dropSession(dm.mainconnect()) : fixture.refuseSessions(dm.mainconnect())).ok());

    // The lookup and the insert are two separate statements, each trying to reconnect. With no
    // server this gives the two logged failures counted below, while only one message is shown.
    const QString lookedUp = dm.LookupDictionary(QStringLiteral("科室代码"));
    const bool inserted = insertRow(dm.mainconnect(), QStringLiteral("after")).ok();
    if (serverBack) {
        QVERIFY(inserted);
        QVERIFY(messages.texts.isEmpty());
        QVERIFY(dm.connectionGood());
        QVERIFY(logHas(station, QStringLiteral("数据库连接"), QStringLiteral("reconnected")));
        // The reload may arrive later through the event loop, so the test waits up to 2000 ms when
        // it has not been seen yet.
        QVERIFY(reload.count() == 1 || reload.wait(2000)); // after the action, not inside it
        return;
    }
    Q_UNUSED(lookedUp);
    QVERIFY(!inserted);
    QVERIFY(!dm.connectionGood());
    // Told once, logged at each attempt.
    QCOMPARE(messages.texts, QStringList{QStringLiteral("连接失败!")});
    int logged = 0;
    for (const RunLog::Entry &entry : station.log().entries())
        logged += entry.title == QStringLiteral("数据库连接") && entry.description.contains(QStringLiteral("DbConnectFailed"));
    QCOMPARE(logged, 2);
    QCOMPARE(reload.count(), 0);
}

void tst_Tdm::longLivedQueries()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    // The template link is the fixture's own link, so templateConnected is true and modconnect
    // writes into the same schema.
    const QString folder = makeStation(fixture, DbLinkFile::format(fixture.link()));
    MessageRecorder messages;
    Station station;
    QVERIFY(station.open(folder).ok());
    Tdm dm(station);
    QVERIFY(dm.create(false).ok());
    QVERIFY(dm.templateConnected());
    QVERIFY(exec(dm.modconnect(), QStringLiteral("INSERT INTO citiao (cvalue, c_Class) VALUES (:v, :c)"),
                 {{QStringLiteral("v"), QStringLiteral("肝脏大小正常")}, {QStringLiteral("c"), QStringLiteral("肝")}})
                .ok());
    // Every listed query has a model. Opening one either succeeds or is refused with
    // InvalidArgument, and any other error fails the test.
    for (const QString &name : dm.queryNames()) {
        QVERIFY(dm.model(name));
        const Status opened = dm.openQuery(name);
        // Every design-time statement runs on the schema; the run-time ones are refused.
        if (!opened)
            QCOMPARE(opened.error().code, ErrorCode::InvalidArgument);
    }
    // qry_CiTiao sees the one row just inserted through the template connection.
    QCOMPARE(dm.model(QStringLiteral("qry_CiTiao"))->rowCount(), 1);

    // With a file name given, setQuery writes the statement to folder/sql/today.sql, with each
    // bound value shown as a "-- :name = 'value'" line.
    const Status set = dm.setQuery(QStringLiteral("Qry_Today"), QStringLiteral("SELECT id, csid FROM patient WHERE WorkRoomName = :room"),
                                   {{QStringLiteral("room"), QStringLiteral("超声一室")}}, QStringLiteral("today.sql"));
    QVERIFY2(set.ok(), set.ok() ? "" : qPrintable(set.error().logText()));
    QFile inspection(folder + QStringLiteral("/sql/today.sql"));
    QVERIFY(inspection.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(inspection.readAll()).contains(QStringLiteral("-- :room = '超声一室'")));
    // The statement uses :csid but no values are bound, so setQuery refuses it with
    // DbStatementRefused.
    QCOMPARE(dm.setQuery(QStringLiteral("Qry_Today"), QStringLiteral("SELECT * FROM patient WHERE csid = :csid"), {}).error().code,
             ErrorCode::DbStatementRefused);
}

QTEST_GUILESS_MAIN(tst_Tdm)
#include "tst_Tdm.moc"
