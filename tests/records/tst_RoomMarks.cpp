/*
 * Tests RoomMarks, which moves the capture mark (capReportstatus) and the writing mark
 * (WeriteReportStatus) among the patient rows of one room. The helpers in the anonymous namespace
 * insert rows with chosen marks, read every row's marks back as "csid:<capture><writing>", and
 * count a room's holders of one mark through DbProcedures::markRoomCondition. The cases replay
 * scripted moves and compare end states. They also read the capture and writing targets with their
 * image folders, clear one record or a whole room, and run two threads on separate connections
 * that move marks in the same room at once. After every move the tests require at most one holder
 * of each mark per room.
 */
#include "app/DbProcedures.h"
#include "app/SqlStatement.h"
#include "records/RoomMarks.h"
#include "support/DatabaseFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <mutex>
#include <thread>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

const QString room1 = QStringLiteral("超声一室");
const QString room2 = QStringLiteral("超声二室");

// One patient row to insert. Most callers give only csid and room, so the defaults describe a row
// last edited on 2024-06-01 at 10:00 with neither mark.
struct Record
{
    QString csid;
    QString room; // LastEditRoom; empty: NULL
    QString lastEdit = QStringLiteral("2024-06-01 10:00:00");
    int capture = 0;
    int writing = 0;
    // The WorkRoomName to store. When empty, insert uses room, or room1 if room is empty too.
    QString workRoom = {};
};

// The name is "病人" plus the csid, and the imagepath is the csid's folder under \cs\2024\06\01\.
// readTargets relies on that path to place its image files.
Status insert(DbConnection &db, const Record &r)
{
    SqlStatement s(db, QStringLiteral("insert"),
                   QStringLiteral("INSERT INTO patient (csid, name, imagepath, LastEditRoom, LastEditDate, WorkRoomName, "
                                  "capReportstatus, WeriteReportStatus) VALUES (:c, :n, :p, :r, :d, :w, :k, :m)"));
    s.bindText(QStringLiteral("c"), r.csid)
        .bindText(QStringLiteral("n"), QStringLiteral("病人") + r.csid)
        .bindText(QStringLiteral("p"), QStringLiteral("\\cs\\2024\\06\\01\\") + r.csid)
        .bindText(QStringLiteral("r"), r.room.isEmpty() ? QString() : r.room)
        .bindText(QStringLiteral("d"), r.lastEdit)
        .bindText(QStringLiteral("w"), r.workRoom.isEmpty() ? (r.room.isEmpty() ? room1 : r.room) : r.workRoom)
        .bind(QStringLiteral("k"), r.capture)
        .bind(QStringLiteral("m"), r.writing);
    return s.exec();
}

// "csid:capture writing" for every record, by csid.
QStringList marks(DbConnection &db)
{
    // Ordering by csid lets the result be compared directly with the alphabetical expected lists.
    // For example, x with both marks reads back as "x:11".
    SqlStatement s(db, QStringLiteral("marks"),
                   QStringLiteral("SELECT csid, capReportstatus, WeriteReportStatus FROM patient ORDER BY csid"));
    QStringList out;
    // A failed query returns a single "query failed" entry, so the comparison shows the failure
    // instead of an empty list.
    if (!s.exec())
        return {QStringLiteral("query failed")};
    while (s.next())
        out.append(QStringLiteral("%1:%2%3").arg(s.text(QStringLiteral("csid"))).arg(s.integer(QStringLiteral("capReportstatus"))).arg(s.integer(QStringLiteral("WeriteReportStatus"))));
    return out;
}

// column is pasted into the SQL text, so callers pass only the two mark column names. The function
// returns -1 when the statement fails or yields no row.
int holders(DbConnection &db, const QString &column, const QString &room)
{
    SqlStatement s(db, QStringLiteral("holders"),
                   QStringLiteral("SELECT count(*) AS n FROM patient WHERE ") + column + QStringLiteral(" = 1 AND ")
                       + DbProcedures::markRoomCondition(QStringLiteral("room")));
    s.bindText(QStringLiteral("room"), room);
    if (!s.exec() || !s.next())
        return -1;
    return s.integer(QStringLiteral("n"));
}

} // namespace

class tst_RoomMarks : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void moves_data();
    void moves();
    void readTargets_data() { DatabaseFixture::addBackendRows(); }
    void readTargets();
    void clearing_data() { DatabaseFixture::addBackendRows(); }
    void clearing();
    void twoStationsOneRoom_data() { DatabaseFixture::addBackendRows(); }
    void twoStationsOneRoom();
};

