// The record search ("病案管理") on 1,000,000 generated patient rows, on SQLite and (with
// SONODESK_TEST_PG) PostgreSQL: the window's start state (the last 30 days of report
// dates, the configured stations, no follow-up records, newest first) and a name search
// within that range, each to the first page as the grid shows it (count(*) and the first
// page of the shown columns), the fee total, and a name search without a date range.
// The same SQL, values written in, is run by sqlite3/psql for the ratio. The name search
// without a date range is also measured against trigram indexes (PostgreSQL pg_trgm, a
// SQLite FTS5 trigram table) made here for the measurement.
#include "support/DatabaseFixture.h"
#include "app/DbConnection.h"
#include "app/DbSchema.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"
#include "search/RecordSearchModel.h"
#include "search/RecordSearchRepository.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace sd;

namespace {

// Bounds both the SQLite recursive counter and PostgreSQL's generate_series, so ids and the i used
// in every generated value run from 1 to rowCount.
constexpr int rowCount = 1000000;
// Row 77205 lies in the 30 days and in a searched station.
const QString nameText = QStringLiteral("病人77205");

// One database under test. A null connection means that back end is unavailable; the benchmarks
// skip it and the comparisons return early. A non-empty pgDatabase means main created that
// database and drops it at the end, even if the connection later failed.
struct Backend
{
    std::unique_ptr<DbConnection> connection;
    QString pgDatabase;
};

// Globals, because the benchmark functions receive only benchmark::State.
Backend sqliteBackend;
Backend pgBackend;
// Held by pointer so main can delete it, removing bench.db, only after the connections are reset.
QTemporaryDir *folder = nullptr;

// Rows made by the database (one statement): five rooms, report dates over the 400 days
// up to today, one record in fifty marked for follow-up, fees of 0 to 99.5.
QString generateSql(DbProvider provider)
{
    // i % 5 picks the room, so rows with i % 5 of 0 or 1 fall in the searched station set. For i =
    // 77205: 77205 % 5 = 0 gives 超声一室, and 77205 % 400 = 5 puts its report date 5 days back,
    // inside the 30-day range.
    const QString rooms = QStringLiteral("CASE i % 5 WHEN 0 THEN '超声一室' WHEN 1 THEN '超声二室' WHEN 2 THEN '超声三室' "
                                         "WHEN 3 THEN '超声四室' ELSE '超声五室' END");
    // The same column list serves both dialects. The values text below fills age (%1), room (%2)
    // and report date (%3) with dialect-specific expressions.
    const QString columns = QStringLiteral("INSERT INTO patient (csid, name, sex, age, ageunit, WorkRoomName, baogaoriqi, BSuiFang, "
                                           "ReportState, money, songjianpart, jianchapart, baogaodoc, jianchadoc, yinyangxing, "
                                           "jianchajielun, jinchasuojian, lock, capReportstatus, WeriteReportStatus) ");
    // Follow-up is 1 only when i % 50 = 0. The fee is (i % 200) * 0.5, so i = 199 gives 99.5 and i
    // = 200 gives 0.
    const QString values = QStringLiteral("'cs-' || i, '病人' || i, CASE i % 2 WHEN 0 THEN '男' ELSE '女' END, %1, '岁', %2, %3, "
                                          "CASE WHEN i % 50 = 0 THEN 1 ELSE 0 END, i % 2, (i % 200) * 0.5, '内科', '肝胆脾', "
                                          "'医生' || (i % 20), '医生' || (i % 20), '阴性', "
                                          "CASE i % 4 WHEN 0 THEN '肝囊肿' WHEN 1 THEN '胆囊结石' ELSE '未见异常' END, "
                                          "'肝脏形态大小正常，包膜光整，实质回声均匀。', 0, 0, 0");
    // SQLite builds the counter with a recursive CTE. The date starts at local midnight today,
    // goes back i % 400 days, then forward i % 86400 seconds, which is less than one day.
    if (provider == DbProvider::SQLite)
        return QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < %1) ").arg(rowCount) + columns
               + QStringLiteral("SELECT ")
               + values.arg(QStringLiteral("CAST(i % 90 AS TEXT)"), rooms,
                            QStringLiteral("datetime('now', 'localtime', 'start of day', '-' || (i % 400) || ' days', '+' || (i % 86400) || ' seconds')"))
               + QStringLiteral(" FROM s");
    // PostgreSQL uses generate_series with the same day and second arithmetic written as intervals
    // from LOCALTIMESTAMP.
    return columns + QStringLiteral("SELECT ")
           + values.arg(QStringLiteral("(i % 90)::text"), rooms,
                        QStringLiteral("date_trunc('day', LOCALTIMESTAMP) - (i % 400) * interval '1 day' + (i % 86400) * interval '1 second'"))
           + QStringLiteral(" FROM generate_series(1, %1) AS g(i)").arg(rowCount);
}

