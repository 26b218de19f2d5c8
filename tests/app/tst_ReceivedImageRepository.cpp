/*
 * Tests ReceivedImageRepository against a fresh database on each back end. Each test fills the
 * table through add() and then reads it back through between(), today(), remove() or a direct
 * COUNT(*). The helpers build rows that differ only in name, exam time and room, so each case can
 * be checked by the list of names returned. The date-range test also reads the inspection file
 * that between() writes into the folder it is given.
 */
#include "app/ReceivedImageRepository.h"
#include "app/SqlStatement.h"
#include "support/DatabaseFixture.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Builds a row whose patient id and image path come from the name, e.g. "late" gives "P-late" and
// "/images/DICOM/1.2/late.jpg". All rows share study UID "1.2", and the room defaults to "超声一室".
ReceivedImage image(const QString &name, const QDateTime &when, const QString &room = QStringLiteral("超声一室"))
{
    ReceivedImage row;
    row.patientId = QStringLiteral("P-") + name;
    row.name = name;
    row.sex = QStringLiteral("F");
    row.examDateTime = when;
    row.imgPath = QStringLiteral("/images/DICOM/1.2/") + name + QStringLiteral(".jpg");
    row.studyUid = QStringLiteral("1.2");
    row.workRoomName = room;
    return row;
}

// Parses "yyyy-MM-dd HH:mm:ss". Text in any other shape gives an invalid QDateTime rather than an
// error.
QDateTime at(const char *text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Returns -1 when the count query cannot run or yields no row, so a comparison against a real
// count fails instead of passing by accident.
int rowCount(DbConnection &connection)
{
    SqlStatement count(connection, QStringLiteral("count"), QStringLiteral("SELECT COUNT(*) AS n FROM ReceivedImg"));
    if (!count.exec().ok() || !count.next())
        return -1;
    return count.integer(QStringLiteral("n"));
}

// Keeps the repository's order, so comparing against a fixed QStringList also checks the sort.
QStringList names(const QList<ReceivedImage> &rows)
{
    QStringList list;
    for (const ReceivedImage &row : rows)
        list.append(row.name);
    return list;
}

} // namespace

// The table the DICOM receiver fills and the tab "接收影像列表" lists, on both back ends.
class tst_ReceivedImageRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchTakesWholeDays_data();
    void searchTakesWholeDays();
    void todayIsTheRoomsDay_data() { DatabaseFixture::addBackendRows(); }
    void todayIsTheRoomsDay();
    void objectSentAgainKeepsOneRow_data() { DatabaseFixture::addBackendRows(); }
    void objectSentAgainKeepsOneRow();
    void removeTellsOfAMissingRow_data() { DatabaseFixture::addBackendRows(); }
    void removeTellsOfAMissingRow();
};

// This test declares its own backend column because it adds range columns; the other three tests
// take their rows from DatabaseFixture::addBackendRows.
void tst_ReceivedImageRepository::searchTakesWholeDays_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QStringList>("found");
    // Rows: before (03-09 23:59:59), start (03-10 00:00:00), late (03-12 23:59:30),
    // last second (03-12 23:59:59), next day (03-13 00:00:00), other room (03-11).
    for (const QString &backend : DatabaseFixture::backends()) {
        // 03-10 to 03-12 takes "start" at 00:00:00 and "last second" at 23:59:59, and leaves out
        // "before" and "next day". "other room" is left out by its room, not its date. Names come
        // newest first.
        QTest::addRow("%s/end date up to 23:59:59", qPrintable(backend))
            << backend << QDate(2024, 3, 10) << QDate(2024, 3, 12)
            << QStringList{QStringLiteral("last second"), QStringLiteral("late"), QStringLiteral("start")};
        QTest::addRow("%s/one day", qPrintable(backend)) << backend << QDate(2024, 3, 12) << QDate(2024, 3, 12)
                                                         << QStringList{QStringLiteral("last second"), QStringLiteral("late")};
        // A reversed range still succeeds but returns an empty list.
        QTest::addRow("%s/start after end: nothing", qPrintable(backend))
            << backend << QDate(2024, 3, 12) << QDate(2024, 3, 10) << QStringList();
        QTest::addRow("%s/the day before alone", qPrintable(backend))
            << backend << QDate(2024, 3, 9) << QDate(2024, 3, 9) << QStringList{QStringLiteral("before")};
    }
}