// Each step: "c:<csid>" capture mark, "w:<csid>" writing mark, "cw:<csid>" both,
// "c0:<csid>" capture with take 0. Expected: every record's "csid:<capture><writing>".
void tst_RoomMarks::moves_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("failingStep"); // steps that must be refused, comma-separated
    // Each case is added once per backend, named "<backend>/<case>".
    for (const QString &backend : DatabaseFixture::backends()) {
        const QByteArray b = backend.toLatin1();
        // Worked: cw:a gives a both marks, then c:b takes capture away from a. That leaves a:01
        // and b:10, and y's old capture mark is cleared.
        QTest::addRow("%s/both on A then capture on B", b.constData())
            << QStringList{"cw:a", "c:b"} << QStringList{"a:01", "b:10", "c:00", "x:11", "y:00"} << QString();
        QTest::addRow("%s/A captures, write on B keeps it", b.constData())
            << QStringList{"c:a", "w:b"} << QStringList{"a:10", "b:01", "c:00", "x:11", "y:00"} << QString();
        // Writing moves from a to b to c while capture stays on a, so b ends with no marks.
        QTest::addRow("%s/writing moves on, capture stays", b.constData())
            << QStringList{"cw:a", "w:b", "w:c"} << QStringList{"a:10", "b:00", "c:01", "x:11", "y:00"} << QString();
        // c0:b calls SetCaptureMark with false on a record that does not hold the mark, so a keeps
        // it.
        QTest::addRow("%s/take 0 leaves the holder", b.constData())
            << QStringList{"c:a", "c0:b"} << QStringList{"a:10", "b:00", "c:00", "x:11", "y:00"} << QString();
        // y holds room 1's capture mark from a day outside any shown range and was never
        // stamped (its WorkRoomName counts): a move clears it, so the room never has
        // two holders.
        QTest::addRow("%s/old holder outside the dates loses the mark", b.constData())
            << QStringList{"c:b"} << QStringList{"a:00", "b:10", "c:00", "x:11", "y:00"} << QString();
        // c:x is refused with RecordNotInRoom because x belongs to room 2, and a keeps the capture
        // mark from the first step.
        QTest::addRow("%s/record of another room refused, nothing changes", b.constData())
            << QStringList{"c:a", "c:x"} << QStringList{"a:10", "b:00", "c:00", "x:11", "y:00"} << QStringLiteral("c:x");
        // Both steps on a csid with no row are refused. No move happens, so y keeps its original
        // capture mark (y:10).
        QTest::addRow("%s/unknown number refused, holder keeps it", b.constData())
            << QStringList{"w:nope", "c:nope"} << QStringList{"a:00", "b:00", "c:00", "x:11", "y:10"} << QStringLiteral("w:nope,c:nope");
    }
}

void tst_RoomMarks::moves()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    QFETCH(QString, failingStep);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // a, b and c start unmarked in room 1. x holds both marks in room 2. y has a NULL
    // LastEditRoom, a 2023 edit date and capture set, and counts for room 1 only through its
    // WorkRoomName.
    const QList<Record> records = {{QStringLiteral("a"), room1}, {QStringLiteral("b"), room1}, {QStringLiteral("c"), room1},
                                   // room 2 holds both marks on x
                                   {QStringLiteral("x"), room2, QStringLiteral("2024-06-01 11:00:00"), 1, 1},
                                   {QStringLiteral("y"), QString(), QStringLiteral("2023-01-01 08:00:00"), 1, 0, room1}};
    for (const Record &r : records)
        QVERIFY(insert(db, r).ok());
    RoomMarks service(db, room1, fixture.folder());
    for (const QString &step : std::as_const(steps)) {
        // section splits at the first colon only, so "cw:a" gives kind "cw" and csid "a"; any
        // later colons stay in the csid.
        const QString kind = step.section(QLatin1Char(':'), 0, 0);
        const QString csid = step.section(QLatin1Char(':'), 1);
        Status done;
        if (kind == QLatin1String("c"))
            done = service.SetCaptureMark(csid, true);
        else if (kind == QLatin1String("c0"))
            done = service.SetCaptureMark(csid, false);
        else if (kind == QLatin1String("w"))
            done = service.SetWritingMark(csid, true);
        else if (kind == QLatin1String("cw")) {
            // The writing mark is tried only after the capture mark succeeds. A refused capture
            // leaves writing untouched, and that refusal becomes the step's result.
            done = service.SetCaptureMark(csid, true);
            if (done)
                done = service.SetWritingMark(csid, true);
        }
        // failingStep is split on commas. An empty failingStep splits into one empty entry, which
        // matches no step.
        if (failingStep.split(QLatin1Char(',')).contains(step)) {
            QVERIFY2(!done.ok(), qPrintable(step));
            QCOMPARE(done.error().code, ErrorCode::RecordNotInRoom);
        } else {
            // The failure message is the step text on success and the error's logText on failure.
            QVERIFY2(done.ok(), qPrintable(done.ok() ? step : done.error().logText()));
        }
    }
    QCOMPARE(marks(db), expected);
    // Whatever the scripted end state, room 1 may never end with two holders of either mark.
    QVERIFY(holders(db, QStringLiteral("capReportstatus"), room1) <= 1);
    QVERIFY(holders(db, QStringLiteral("WeriteReportStatus"), room1) <= 1);
}

