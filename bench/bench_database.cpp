// The today-list statement (room and day range) and the look-up by csid on 1,000,000
// generated patient rows, on SQLite and (with SONODESK_TEST_PG) PostgreSQL, through the
// station's statement layer and through the sqlite3/psql command-line programs. Also the
// today list as the tab runs it (TodayListRepository: the built-in statement, read-only
// transaction, one day and the default hundred days: the keys and the first page as the
// tab shows them, the whole list read, and the same statement read raw), the quick
// search by each of its four columns, and a room-mark move (RoomMarks).
#include "support/DatabaseFixture.h"
#include "app/DbConnection.h"
#include "app/DbSchema.h"
#include "app/SqlDialect.h"
#include "app/SqlStatement.h"
#include "records/RoomMarks.h"
#include "records/TodayListModel.h"
#include "records/TodayListRepository.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <tuple>

using namespace sd;

namespace {

constexpr int rowCount = 1000000;
const QString room = QStringLiteral("超声三室");
const QDate day(2024, 6, 1);
// Generated csids are 'cs-' || i for i from 1 to 1,000,000, so this look-up finds exactly one row.
const QString csid = QStringLiteral("cs-777777");

struct Backend
{
    std::unique_ptr<DbConnection> connection;
    QString pgDatabase;
    DbLink admin;
};

// Shared by the benchmarks and main. A null connection marks a back end that did not open or fill,
// and each run then skips with an error.
Backend sqliteBackend;
Backend pgBackend;
// Created in main after the application object and deleted at its end; it holds bench.db and the
// sql inspection folder.
QTemporaryDir *folder = nullptr;

// Rows are made by the database itself (one statement, one transaction): rooms cycle
// over five names, dates over 400 days from 2024-01-01.
QString generateSql(DbProvider provider)
{
    // Rooms follow i % 5, so records with i % 5 == 2 belong to the room the benchmarks query.
    const QString rooms = QStringLiteral("CASE i % 5 WHEN 0 THEN '超声一室' WHEN 1 THEN '超声二室' WHEN 2 THEN '超声三室' "
                                         "WHEN 3 THEN '超声四室' ELSE '超声五室' END");
    // SQLite counts 1..n with a recursive CTE, where PostgreSQL uses generate_series. Dates step i
    // % 400 days and i % 86400 seconds: i = 401 gives 2024-01-02 00:06:41. The PostgreSQL form
    // writes DoubleCheck through CASE as 1 or 0 and age as text. SQLite takes the comparison and
    // the integer as they are.
    if (provider == DbProvider::SQLite)
        return QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM s WHERE i < :n) "
                              "INSERT INTO patient (csid, name, sex, age, WorkRoomName, baogaoriqi, lock, capReportstatus, WeriteReportStatus, "
                              "LastEditRoom, LastEditDate, PrintedCount, DoubleCheck, menzhennum, zhuyuannum, tiJianNum, Ris_PatientId) "
                              "SELECT csid, name, sex, age, room, d, 0, 0, 0, room, d, i % 3, (i + 1) % 3 = 0, "
                              "'MZ' || i, 'ZY' || i, 'TJ' || i, 'P' || i FROM ("
                              "SELECT i, 'cs-' || i AS csid, '病人' || i AS name, CASE i % 2 WHEN 0 THEN '男' ELSE '女' END AS sex, i % 90 AS age, %1 AS room, "
                              "datetime('2024-01-01', '+' || (i % 400) || ' days', '+' || (i % 86400) || ' seconds') AS d FROM s)")
            .arg(rooms);
    return QStringLiteral("INSERT INTO patient (csid, name, sex, age, WorkRoomName, baogaoriqi, lock, capReportstatus, WeriteReportStatus, "
                          "LastEditRoom, LastEditDate, PrintedCount, DoubleCheck, menzhennum, zhuyuannum, tiJianNum, Ris_PatientId) "
                          "SELECT csid, name, sex, age, room, d, 0, 0, 0, room, d, i % 3, CASE WHEN (i + 1) % 3 = 0 THEN 1 ELSE 0 END, "
                          "'MZ' || i, 'ZY' || i, 'TJ' || i, 'P' || i FROM ("
                          "SELECT i, 'cs-' || i AS csid, '病人' || i AS name, CASE i % 2 WHEN 0 THEN '男' ELSE '女' END AS sex, (i % 90)::text AS age, %1 AS room, "
                          "timestamp '2024-01-01' + (i % 400) * interval '1 day' + (i % 86400) * interval '1 second' AS d "
                          "FROM generate_series(1, :n) AS g(i)) AS t")
        .arg(rooms);
}

