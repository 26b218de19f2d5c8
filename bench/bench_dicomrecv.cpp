// The DICOM receiver taking 100 objects of 768x576 that storescu sends in one
// association: objects per second from the first byte sent to the last response, each
// object filed, rendered as JPEG and listed in ReceivedImg. JPEG-compressed objects (as
// img2dcm makes them) and uncompressed ones, on SQLite and on PostgreSQL.
#include "app/SqlStatement.h"
#include "capture/JpegCodec.h"
#include "capture/SyntheticCaptureSource.h"
#include "support/DatabaseFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Objects sent per round. It also serves as the count `objects()` must return before a run goes
// ahead, and as the numerator of the objects-per-second rate.
constexpr int objectCount = 100;
// Written into the receiver's config.xml and passed to storescu after -aec, so the called AE title
// storescu asks for matches the one the receiver is set up with.
const QString aeTitle = QStringLiteral("BENCH");

// Succeeds only if the program finishes within 300000 ms (five minutes), exits normally and
// returns code 0. A program that cannot start, such as an empty path from findExecutable, fails
// the wait and returns false. With noDelay, the child gets a copy of this process's environment
// plus TCP_NODELAY=1.
bool run(const QString &program, const QStringList &arguments, bool noDelay = false)
{
    QProcess process;
    if (noDelay) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("TCP_NODELAY"), QStringLiteral("1"));
        process.setProcessEnvironment(environment);
    }
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    return process.waitForFinished(300000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// 100 objects made once per kind: compressed (img2dcm) and uncompressed (dcmdjpeg).
QStringList objects(bool uncompressed)
{
    // Function-local statics outlive each benchmark run, so each kind is made once per process.
    // Slot 0 holds the compressed list and slot 1 the uncompressed one.
    static QTemporaryDir folder;
    static QStringList made[2];
    QStringList &list = made[uncompressed ? 1 : 0];
    if (!list.isEmpty())
        return list;
    const QString img2dcm = QStandardPaths::findExecutable(QStringLiteral("img2dcm"));
    const QString dcmdjpeg = QStandardPaths::findExecutable(QStringLiteral("dcmdjpeg"));
    for (int i = 0; i < objectCount; ++i) {
        const QString jpeg = folder.filePath(QStringLiteral("p%1.jpg").arg(i));
        QFile file(jpeg);
        // The frame number i goes into the synthetic frame, so each of the 100 pictures differs.
        const QByteArray bytes = JpegCodec::encode(SyntheticCaptureSource::makeFrame(QSize(768, 576), i)).value();
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return {};
        file.close();
        // The name carries the kind as 0 or 1 (for example o7_1.dcm), so the two kinds never
        // overwrite each other's img2dcm output in the shared folder.
        const QString object = folder.filePath(QStringLiteral("o%1_%2.dcm").arg(i).arg(uncompressed));
        // -k sets PatientName to Bench^i in the new object, e.g. Bench^7.
        if (!run(img2dcm, {jpeg, object, QStringLiteral("-k"), QStringLiteral("PatientName=Bench^%1").arg(i)}))
            return {};
        // For the uncompressed kind, dcmdjpeg writes a decompressed copy r<i>.dcm, and only that
        // copy is listed for sending.
        if (uncompressed) {
            const QString raw = folder.filePath(QStringLiteral("r%1.dcm").arg(i));
            if (!run(dcmdjpeg, {object, raw}))
                return {};
            list.append(raw);
        } else {
            list.append(object);
        }
    }
    return list;
}

// Benchmark arguments: range(0) picks uncompressed objects, range(1) picks PostgreSQL over SQLite,
// and range(2) gives storescu TCP_NODELAY. Any missing prerequisite skips the run instead of
// failing it.
void receive(benchmark::State &state)
{
#ifndef SONODESK_DICOMRECV
    state.SkipWithError("sonodesk-dicomrecv is not built (DCMTK missing)");
    return;
#else
    const bool uncompressed = state.range(0) != 0;
    const QString backend = state.range(1) != 0 ? QStringLiteral("postgres") : QStringLiteral("sqlite");
    // storescu as DCMTK ships it keeps Nagle's algorithm on; modalities commonly turn it
    // off, which storescu does with TCP_NODELAY=1.
    const bool noDelay = state.range(2) != 0;
    if (backend == QLatin1String("postgres") && !DatabaseFixture::postgresAvailable()) {
        state.SkipWithError("SONODESK_TEST_PG is not set");
        return;
    }
    const QString storescu = QStandardPaths::findExecutable(QStringLiteral("storescu"));
    const QStringList files = objects(uncompressed);
    // A list shorter than 100 means img2dcm, dcmdjpeg or a file write failed along the way.
    if (storescu.isEmpty() || files.size() != objectCount) {
        state.SkipWithError("DCMTK's tools (package dcmtk) are missing");
        return;
    }
    DatabaseFixture db;
    if (!db.open(backend).ok()) {
        state.SkipWithError("database not opened");
        return;
    }
    // Builds the station folder the receiver is started with: an images folder, the database link
    // file, and a config.xml that sets the DicomRecv AE title.
    const QString station = db.folder() + QStringLiteral("/station");
    const QString images = station + QStringLiteral("/images");
    QDir().mkpath(images);
    db.writeLinkFile(station + QStringLiteral("/sonodesk.udl"));
    QFile config(station + QStringLiteral("/config.xml"));
    config.open(QIODevice::WriteOnly);
    config.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config><DicomRecv AETitle=\"%1\"/></config>\n")
                     .arg(aeTitle)
                     .toUtf8());
    config.close();
    // Registers the images folder as localImagePath. Each round below clears images/DICOM beneath
    // it.
    SqlStatement root(db.connection(), QStringLiteral("root"),
                      QStringLiteral("INSERT INTO ServerImagePath (ServerName, ImagePath, localImagePath) "
                                     "VALUES ('CSServer1', '/nowhere', :local)"));
    root.bindText(QStringLiteral("local"), images);
    root.exec();

    // Listening on port 0 lets the OS choose a free loopback port. The probe closes at the end of
    // the block, so the receiver can bind that port.
    quint16 port = 0;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
    }
    QProcess receiver;
    receiver.setProcessChannelMode(QProcess::MergedChannels);
    // SONODESK_DICOMRECV is the receiver program's path, fixed when the benchmark is built.
    receiver.start(QStringLiteral(SONODESK_DICOMRECV),
                   {QStringLiteral("--station"), station, QStringLiteral("--port"), QString::number(port)});
    QByteArray said;
    // Collects the receiver's merged output until it mentions "listening". Each wait lasts up to
    // 10 s, and a silent 10 s ends the loop.
    while (!said.contains("listening") && receiver.waitForReadyRead(10000))
        said += receiver.readAll();
    if (!said.contains("listening")) {
        state.SkipWithError("receiver did not start");
        return;
    }
    // Host and port come before the file list. storescu sends all 100 objects in one invocation.
    QStringList arguments{QStringLiteral("-xy"), QStringLiteral("-aec"), aeTitle, QStringLiteral("127.0.0.1"), QString::number(port)};
    arguments += files;
    double seconds = 0;
    for (auto _ : state) {
        // Clearing rows and filed folders runs with the framework's timer paused, so each round
        // files every object from an empty start.
        state.PauseTiming();
        // Each round files every object anew: no rows, no folder.
        SqlStatement clear(db.connection(), QStringLiteral("clear"), QStringLiteral("DELETE FROM ReceivedImg"));
        clear.exec();
        QDir(images + QStringLiteral("/DICOM")).removeRecursively();
        state.ResumeTiming();
        QElapsedTimer timer;
        timer.start();
        const bool sent = run(storescu, arguments, noDelay);
        // Own wall-clock total covering storescu's run only, used for the rate below.
        seconds += timer.nsecsElapsed() / 1e9;
        if (!sent) {
            state.SkipWithError("storescu failed");
            break;
        }
    }
    SqlStatement count(db.connection(), QStringLiteral("count"), QStringLiteral("SELECT COUNT(*) AS n FROM ReceivedImg"));
    // Counts the rows left by the last round, because each round clears the table first. The
    // result is -1 when the query fails or returns no row.
    const int rows = count.exec().ok() && count.next() ? count.integer(QStringLiteral("n")) : -1;
    receiver.terminate();
    receiver.waitForFinished(10000);
    // Rate is 100 × iterations / seconds. For example, 3 rounds taking 6 s in total give 50
    // objects/s. It is 0 when no time was recorded.
    state.counters["objects_per_second"] = seconds > 0 ? double(objectCount) * double(state.iterations()) / seconds : 0;
    state.counters["rows"] = rows;
    std::printf("dicomrecv %s %s%s: %.1f objects/s (%d rows)\n", uncompressed ? "uncompressed" : "jpeg", qPrintable(backend),
                noDelay ? " sender TCP_NODELAY" : "",
                seconds > 0 ? double(objectCount) * double(state.iterations()) / seconds : 0.0, rows);
#endif
}

} // namespace

// Five combinations, with uncompressed objects sent only to SQLite with TCP_NODELAY. There are
// exactly three rounds each, and real time is used because the work happens in other processes.
BENCHMARK(receive)
    ->ArgNames({"uncompressed", "postgres", "nodelay"})
    ->Args({0, 0, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->Args({0, 1, 0})
    ->Args({0, 1, 1})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The Qt application object exists before any benchmark starts processes or sockets.
int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
