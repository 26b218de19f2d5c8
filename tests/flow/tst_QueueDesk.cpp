/*
 * Checks the triage desk on a fresh database, once per backend. The first test adds a room, then
 * checks the rows this leaves behind and the queue numbers that addEntry draws. It then reads the
 * repository's normal and emergency lists built from those entries. The second test checks that a
 * blank name or an unknown priority is refused before any queue entry is written.
 */
#include "app/SqlStatement.h"
#include "flow/QueueDesk.h"
#include "flow/QueueRepository.h"
#include "support/DatabaseFixture.h"

#include <QTest>

using namespace sd;
using namespace sd::test;

// The triage desk on a fresh database: what it makes, the numbers it draws, and the
// entries the work list then shows.
class tst_QueueDesk : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void roomAndEntries_data() { DatabaseFixture::addBackendRows(); }
    void roomAndEntries();
    void refused_data();
    void refused();
};

namespace {
// Returns -1 when the query fails or yields no row, so a broken query can never match an expected
// count of zero or more.
int count(DbConnection &db, const QString &table)
{
    SqlStatement statement(db, QStringLiteral("count"), QStringLiteral("SELECT count(*) AS n FROM ") + table);
    return statement.exec().ok() && statement.next() ? statement.integer(QStringLiteral("n")) : -1;
}
} // namespace

void tst_QueueDesk::roomAndEntries()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    Result<int> room = QueueDesk::addRoom(db, QStringLiteral("超声一室"), QStringLiteral("超声队列"));
    // Adding the same room name and queue a second time returns the existing id, and the counts
    // below stay the same.
    QVERIFY(room.ok());
    // Again: nothing new.
    QCOMPARE(QueueDesk::addRoom(db, QStringLiteral("超声一室"), QStringLiteral("超声队列")).valueOr(-1), room.value());
    QCOMPARE(count(db, QStringLiteral("Queue_Room")), 2); // the room and the public room
    QCOMPARE(count(db, QStringLiteral("Queue_DuiLie")), 1);
    QCOMPARE(count(db, QStringLiteral("Queue_YouXianJi")), 4);
    QueueRepository repository(db);
    // valueOr({}) gives a default room if the lookup fails, so the id comparison below fails
    // instead of the test stopping on an error.
    const TQeueRoom bound = repository.loadRoom(QStringLiteral("超声一室")).valueOr({});
    QCOMPARE(bound.roomid, room.value());

    QueueDesk::Entry entry;
    entry.name = QStringLiteral("张三");
    Result<QueueDesk::Added> first = QueueDesk::addEntry(db, entry);
    QVERIFY(first.ok());
    // With no number given, the first entry drawn on an empty queue gets "1".
    QCOMPARE(first.value().number, QStringLiteral("1"));
    entry.name = QStringLiteral("李四");
    entry.number = QStringLiteral("9");
    // A number typed in by hand is kept as given rather than redrawn.
    QCOMPARE(QueueDesk::addEntry(db, entry).valueOr({}).number, QStringLiteral("9"));
    entry.name = QStringLiteral("王五");
    entry.number.clear();
    entry.priority = QStringLiteral("急诊");
    // The next drawn number is 10, one above the hand-typed 9, not 3 (the count of entries). Its
    // priority 急诊 sends 王五 to the emergency list instead of the normal one.
    QCOMPARE(QueueDesk::addEntry(db, entry).valueOr({}).number, QStringLiteral("10"));

    QueueListFilter filter;
    filter.queueId = bound.dlid;
    filter.roomId = bound.roomid;
    // The lists need the public room's id and the emergency level to split entries between them. A
    // failed lookup leaves -1 or an empty level here, and the row checks below then fail.
    filter.publicRoomId = repository.publicRoomId().valueOr(-1);
    filter.emergencyLevel = repository.emergencyLevel().valueOr({});
    Result<QueueTable> normal = repository.list(QueueList::Normal, filter);
    QVERIFY(normal.ok());
    // Only 张三 and 李四 remain in the normal list, with 张三 first because number 1 sorts before 9.
    QCOMPARE(normal.value().rows.size(), 2);
    QCOMPARE(normal.value().text(0, QStringLiteral("病人姓名")), QStringLiteral("张三"));
    // An entry added without a room shows the public room's name in the room column.
    QCOMPARE(normal.value().text(0, QStringLiteral("诊室")), QStringLiteral("公共诊室"));
    Result<QueueTable> emergency = repository.list(QueueList::Emergency, filter);
    QVERIFY(emergency.ok());
    QCOMPARE(emergency.value().rows.size(), 1);
    QCOMPARE(emergency.value().text(0, QStringLiteral("病人姓名")), QStringLiteral("王五"));
}

void tst_QueueDesk::refused_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("priority");
    for (const QString &backend : DatabaseFixture::backends()) {
        // A single space counts as no name, so the name is checked after trimming.
        QTest::addRow("%s/no name", qPrintable(backend)) << backend << " " << "普通";
        QTest::addRow("%s/unknown priority", qPrintable(backend)) << backend << "张三" << "加急";
    }
}

void tst_QueueDesk::refused()
{
    QFETCH(QString, name);
    QFETCH(QString, priority);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    QueueDesk::Entry entry;
    entry.name = name;
    entry.priority = priority;
    QVERIFY(!QueueDesk::addEntry(fixture.connection(), entry).ok());
    // No sub-queue row exists after a refusal, so validation happens before the insert.
    QCOMPARE(count(fixture.connection(), QStringLiteral("Queue_ZiDuiLie")), 0);
}

QTEST_GUILESS_MAIN(tst_QueueDesk)
#include "tst_QueueDesk.moc"