// runToday binds :room and the dayFrom/dayTo pair that the day-range condition refers to.
const QString todaySql = QStringLiteral("SELECT id, csid, name, sex, age, baogaoriqi FROM patient WHERE WorkRoomName = :room AND ")
                         + SqlDialect::dayRangeCondition(QStringLiteral("baogaoriqi"), QStringLiteral("day"))
                         + QStringLiteral(" ORDER BY baogaoriqi");
const QString csidSql = QStringLiteral("SELECT * FROM patient WHERE csid = :csid");

bool fill(DbConnection &connection)
{
    QElapsedTimer timer;
    timer.start();
    if (!DbSchema::create(connection))
        return false;
    // The row count is bound as :n, so both dialects produce 1,000,000 rows in a single statement.
    SqlStatement generate(connection, QStringLiteral("generate"), generateSql(connection.provider()));
    generate.bind(QStringLiteral("n"), rowCount);
    const Status ran = generate.exec();
    if (!ran) {
        std::fprintf(stderr, "%s\n", qPrintable(ran.error().logText()));
        return false;
    }
    // Gathers planner statistics for the freshly filled table; a failure is ignored and the
    // benchmarks still run.
    SqlStatement analyze(connection, QStringLiteral("analyze"), QStringLiteral("ANALYZE"));
    (void)analyze.exec();
    std::printf("%s: %d rows generated in %lld ms\n", connection.provider() == DbProvider::SQLite ? "sqlite" : "postgres",
                rowCount, static_cast<long long>(timer.elapsed()));
    return true;
}

