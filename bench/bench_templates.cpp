// Template tree and template insertion on a template database of 5,000 nodes
// (SQLite in memory, the station's schema): loading the whole tree level by level, sorted in pinyin order, and
// inserting one template with choice groups into the report documents.
// Target: under 100 ms each.
#include "app/DbConnection.h"
#include "app/DbSchema.h"
#include "app/DbTransaction.h"
#include "app/SqlStatement.h"
#include "app/TSystemParams.h"
#include "report/SqlTemplateRepository.h"
#include "report/TemplateInserter.h"
#include "report/TemplateSettings.h"
#include "report/TemplateTree.h"

#include <QGuiApplication>
#include <QTextDocument>
#include <QVariant>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Ids are given in order, one root then its 99 children: root r gets zid r * 100 + 1. Root 0 is
// zid 1 with children 2 to 100, root 1 is zid 101, and the last zid is 5000.
constexpr int rootCount = 50;
constexpr int childrenPerRoot = 99; // 50 + 50 * 99 = 5,000 nodes

// Roots cycle through the eight organs by root % 8, and each child takes its root's organ.
const QString organs[] = {QStringLiteral("肝脏"), QStringLiteral("胆囊"), QStringLiteral("胰腺"), QStringLiteral("脾脏"),
                          QStringLiteral("双肾"), QStringLiteral("甲状腺"), QStringLiteral("乳腺"), QStringLiteral("子宫")};

// Zero until database() has filled the tree, then half the node count plus one.
int templateZid = 0;

// Owned by main() and closed there while Qt's SQL module still holds its connection
// list: a function-local static was destroyed after it at exit, which crashed every run.
std::unique_ptr<sd::DbConnection> openDatabase;

// Builds and fills the database on the first call and returns the same connection afterwards, so
// both benchmarks share one tree. The database is in memory, so the data exists only while this
// connection stays open.
sd::DbConnection &database()
{
    if (openDatabase && openDatabase->isOpen())
        return *openDatabase;
    openDatabase = std::make_unique<sd::DbConnection>();
    sd::DbConnection &connection = *openDatabase;
    sd::DbLink link;
    link.provider = sd::DbProvider::SQLite;
    link.dataSource = QStringLiteral(":memory:");
    connection.open(link, sd::DbConnection::Create::Yes);
    sd::DbSchema::create(connection);
    // All 5,000 inserts go in one transaction, committed after the last node.
    sd::DbTransaction transaction(connection);
    const QString insert = QStringLiteral(
        "INSERT INTO 常见病变 (zid, fid, 疾病名称, 超声表现, 超声诊断, 脏器) VALUES (:zid, :fid, :name, :f, :i, :organ)");
    int zid = 0;
    for (int root = 0; root < rootCount; ++root) {
        const QString organ = organs[root % std::size(organs)];
        const int rootZid = ++zid;
        sd::SqlStatement folder(connection, QStringLiteral("benchFolder"), insert);
        folder.bind(QStringLiteral("zid"), rootZid).bind(QStringLiteral("fid"), 0)
            .bindText(QStringLiteral("name"), organ + QString::number(root)).bindText(QStringLiteral("f"), QString())
            .bindText(QStringLiteral("i"), QString()).bindText(QStringLiteral("organ"), organ);
        folder.exec();
        for (int child = 0; child < childrenPerRoot; ++child) {
            sd::SqlStatement node(connection, QStringLiteral("benchNode"), insert);
            node.bind(QStringLiteral("zid"), ++zid).bind(QStringLiteral("fid"), rootZid)
                .bindText(QStringLiteral("name"), organ + QStringLiteral("病变") + QString::number(child))
                .bindText(QStringLiteral("f"), organ + QStringLiteral("[大小正常|增大|缩小]，形态规整，实质回声[均匀|欠均匀|不均匀]，"
                                                                    "内部[未见|可见]异常回声，血流信号[未见异常|丰富]。"))
                .bindText(QStringLiteral("i"), organ + QStringLiteral("[未见明显异常|病变待查]"))
                .bindText(QStringLiteral("organ"), organ);
            node.exec();
        }
    }
    transaction.commit();
    templateZid = zid / 2 + 1;
    return connection;
}

// Reads the tree two levels deep: one roots query, then one children query per root, 51 queries in
// all. The nodes counter should read 5000.
void BM_LoadTemplateTree(benchmark::State &state)
{
    sd::SqlTemplateRepository repository(database());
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
    sd::SqlTemplateRepository repository(database());
    sd::TSystemParams params;
    params.LoadFromText(QStringLiteral("<config/>"));
    sd::TemplateSettings settings(&params);
    // Append mode is set so the template is added to the existing report text.
    settings.setAppendMode(true);
    sd::TemplateInserter inserter(&repository, &settings);
    QTextDocument findings;
    QTextDocument impression;
    inserter.setReportDocuments(&findings, &impression);
    for (auto _ : state) {
        // Both documents are reset outside the timed span, so every insertion starts from the same
        // text and only the insertion is measured.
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
    // QTextDocument needs a GUI application object.
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    openDatabase.reset();
    return 0;
}
