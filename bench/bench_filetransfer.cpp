// A folder of 300 pictures (about 100 MB) uploaded through the file-transfer companion
// on loopback: the station's link sends "UP^", the companion's service copies the folder
// onto an empty server folder through temporary names. Reports MB/s per run.
#include "integration/FileTransferCommand.h"
#include "integration/FileTransferLink.h"
#include "integration/TransferService.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

using namespace sd;

namespace {

// 300 pictures of 340 KiB each are 102000 KiB, about 99.6 MiB per upload.
constexpr int pictureCount = 300;
constexpr qint64 pictureBytes = 340 * 1024;

// Owns a temporary folder whose local/cs/2024/1 subfolder is filled with the pictures on
// construction. The folder is removed when the Station is destroyed.
struct Station
{
    QTemporaryDir dir;
    QString local() const { return dir.filePath(QStringLiteral("local/cs/2024/1")); }
    Station()
    {
        QDir().mkpath(local());
        QByteArray bytes(pictureBytes, Qt::Uninitialized);
        for (int i = 0; i < pictureCount; ++i) {
            // Fresh random words for each picture: 348160 bytes / 4 = 87040 quint32 values.
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()), bytes.size() / 4);
            // Zero-padded names c0000 … c0299.
            QFile file(QDir(local()).filePath(QStringLiteral("c%1.jpg").arg(i, 4, 10, QLatin1Char('0'))));
            if (file.open(QIODevice::WriteOnly))
                file.write(bytes);
        }
    }
};

void BM_UploadFolder(benchmark::State &state)
{
    Station station;
    TransferService::Config config;
    // Port 0 lets the service pick one, which is read back through service.port() for the link.
    config.port = 0;
    config.roots.add(station.dir.filePath(QStringLiteral("local")));
    config.roots.add(station.dir.filePath(QStringLiteral("server")));
    config.journalFolder = station.dir.filePath(QStringLiteral("journal"));
    TransferService service(config);
    if (!service.start()) {
        state.SkipWithError("the service did not start");
        return;
    }
    FileTransferLink link({QStringLiteral("127.0.0.1"), service.port(), station.dir.filePath(QStringLiteral("outbox")), 100}, nullptr);
    link.start();
    // Pumps events until the link reports a connection, with no time limit.
    while (!link.isConnected())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    int run = 0;
    double totalSeconds = 0;
    for (auto _ : state) {
        // Each round targets a new server/runN folder, so every upload starts from an empty
        // destination.
        const QString server = station.dir.filePath(QStringLiteral("server/run%1").arg(run++));
        QElapsedTimer timer;
        timer.start();
        link.send(FileTransferCommand::upload(1, station.local(), server).value());
        // The round counts as finished once 300 .jpg files are listed in the destination. Events
        // keep flowing so the link can run.
        while (QDir(server).entryList({QStringLiteral("*.jpg")}, QDir::Files).size() < pictureCount) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(5);
        }
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        totalSeconds += seconds;
        // The manually measured round time is what the framework reports, because of
        // UseManualTime.
        state.SetIterationTime(seconds);
        // Deletion happens after the time is taken, so it is not measured.
        QDir(server).removeRecursively();
    }
    const double megabytes = double(pictureCount) * double(pictureBytes) / (1024.0 * 1024.0);
    state.counters["MB"] = megabytes;
    // For example, 3 rounds of 99.6 MB in 6 s total give about 49.8 MB/s.
    state.counters["MB/s"] = megabytes * double(run) / totalSeconds;
}
BENCHMARK(BM_UploadFolder)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
