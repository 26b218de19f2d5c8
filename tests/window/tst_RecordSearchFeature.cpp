// The record search in the whole station: no search until asked, the lock check and the
// writing mark on opening, the refusals of delete, and the export's row limits.
#include "app/DbConnection.h"
#include "app/Messages.h"
#include "app/PasswordHash.h"
#include "app/SqlStatement.h"
#include "app/Station.h"
#include "app/Tdm.h"
#include "records/CurrentExamination.h"
#include "records/SpreadsheetExport.h"
#include "window/CommandRegistry.h"
#include "window/StationAssembly.h"
#include "window/Tmainform.h"
#include "window/features/records/RecordWiring.h"
#include "window/features/recordsearch/Tbingliselectform.h"
#include "support/DatabaseFixture.h"
#include "support/FakeStationServices.h"
#include "support/MessageRecorder.h"
#include "support/NewStation.h"
#include "support/StationLogin.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Starts a whole station through StationAssembly on a new station folder, using fake services and
// a recorder that answers Yes whenever Yes is offered. The recorder is declared first, so it is
// destroyed last and outlives the rest of the teardown.
struct WholeStation
{
    test::MessageRecorder messages{test::MessageRecorder::YesWhenOffered{}};
    test::FakeStationServices fakes;
    Station station;
    std::unique_ptr<StationAssembly> assembly;
    QString folder;

    // Ends the assembly with a session-end reason before the members are destroyed, but only if
    // start() got as far as creating it.
    ~WholeStation()
    {
        if (assembly)
            assembly->endAtOnce(ShutdownSequence::EndReason::SessionEnd);
    }

    // Builds the station folder, creates the assembly and replaces its quit action with one that
    // does nothing, then arranges the login answer before start() runs. If start fails, every
    // recorded message text, joined by newlines, becomes the error text.
    Status start(DatabaseFixture &db, QObject *context)
    {
        test::NewStation setup;
        const Result<QString> made = setup.make(db);
        if (!made)
            return made.error();
        folder = made.value();
        assembly = std::make_unique<StationAssembly>(station, fakes.services());
        assembly->setQuit([](int) {});
        test::answerLogin(context, QStringLiteral("m"));
        if (!assembly->start(folder))
            return makeError(ErrorCode::InternalError, messages.texts.join(QLatin1Char('\n')));
        return {};
    }

    Tmainform &window() { return *assembly->window(); }
    CurrentExamination &examination() { return *assembly->records().examination(); }
    // sql(), record() and integer() all run on this main connection of the assembly's data module.
    DbConnection &db() { return assembly->dm().mainconnect(); }

    Status sql(const QString &text)
    {
        SqlStatement statement(db(), QStringLiteral("test"), text);
        return statement.exec();
    }

    // A record of room reported daysAgo days ago, with its marks.
    Status record(const QString &csid, const QString &room, int daysAgo, int capture = 0, int writing = 0, int followUp = 0)
    {
        // Inserts the row with lock 0, money 10 and ReportState 0, dated daysAgo days before the
        // current date at 10:00. capture, writing and followUp fill capReportstatus,
        // WeriteReportStatus and BSuiFang; for example, daysAgo 45 puts OLD outside the 30-day
        // default search.
        SqlStatement insert(db(), QStringLiteral("record"),
                            QStringLiteral("INSERT INTO patient (csid, name, sex, age, WorkRoomName, LastEditRoom, baogaoriqi, "
                                           "capReportstatus, WeriteReportStatus, BSuiFang, lock, money, ReportState) "
                                           "VALUES (:csid, :name, '男', '30', :room, :room, :date, :cap, :write, :follow, 0, 10, 0)"));
        insert.bindText(QStringLiteral("csid"), csid)
            .bindText(QStringLiteral("name"), QStringLiteral("病人") + csid)
            .bindText(QStringLiteral("room"), room)
            .bindDate(QStringLiteral("date"), QDateTime(QDate::currentDate().addDays(-daysAgo), QTime(10, 0)))
            .bind(QStringLiteral("cap"), capture)
            .bind(QStringLiteral("write"), writing)
            .bind(QStringLiteral("follow"), followUp);
        return insert.exec();
    }