// Creates the schema and generates all rows in a single statement. A schema or insert failure
// prints the error and returns false, and main then drops the connection. ANALYZE follows so both
// planners have statistics; its own result is not checked. The printed time covers schema, insert
// and ANALYZE.
bool fill(DbConnection &connection)
{
    QElapsedTimer timer;
    timer.start();
    if (!DbSchema::create(connection))
        return false;
    SqlStatement generate(connection, QStringLiteral("generate"), generateSql(connection.provider()));
    if (const Status ran = generate.exec(); !ran) {
        std::fprintf(stderr, "%s\n", qPrintable(ran.error().logText()));
        return false;
    }
    SqlStatement analyze(connection, QStringLiteral("analyze"), QStringLiteral("ANALYZE"));
    (void)analyze.exec();
    std::printf("%s: %d rows generated in %lld ms\n", connection.provider() == DbProvider::SQLite ? "sqlite" : "postgres",
                rowCount, static_cast<long long>(timer.elapsed()));
    return true;
}

enum class Search { StartState, NameInRange, NameAnyDate };

// Every search restricts to the two listed rooms. The date range runs from 00:00 thirty days ago
// to 23:59:59 today, which is 31 calendar days. Only the two name searches set the name.
RecordSearchCriteria criteriaFor(Search search)
{
    RecordSearchCriteria criteria;
    criteria.station = RecordSearchCriteria::allStations();
    criteria.stationSet = {QStringLiteral("超声一室"), QStringLiteral("超声二室")};
    if (search != Search::NameAnyDate) {
        const QDate today = QDate::currentDate();
        criteria.reportDates = QPair<QDateTime, QDateTime>(QDateTime(today.addDays(-30), QTime(0, 0)),
                                                           QDateTime(today, QTime(23, 59, 59)));
    }
    if (search != Search::StartState)
        criteria.name = nameText;
    return criteria;
}

RecordSearchCondition conditionFor(Backend &backend, Search search)
{
    // value() is taken without a check, so these criteria must always build a condition.
    return buildSearchCondition(criteriaFor(search), SqlDialect(backend.connection->provider())).value();
}

