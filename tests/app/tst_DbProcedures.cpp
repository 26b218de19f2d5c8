/*
 * Checks that DbProcedures::sp_cleareCapAndWriteStatus, run on each backend from DatabaseFixture,
 * zeroes capReportstatus and WeriteReportStatus only on patient rows of the given WorkRoomName,
 * and returns how many rows it changed.
 */
#include "app/DbProcedures.h"
#include "app/SqlStatement.h"
#include "support/DatabaseFixture.h"

#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

class tst_DbProcedures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clearsOnlyTheRoomsMarks_data() { DatabaseFixture::addBackendRows(); }
    void clearsOnlyTheRoomsMarks();
};

void tst_DbProcedures::clearsOnlyTheRoomsMarks()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    struct Row
    {
        const char *csid;
        const char *room;
        int capture;
        int writing;
    };
    // In the first room, a and b carry one mark each and c carries none, while d in the other room
    // carries both. The expected count of 2 shows that row c, already clear, is not counted.
    const Row rows[] = {{"a", "超声一室", 1, 0}, {"b", "超声一室", 0, 1}, {"c", "超声一室", 0, 0}, {"d", "超声二室", 1, 1}};
    for (const Row &row : rows) {
        SqlStatement insert(db, QStringLiteral("insert"),
                            QStringLiteral("INSERT INTO patient (csid, WorkRoomName, capReportstatus, WeriteReportStatus) VALUES (:c, :r, :k, :w)"));
        insert.bindText(QStringLiteral("c"), QString::fromUtf8(row.csid))
            .bindText(QStringLiteral("r"), QString::fromUtf8(row.room))
            .bind(QStringLiteral("k"), row.capture)
            .bind(QStringLiteral("w"), row.writing);
        QVERIFY(insert.exec().ok());
    }
    const Result<int> cleared = DbProcedures::sp_cleareCapAndWriteStatus(db, QStringLiteral("超声一室"));
    QVERIFY2(cleared.ok(), cleared.ok() ? "" : qPrintable(cleared.error().logText()));
    QCOMPARE(cleared.value(), 2);
    SqlStatement marks(db, QStringLiteral("marks"),
                       QStringLiteral("SELECT csid, capReportstatus + WeriteReportStatus AS marks FROM patient ORDER BY csid"));
    QVERIFY(marks.exec().ok());
    QStringList state;
    while (marks.next())
        state.append(marks.text(QStringLiteral("csid")) + QLatin1Char('=') + marks.text(QStringLiteral("marks")));
    QCOMPARE(state, (QStringList{QStringLiteral("a=0"), QStringLiteral("b=0"), QStringLiteral("c=0"), QStringLiteral("d=2")}));
}

QTEST_GUILESS_MAIN(tst_DbProcedures)
#include "tst_DbProcedures.moc"