void runToday(benchmark::State &state, Backend &backend)
{
    if (!backend.connection) {
        state.SkipWithError("back end not available (PostgreSQL needs SONODESK_TEST_PG)");
        return;
    }
    const auto range = SqlDialect::dayRange(day);
    qint64 rows = 0;
    for (auto _ : state) {
        // Built inside the loop, so preparing the statement is part of every measured run.
        SqlStatement today(*backend.connection, QStringLiteral("Qry_Today"), todaySql);
        today.bindText(QStringLiteral("room"), room).bindText(QStringLiteral("dayFrom"), range.first).bindText(QStringLiteral("dayTo"), range.second);
        if (!today.exec()) {
            state.SkipWithError("statement failed");
            return;
        }
        // Reset each iteration, so the counter reports the rows of one run.
        rows = 0;
        while (today.next())
            ++rows;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void runCsid(benchmark::State &state, Backend &backend)
{
    if (!backend.connection) {
        state.SkipWithError("back end not available (PostgreSQL needs SONODESK_TEST_PG)");
        return;
    }
    for (auto _ : state) {
        SqlStatement lookup(*backend.connection, QStringLiteral("csid"), csidSql);
        lookup.bindText(QStringLiteral("csid"), csid);
        // A look-up that returns no row ends the benchmark as an error rather than timing an empty
        // result.
        if (!lookup.exec() || !lookup.next()) {
            state.SkipWithError("look-up failed");
            return;
        }
        benchmark::DoNotOptimize(lookup.text(QStringLiteral("name")));
    }
}

void BM_TodayList_SQLite(benchmark::State &state) { runToday(state, sqliteBackend); }
void BM_TodayList_PostgreSQL(benchmark::State &state) { runToday(state, pgBackend); }
void BM_CsidLookup_SQLite(benchmark::State &state) { runCsid(state, sqliteBackend); }
void BM_CsidLookup_PostgreSQL(benchmark::State &state) { runCsid(state, pgBackend); }

BENCHMARK(BM_TodayList_SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TodayList_PostgreSQL)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CsidLookup_SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CsidLookup_PostgreSQL)->Unit(benchmark::kMicrosecond);

// The today list as the tab runs it: the built-in statement in a read-only
// transaction over LastEditRoom/LastEditDate, for days whole days ending on `day`.
TodayListFilter todayFilter(int days)
{
    // days = 1 gives from = to = 2024-06-01. days = 100 gives 2024-02-23 to 2024-06-01, counting
    // 2024's 29-day February.
    return TodayListFilter{room, day.addDays(1 - days), day, false, false, {}};
}

constexpr int pageRows = 200;
// The rows a grid of the tab's usual size shows at once.
constexpr int screenRows = 40;

// What "检索" does before the grid is painted, and the grid's first screen: the keys of
// the list, the first page, the model, the texts and marks of the rows on screen.
qint64 showTab(TodayListRepository &repository, TodayListModel &model, const TodayListFilter &filter, QString *error = nullptr)
{
    const QString base = TodayListRepository::builtInStatement();
    // Asks for the list's keys together with the first page of at most 200 rows.
    Result<TodayListKeyed> keyed = repository.searchKeyed(base, filter, pageRows);
    if (!keyed) {
        if (error)
            *error = keyed.error().logText();
        return -1;
    }
    // The model fetches later pages through this loader. It captures the repository by reference,
    // so the repository must outlive the model, as it does in every caller here.
    model.setKeyedRows(
        std::move(keyed.value()),
        [&repository, base](const QList<qlonglong> &ids, int skip) { return repository.rowsOf(base, ids, skip); },
        pageRows, QStringLiteral("1"), 100);
    // Only the first 40 rows, or fewer if the list is shorter, are read. Each cell is read, plus
    // the two extra roles a painted row needs.
    for (int row = 0; row < qMin(screenRows, model.rowCount()); ++row) {
        for (int column = 0; column < model.columnCount(); ++column)
            benchmark::DoNotOptimize(model.data(model.index(row, column)));
        benchmark::DoNotOptimize(model.data(model.index(row, model.nameColumn()), TodayListModel::CaptureMarkRole));
        benchmark::DoNotOptimize(model.data(model.index(row, 0), TodayListModel::PrintedRole));
    }
    // -1 above signals failure; otherwise this is the list's length.
    return model.rowCount();
}

// The whole list read into the model (a site statement without ids; the export reads
// every row too).
qint64 readWhole(TodayListRepository &repository, TodayListModel &model, const TodayListFilter &filter, QString *error = nullptr)
{
    Result<TodayListRows> rows = repository.search(TodayListRepository::builtInStatement(), filter);
    if (!rows) {
        if (error)
            *error = rows.error().logText();
        return -1;
    }
    model.setRows(std::move(rows.value()), QStringLiteral("1"), 100);
    return model.rowCount();
}

// The list statement as the repository writes it out, run plainly in process: every
// row and every value taken off the driver, nothing kept.
qint64 readRaw(Backend &backend, const QString &sql, const TodayListFilter &filter)
{
    SqlStatement statement(*backend.connection, QStringLiteral("raw"), sql);
    statement.bindText(QStringLiteral("room"), filter.roomName);
    const auto range = SqlDialect::dayRange(filter.from, filter.to);
    statement.bindText(QStringLiteral("dayFrom"), range.first).bindText(QStringLiteral("dayTo"), range.second);
    if (!statement.exec())
        return -1;
    qint64 rows = 0;
    QSqlQuery &query = statement.query();
    // The column count is taken once from the record, before rows are read.
    const int columns = query.record().count();
    while (statement.next()) {
        for (int column = 0; column < columns; ++column)
            benchmark::DoNotOptimize(query.value(column));
        ++rows;
    }
    return rows;
}

QString listStatement(Backend &backend, const TodayListFilter &filter)
{
    const QString sqlFolder = folder->filePath(QStringLiteral("sql"));
    TodayListRepository repository(*backend.connection, sqlFolder);
    // Runs the search with an SQL folder so the repository writes its inspection copy
    // Today1sql.sql. An empty string is returned on failure.
    if (!repository.search(TodayListRepository::builtInStatement(), filter))
        return {};
    QFile in(QDir(sqlFolder).filePath(QStringLiteral("Today1sql.sql")));
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QString sql;
    for (const QString &line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
        // Lines starting with "-- :" carry bound values and are dropped. The placeholders stay, so
        // readRaw binds them exactly as the repository does.
        if (!line.startsWith(QLatin1String("-- :")))
            sql += line + QLatin1Char('\n');
    }
    return sql;
}

enum class TabRun { Shown, Whole, Raw };

void runTodayRepository(benchmark::State &state, Backend &backend, TabRun run)
{
    if (!backend.connection) {
        state.SkipWithError("back end not available (PostgreSQL needs SONODESK_TEST_PG)");
        return;
    }
    TodayListRepository repository(*backend.connection, QString());
    const TodayListFilter filter = todayFilter(int(state.range(0)));
    // The raw statement is read once outside the timing; only the Raw run needs it.
    const QString raw = run == TabRun::Raw ? listStatement(backend, filter) : QString();
    qint64 rows = 0;
    for (auto _ : state) {
        // A fresh model each iteration, so no run reuses rows loaded by the previous one.
        TodayListModel model;
        QString error;
        rows = run == TabRun::Shown  ? showTab(repository, model, filter, &error)
               : run == TabRun::Whole ? readWhole(repository, model, filter, &error)
                                      : readRaw(backend, raw, filter);
        if (rows < 0) {
            state.SkipWithError(error.isEmpty() ? "statement failed" : qPrintable(error));
            return;
        }
        benchmark::DoNotOptimize(rows);
    }
    // Rows of the last iteration; every iteration reads the same filter.
    state.counters["rows"] = double(rows);
}

// The capture mark moving between two records of the room, as "采" does.
void runMarkMove(benchmark::State &state, Backend &backend)
{
    if (!backend.connection) {
        state.SkipWithError("back end not available (PostgreSQL needs SONODESK_TEST_PG)");
        return;
    }
    RoomMarks marks(*backend.connection, room, QString());
    // Records of the room: i % 5 == 2.
    const QString first = QStringLiteral("cs-2");
    const QString second = QStringLiteral("cs-7");
    // Alternating the record each iteration makes every call move the mark, instead of setting it
    // again where it already is.
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        if (!marks.SetCaptureMark(flip ? first : second, true)) {
            state.SkipWithError("mark move failed");
            return;
        }
    }
}