// The condition's values written into the SQL, for the command-line program.
QString literalSql(QString sql, const RecordSearchCondition &condition)
{
    // Longest placeholder names are replaced first, so a name that is a prefix of another, such as
    // ":d1" inside ":d10", is not replaced inside the longer one.
    QList<QPair<QString, QVariant>> values = condition.values;
    std::sort(values.begin(), values.end(), [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    for (const auto &[name, value] : values) {
        const int type = value.metaType().id();
        // Int, LongLong and Double values go in bare. Everything else is quoted, with single
        // quotes doubled, so O'Neil becomes 'O''Neil'.
        const bool number = type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double;
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        sql.replace(QLatin1Char(':') + name, number ? text : QLatin1Char('\'') + text + QLatin1Char('\''));
    }
    return sql;
}

// What "查询" does before the grid is painted: the count and the first page.
qlonglong firstPage(Backend &backend, const RecordSearchCondition &condition)
{
    // A new repository and model are built on each call, so their setup is part of every measured
    // run. Up to 40 rows of every column are read through data(), as painting the grid would. The
    // model's total is returned, or -1 when the search fails.
    RecordSearchRepository repository(*backend.connection);
    RecordSearchModel model;
    if (!model.search(repository, condition, false))
        return -1;
    for (int row = 0; row < qMin(40, model.rowCount()); ++row)
        for (int column = 0; column < model.columnCount(); ++column)
            benchmark::DoNotOptimize(model.data(model.index(row, column)));
    return model.total();
}

void runSearch(benchmark::State &state, Backend &backend, Search search)
{
    if (!backend.connection) {
        state.SkipWithError("back end not available (PostgreSQL needs SONODESK_TEST_PG)");
        return;
    }
    // The condition is built once, outside the timed loop, so only the search and the first page
    // are measured.
    const RecordSearchCondition condition = conditionFor(backend, search);
    qlonglong rows = 0;
    for (auto _ : state) {
        rows = firstPage(backend, condition);
        if (rows < 0) {
            state.SkipWithError("search failed");
            return;
        }
    }
    // rows is the total from the last iteration, which should be the same in every iteration.
    state.counters["rows"] = double(rows);
}

void runFees(benchmark::State &state, Backend &backend)
{
    if (!backend.connection) {
        state.SkipWithError("back end not available (PostgreSQL needs SONODESK_TEST_PG)");
        return;
    }
    // The fee total uses the start-state condition, so it sums the same rows the start state
    // shows.
    const RecordSearchCondition condition = conditionFor(backend, Search::StartState);
    RecordSearchRepository repository(*backend.connection);
    for (auto _ : state) {
        Result<QString> total = repository.feeTotal(condition);
        if (!total) {
            state.SkipWithError("fee total failed");
            return;
        }
        // Keeps the total's string alive so the call is not optimised away.
        benchmark::DoNotOptimize(total.value());
    }
}

void BM_SearchStartState_SQLite(benchmark::State &state) { runSearch(state, sqliteBackend, Search::StartState); }
void BM_SearchStartState_PostgreSQL(benchmark::State &state) { runSearch(state, pgBackend, Search::StartState); }
void BM_SearchNameInRange_SQLite(benchmark::State &state) { runSearch(state, sqliteBackend, Search::NameInRange); }
void BM_SearchNameInRange_PostgreSQL(benchmark::State &state) { runSearch(state, pgBackend, Search::NameInRange); }
void BM_SearchNameAnyDate_SQLite(benchmark::State &state) { runSearch(state, sqliteBackend, Search::NameAnyDate); }
void BM_SearchNameAnyDate_PostgreSQL(benchmark::State &state) { runSearch(state, pgBackend, Search::NameAnyDate); }
void BM_SearchFeeTotal_SQLite(benchmark::State &state) { runFees(state, sqliteBackend); }
void BM_SearchFeeTotal_PostgreSQL(benchmark::State &state) { runFees(state, pgBackend); }

// Each benchmark is reported in milliseconds. The PostgreSQL ones stay registered and skip
// themselves when that back end is absent.
BENCHMARK(BM_SearchStartState_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchStartState_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNameInRange_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNameInRange_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNameAnyDate_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNameAnyDate_PostgreSQL)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFeeTotal_SQLite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchFeeTotal_PostgreSQL)->Unit(benchmark::kMillisecond);

// repeats runs of sql by the command-line program in one process; ms per run.
double cliMilliseconds(Backend &backend, const QString &sql, int repeats)
{
    // The statements are repeated in one script so a single program start serves every run. The
    // start is still inside the timed span and is spread over the repeats.
    QString script;
    for (int i = 0; i < repeats; ++i)
        script += sql + QStringLiteral(";\n");
    QProcess process;
    const DbLink &link = backend.connection->link();
    // sqlite3 opens the database file directly. psql gets -X to ignore a startup file, -q for
    // quiet and -o /dev/null so result rows are discarded.
    if (backend.connection->provider() == DbProvider::SQLite)
        process.start(QStringLiteral("sqlite3"), {link.dataSource});
    else
        process.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), link.dataSource,
                                               QStringLiteral("-p"), QString::number(link.port), QStringLiteral("-U"), link.user,
                                               QStringLiteral("-d"), link.database, QStringLiteral("-o"), QStringLiteral("/dev/null")});
    QElapsedTimer timer;
    timer.start();
    if (!process.waitForStarted(10000))
        return -1;
    process.write(script.toUtf8());
    process.closeWriteChannel();
    // Standard output is drained while waiting, so a full pipe cannot stall the child before it
    // exits.
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        process.readAllStandardOutput();
    }
    // A failed run gives -1. compareWithCli then prints a ratio of 0 rather than dividing by it.
    if (process.exitCode() != 0)
        return -1;
    return double(timer.nsecsElapsed()) / 1e6 / repeats;
}

