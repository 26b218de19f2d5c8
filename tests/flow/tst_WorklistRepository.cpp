/*
 * Exercises WorklistRepository on each back end over worklist rows registered by
 * DbProcedures::sp_RetToWorkList. The helpers build entries that differ only in accession, room
 * and time, and store the returned eid back into each entry. This lets whole entries be compared
 * with what the repository reads: single entries, a room's day, updates, removals, date ranges and
 * study UIDs. Too long a field must be refused both on registration and on change, with nothing
 * stored.
 */
#include "app/DbProcedures.h"
#include "app/SqlStatement.h"
#include "flow/WorklistRepository.h"
#include "support/DatabaseFixture.h"

#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Every other field is fixed, and PatientID is derived from the accession ("A1" gives "P-A1").
WorklistEntry sample(const QString &accession, const QString &room, const QDateTime &when)
{
    WorklistEntry entry;
    entry.AccessionNumber = accession;
    entry.PatientID = QStringLiteral("P-") + accession;
    entry.Surname = QStringLiteral("张三");
    entry.Forename = QStringLiteral("zhangsan");
    entry.Sex = QStringLiteral("M");
    entry.DateOfBirth = QStringLiteral("1989-01-01");
    entry.ReferringPhysician = QStringLiteral("李医生");
    entry.PerformingPhysician = QStringLiteral("王医生");
    entry.Modality = QStringLiteral("US");
    entry.ExamDateAndTime = when;
    entry.ExamRoom = room;
    entry.AE_Title = QStringLiteral("ge");
    return entry;
}

// Writes the new eid into the entry, or 0 when registration fails. Callers check for > 0, and the
// entry then compares equal to the stored row.
qlonglong add(DbConnection &db, WorklistEntry &entry)
{
    const Result<qlonglong> eid = DbProcedures::sp_RetToWorkList(db, entry);
    entry.eid = eid.ok() ? eid.value() : 0;
    return entry.eid;
}

// Keeps the repository's order, so comparisons also check the sort.
QStringList accessions(const QList<WorklistEntry> &entries)
{
    QStringList list;
    for (const WorklistEntry &entry : entries)
        list.append(entry.AccessionNumber);
    return list;
}

} // namespace

// The worklist table as the registration window and the service use it, on both back ends.
class tst_WorklistRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registeredEntryReadsBack_data() { DatabaseFixture::addBackendRows(); }
    void registeredEntryReadsBack();
    void dayListIsTheRoomsDay_data() { DatabaseFixture::addBackendRows(); }
    void dayListIsTheRoomsDay();
    void updateAndRemove_data() { DatabaseFixture::addBackendRows(); }
    void updateAndRemove();
    void tooLongRefused_data();
    void tooLongRefused();
    void studyUidGivenOnce_data() { DatabaseFixture::addBackendRows(); }
    void studyUidGivenOnce();
    void scheduledDays_data() { DatabaseFixture::addBackendRows(); }
    void scheduledDays();
};

void tst_WorklistRepository::registeredEntryReadsBack()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    WorklistEntry entry = sample(QStringLiteral("A1"), QStringLiteral("超声一室"), QDateTime(QDate(2024, 3, 10), QTime(9, 30, 5)));
    QVERIFY(add(fixture.connection(), entry) > 0);
    WorklistEntry second = sample(QStringLiteral("A2"), QStringLiteral("超声一室"), entry.ExamDateAndTime);
    // eids grow with each registration.
    QVERIFY(add(fixture.connection(), second) > entry.eid);
    WorklistRepository repository(fixture.connection());
    const Result<WorklistEntry> stored = repository.entry(entry.eid);
    QVERIFY(stored.ok());
    // The whole entry must read back unchanged, including the seconds of 09:30:05.
    QCOMPARE(stored.value(), entry);
    // An eid that was never given is an error (DbNotFound), not an empty entry.
    QCOMPARE(repository.entry(second.eid + 100).error().code, ErrorCode::DbNotFound);
}

