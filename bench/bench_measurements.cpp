// Measurement grid of 40 rows x 12 columns with labels, values, borders and two merges:
// reading and writing its file ("CeLiang.xml" / a ".tab" template), its text for
// CeLiangGrid, and the save's picture "CeLiang.jpg" (drawn, cut to the crop rectangle
// and encoded), i.e. what a record's save adds for the grid.
// Target: under 50 ms each.
#include "report/MeasurementGrid.h"
#include "report/MeasurementPage.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

sd::MeasurementGrid filledGrid()
{
    sd::MeasurementGrid grid(40, 12);
    for (int row = 0; row < grid.rowCount(); ++row) {
        for (int column = 0; column < grid.columnCount(); ++column) {
            sd::GridCell *cell = grid.cellAt(row, column);
            cell->borders = sd::BorderAll;
            if (column % 2 == 0) {
                cell->text = QStringLiteral("左室内径%1{mm}").arg(row);
                cell->locked = true;
                cell->bold = row == 0;
            } else {
                cell->text = QString::number(40 + row + column);
                cell->alignment = Qt::AlignRight | Qt::AlignVCenter;
            }
        }
    }
    grid.setColumnWidth(0, 140);
    grid.merge(QRect(0, 0, 12, 1));
    grid.merge(QRect(0, 39, 6, 1));
    return grid;
}

void BM_GridSave(benchmark::State &state)
{
    const sd::MeasurementGrid grid = filledGrid();
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("CeLiang.xml"));
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.save(file).ok());
}
BENCHMARK(BM_GridSave)->Unit(benchmark::kMillisecond);

void BM_GridLoad(benchmark::State &state)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("心脏.tab"));
    filledGrid().save(file);
    for (auto _ : state)
        benchmark::DoNotOptimize(sd::MeasurementGrid::load(file));
}
BENCHMARK(BM_GridLoad)->Unit(benchmark::kMillisecond);

// Everything the record's save makes for the grid: the text, the file and the cut picture.
void BM_RecordFiles(benchmark::State &state)
{
    const sd::MeasurementGrid grid = filledGrid();
    for (auto _ : state) {
        const sd::MeasurementFiles files =
            sd::measurementFiles(grid, true, QStringLiteral("心脏.tab"), QRect(0, 20, 700, 300), QByteArray());
        benchmark::DoNotOptimize(files.write.size());
    }
}
BENCHMARK(BM_RecordFiles)->Unit(benchmark::kMillisecond);

void BM_RenderPicture(benchmark::State &state)
{
    const sd::MeasurementGrid grid = filledGrid();
    for (auto _ : state)
        benchmark::DoNotOptimize(grid.render());
}
BENCHMARK(BM_RenderPicture)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