// "查" of the today list: the built-in statement by one of the four quick-search
// columns (state.range(0): the picker's index), one record found.
void runQuickSearch(benchmark::State &state, Backend &backend)
{
    if (!backend.connection) {
        state.SkipWithError("back end not available (PostgreSQL needs SONODESK_TEST_PG)");
        return;
    }
    // The prefixes are indexed by the same argument as the kind, so argument 1 searches for
    // ZY777777. The generated columns hold 'MZ' || i, 'ZY' || i, 'TJ' || i and 'P' || i, so one
    // row matches.
    static const char *const prefixes[] = {"MZ", "ZY", "TJ", "P"};
    const auto kind = QuickSearchKind(state.range(0));
    const QString value = QString::fromLatin1(prefixes[state.range(0)]) + QStringLiteral("777777");
    TodayListRepository repository(*backend.connection, QString());
    qint64 rows = 0;
    for (auto _ : state) {
        Result<TodayListRows> result = repository.quickSearch(TodayListRepository::builtInStatement(), kind, value);
        if (!result) {
            state.SkipWithError(qPrintable(result.error().logText()));
            return;
        }
        rows = result.value().rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_QuickSearch_SQLite(benchmark::State &state) { runQuickSearch(state, sqliteBackend); }
void BM_QuickSearch_PostgreSQL(benchmark::State &state) { runQuickSearch(state, pgBackend); }

// DenseRange(0, 3) runs arguments 0, 1, 2 and 3, one per quick-search column.
BENCHMARK(BM_QuickSearch_SQLite)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QuickSearch_PostgreSQL)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_TodayListTab_SQLite(benchmark::State &state) { runTodayRepository(state, sqliteBackend, TabRun::Shown); }
void BM_TodayListTab_PostgreSQL(benchmark::State &state) { runTodayRepository(state, pgBackend, TabRun::Shown); }
void BM_TodayListWhole_SQLite(benchmark::State &state) { runTodayRepository(state, sqliteBackend, TabRun::Whole); }
void BM_TodayListWhole_PostgreSQL(benchmark::State &state) { runTodayRepository(state, pgBackend, TabRun::Whole); }
void BM_TodayListRaw_SQLite(benchmark::State &state) { runTodayRepository(state, sqliteBackend, TabRun::Raw); }
void BM_TodayListRaw_PostgreSQL(benchmark::State &state) { runTodayRepository(state, pgBackend, TabRun::Raw); }
void BM_SetCaptureMark_SQLite(benchmark::State &state) { runMarkMove(state, sqliteBackend); }
void BM_SetCaptureMark_PostgreSQL(benchmark::State &state) { runMarkMove(state, pgBackend); }

// Arguments are day counts: one day, and the default hundred.
BENCHMARK(BM_TodayListTab_SQLite)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodayListTab_PostgreSQL)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodayListWhole_SQLite)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodayListWhole_PostgreSQL)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodayListRaw_SQLite)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TodayListRaw_PostgreSQL)->Arg(1)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SetCaptureMark_SQLite)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetCaptureMark_PostgreSQL)->Unit(benchmark::kMicrosecond);