void tst_ReceivedImageRepository::searchTakesWholeDays()
{
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    QFETCH(QStringList, found);
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    ReceivedImageRepository repository(db.connection());
    // A room name with a quote: bound, never part of the statement's text.
    const QString room = QStringLiteral("超声'一室");
    // Five rows in the quoted room straddle the day edges by one second. The sixth row uses the
    // default room and falls inside every range.
    for (const ReceivedImage &row : {image(QStringLiteral("before"), at("2024-03-09 23:59:59"), room),
                                     image(QStringLiteral("start"), at("2024-03-10 00:00:00"), room),
                                     image(QStringLiteral("late"), at("2024-03-12 23:59:30"), room),
                                     image(QStringLiteral("last second"), at("2024-03-12 23:59:59"), room),
                                     image(QStringLiteral("next day"), at("2024-03-13 00:00:00"), room),
                                     image(QStringLiteral("other room"), at("2024-03-11 10:00:00"))}) {
        const Result<qlonglong> added = repository.add(row);
        // logText() is only called when the add has failed, because error() is read only on that
        // branch.
        QVERIFY2(added.ok(), qPrintable(added.ok() ? QString() : added.error().logText()));
    }
    QCOMPARE(rowCount(db.connection()), 6);

    const QString sqlFolder = db.folder() + QStringLiteral("/sql");
    QVERIFY(QDir().mkpath(sqlFolder));
    // Besides the rows, between() writes its statement into sqlFolder, which must already exist;
    // the mkpath above creates it.
    const Result<QList<ReceivedImage>> listed = repository.between(room, first, last, sqlFolder);
    QVERIFY2(listed.ok(), qPrintable(listed.ok() ? QString() : listed.error().logText()));
    QCOMPARE(names(listed.value()), found);
    // The search's statement is there for inspection, with its values apart from the text.
    QFile inspection(sqlFolder + QLatin1Char('/') + ReceivedImageRepository::inspectionFileName());
    QVERIFY(inspection.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(inspection.readAll());
    // The first line of the inspection file is the statement text, and the bound values follow on
    // later lines.
    const QString statement = written.section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(statement.contains(QStringLiteral("FROM ReceivedImg")), qPrintable(written));
    // The room appears only as its placeholder, so neither the quote nor the room characters may
    // reach the statement text.
    QVERIFY2(statement.contains(QStringLiteral(":WorkRoomName")) && !statement.contains(QStringLiteral("超声")), qPrintable(written));
    // The bound start day is listed in quotes as an ISO date, e.g. ":dayFrom = '2024-03-10".
    QVERIFY2(written.contains(QStringLiteral(":dayFrom = '") + first.toString(Qt::ISODate)), qPrintable(written));
}

void tst_ReceivedImageRepository::todayIsTheRoomsDay()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    ReceivedImageRepository repository(db.connection());
    QVERIFY(repository.add(image(QStringLiteral("morning"), at("2024-03-12 08:00:00"))).ok());
    QVERIFY(repository.add(image(QStringLiteral("evening"), at("2024-03-12 23:59:30"))).ok());
    QVERIFY(repository.add(image(QStringLiteral("yesterday"), at("2024-03-11 12:00:00"))).ok());
    QVERIFY(repository.add(image(QStringLiteral("elsewhere"), at("2024-03-12 09:00:00"), QStringLiteral("超声二室"))).ok());
    // Asks for room "超声一室" on 2024-03-12. "yesterday" is excluded by its date and "elsewhere" by
    // its room.
    const Result<QList<ReceivedImage>> today = repository.today(QStringLiteral("超声一室"), QDate(2024, 3, 12));
    QVERIFY(today.ok());
    // The later exam ("evening", 23:59:30) comes first, matching the newest-first order of
    // between().
    QCOMPARE(names(today.value()), (QStringList{QStringLiteral("evening"), QStringLiteral("morning")}));
    // Checks that the fields written by add() come back unchanged from the table.
    const ReceivedImage &evening = today.value().first();
    QCOMPARE(evening.examDateTime, at("2024-03-12 23:59:30"));
    QCOMPARE(evening.patientId, QStringLiteral("P-evening"));
    QCOMPARE(evening.imgPath, QStringLiteral("/images/DICOM/1.2/evening.jpg"));
    QCOMPARE(evening.workRoomName, QStringLiteral("超声一室"));
}

void tst_ReceivedImageRepository::objectSentAgainKeepsOneRow()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    ReceivedImageRepository repository(db.connection());
    // Sending this row again keeps its patient id, study UID, image path and room; only the name
    // and time change below.
    ReceivedImage row = image(QStringLiteral("first"), at("2024-03-12 08:00:00"));
    const Result<qlonglong> first = repository.add(row);
    QVERIFY(first.ok());
    QVERIFY(first.value() > 0);
    row.name = QStringLiteral("again");
    row.examDateTime = at("2024-03-12 09:00:00");
    // The test expects the second add of the same object to update the stored row, not insert a
    // new one.
    const Result<qlonglong> again = repository.add(row);
    QVERIFY(again.ok());
    // The same id comes back both times, and the table still holds a single row.
    QCOMPARE(again.value(), first.value());
    QCOMPARE(rowCount(db.connection()), 1);
    const Result<QList<ReceivedImage>> today = repository.today(row.workRoomName, QDate(2024, 3, 12));
    QVERIFY(today.ok());
    // The stored row now carries the later name and exam time.
    QCOMPARE(names(today.value()), QStringList{QStringLiteral("again")});
    QCOMPARE(today.value().first().examDateTime, at("2024-03-12 09:00:00"));
}

void tst_ReceivedImageRepository::removeTellsOfAMissingRow()
{
    DatabaseFixture db;
    SD_OPEN_DATABASE(db, true);
    ReceivedImageRepository repository(db.connection());
    const Result<qlonglong> kept = repository.add(image(QStringLiteral("kept"), at("2024-03-12 08:00:00")));
    const Result<qlonglong> removed = repository.add(image(QStringLiteral("removed"), at("2024-03-12 09:00:00")));
    QVERIFY(kept.ok() && removed.ok());
    // The first remove deletes the row, leaving only "kept".
    QVERIFY(repository.remove(removed.value()).ok());
    QCOMPARE(rowCount(db.connection()), 1);
    // Removing the same id again reports ErrorCode::DbNotFound instead of succeeding silently, and
    // the remaining row is untouched.
    const Status twice = repository.remove(removed.value());
    QVERIFY(!twice.ok());
    QCOMPARE(twice.error().code, ErrorCode::DbNotFound);
    QCOMPARE(rowCount(db.connection()), 1);
}

QTEST_GUILESS_MAIN(tst_ReceivedImageRepository)
#include "tst_ReceivedImageRepository.moc"
