/*
 * Tests DbSchema::create on each backend from DatabaseFixture. A fresh run makes every table, view
 * and index and records the current version, and a second run changes nothing. Legacy tables are
 * upgraded in place. Most tests open the fixture with false and call create themselves, starting
 * from an empty or hand-built legacy database. DbSchema::objects returns "kind name" strings that
 * the checks search. Legacy rows with duplicate keys are expected to leave a plain index or a
 * warning instead of failing the run.
 */
#include "app/DbSchema.h"
#include "app/SqlStatement.h"
#include "support/DatabaseFixture.h"

#include <QDir>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

class tst_DbSchema : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createsEveryObject_data() { DatabaseFixture::addBackendRows(); }
    void createsEveryObject();
    void secondRunChangesNothing_data() { DatabaseFixture::addBackendRows(); }
    void secondRunChangesNothing();
    void userViewShowsRights_data() { DatabaseFixture::addBackendRows(); }
    void userViewShowsRights();
    void legacyDuplicateNumbersKeepPlainIndex_data();
    void legacyDuplicateNumbersKeepPlainIndex();
    void backgroundEntriesUpgraded_data() { DatabaseFixture::addBackendRows(); }
    void backgroundEntriesUpgraded();
    void quickSearchColumnsIndexed_data();
    void quickSearchColumnsIndexed();
    void userNumbersUnique_data() { DatabaseFixture::addBackendRows(); }
    void userNumbersUnique();
};

void tst_DbSchema::createsEveryObject()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, false);
    DbConnection &db = fixture.connection();
    // A fresh database reads as version 0. valueOr(-1) turns a failed read into -1, so it cannot
    // pass for 0.
    QCOMPARE(DbSchema::version(db).valueOr(-1), 0);
    const Result<DbSchema::Report> report = DbSchema::create(db);
    QVERIFY2(report.ok(), report.ok() ? "" : qPrintable(report.error().logText()));
    QCOMPARE(report.value().versionAfter, DbSchema::currentVersion);
    QCOMPARE(DbSchema::version(db).valueOr(-1), DbSchema::currentVersion);

    // The entries in objects are lower-case "table x", "view x" and "index x" strings, so names
    // from tableNames and viewNames are lower-cased before the lookup.
    const QStringList objects = DbSchema::objects(db).valueOr({});
    for (const QString &table : DbSchema::tableNames()) {
        QVERIFY2(objects.contains(QStringLiteral("table ") + table.toLower()), qPrintable(table));
        // Every defined column can be selected by its name as statements write it.
        const QStringList columns = DbSchema::columnNames(table);
        // WHERE 1 = 0 returns no rows but still resolves the column list, so a missing column
        // makes exec fail. has() then confirms that each name is in the result exactly as the
        // schema spells it.
        SqlStatement select(db, QStringLiteral("probe"), QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0").arg(columns.join(QLatin1Char(',')), table));
        const Status ran = select.exec();
        QVERIFY2(ran.ok(), ran.ok() ? "" : qPrintable(ran.error().logText()));
        for (const QString &column : columns)
            QVERIFY2(select.has(column), qPrintable(table + QLatin1Char('.') + column));
    }
    for (const QString &view : DbSchema::viewNames())
        QVERIFY2(objects.contains(QStringLiteral("view ") + view.toLower()), qPrintable(view));
    QVERIFY(objects.contains(QStringLiteral("index ux_patient_csid")));
    QVERIFY(objects.contains(QStringLiteral("index ix_patient_room_date")));
}