// The same statements with their values written in (constants of this program) run
// repeats times by the command-line program in one process; microseconds per run.
double cliMicroseconds(DbProvider provider, const QString &sql, int repeats)
{
    QString script;
    // All repeats go into one script on standard input, so the program starts once and its
    // start-up is spread over every run.
    for (int i = 0; i < repeats; ++i)
        script += sql + QStringLiteral(";\n");
    QProcess process;
    if (provider == DbProvider::SQLite) {
        // sqlite3 opens the same database file the connection uses.
        process.start(QStringLiteral("sqlite3"), {sqliteBackend.connection->link().dataSource});
    } else {
        const DbLink &link = pgBackend.connection->link();
        // -X skips the user's startup file, -q quiets messages, and -o /dev/null discards query
        // output, so only execution is timed.
        process.start(QStringLiteral("psql"), {QStringLiteral("-X"), QStringLiteral("-q"), QStringLiteral("-h"), link.dataSource,
                                               QStringLiteral("-p"), QString::number(link.port), QStringLiteral("-U"), link.user,
                                               QStringLiteral("-d"), link.database, QStringLiteral("-o"), QStringLiteral("/dev/null")});
    }
    QElapsedTimer timer;
    // Started before waitForStarted, so process start-up is inside the per-run average.
    timer.start();
    if (!process.waitForStarted(10000))
        return -1;
    process.write(script.toUtf8());
    process.closeWriteChannel();
    // Output is drained while the program runs so that a full pipe cannot stall it before it
    // exits.
    while (process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        process.readAllStandardOutput();
    }
    // -1 on failure; the printed ratios treat a non-positive time as 0.
    if (process.exitCode() != 0)
        return -1;
    // For example, 200 runs taking 40,000 µs in total give 200 µs per run.
    return double(timer.nsecsElapsed()) / 1000.0 / repeats;
}