void tst_RoomMarks::readTargets()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // The image root is a subfolder of the fixture folder, so image paths resolve below it.
    const QString root = fixture.folder() + QStringLiteral("/images");
    QVERIFY(insert(db, {QStringLiteral("a"), room1}).ok());
    QVERIFY(insert(db, {QStringLiteral("b"), room1}).ok());
    QVERIFY(insert(db, {QStringLiteral("x"), room2, QStringLiteral("2024-06-01 10:00:00"), 1, 1}).ok());
    RoomMarks service(db, room1, root);

    // Nothing marked in the room: empty texts, the root as folder, and no capture.
    Result<TcurrentCapPatientInfo> none = service.ReadCaptureTarget();
    QVERIFY(none.ok());
    // With no marked record, the target is still returned with ok status, but it is empty and its
    // folder is the root.
    QVERIFY(!none.value().hasRecord());
    QCOMPARE(none.value().folder, root);
    // captureFolder turns down a target without a record with NoCaptureTarget instead of handing
    // back the root.
    Result<QString> refused = service.captureFolder(none.value());
    QVERIFY(!refused.ok());
    QCOMPARE(refused.error().code, ErrorCode::NoCaptureTarget);

    // The expected folder is the root plus a's imagepath, \cs\2024\06\01\a, written with slashes.
    // The cleanPath comparisons below ignore differences in separators.
    const QString folderA = root + QStringLiteral("/cs/2024/06/01/a");
    QVERIFY(QDir().mkpath(folderA));
    // The four files are empty. imageCount must come out as 2 of these four, so the count depends
    // on the file names and not on the number of files present.
    for (const char *file : {"c1.jpg", "c2.JPG", "rpt1.jpg", "c3.bmp"}) {
        QFile f(folderA + QLatin1Char('/') + QLatin1String(file));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QVERIFY(service.SetCaptureMark(QStringLiteral("a"), true).ok());
    // b's folder is never created, so its writing target reports 0 images.
    QVERIFY(service.SetWritingMark(QStringLiteral("b"), true).ok());
    Result<TcurrentCapPatientInfo> capture = service.ReadCaptureTarget();
    QVERIFY(capture.ok());
    QCOMPARE(capture.value().csid, QStringLiteral("a"));
    QCOMPARE(capture.value().name, QStringLiteral("病人a"));
    QCOMPARE(QDir::cleanPath(capture.value().folder), QDir::cleanPath(folderA));
    QCOMPARE(capture.value().imageCount, 2);
    Result<QString> folder = service.captureFolder(capture.value());
    QVERIFY(folder.ok());
    QCOMPARE(QDir::cleanPath(folder.value()), QDir::cleanPath(folderA));
    Result<TcurrentWritePatientINfo> writing = service.ReadWritingTarget();
    QVERIFY(writing.ok());
    QCOMPARE(writing.value().csid, QStringLiteral("b"));
    QCOMPARE(writing.value().imageCount, 0);
}

void tst_RoomMarks::clearing()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // a holds room 1's capture mark, b holds room 1's writing mark and x holds both of room 2's
    // marks.
    QVERIFY(insert(db, {QStringLiteral("a"), room1, QStringLiteral("2024-06-01 10:00:00"), 1, 0}).ok());
    QVERIFY(insert(db, {QStringLiteral("b"), room1, QStringLiteral("2024-06-01 10:00:00"), 0, 1}).ok());
    QVERIFY(insert(db, {QStringLiteral("x"), room2, QStringLiteral("2024-06-01 10:00:00"), 1, 1}).ok());
    // A record created in room 1 and last saved in room 2 holds room 2's marks.
    QVERIFY(insert(db, {QStringLiteral("z"), room2, QStringLiteral("2024-06-01 10:00:00"), 0, 0, room1}).ok());
    RoomMarks service(db, room1, fixture.folder());

    // x's marks belong to room 2, so clearing it from room 1 touches no row and returns 0.
    Result<int> other = service.ClearMarks(QStringLiteral("x"));
    QVERIFY(other.ok());
    QCOMPARE(other.value(), 0);
    // Clearing a drops its capture mark and reports one row changed, while b's writing mark stays.
    Result<int> own = service.ClearMarks(QStringLiteral("a"));
    QVERIFY(own.ok());
    QCOMPARE(own.value(), 1);
    QCOMPARE(marks(db), (QStringList{"a:00", "b:01", "x:11", "z:00"}));

    // z takes room 2's writing mark from x; room 1's clearing leaves room 2 alone.
    RoomMarks room2Marks(db, room2, fixture.folder());
    // z counts as room 2 here through LastEditRoom, so it takes room 2's writing mark from x,
    // leaving x:10.
    QVERIFY(room2Marks.SetWritingMark(QStringLiteral("z"), true).ok());
    // clearRoom for room 1 changes only b (the result is 1) and leaves room 2's marks on x and z
    // alone.
    Result<int> cleared = service.clearRoom();
    QVERIFY(cleared.ok());
    QCOMPARE(cleared.value(), 1);
    QCOMPARE(marks(db), (QStringList{"a:00", "b:00", "x:10", "z:01"}));
}

