// Template tree and template insertion on a template database of 5,000 nodes
// (SQLite in memory): loading the whole tree level by level, sorted in pinyin order, and
// inserting one template with choice groups into the report documents.
// Target: under 100 ms each.
#include "app/TSystemParams.h"
#include "report/SqlTemplateRepository.h"
#include "report/TemplateInserter.h"
#include "report/TemplateSettings.h"
#include "report/TemplateTree.h"

#include <QGuiApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTextDocument>
#include <QVariant>

#include <benchmark/benchmark.h>

namespace {

const QString connectionName = QStringLiteral("bench_templates");
constexpr int rootCount = 50;
constexpr int childrenPerRoot = 99; // 50 + 50 * 99 = 5,000 nodes

const QString organs[] = {QStringLiteral("肝脏"), QStringLiteral("胆囊"), QStringLiteral("胰腺"), QStringLiteral("脾脏"),
                          QStringLiteral("双肾"), QStringLiteral("甲状腺"), QStringLiteral("乳腺"), QStringLiteral("子宫")};

int templateZid = 0;

void createDatabase()
{
    if (QSqlDatabase::contains(connectionName))
        return;
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(QStringLiteral(":memory:"));
    database.open();
    QSqlQuery query(database);
    query.exec(QStringLiteral("CREATE TABLE 常见病变 (zid INTEGER PRIMARY KEY AUTOINCREMENT, fid INTEGER, 疾病名称 TEXT, "
                              "超声表现 TEXT, 超声诊断 TEXT, 脏器 TEXT)"));
    query.exec(QStringLiteral("CREATE INDEX ix_changjian_fid ON 常见病变 (fid)"));
    database.transaction();
    QSqlQuery insert(database);
    insert.prepare(QStringLiteral("INSERT INTO 常见病变 (zid, fid, 疾病名称, 超声表现, 超声诊断, 脏器) VALUES (?, ?, ?, ?, ?, ?)"));
    int zid = 0;
    for (int root = 0; root < rootCount; ++root) {
        const QString organ = organs[root % std::size(organs)];
        const int rootZid = ++zid;
        insert.addBindValue(rootZid);
        insert.addBindValue(0);
        insert.addBindValue(organ + QString::number(root));
        insert.addBindValue(QString());
        insert.addBindValue(QString());
        insert.addBindValue(organ);
        insert.exec();
        for (int child = 0; child < childrenPerRoot; ++child) {
            insert.addBindValue(++zid);
            insert.addBindValue(rootZid);
            insert.addBindValue(organ + QStringLiteral("病变") + QString::number(child));
            insert.addBindValue(organ + QStringLiteral("[大小正常|增大|缩小]，形态规整，实质回声[均匀|欠均匀|不均匀]，"
                                                       "内部[未见|可见]异常回声，血流信号[未见异常|丰富]。"));
            insert.addBindValue(organ + QStringLiteral("[未见明显异常|病变待查]"));
            insert.addBindValue(organ);
            insert.exec();
        }
    }
    database.commit();
    templateZid = zid / 2 + 1;
}

void BM_LoadTemplateTree(benchmark::State &state)
{
    createDatabase();
    sd::SqlTemplateRepository repository(connectionName);
    sd::TemplateTree tree(&repository);
    for (auto _ : state) {
        int nodes = 0;
        const QList<sd::TemplateNode> roots = tree.roots().value();
        nodes += int(roots.size());
        for (const sd::TemplateNode &root : roots)
            nodes += int(tree.children(root.zid).value().size());
        benchmark::DoNotOptimize(nodes);
        state.counters["nodes"] = nodes;
    }
}
BENCHMARK(BM_LoadTemplateTree)->Unit(benchmark::kMillisecond);

void BM_InsertTemplate(benchmark::State &state)
{
    createDatabase();
    sd::SqlTemplateRepository repository(connectionName);
    sd::TSystemParams params;
    params.LoadFromText(QStringLiteral("<config/>"));
    sd::TemplateSettings settings(&params);
    settings.setAppendMode(true);
    sd::TemplateInserter inserter(&repository, &settings);
    QTextDocument findings;
    QTextDocument impression;
    inserter.setReportDocuments(&findings, &impression);
    for (auto _ : state) {
        state.PauseTiming();
        findings.setPlainText(QStringLiteral("原有所见"));
        impression.setPlainText(QStringLiteral("原有提示"));
        state.ResumeTiming();
        benchmark::DoNotOptimize(inserter.insertTemplate(templateZid));
    }
}
BENCHMARK(BM_InsertTemplate)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