double ownMilliseconds(Backend &backend, const RecordSearchCondition &condition, int repeats)
{
    QElapsedTimer timer;
    timer.start();
    // Failures are not checked here; each run goes through the same firstPage path as the
    // benchmarks.
    for (int i = 0; i < repeats; ++i)
        (void)firstPage(backend, condition);
    return double(timer.nsecsElapsed()) / 1e6 / repeats;
}

// Count and first page as the command-line program runs them.
QString cliSql(Backend &backend, const RecordSearchCondition &condition)
{
    RecordSearchRepository repository(*backend.connection);
    // The count, then the page statement with its values written in. :pageRows and :pageOffset are
    // not among the condition's values, so they are replaced afterwards with 200 rows from offset
    // 0.
    return literalSql(QStringLiteral("SELECT count(*) AS n FROM patient WHERE ") + condition.where, condition)
           + QStringLiteral(";\n")
           + literalSql(repository.windowStatement(condition, QStringLiteral("id"), false), condition)
                 .replace(QStringLiteral(":pageRows"), QStringLiteral("200"))
                 .replace(QStringLiteral(":pageOffset"), QStringLiteral("0"));
}

void compareWithCli(Backend &backend)
{
    if (!backend.connection)
        return;
    const char *name = backend.connection->provider() == DbProvider::SQLite ? "sqlite" : "postgres";
    const char *program = backend.connection->provider() == DbProvider::SQLite ? "sqlite3" : "psql";
    // The name search without a date range runs 3 times instead of 10. The ratio is ours over the
    // command line's; for example, 12.0 ms against 8.0 ms prints 1.50.
    for (const auto &[label, search, repeats] : {std::tuple{"start state", Search::StartState, 10},
                                                 std::tuple{"name in 30 days", Search::NameInRange, 10},
                                                 std::tuple{"name, any date", Search::NameAnyDate, 3}}) {
        const RecordSearchCondition condition = conditionFor(backend, search);
        const double ours = ownMilliseconds(backend, condition, repeats);
        const double cli = cliMilliseconds(backend, cliSql(backend, condition), repeats);
        std::printf("%-8s %-16s to the first page %8.1f ms   %-7s %8.1f ms   ratio %.2f\n", name, label, ours, program, cli,
                    cli > 0 ? ours / cli : 0.0);
    }
}