double inProcessMicroseconds(Backend &backend, bool today, int repeats)
{
    QElapsedTimer timer;
    timer.start();
    const auto range = SqlDialect::dayRange(day);
    for (int i = 0; i < repeats; ++i) {
        // Prepared and bound inside the loop with the same constants as the command line, so both
        // sides pay for parsing on every run.
        SqlStatement statement(*backend.connection, QStringLiteral("s"), today ? todaySql : csidSql);
        if (today)
            statement.bindText(QStringLiteral("room"), room).bindText(QStringLiteral("dayFrom"), range.first).bindText(QStringLiteral("dayTo"), range.second);
        else
            statement.bindText(QStringLiteral("csid"), csid);
        if (!statement.exec())
            return -1;
        while (statement.next()) {
        }
    }
    return double(timer.nsecsElapsed()) / 1000.0 / repeats;
}

void compareWithCli(Backend &backend)
{
    if (!backend.connection)
        return;
    const DbProvider provider = backend.connection->provider();
    const auto range = SqlDialect::dayRange(day);
    QString today = todaySql;
    // Values are written in as quoted literals. :dayFrom and :dayTo do not prefix each other, so
    // chained replaces cannot clash.
    today.replace(QStringLiteral(":room"), QLatin1Char('\'') + room + QLatin1Char('\''))
        .replace(QStringLiteral(":dayFrom"), QLatin1Char('\'') + range.first + QLatin1Char('\''))
        .replace(QStringLiteral(":dayTo"), QLatin1Char('\'') + range.second + QLatin1Char('\''));
    QString lookup = csidSql;
    lookup.replace(QStringLiteral(":csid"), QLatin1Char('\'') + csid + QLatin1Char('\''));
    const char *name = provider == DbProvider::SQLite ? "sqlite3" : "psql";
    const int repeats = 200;
    for (const auto &[label, sql, isToday] : {std::tuple{"today list", today, true}, std::tuple{"csid look-up", lookup, false}}) {
        const double ours = inProcessMicroseconds(backend, isToday, repeats);
        const double cli = cliMicroseconds(provider, sql, repeats);
        // Ratio is in-process over command line: above 1 means the statement layer took longer.
        std::printf("%-8s %-13s sonodesk %9.1f us   %-7s %9.1f us   ratio %.2f\n",
                    provider == DbProvider::SQLite ? "sqlite" : "postgres", label, ours, name, cli, cli > 0 ? ours / cli : 0.0);
    }
}