    int integer(const QString &column, const QString &csid)
    {
        // The column name is spliced into the SQL with arg(), so callers pass only literal column
        // names.
        SqlStatement statement(db(), QStringLiteral("test"), QStringLiteral("SELECT %1 AS v FROM patient WHERE csid = :csid").arg(column));
        statement.bindText(QStringLiteral("csid"), csid);
        // Returns -1 when the query fails or finds no row, and -2 when the value is null. A
        // deleted record therefore reads back as -1.
        if (!statement.exec() || !statement.next())
            return -1;
        return statement.isNull(QStringLiteral("v")) ? -2 : statement.integer(QStringLiteral("v"));
    }

    // Returns -1 when no record has this csid, which is how deleteRefusals checks that GONE is
    // gone.
    qlonglong idOf(const QString &csid) { return qlonglong(integer(QStringLiteral("id"), csid)); }

    // Runs body inside the modal search window of "病案管理", then closes it.
    void withSearchWindow(const std::function<void(Tbingliselectform &)> &body)
    {
        // The zero-delay timer is queued before the command fires. It runs inside the modal
        // window's own event loop, finds the form, runs the body and rejects the window if it is
        // still open. ran makes the test fail when no form appeared; a failed QVERIFY here returns
        // only from this helper.
        bool ran = false;
        QTimer::singleShot(0, &window(), [&] {
            auto *form = window().findChild<Tbingliselectform *>();
            if (form) {
                ran = true;
                body(*form);
                if (form->isVisible())
                    form->reject();
            }
        });
        window().commands().trigger(QStringLiteral("TB_BingAn"));
        QVERIFY(ran);
    }
};

// Declares db and s in the calling slot and uses this, so it belongs at the top of a test slot. A
// failed start returns from the test with the log text, and otherwise the macro waits up to 10 s
// for the first examination to open.
#define START_STATION(s)                                                                                 \
    DatabaseFixture db;                                                                                  \
    SD_OPEN_DATABASE(db, false);                                                                         \
    WholeStation s;                                                                                      \
    {                                                                                                    \
        const Status sdStarted = s.start(db, this);                                                      \
        QVERIFY2(sdStarted.ok(), sdStarted.ok() ? "" : qPrintable(sdStarted.error().logText()));         \
    }                                                                                                    \
    QTRY_VERIFY_WITH_TIMEOUT(s.examination().isOpen(), 10000)

int rowOf(Tbingliselectform &form, const QString &csid)
{
    // Asks the model to load as many rows as its total before scanning, so every matching record
    // is searched, not only the rows loaded so far. Returns -1 when the csid is absent.
    form.model().loadRows(form.model().total());
    for (int row = 0; row < form.model().rowCount(); ++row) {
        if (form.model().text(row, QStringLiteral("csid")) == csid)
            return row;
    }
    return -1;
}

bool selectCsid(Tbingliselectform &form, const QString &csid)
{
    const int row = rowOf(form, csid);
    if (row < 0)
        return false;
    // Makes column 1 of the found row current, which is the row that openSelected and
    // deleteSelected act on.
    form.grid()->setCurrentIndex(form.model().index(row, 1));
    return true;
}

} // namespace

class tst_RecordSearchFeature : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Lowers the password-hash cost once for all tests, which keeps the login in each station
    // start cheap.
    void initTestCase() { PasswordHash::useMinimumCostForTests(); }
    void cleanup()
    {
        // Removes the global responder and log so that no later test inherits a recorder that has
        // gone out of scope.
        Messages::setResponder(nullptr);
        Messages::setLog(nullptr);
    }
    void startStateAndOpening_data() { DatabaseFixture::addBackendRows(); }
    void startStateAndOpening();
    void deleteRefusals_data() { DatabaseFixture::addBackendRows(); }
    void deleteRefusals();
    void exportLimits_data();
    void exportLimits();
};