void tst_DbSchema::secondRunChangesNothing()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, false);
    DbConnection &db = fixture.connection();
    // The second argument asks for demo rows and the third gives the station folder they refer to.
    // The first run must add some.
    const QString station = fixture.folder() + QStringLiteral("/station");
    const Result<DbSchema::Report> first = DbSchema::create(db, true, station);
    QVERIFY(first.ok());
    QVERIFY(first.value().demoRowsAdded > 0);
    const QStringList before = DbSchema::objects(db).valueOr({});

    // On a second run the version is already current, nothing is reported as created, no demo rows
    // are added, and the object list is identical.
    const Result<DbSchema::Report> second = DbSchema::create(db, true, station);
    QVERIFY2(second.ok(), second.ok() ? "" : qPrintable(second.error().logText()));
    QCOMPARE(second.value().versionBefore, DbSchema::currentVersion);
    QVERIFY(second.value().created.isEmpty());
    QCOMPARE(second.value().demoRowsAdded, 0);
    QCOMPARE(DbSchema::objects(db).valueOr({}), before);

    // sd_schema_version must still hold exactly one row, so recording the version did not append a
    // second one.
    SqlStatement versions(db, QStringLiteral("versions"), QStringLiteral("SELECT count(*) AS n FROM sd_schema_version"));
    QVERIFY(versions.exec().ok() && versions.next());
    QCOMPARE(versions.integer(QStringLiteral("n")), 1);

    // The demo path row for CSServer1 must point under the station folder and exist only once, so
    // the demo rows were not inserted twice.
    SqlStatement paths(db, QStringLiteral("paths"),
                       QStringLiteral("SELECT localImagePath FROM ServerImagePath WHERE ServerName = :name"));
    paths.bindText(QStringLiteral("name"), QStringLiteral("CSServer1"));
    QVERIFY(paths.exec().ok() && paths.next());
    QVERIFY(paths.text(QStringLiteral("localImagePath")).startsWith(QDir(station).absolutePath()));
    QVERIFY(!paths.next());
}

void tst_DbSchema::userViewShowsRights()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // RETURNING hands back the new roleId as a result row, which is read after next() to fill the
    // user's roleid.
    SqlStatement role(db, QStringLiteral("role"), QStringLiteral("INSERT INTO usis_role (RoleName) VALUES (:name) RETURNING roleId"));
    role.bindText(QStringLiteral("name"), QStringLiteral("医生"));
    QVERIFY(role.exec().ok() && role.next());
    SqlStatement user(db, QStringLiteral("user"),
                      QStringLiteral("INSERT INTO csdoctor (工号, 姓名, roleid, B_SysSetup, B_IsManger) VALUES (:no, :name, :role, 1, 0)"));
    user.bind(QStringLiteral("no"), 1001).bindText(QStringLiteral("name"), QStringLiteral("李医生")).bind(QStringLiteral("role"), role.integer(QStringLiteral("roleId")));
    QVERIFY(user.exec().ok());
    // The view is expected to show the role's RoleName as 类别 and to read B_SysSetup and B_IsManger
    // as bits from 1 and 0. It must also have ID and B_CanUseSecondPwd, which the insert never
    // set.
    SqlStatement view(db, QStringLiteral("view"), QStringLiteral("SELECT * FROM vusermanger WHERE 工号 = :no"));
    view.bind(QStringLiteral("no"), 1001);
    QVERIFY(view.exec().ok() && view.next());
    QCOMPARE(view.text(QStringLiteral("姓名")), QStringLiteral("李医生"));
    QCOMPARE(view.text(QStringLiteral("类别")), QStringLiteral("医生"));
    QVERIFY(view.bit(QStringLiteral("B_SysSetup")));
    QVERIFY(!view.bit(QStringLiteral("B_IsManger")));
    QVERIFY(view.has(QStringLiteral("ID")));
    QVERIFY(view.has(QStringLiteral("B_CanUseSecondPwd")));
}

void tst_DbSchema::legacyDuplicateNumbersKeepPlainIndex_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("legacyTable");
    QTest::addColumn<QString>("legacyRows");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("unique");
    // For each backend, two legacy tables with duplicate keys are built. plain is the index that
    // must exist afterwards, and unique is the one that must not.
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/examination numbers", b.constData())
            << backend << QStringLiteral("CREATE TABLE patient (id integer, csid varchar(255), name varchar(255))")
            << QStringLiteral("INSERT INTO patient (id, csid, name) VALUES (1, 'cs-1', 'a'), (2, 'cs-1', 'b')")
            << QStringLiteral("ix_patient_csid") << QStringLiteral("ux_patient_csid");
        QTest::addRow("%s/background entries", b.constData())
            << backend << QStringLiteral("CREATE TABLE tmpcap (id integer, tmpAccnu varchar(50), tname varchar(255))")
            << QStringLiteral("INSERT INTO tmpcap (id, tmpAccnu, tname) VALUES (1, 'cs0305090702', 'a'), (2, 'cs0305090702', 'b')")
            << QStringLiteral("ix_tmpcap_tmpaccnu") << QStringLiteral("ux_tmpcap_tmpaccnu");
    }
}

