/*
 * Runs the admin tool as a child process against a fixture database for each backend and checks
 * its effects: setting a password, building a demonstration station with phrases, symbols and
 * measurement groups, and filling the triage queue. Each test opens a DatabaseFixture, prepares a
 * station folder and writes the station's link file so the tool reaches the same database. It then
 * runs commands and checks exit codes, printed output, files in the folder and table rows.
 */
#include "app/DbSchema.h"
#include "app/PasswordHash.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "app/UserRepository.h"
#include "report/MeasurementCatalogue.h"
#include "report/MeasurementDemoData.h"
#include "support/DatabaseFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

// sonodesk-admin as an administrator runs it, against a station folder and its database.
class tst_AdminTool : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void setPassword_data();
    void setPassword();
    // Each of these data functions adds one row per database backend, so the test runs once
    // against each backend.
    void demoStationOffersPhrasesAndSymbols_data() { DatabaseFixture::addBackendRows(); }
    void demoStationOffersPhrasesAndSymbols();
    void demoStationOffersMeasurements_data() { DatabaseFixture::addBackendRows(); }
    void demoStationOffersMeasurements();
    void triageDeskQueuesPatients_data() { DatabaseFixture::addBackendRows(); }
    void triageDeskQueuesPatients();
};

void tst_AdminTool::setPassword_data()
{
    // The rows give the user number passed as --number, the stdin text, the expected exit code,
    // and whether user 4 can log in with "neu4" afterwards. Number 5 is never inserted, so it
    // stands for an unknown user. An empty line is the empty password.
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("number");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("canLogIn");
    for (const QString &backend : DatabaseFixture::backends()) {
        // Before: nothing could give a user with an empty legacy password a new one.
        QTest::addRow("%s/legacy empty password replaced", qPrintable(backend)) << backend << "4" << QByteArray("neu4\n") << 0 << true;
        QTest::addRow("%s/unknown number", qPrintable(backend)) << backend << "5" << QByteArray("neu4\n") << 1 << false;
        QTest::addRow("%s/empty password refused", qPrintable(backend)) << backend << "4" << QByteArray("\n") << 2 << false;
    }
}

void tst_AdminTool::setPassword()
{
    QFETCH(QString, number);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    QFETCH(bool, canLogIn);
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    const QString folder = db.folder() + QStringLiteral("/station");
    QVERIFY(Station::initFolder(folder).ok());
    QVERIFY(db.writeLinkFile(folder + QStringLiteral("/sonodesk.udl")).ok());
    // User 4 is inserted directly with an empty password, so that only the tool can give this user
    // a working one.
    SqlStatement legacy(db.connection(), QStringLiteral("legacy"),
                        QStringLiteral("INSERT INTO csdoctor (工号, 姓名, 密码, Bdisplay) VALUES (4, '王五', '', 1)"));
    QVERIFY(legacy.exec().ok());

    QProcess admin;
    admin.start(QStringLiteral(SONODESK_ADMIN), {QStringLiteral("set-password"), QStringLiteral("--station"), folder,
                                                  QStringLiteral("--number"), number});
    QVERIFY(admin.waitForStarted());
    // The password is sent on stdin. Closing the write channel then lets the tool see the end of
    // its input.
    admin.write(input);
    admin.closeWriteChannel();
    QVERIFY(admin.waitForFinished(30000));
    // Standard output and standard error are merged, so a failed exit-code check shows everything
    // the tool printed.
    const QByteArray output = admin.readAllStandardOutput() + admin.readAllStandardError();
    QVERIFY2(admin.exitCode() == exitCode, output.constData());
    // The password appears nowhere in what the tool printed.
    QVERIFY(!output.contains("neu4"));
    UserRepository users(db.connection());
    // valueOr(false) makes an authentication error count as not being able to log in.
    QCOMPARE(users.authenticate(QStringLiteral("4"), QStringLiteral("neu4")).valueOr(false), canLogIn);
}