void tst_RecordSearchFeature::startStateAndOpening()
{
    START_STATION(s);
    const QString room = s.station.roomName();
    // The cases: FREE is unmarked and 2 days old, OTHERCAP carries another room's capture mark,
    // OWNWRITE carries this room's writing mark, OLD is 45 days old and FOLLOW is a follow-up
    // record.
    QVERIFY(s.record(QStringLiteral("FREE"), room, 2).ok());
    QVERIFY(s.record(QStringLiteral("OTHERCAP"), QStringLiteral("超声二室"), 3, 1, 0).ok());
    QVERIFY(s.record(QStringLiteral("OWNWRITE"), room, 4, 0, 1).ok());
    QVERIFY(s.record(QStringLiteral("OLD"), room, 45).ok());
    QVERIFY(s.record(QStringLiteral("FOLLOW"), room, 1, 0, 0, 1).ok());
    // The record opened at start; each refused opening below must leave it as the examination.
    const qlonglong shownBefore = s.examination().id();

    s.withSearchWindow([&](Tbingliselectform &form) {
        // Nothing is searched when the window opens.
        QVERIFY(!form.model().isSearched());
        QVERIFY(form.countText().isEmpty());
        QVERIFY(form.Search());
        // The last 30 days, no follow-up records, newest first.
        QCOMPARE(rowOf(form, QStringLiteral("OLD")), -1);
        QCOMPARE(rowOf(form, QStringLiteral("FOLLOW")), -1);
        QVERIFY(rowOf(form, QStringLiteral("FREE")) >= 0);
        // Newest first: the record inserted later is listed above.
        QVERIFY(rowOf(form, QStringLiteral("OWNWRITE")) < rowOf(form, QStringLiteral("FREE")));
        // The count text embeds the model's total, so the two must agree.
        QCOMPARE(form.countText(), QStringLiteral("共查询到%1条符合条件的记录! ").arg(form.model().total()));
        QVERIFY(form.feeText().startsWith(QStringLiteral("共计收费: ￥")));

        // Any mark, another room's or this room's, keeps the record closed.
        for (const QString &marked : {QStringLiteral("OTHERCAP"), QStringLiteral("OWNWRITE")}) {
            QVERIFY(selectCsid(form, marked));
            // Cleared before each attempt so that exactly one lock message is counted for each
            // record.
            s.messages.texts.clear();
            QVERIFY(!form.openSelected());
            QCOMPARE(s.messages.texts.size(), 1);
            QVERIFY2(s.messages.texts.first().startsWith(QStringLiteral("要打开的病人被锁定")), qPrintable(s.messages.texts.first()));
            QCOMPARE(s.examination().id(), shownBefore);
            QVERIFY(form.isVisible());
        }
        // A free record opens and takes the room's writing mark from the record that had it.
        QVERIFY(selectCsid(form, QStringLiteral("FREE")));
        QVERIFY(form.openSelected());
        QVERIFY(!form.isVisible());
    });
    // After the window closes, FREE is the open record and holds the writing mark and the lock,
    // OWNWRITE has lost its writing mark, and the other room's capture mark is unchanged.
    QCOMPARE(s.examination().id(), s.idOf(QStringLiteral("FREE")));
    QCOMPARE(s.examination().csid(), QStringLiteral("FREE"));
    QCOMPARE(s.integer(QStringLiteral("WeriteReportStatus"), QStringLiteral("FREE")), 1);
    QCOMPARE(s.integer(QStringLiteral("WeriteReportStatus"), QStringLiteral("OWNWRITE")), 0);
    QCOMPARE(s.integer(QStringLiteral("capReportstatus"), QStringLiteral("OTHERCAP")), 1);
    QCOMPARE(s.integer(QStringLiteral("lock"), QStringLiteral("FREE")), 1);
}