// The statement the repository ran, from its inspection copy, with the bound values
// written back in: the same SQL for the command-line program.
QString inspectedSql(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    QString sql;
    QList<QPair<QString, QString>> values;
    for (const QString &line : QString::fromUtf8(in.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("-- :"))) {
            const qsizetype equals = line.indexOf(QLatin1String(" = "));
            // mid(3, …) skips "-- " and keeps the colon. "-- :dayTo = X" gives the name ":dayTo"
            // and the value "X".
            values.append({line.mid(3, equals - 3), line.mid(equals + 3)});
        } else {
            sql += line + QLatin1Char('\n');
        }
    }
    // Longest names first so that :dayFrom is not taken for a prefix of another.
    std::sort(values.begin(), values.end(), [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
    // Every occurrence of a name is replaced by its value from the inspection copy.
    for (const auto &[name, value] : values)
        sql.replace(name, value);
    return sql.trimmed();
}

// Per run, in microseconds: the tab (keys, first page, first screen), the whole list
// read into the model, the export's reading of a shown list (every page after the first
// screen), the same list statement read raw in process, and by the command-line program.
void compareTodayTabWithCli(Backend &backend)
{
    if (!backend.connection)
        return;
    const DbProvider provider = backend.connection->provider();
    const QString sqlFolder = folder->filePath(QStringLiteral("sql"));
    TodayListRepository repository(*backend.connection, sqlFolder);
    for (const int days : {1, 100}) {
        const TodayListFilter filter = todayFilter(days);
        // The search writes the inspection copy for this filter. A failure returns at once, which
        // also skips the 100-day case.
        if (!repository.search(TodayListRepository::builtInStatement(), filter))
            return;
        // sql has its values written in for the command-line program; raw keeps placeholders for
        // readRaw.
        const QString sql = inspectedSql(QDir(sqlFolder).filePath(QStringLiteral("Today1sql.sql")));
        const QString raw = listStatement(backend, filter);
        // Fewer repeats for the hundred-day list keep its comparison from running far longer than
        // the one-day case.
        const int repeats = days == 1 ? 200 : 20;
        // Average microseconds per call of body over the repeats.
        auto perRun = [&](auto &&body) {
            QElapsedTimer timer;
            timer.start();
            for (int i = 0; i < repeats; ++i)
                body();
            return double(timer.nsecsElapsed()) / 1000.0 / repeats;
        };
        const double shown = perRun([&] {
            TodayListModel model;
            (void)showTab(repository, model, filter);
        });
        const double whole = perRun([&] {
            TodayListModel model;
            (void)readWhole(repository, model, filter);
        });
        // Shows the tab, then loads every remaining page through the model's loader, as the export
        // does.
        const double exported = perRun([&] {
            TodayListModel model;
            (void)showTab(repository, model, filter);
            (void)model.readAll();
        });
        const double inProcess = perRun([&] { (void)readRaw(backend, raw, filter); });
        // Runs the same number of repeats as the in-process figures.
        const double cli = cliMicroseconds(provider, sql, repeats);
        const char *name = provider == DbProvider::SQLite ? "sqlite" : "postgres";
        const char *program = provider == DbProvider::SQLite ? "sqlite3" : "psql";
        // 0 when the divisor is non-positive, i.e. a failed measurement.
        auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
        std::printf("%-8s today tab %3d day(s): raw in process %9.1f us   %-7s %9.1f us\n", name, days, inProcess, program, cli);
        std::printf("%-8s   shown (keys, first page, screen) %9.1f us   ratio %.2f to raw, %.2f to %s\n", name, shown,
                    ratio(shown, inProcess), ratio(shown, cli), program);
        std::printf("%-8s   whole list into the model        %9.1f us   ratio %.2f to raw, %.2f to %s\n", name, whole,
                    ratio(whole, inProcess), ratio(whole, cli), program);
        std::printf("%-8s   shown, then every page (export)  %9.1f us   ratio %.2f to raw, %.2f to %s\n", name, exported,
                    ratio(exported, inProcess), ratio(exported, cli), program);
    }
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
        // On an open or fill failure the connection is dropped, so every SQLite benchmark skips.
        if (!sqliteBackend.connection->open(link, DbConnection::Create::Yes) || !fill(*sqliteBackend.connection))
            sqliteBackend.connection.reset();
    }
    if (!qEnvironmentVariable("SONODESK_TEST_PG").isEmpty()) {
        // The process id in the name keeps concurrent runs from sharing a database.
        pgBackend.pgDatabase = QStringLiteral("sd_bench_%1").arg(QCoreApplication::applicationPid());
        // Creating from template0 lets PostgreSQL give the new database UTF8 regardless of
        // template1's encoding.
        if (test::DatabaseFixture::postgresAdminRun(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8'").arg(pgBackend.pgDatabase))) {
            DbLink link = test::DatabaseFixture::postgresAdminLink();
            link.database = pgBackend.pgDatabase;
            pgBackend.connection = std::make_unique<DbConnection>();
            if (!pgBackend.connection->open(link) || !fill(*pgBackend.connection))
                pgBackend.connection.reset();
        }
    } else {
        std::printf("SONODESK_TEST_PG not set: PostgreSQL figures skipped\n");
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Runs after the benchmarks; a back end without a connection prints nothing.
    compareWithCli(sqliteBackend);
    compareWithCli(pgBackend);
    compareTodayTabWithCli(sqliteBackend);
    compareTodayTabWithCli(pgBackend);
    // Connections close before the drop. FORCE also ends any other sessions still on the database.
    sqliteBackend.connection.reset();
    pgBackend.connection.reset();
    if (!pgBackend.pgDatabase.isEmpty())
        (void)test::DatabaseFixture::postgresAdminRun(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgBackend.pgDatabase));
    // Deleting the temporary directory removes bench.db and the SQL inspection folder.
    delete folder;
    return 0;
}