namespace {

// Returns -1 when the process does not start or does not finish within 60 seconds. output is
// filled only when the process finishes.
int runAdmin(const QStringList &arguments, QByteArray *output)
{
    QProcess admin;
    admin.start(QStringLiteral(SONODESK_ADMIN), arguments);
    if (!admin.waitForStarted() || !admin.waitForFinished(60000))
        return -1;
    *output = admin.readAllStandardOutput() + admin.readAllStandardError();
    return admin.exitCode();
}

// Returns -1 when the query fails or gives no row, which keeps that case apart from a real count
// of 0.
int rowCount(DbConnection &db, const QString &table)
{
    SqlStatement statement(db, QStringLiteral("count"), QStringLiteral("SELECT count(*) AS n FROM ") + table);
    return statement.exec().ok() && statement.next() ? statement.integer(QStringLiteral("n")) : -1;
}

} // namespace

// The demonstration station shows the phrase and symbol tabs, has the symbol files and a
// phrase library, and its database holds phrases and symbols to use.
void tst_AdminTool::demoStationOffersPhrasesAndSymbols()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    const QString folder = db.folder() + QStringLiteral("/station");
    QByteArray output;
    // init-station creates the folder content. init-db, run after the link files exist, fills the
    // database through them.
    QVERIFY2(runAdmin({QStringLiteral("init-station"), folder, QStringLiteral("--demo")}, &output) == 0, output.constData());
    // The template database (model.udl) is the same database, as on a single-server site.
    QVERIFY(db.writeLinkFile(folder + QStringLiteral("/sonodesk.udl")).ok());
    QVERIFY(db.writeLinkFile(folder + QStringLiteral("/model.udl")).ok());
    QVERIFY2(runAdmin({QStringLiteral("init-db"), QStringLiteral("--station"), folder, QStringLiteral("--demo")}, &output) == 0,
             output.constData());

    QFile config(folder + QStringLiteral("/config.xml"));
    QVERIFY(config.open(QIODevice::ReadOnly));
    const QByteArray xml = config.readAll();
    QVERIFY(xml.contains("B_useTab_ChangYongCiTiao=\"True\""));
    QVERIFY(xml.contains("B_UseTab_TeShuFuHao=\"True\""));
    // QFileInfo::size is 0 for a missing file, so each check fails both for a missing symbol file
    // and for an empty one.
    for (const QString &file : {QStringLiteral("标点符号.kvr"), QStringLiteral("特殊符号.kvr"), QStringLiteral("数学符号.kvr"),
                                QStringLiteral("数字序号.kvr"), QStringLiteral("拼音.kvr"), QStringLiteral("自定义符号.kvr")})
        QVERIFY2(QFileInfo(folder + QStringLiteral("/特殊符号/") + file).size() > 0, qPrintable(file));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/智能词库/Lumora超声词库.txt")));
    QVERIFY(rowCount(db.connection(), QStringLiteral("citiao")) > 0);
    QVERIFY(rowCount(db.connection(), QStringLiteral("tsfh")) > 0);

    // Running it again adds nothing twice.
    const int phrases = rowCount(db.connection(), QStringLiteral("citiao"));
    QVERIFY2(runAdmin({QStringLiteral("init-db"), QStringLiteral("--station"), folder, QStringLiteral("--demo")}, &output) == 0,
             output.constData());
    QCOMPARE(rowCount(db.connection(), QStringLiteral("citiao")), phrases);
}

// The demonstration station shows the measurement tab and offers the groups of its grid
// templates in table 测量, once however often init-db runs.
void tst_AdminTool::demoStationOffersMeasurements()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    const QString folder = db.folder() + QStringLiteral("/station");
    QByteArray output;
    QVERIFY2(runAdmin({QStringLiteral("init-station"), folder, QStringLiteral("--demo")}, &output) == 0, output.constData());
    QVERIFY(db.writeLinkFile(folder + QStringLiteral("/sonodesk.udl")).ok());
    // Both runs must leave exactly as many 测量 rows as there are demo items, so the second run adds
    // none.
    for (int run = 0; run < 2; ++run) {
        QVERIFY2(runAdmin({QStringLiteral("init-db"), QStringLiteral("--station"), folder, QStringLiteral("--demo")}, &output) == 0,
                 output.constData());
        QCOMPARE(rowCount(db.connection(), QStringLiteral("测量")), int(MeasurementDemoData::items().size()));
    }
    QFile config(folder + QStringLiteral("/config.xml"));
    QVERIFY(config.open(QIODevice::ReadOnly));
    QVERIFY(config.readAll().contains("B_UseTab_Celiang=\"True\""));
    MeasurementCatalogue catalogue(db.connection());
    const Result<QStringList> groups = catalogue.groups();
    QVERIFY(groups.ok());
    // Each expected group must be offered by the catalogue and must have a matching .tab file in
    // the station folder.
    for (const QString &group : {QStringLiteral("心脏"), QStringLiteral("产科")}) {
        QVERIFY(groups.value().contains(group));
        QVERIFY(QFileInfo::exists(folder + QStringLiteral("/测量/") + group + QStringLiteral(".tab")));
    }
    const Result<QList<MeasurementItem>> heart = catalogue.items(QStringLiteral("心脏"));
    QVERIFY(heart.ok());
    QCOMPARE(heart.value().first().name, QStringLiteral("左室内径{mm}"));
    // Orders start at 1 and run without gaps, so the last item's order equals the item count.
    QCOMPARE(heart.value().first().order, 1);
    QCOMPARE(heart.value().last().order, int(heart.value().size()));
}