void tst_DbSchema::legacyDuplicateNumbersKeepPlainIndex()
{
    QFETCH(QString, legacyTable);
    QFETCH(QString, legacyRows);
    QFETCH(QString, plain);
    QFETCH(QString, unique);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, false);
    DbConnection &db = fixture.connection();
    SqlStatement legacy(db, QStringLiteral("legacy"), legacyTable);
    QVERIFY(legacy.exec().ok());
    SqlStatement rows(db, QStringLiteral("rows"), legacyRows);
    QVERIFY(rows.exec().ok());
    // The duplicate rows are in place before create runs, so the unique index cannot be built.
    // create must still succeed and leave the plain index instead.
    const Result<DbSchema::Report> report = DbSchema::create(db);
    QVERIFY2(report.ok(), report.ok() ? "" : qPrintable(report.error().logText()));
    const QStringList objects = DbSchema::objects(db).valueOr({});
    QVERIFY(objects.contains(QStringLiteral("index ") + plain));
    QVERIFY(!objects.contains(QStringLiteral("index ") + unique));
}

void tst_DbSchema::backgroundEntriesUpgraded()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, false);
    DbConnection &db = fixture.connection();
    // The entries table as version 2 made it, with an entry.
    SqlStatement older(db, QStringLiteral("older"),
                       QStringLiteral("CREATE TABLE tmpcap (id integer, tmpAccnu varchar(50), tmppath varchar(500), "
                                      "tname varchar(255), imgCont integer, used integer)"));
    QVERIFY(older.exec().ok());
    SqlStatement row(db, QStringLiteral("row"),
                     QStringLiteral("INSERT INTO tmpcap (id, tmpAccnu, tmppath, tname, imgCont, used) "
                                    "VALUES (1, 'cs0101080000', '\\2024\\01\\01\\cs0101080000', 'a', 2, 1)"));
    QVERIFY(row.exec().ok());
    const Result<DbSchema::Report> report = DbSchema::create(db);
    QVERIFY2(report.ok(), report.ok() ? "" : qPrintable(report.error().logText()));
    QVERIFY(report.value().created.contains(QStringLiteral("column tmpcap.WorkRoom")));
    QVERIFY(report.value().created.contains(QStringLiteral("column tmpcap.tdate")));
    QVERIFY(DbSchema::objects(db).valueOr({}).contains(QStringLiteral("index ux_tmpcap_tmpaccnu")));
    // The entry is kept, and its key can no longer be inserted a second time.
    SqlStatement again(db, QStringLiteral("again"),
                       QStringLiteral("INSERT INTO tmpcap (tmpAccnu, tname, WorkRoom, tdate) VALUES ('cs0101080000', 'b', 'r', "
                                      "'2024-01-01 08:00:00')"));
    // The new row reuses the existing key, so the unique index refuses it with DbDuplicateKey.
    const Status refused = again.exec();
    QVERIFY(!refused.ok());
    QCOMPARE(refused.error().code, ErrorCode::DbDuplicateKey);
    // The old entry keeps its values, tname a and imgCont 2, so the upgrade did not rewrite it.
    SqlStatement kept(db, QStringLiteral("kept"), QStringLiteral("SELECT tname, imgCont FROM tmpcap WHERE tmpAccnu = 'cs0101080000'"));
    QVERIFY(kept.exec().ok() && kept.next());
    QCOMPARE(kept.text(QStringLiteral("tname")), QStringLiteral("a"));
    QCOMPARE(kept.integer(QStringLiteral("imgCont")), 2);
}

void tst_DbSchema::quickSearchColumnsIndexed_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("fromVersionOne");
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        QTest::addRow("%s/new database lacked the indexes", b.constData()) << backend << false;
        QTest::addRow("%s/version 1 database lacked the indexes", b.constData()) << backend << true;
    }
}