void tst_WorklistRepository::dayListIsTheRoomsDay()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    const QDate day(2024, 3, 10);
    // 00:00 and 23:59:59 of the day are inside it. 00:00 of the next day and another room's entry
    // are outside.
    WorklistEntry morning = sample(QStringLiteral("A1"), QStringLiteral("超声一室"), QDateTime(day, QTime(0, 0)));
    WorklistEntry night = sample(QStringLiteral("A2"), QStringLiteral("超声一室"), QDateTime(day, QTime(23, 59, 59)));
    WorklistEntry nextDay = sample(QStringLiteral("A3"), QStringLiteral("超声一室"), QDateTime(day.addDays(1), QTime(0, 0)));
    WorklistEntry otherRoom = sample(QStringLiteral("A4"), QStringLiteral("超声二室"), QDateTime(day, QTime(10, 0)));
    for (WorklistEntry *entry : {&morning, &night, &nextDay, &otherRoom})
        QVERIFY(add(fixture.connection(), *entry) > 0);
    WorklistRepository repository(fixture.connection());
    const QTemporaryDir inspection;
    // With an inspection folder set, listDay writes its statement there as worklist.sql.
    repository.setInspectionFolder(inspection.path());
    const Result<QList<WorklistEntry>> listed = repository.listDay(day, QStringLiteral("超声一室"));
    QVERIFY(listed.ok());
    QCOMPARE(accessions(listed.value()), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    QVERIFY(QFileInfo::exists(inspection.filePath(QStringLiteral("worklist.sql"))));
    // A room name with a quote is a value like any other.
    const Result<QList<WorklistEntry>> quoted = repository.listDay(day, QStringLiteral("超声'一室"));
    QVERIFY(quoted.ok());
    QVERIFY(quoted.value().isEmpty());
}

void tst_WorklistRepository::updateAndRemove()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    WorklistEntry entry = sample(QStringLiteral("A1"), QStringLiteral("超声一室"), QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    WorklistEntry other = sample(QStringLiteral("A2"), QStringLiteral("超声一室"), entry.ExamDateAndTime);
    QVERIFY(add(fixture.connection(), entry) > 0);
    QVERIFY(add(fixture.connection(), other) > 0);
    WorklistRepository repository(fixture.connection());

    WorklistEntry changed = entry;
    changed.Surname = QStringLiteral("李四");
    changed.Forename = QStringLiteral("LISI");
    changed.Sex = QStringLiteral("F");
    changed.ExamRoom = QStringLiteral("超声二室");
    changed.ExamDateAndTime = QDateTime(QDate(2024, 3, 11), QTime(8, 0));
    const Result<int> updated = repository.update(changed);
    QVERIFY(updated.ok());
    // update returns the number of rows changed, here 1.
    QCOMPARE(updated.value(), 1);
    QCOMPARE(repository.entry(entry.eid).value(), changed);
    QCOMPARE(repository.entry(other.eid).value(), other); // only that row

    QCOMPARE(repository.remove(entry.eid).value(), 1);
    // Another station deleted it meanwhile: nothing changes, and the caller learns it.
    QCOMPARE(repository.update(changed).value(), 0);
    QCOMPARE(repository.remove(entry.eid).value(), 0);
    QCOMPARE(repository.entry(other.eid).value(), other);
}

void tst_WorklistRepository::tooLongRefused_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("viaUpdate");
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/register", qPrintable(backend)) << backend << false;
        // Each back end runs both paths: registration through the procedure and change through
        // update.
        QTest::addRow("%s/change", qPrintable(backend)) << backend << true;
    }
}