// The triage desk from the command line: a room bound to its site, then waiting
// patients with the queue's next numbers; refusals leave the queue as it was.
void tst_AdminTool::triageDeskQueuesPatients()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, false);
    const QString folder = db.folder() + QStringLiteral("/station");
    QByteArray output;
    // This station is built without --demo.
    QVERIFY2(runAdmin({QStringLiteral("init-station"), folder}, &output) == 0, output.constData());
    QVERIFY(db.writeLinkFile(folder + QStringLiteral("/sonodesk.udl")).ok());
    // Before the schema: refused with the reason.
    QCOMPARE(runAdmin({QStringLiteral("add-queue-entry"), QStringLiteral("--station"), folder, QStringLiteral("--name"),
                       QStringLiteral("张三")},
                      &output),
             1);
    QVERIFY(output.contains("init-db"));
    QVERIFY2(runAdmin({QStringLiteral("init-db"), QStringLiteral("--station"), folder}, &output) == 0, output.constData());
    QVERIFY2(runAdmin({QStringLiteral("add-queue-room"), QStringLiteral("--station"), folder, QStringLiteral("--room"),
                       QStringLiteral("超声一室")},
                      &output) == 0,
             output.constData());
    // Entry number 17 is given explicitly. The next entry has no --number, and the output check
    // below expects it to get 18.
    QVERIFY2(runAdmin({QStringLiteral("add-queue-entry"), QStringLiteral("--station"), folder, QStringLiteral("--name"),
                       QStringLiteral("张三"), QStringLiteral("--number"), QStringLiteral("17")},
                      &output) == 0,
             output.constData());
    QVERIFY2(runAdmin({QStringLiteral("add-queue-entry"), QStringLiteral("--station"), folder, QStringLiteral("--name"),
                       QStringLiteral("李四"), QStringLiteral("--priority"), QStringLiteral("急诊")},
                      &output) == 0,
             output.constData());
    QVERIFY(QString::fromUtf8(output).contains(QStringLiteral("number 18 李四")));
    // An unrecognised priority value is refused with exit code 1.
    QCOMPARE(runAdmin({QStringLiteral("add-queue-entry"), QStringLiteral("--station"), folder, QStringLiteral("--name"),
                       QStringLiteral("王五"), QStringLiteral("--priority"), QStringLiteral("加急")},
                      &output),
             1);
    // add-queue-entry without --name exits with 2.
    QCOMPARE(runAdmin({QStringLiteral("add-queue-entry"), QStringLiteral("--station"), folder}, &output), 2);
    // Only the two accepted entries are in the queue table, so neither refusal added a row.
    QCOMPARE(rowCount(db.connection(), QStringLiteral("Queue_ZiDuiLie")), 2);
    // The work room named 超声一室 must join a Queue_Room row of the same name through roomid, which
    // shows that add-queue-room bound the room.
    SqlStatement bound(db.connection(), QStringLiteral("bound"),
                       QStringLiteral("SELECT r.roomName FROM WorkRoom w JOIN Queue_Room r ON r.roomid = w.roomid "
                                      "WHERE w.WorkRoomName = '超声一室'"));
    QVERIFY(bound.exec().ok() && bound.next());
    QCOMPARE(bound.text(QStringLiteral("roomName")), QStringLiteral("超声一室"));
}

// The test runs without a GUI application, because the work is done by the child processes and the
// database.
QTEST_GUILESS_MAIN(tst_AdminTool)
#include "tst_AdminTool.moc"