void tst_DbSchema::quickSearchColumnsIndexed()
{
    QFETCH(bool, fromVersionOne);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, false);
    DbConnection &db = fixture.connection();
    // These are the four quick-search indexes, each expected to exist after create, whichever path
    // was taken.
    const QStringList names{QStringLiteral("ix_patient_menzhennum"), QStringLiteral("ix_patient_zhuyuannum"),
                            QStringLiteral("ix_patient_tijiannum"), QStringLiteral("ix_patient_ris_patientid")};
    QVERIFY(DbSchema::create(db).ok());
    // Dropping the indexes and setting the version back to 1 mimics an older database. The next
    // run must report versionBefore as 1 and versionAfter as current, and must rebuild them.
    if (fromVersionOne) {
        // A database made before the indexes: they are made by the next schema run.
        for (const QString &name : names) {
            SqlStatement drop(db, QStringLiteral("drop"), QStringLiteral("DROP INDEX ") + name);
            QVERIFY(drop.exec().ok());
        }
        SqlStatement back(db, QStringLiteral("back"), QStringLiteral("UPDATE sd_schema_version SET version = 1"));
        QVERIFY(back.exec().ok());
        const Result<DbSchema::Report> upgraded = DbSchema::create(db);
        QVERIFY2(upgraded.ok(), upgraded.ok() ? "" : qPrintable(upgraded.error().logText()));
        QCOMPARE(upgraded.value().versionBefore, 1);
        QCOMPARE(upgraded.value().versionAfter, DbSchema::currentVersion);
    }
    const QStringList objects = DbSchema::objects(db).valueOr({});
    for (const QString &name : names)
        QVERIFY2(objects.contains(QStringLiteral("index ") + name), qPrintable(name));
}

void tst_DbSchema::userNumbersUnique()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, false);
    DbConnection &db = fixture.connection();
    // A users table of an older station that holds the same number twice.
    SqlStatement legacy(db, QStringLiteral("legacy"),
                        QStringLiteral("CREATE TABLE csdoctor (ID integer, 工号 integer, 姓名 varchar(50), 密码 varchar(255))"));
    QVERIFY(legacy.exec().ok());
    // 工号 7 appears twice, 8 once, and NULL twice.
    SqlStatement rows(db, QStringLiteral("rows"),
                      QStringLiteral("INSERT INTO csdoctor (ID, 工号, 姓名) VALUES (1, 7, 'a'), (2, 7, 'b'), (3, 8, 'c'), (4, NULL, 'd'), "
                                     "(5, NULL, 'e')"));
    QVERIFY(rows.exec().ok());

    // The migration reports the duplicates instead of failing.
    const Result<DbSchema::Report> first = DbSchema::create(db);
    QVERIFY2(first.ok(), first.ok() ? "" : qPrintable(first.error().logText()));
    // Exactly one warning is expected, and it names 7 with its count as "7 (2)". 8 is unique and
    // must not be listed, and the two NULL rows are not reported either. The unique index is not
    // made yet.
    QCOMPARE(first.value().warnings.size(), 1);
    QVERIFY2(first.value().warnings.first().contains(QStringLiteral("7 (2)")), qPrintable(first.value().warnings.first()));
    QVERIFY(!first.value().warnings.first().contains(QStringLiteral("8 (")));
    QVERIFY(!DbSchema::objects(db).valueOr({}).contains(QStringLiteral("index ux_csdoctor_number")));

    // Once the administrator resolved them, the next run makes the index.
    SqlStatement fix(db, QStringLiteral("fix"), QStringLiteral("UPDATE csdoctor SET 工号 = 9 WHERE ID = 2"));
    QVERIFY(fix.exec().ok());
    const Result<DbSchema::Report> second = DbSchema::create(db);
    QVERIFY(second.ok());
    QVERIFY(second.value().warnings.isEmpty());
    QCOMPARE(second.value().created, QStringList{QStringLiteral("index ux_csdoctor_number")});

    // Before: two registrations at once could both insert the same number.
    SqlStatement again(db, QStringLiteral("again"), QStringLiteral("INSERT INTO csdoctor (ID, 工号, 姓名) VALUES (6, 8, 'f')"));
    const Status refused = again.exec();
    QVERIFY(!refused.ok());
    QCOMPARE(refused.error().code, ErrorCode::DbDuplicateKey);
}

QTEST_GUILESS_MAIN(tst_DbSchema)
#include "tst_DbSchema.moc"