void tst_RecordSearchFeature::deleteRefusals()
{
    START_STATION(s);
    const QString room = s.station.roomName();
    // The csid of the record the station opened at start; deleting it must be refused while it is
    // open.
    const QString shown = s.examination().csid();
    QVERIFY(s.record(QStringLiteral("GONE"), room, 2).ok());
    QVERIFY(s.record(QStringLiteral("LOCKED"), room, 2).ok());
    // Marks LOCKED as held by another user, which is the second refusal below.
    QVERIFY(s.sql(QStringLiteral("UPDATE patient SET lock = 1, DOCuser = '别人', DOCuserGH = '99' WHERE csid = 'LOCKED'")).ok());
    // Clears the shown record's marks so its refusal can only come from its being open in the main
    // window.
    QVERIFY(s.sql(QStringLiteral("UPDATE patient SET capReportstatus = 0, WeriteReportStatus = 0 WHERE csid = '") + shown
                  + QStringLiteral("'")).ok());
    // Queues GONE in the day's queue table so the end of the test can check that deleting the
    // record also removes its queue entry.
    QVERIFY(s.sql(QStringLiteral("INSERT INTO 当日队列表 (超声号, id) VALUES ('GONE', ") + QString::number(s.idOf(QStringLiteral("GONE")))
                  + QStringLiteral(")")).ok());

    s.withSearchWindow([&](Tbingliselectform &form) {
        QVERIFY(form.Search());
        // The right is read when the command runs.
        s.station.user().B_DelRecord = false;
        QVERIFY(selectCsid(form, QStringLiteral("GONE")));
        s.messages.texts.clear();
        QVERIFY(!form.deleteSelected());
        // Without B_DelRecord the only message is the refusal text, so no confirmation question is
        // asked.
        QCOMPARE(s.messages.texts, QStringList{QStringLiteral("    您没有权限来执行此操作！")});
        s.station.user().B_DelRecord = true;

        // The record of the main window, even without marks, stays.
        QVERIFY(selectCsid(form, shown));
        s.messages.texts.clear();
        QVERIFY(!form.deleteSelected());
        QCOMPARE(s.messages.texts.last(), QStringLiteral("该病人正在本机主窗口中打开,不能删除!"));
        QVERIFY(selectCsid(form, QStringLiteral("LOCKED")));
        QVERIFY(!form.deleteSelected());
        QCOMPARE(s.messages.texts.last(), QStringLiteral("该病人被其它用户打开,不能删除!"));

        // The recorder answers Yes to the confirmation, so the delete goes ahead; the total should
        // drop by one and the row should vanish from the loaded rows.
        const qlonglong before = form.model().total();
        QVERIFY(selectCsid(form, QStringLiteral("GONE")));
        s.messages.texts.clear();
        QVERIFY(form.deleteSelected());
        QCOMPARE(s.messages.texts.first(), QStringLiteral("真的要删除〖病人GONE〗吗!"));
        QCOMPARE(form.model().total(), before - 1);
        QCOMPARE(rowOf(form, QStringLiteral("GONE")), -1);
    });
    // idOf returns -1 when no row is found, so this confirms the record left the patient table.
    QCOMPARE(s.idOf(QStringLiteral("GONE")), -1);
    QCOMPARE(s.idOf(QStringLiteral("LOCKED")) > 0, true);
    QVERIFY(s.examination().isOpen());
    QCOMPARE(s.idOf(shown), s.examination().id());
    SqlStatement queue(s.db(), QStringLiteral("queue"), QStringLiteral("SELECT count(*) AS n FROM 当日队列表 WHERE 超声号 = 'GONE'"));
    QVERIFY(queue.exec().ok() && queue.next());
    QCOMPARE(queue.integer(QStringLiteral("n")), 0);
}

void tst_RecordSearchFeature::exportLimits_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("written");
    // Three cases per back end: 65536 rows to .xls with the warning declined, where the export
    // should fail and write nothing; 70000 rows to .xls accepted, where 65535 data rows should be
    // written; and 70000 rows to .xlsx, where no question is asked and every row is written.
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/65536 to xls, declined", qPrintable(backend)) << backend << 65536 << QStringLiteral("a.xls") << false << true << -1;
        QTest::addRow("%s/70000 to xls", qPrintable(backend)) << backend << 70000 << QStringLiteral("b.xls") << true << true << 65535;
        QTest::addRow("%s/70000 to xlsx", qPrintable(backend)) << backend << 70000 << QStringLiteral("c.xlsx") << true << false << 70000;
    }
}