void tst_WorklistRepository::tooLongRefused()
{
    QFETCH(bool, viaUpdate);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    WorklistEntry entry = sample(QStringLiteral("A1"), QStringLiteral("超声一室"), QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    QVERIFY(add(fixture.connection(), entry) > 0);
    WorklistEntry tooLong = entry;
    tooLong.Forename = QString(101, QLatin1Char('X')); // the column holds 100
    WorklistRepository repository(fixture.connection());
    // Both paths must refuse with InvalidArgument, and the detail must name the Forename field.
    const Error error = viaUpdate ? repository.update(tooLong).error() : DbProcedures::sp_RetToWorkList(fixture.connection(), tooLong).error();
    QCOMPARE(error.code, ErrorCode::InvalidArgument);
    QVERIFY2(error.detail.contains(QStringLiteral("Forename")), qPrintable(error.detail));
    // Nothing was stored.
    const Result<QList<WorklistEntry>> all = repository.scheduled({}, {});
    QVERIFY(all.ok());
    QCOMPARE(all.value(), QList<WorklistEntry>{entry});
}

void tst_WorklistRepository::studyUidGivenOnce()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    WorklistEntry entry = sample(QStringLiteral("A1"), QStringLiteral("超声一室"), QDateTime(QDate(2024, 3, 10), QTime(9, 0)));
    QVERIFY(add(fixture.connection(), entry) > 0);
    WorklistRepository repository(fixture.connection());
    // ensureStudyUid returns the UID the row ends up with. It stores the offered one only when the
    // row has none.
    QCOMPARE(repository.ensureStudyUid(entry.eid, QStringLiteral("1.2.3")).value(), QStringLiteral("1.2.3"));
    // A second service (or a second query) keeps the first UID.
    QCOMPARE(repository.ensureStudyUid(entry.eid, QStringLiteral("1.2.4")).value(), QStringLiteral("1.2.3"));
    QCOMPARE(repository.entry(entry.eid).value().StudyUID, QStringLiteral("1.2.3"));
    // An empty (not NULL) UID counts as none.
    WorklistEntry blank = sample(QStringLiteral("A2"), QStringLiteral("超声一室"), entry.ExamDateAndTime);
    // Stored as an empty string, which ensureStudyUid treats like NULL.
    blank.StudyUID = QStringLiteral("");
    QVERIFY(add(fixture.connection(), blank) > 0);
    QCOMPARE(repository.ensureStudyUid(blank.eid, QStringLiteral("1.2.5")).value(), QStringLiteral("1.2.5"));
    QVERIFY(repository.remove(blank.eid).ok());
    // Once the row is gone, the call fails with DbNotFound instead of storing anything.
    QCOMPARE(repository.ensureStudyUid(blank.eid, QStringLiteral("1.2.6")).error().code, ErrorCode::DbNotFound);
}

void tst_WorklistRepository::scheduledDays()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    const QDate day(2024, 3, 10);
    // A1 is a minute before the day, A2 at its start, A3 at the last second of the next day, and
    // A4 at the start of the day after that.
    WorklistEntry before = sample(QStringLiteral("A1"), QStringLiteral("一"), QDateTime(day.addDays(-1), QTime(23, 59)));
    WorklistEntry first = sample(QStringLiteral("A2"), QStringLiteral("一"), QDateTime(day, QTime(0, 0)));
    WorklistEntry last = sample(QStringLiteral("A3"), QStringLiteral("二"), QDateTime(day.addDays(1), QTime(23, 59, 59)));
    WorklistEntry after = sample(QStringLiteral("A4"), QStringLiteral("二"), QDateTime(day.addDays(2), QTime(0, 0)));
    for (WorklistEntry *entry : {&before, &first, &last, &after})
        QVERIFY(add(fixture.connection(), *entry) > 0);
    WorklistRepository repository(fixture.connection());
    // Both bounds are whole days, inclusive: day to day+1 takes A2 and A3, including 23:59:59 of
    // the end day, but not A4.
    QCOMPARE(accessions(repository.scheduled(day, day.addDays(1)).value()), (QStringList{QStringLiteral("A2"), QStringLiteral("A3")}));
    // An empty end is open: from the day on gives A2, A3 and A4 in time order.
    QCOMPARE(accessions(repository.scheduled(day, {}).value()),
             (QStringList{QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("A4")}));
    // An empty start is open: up to the day gives A1 and A2, and A3 on the next day is excluded.
    QCOMPARE(accessions(repository.scheduled({}, day).value()), (QStringList{QStringLiteral("A1"), QStringLiteral("A2")}));
    QCOMPARE(repository.scheduled({}, {}).value().size(), 4);
}

QTEST_GUILESS_MAIN(tst_WorklistRepository)
#include "tst_WorklistRepository.moc"