// Two stations of one room move the capture mark between their own records as fast as
// they can, each on its own connection and thread; after every move the room must have
// exactly one holder.
void tst_RoomMarks::twoStationsOneRoom()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    // Each station gets two unmarked room-1 records, s1a/s1b and s2a/s2b.
    for (const char *csid : {"s1a", "s1b", "s2a", "s2b"})
        QVERIFY(insert(fixture.connection(), {QString::fromLatin1(csid), room1}).ok());
    // other holds both of room 2's marks and must still hold them after all the moves in room 1.
    QVERIFY(insert(fixture.connection(), {QStringLiteral("other"), room2, QStringLiteral("2024-06-01 10:00:00"), 1, 1}).ok());

    constexpr int rounds = 150;
    // worstHolders is the largest holder count of either mark that any thread sees after any of
    // its moves.
    std::atomic<int> worstHolders{0};
    std::atomic<int> failures{0};
    // A station counts itself ready even when its connection fails. Otherwise the other station
    // would spin forever waiting for two.
    std::atomic<int> ready{0};
    QStringList errors;
    std::mutex errorLock;
    auto station = [&](const QString &prefix) {
        // Each thread opens its own connection from fixture.link(), so the two stations'
        // statements run on separate sessions.
        DbConnection connection;
        if (!connection.open(fixture.link()).ok()) {
            ++failures;
            ++ready;
            return;
        }
        RoomMarks service(connection, room1, fixture.folder());
        ++ready;
        while (ready.load() < 2)
            std::this_thread::yield();
        for (int i = 0; i < rounds; ++i) {
            // Even rounds move a mark to the station's "a" record and odd rounds to its "b"
            // record.
            const QString csid = prefix + (i % 2 ? QStringLiteral("b") : QStringLiteral("a"));
            // Rounds where i % 3 == 0 (0, 3, 6, …) move the writing mark and the rest move the
            // capture mark, so both marks change hands under contention.
            const Status moved = (i % 3 == 0) ? service.SetWritingMark(csid, true) : service.SetCaptureMark(csid, true);
            if (!moved) {
                ++failures;
                // Both threads append to errors, so the list is guarded by errorLock.
                const std::lock_guard<std::mutex> guard(errorLock);
                errors.append(moved.error().logText());
                continue;
            }
            // The counts are read on this thread's connection right after its own move, while the
            // other station may be moving at the same moment.
            const int capture = holders(connection, QStringLiteral("capReportstatus"), room1);
            const int writing = holders(connection, QStringLiteral("WeriteReportStatus"), room1);
            int seen = worstHolders.load();
            const int now = qMax(capture, writing);
            // This loop raises worstHolders to now only when now is larger. A failed exchange
            // reloads seen, and the loop stops once now is no larger than seen.
            while (now > seen && !worstHolders.compare_exchange_weak(seen, now)) {
            }
        }
    };
    std::thread first(station, QStringLiteral("s1"));
    std::thread second(station, QStringLiteral("s2"));
    first.join();
    second.join();
    QVERIFY2(failures.load() == 0, qPrintable(errors.join(QLatin1Char('\n'))));
    // The maximum must be exactly 1: a value of 2 would mean some moment with two holders in the
    // room.
    QCOMPARE(worstHolders.load(), 1);
    QCOMPARE(holders(fixture.connection(), QStringLiteral("capReportstatus"), room1), 1);
    QCOMPARE(holders(fixture.connection(), QStringLiteral("WeriteReportStatus"), room1), 1);
    // Room 1's moves must never touch room 2's marks on other.
    QVERIFY(marks(fixture.connection()).contains(QStringLiteral("other:11")));
}

QTEST_GUILESS_MAIN(tst_RoomMarks)
#include "tst_RoomMarks.moc"