void tst_RecordSearchFeature::exportLimits()
{
    QFETCH(int, rows);
    QFETCH(QString, file);
    QFETCH(bool, answer);
    QFETCH(bool, asked);
    QFETCH(int, written);
    START_STATION(s);
    // The rows of one day of another station in one statement.
    QVERIFY(s.sql(QStringLiteral("INSERT INTO patient (csid, name, sex, age, ageunit, WorkRoomName, baogaoriqi, money) "
                                 "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                 "SELECT 'X' || i, '病人' || i, '女', '40', '岁', 'EXPORTROOM', %2'%3', 12.5 FROM n")
                      .arg(rows)
                      .arg(s.db().provider() == DbProvider::PostgreSQL ? QStringLiteral("TIMESTAMP ") : QString())
                      .arg(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd 08:00:00"))))
                .ok());
    const QString path = s.folder + QLatin1Char('/') + file;
    // Builds the form directly on the station's connection instead of through the window. The hook
    // returns the fixed path, so no file dialog appears.
    Tbingliselectform::Context context;
    context.station = &s.station;
    context.main = &s.db();
    context.programFolder = s.folder;
    Tbingliselectform::Hooks hooks;
    hooks.chooseExportFile = [&](QWidget *) { return path; };
    Tbingliselectform form(context, hooks);
    // Answers the row-limit question with the case's answer.
    test::MessageRecorder messages(answer ? Messages::Yes : Messages::No);
    // Restricting the station combo to EXPORTROOM makes the search match only the generated rows,
    // so the total equals rows.
    form.findChild<QComboBox *>(QStringLiteral("CB_Station"))->setCurrentText(QStringLiteral("EXPORTROOM"));
    QVERIFY(form.Search());
    QCOMPARE(form.model().total(), rows);
    const Status exported = form.exportToFile();
    const QString question = QStringLiteral("需要导出的数据过大，Excel最大只能容纳65536行,是否还要继续？");
    QCOMPARE(messages.texts.contains(question), asked);
    // The declined case: the export should report failure and leave no file behind.
    if (written < 0) {
        QVERIFY(!exported.ok());
        QVERIFY(!QFile::exists(path));
        return;
    }
    QVERIFY2(exported.ok(), exported.ok() ? "" : qPrintable(exported.error().logText()));
    // Read back: .xlsx with openpyxl, .xls converted to text by LibreOffice.
    QStringList lines;
    QProcess reader;
    if (file.endsWith(QStringLiteral(".xlsx"))) {
        // Uses /usr/bin/python3 when it exists and otherwise whatever python3 the PATH finds; the
        // script prints each worksheet row as comma-joined values, with an empty string for each
        // empty cell.
        reader.start(QFile::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3") : QStringLiteral("python3"),
                     {QStringLiteral("-c"),
                      QStringLiteral("import sys, openpyxl\n"
                                     "for r in openpyxl.load_workbook(sys.argv[1], read_only=True).worksheets[0].iter_rows(values_only=True):\n"
                                     "    print(','.join('' if v is None else str(v) for v in r))\n"),
                      path});
        // Waits up to 300000 ms, five minutes, for the large workbook to be read.
        reader.waitForFinished(300000);
        lines = QString::fromUtf8(reader.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    } else {
        // LibreOffice runs headless with its own profile under folder/lo and writes the CSV into
        // folder/csv. The file is read as b.csv because b.xls is the only .xls case that gets this
        // far.
        reader.start(SpreadsheetExport::officeProgram(),
                     {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(s.folder + QStringLiteral("/lo")).toString(),
                      QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76"),
                      QStringLiteral("--outdir"), s.folder + QStringLiteral("/csv"), path});
        reader.waitForFinished(300000);
        QFile csv(s.folder + QStringLiteral("/csv/b.csv"));
        QVERIFY(csv.open(QIODevice::ReadOnly));
        lines = QString::fromUtf8(csv.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // One header line plus the data lines; in the accepted .xls case that is 65535 + 1 = 65536
    // lines.
    QCOMPARE(lines.size(), written + 1);
    // The fourteen shown columns in grid order; newest (highest id) first.
    QCOMPARE(lines.first().trimmed(), QStringLiteral("体检号,超声号,姓名,性别,年龄,单位,报告日期,送检科室,检查部位,报告医生,检查医生,费用,阴/阳性,站点"));
    // The first data row should be the highest id; with 70000 rows it starts
    // ",X70000,病人70000,女,40,岁,", with the first column empty.
    QVERIFY2(lines.at(1).startsWith(QStringLiteral(",X%1,病人%1,女,40,岁,").arg(rows)), qPrintable(lines.at(1)));
    // The line should end with the fee 12.5, an empty 阴/阳性 column and the station name.
    QVERIFY2(lines.at(1).trimmed().endsWith(QStringLiteral(",12.5,,EXPORTROOM")), qPrintable(lines.at(1)));
}

QTEST_MAIN(tst_RecordSearchFeature)
#include "tst_RecordSearchFeature.moc"