// The name search without a date range against a trigram index, as a schema step could
// make it: PostgreSQL pg_trgm (ILIKE uses the GIN index), SQLite an FTS5 trigram table
// of the names whose LIKE finds the ids.
void trigramFigures(Backend &backend)
{
    if (!backend.connection)
        return;
    DbConnection &db = *backend.connection;
    const bool pg = db.provider() == DbProvider::PostgreSQL;
    // PostgreSQL adds the extension, a GIN trigram index on name and fresh statistics. SQLite
    // makes an external-content FTS5 table over patient.name keyed by id, filled by its 'rebuild'
    // command.
    const QStringList setup = pg ? QStringList{QStringLiteral("CREATE EXTENSION IF NOT EXISTS pg_trgm"),
                                               QStringLiteral("CREATE INDEX ix_patient_name_trgm ON patient USING gin (name gin_trgm_ops)"),
                                               QStringLiteral("ANALYZE patient")}
                                 : QStringList{QStringLiteral("CREATE VIRTUAL TABLE patient_name_fts USING fts5(name, content='patient', "
                                                              "content_rowid='id', tokenize='trigram')"),
                                               QStringLiteral("INSERT INTO patient_name_fts(patient_name_fts) VALUES ('rebuild')")};
    QElapsedTimer built;
    built.start();
    for (const QString &sql : setup) {
        SqlStatement statement(db, QStringLiteral("trigram"), sql);
        // The first failing step prints its error and ends the measurement for this back end.
        if (const Status ran = statement.exec(); !ran) {
            std::printf("%-8s trigram index not made: %s\n", pg ? "postgres" : "sqlite", qPrintable(ran.error().logText()));
            return;
        }
    }
    const qint64 buildMs = built.elapsed();
    // PostgreSQL keeps the condition unchanged. SQLite narrows it with the FTS lookup, bound as
    // :trgm to the same contains pattern the name search uses.
    RecordSearchCondition condition = conditionFor(backend, Search::NameAnyDate);
    if (!pg) {
        // The FTS table's LIKE uses its trigram index; the search keeps its own clause.
        condition.where = QStringLiteral("id IN (SELECT rowid FROM patient_name_fts WHERE name LIKE :trgm) AND ") + condition.where;
        condition.values.append({QStringLiteral("trgm"), SqlDialect::likeContains(nameText)});
    }
    const double ours = ownMilliseconds(backend, condition, 10);
    // The row count comes from one more, untimed, firstPage call after the ten timed runs.
    std::printf("%-8s name, any date, trigram index (made in %lld ms): to the first page %8.1f ms, %lld rows\n",
                pg ? "postgres" : "sqlite", static_cast<long long>(buildMs), ours, static_cast<long long>(firstPage(backend, condition)));
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    folder = new QTemporaryDir;
    {
        DbLink link;
        link.provider = DbProvider::SQLite;
        link.dataSource = folder->filePath(QStringLiteral("bench.db"));
        sqliteBackend.connection = std::make_unique<DbConnection>();
        // A failed open or fill drops the connection, so the SQLite benchmarks skip with an error.
        if (!sqliteBackend.connection->open(link, DbConnection::Create::Yes) || !fill(*sqliteBackend.connection))
            sqliteBackend.connection.reset();
    }
    if (!qEnvironmentVariable("SONODESK_TEST_PG").isEmpty()) {
        // The process id in the name keeps concurrent runs from sharing one database.
        pgBackend.pgDatabase = QStringLiteral("sd_bench_search_%1").arg(QCoreApplication::applicationPid());
        // template0 lets the new database be created with UTF8 encoding whatever template1 uses,
        // so the Chinese text is stored as written.
        if (test::DatabaseFixture::postgresAdminRun(
                QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(pgBackend.pgDatabase))) {
            DbLink link = test::DatabaseFixture::postgresAdminLink();
            link.database = pgBackend.pgDatabase;
            pgBackend.connection = std::make_unique<DbConnection>();
            if (!pgBackend.connection->open(link) || !fill(*pgBackend.connection))
                pgBackend.connection.reset();
        }
    } else {
        std::printf("SONODESK_TEST_PG not set: PostgreSQL figures skipped\n");
    }
    // Benchmark flags are parsed after QCoreApplication has been given the same arguments.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The comparisons and trigram figures run after all benchmarks, and the trigram indexes are
    // made last, so no earlier figure uses them.
    compareWithCli(sqliteBackend);
    compareWithCli(pgBackend);
    trigramFigures(sqliteBackend);
    trigramFigures(pgBackend);
    // The connections are closed before the drop, since PostgreSQL will not drop a database that
    // still has sessions.
    sqliteBackend.connection.reset();
    pgBackend.connection.reset();
    if (!pgBackend.pgDatabase.isEmpty())
        (void)test::DatabaseFixture::postgresAdminRun(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(pgBackend.pgDatabase));
    delete folder;
    return 0;
}
