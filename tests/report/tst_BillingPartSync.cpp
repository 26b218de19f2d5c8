/*
 * Tests that BillingPartSync::run turns the items of a BillingItemSource into parts of a
 * PartCatalogue and reports what it did. The rows come either from InterfaceBillingItems, which
 * reads the Interface_Free fee rows and the Inteface_item rows written here by SQL, or from
 * FailingSource. The progress callback gets an index and a total, and its return value decides
 * whether the run goes on. The expected results are the BillingSyncReport counts and the
 * catalogue's rows after the run, compared through partRows.
 */
#include "report/BillingPartSync.h"

#include "app/BillingItemSource.h"
#include "app/SqlStatement.h"
#include "report/InterfaceBillingItems.h"
#include "report/PartCatalogue.h"
#include "support/DatabaseFixture.h"

#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Runs one SQL statement on the fixture's connection and returns its status so QVERIFY can check
// the setup inserts.
Status exec(DbConnection &connection, const QString &sql)
{
    SqlStatement statement(connection, QStringLiteral("test"), sql);
    return statement.exec();
}

// Formats each part as "icode=name/fee" and sorts the list, so comparisons do not depend on the
// order the catalogue returns; fees print with two decimals, as in "B01=心脏/100.00".
QStringList partRows(PartCatalogue &catalogue)
{
    QStringList rows;
    const QList<ExamPart> parts = catalogue.parts().value();
    for (const ExamPart &part : parts)
        rows.append(part.icode + QLatin1Char('=') + part.name + QLatin1Char('/') + part.fee.toText());
    rows.sort();
    return rows;
}

// A source whose second item fails.
struct FailingSource : BillingItemSource
{
    // Lists two ids, so the sync handles A before B fails; item A costs 1.5 and must survive as
    // "A=项目A/1.50".
    Result<QStringList> billingItemIds() override { return QStringList{QStringLiteral("A"), QStringLiteral("B")}; }
    Result<BillingItem> billingItem(const QString &itemId) override
    {
        if (itemId == QLatin1String("B"))
            return makeError(ErrorCode::DbQueryFailed, QStringLiteral("lost"));
        return BillingItem{itemId, QStringLiteral("项目") + itemId, QString(), *Money::parse(QStringLiteral("1.5"))};
    }
};

} // namespace

class tst_BillingPartSync : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each _data slot takes its rows from DatabaseFixture::addBackendRows, so every test runs once
    // for each row that helper adds.
    void interfaceTablesToPartList_data() { DatabaseFixture::addBackendRows(); }
    void interfaceTablesToPartList();
    void progressCanStop_data() { DatabaseFixture::addBackendRows(); }
    void progressCanStop();
    void failureStopsAndKeepsEarlierItems_data() { DatabaseFixture::addBackendRows(); }
    void failureStopsAndKeepsEarlierItems();
};

// Every item with fee rows: the part with its code takes the item's name (found by item
// id or invoice code) and the exact sum of its fees; an item without a part becomes one;
// an item the item table does not name is skipped; other parts stay.
void tst_BillingPartSync::interfaceTablesToPartList()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // Fee rows name four distinct item ids, A01, C07, Z99 and P5, which gives the expected total
    // of 4; A01's two fees, 0.1 and 0.2, must add to exactly 0.30.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Interface_Free (freeitemid, freeitemname, freemoney, itemid) VALUES "
                                    "('F1', '彩超', 0.1, 'A01'), ('F2', '图文报告', 0.2, 'A01'), ('F3', '彩超', 48, 'C07'), "
                                    "('F4', '彩超', 9, 'Z99'), ('F5', '彩超', 1, 'P5')")));
    // Doubled quotes are SQL escapes, so the stored name for P5 is 泌尿'系' 彩超; the S2 row matches
    // C07 only through fph, because its itemid is X-7.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Inteface_item (Studyid, itemid, itemname, fph) VALUES "
                                    "('S1', 'A01', '肝胆彩超', 'A01'), ('S2', 'X-7', '甲状腺彩超', 'C07'), "
                                    "('S3', 'P5', '泌尿''系'' 彩超', 'P5')")));
    // A01 already exists as 肝脏/10 and must be overwritten (updated 1); B01 has no fee rows and
    // must stay unchanged.
    PartCatalogue catalogue(db);
    ExamPart liver;
    liver.name = QStringLiteral("肝脏");
    liver.icode = QStringLiteral("A01");
    liver.fee = *Money::parse(QStringLiteral("10"));
    QVERIFY(catalogue.addPart(liver));
    ExamPart heart;
    heart.name = QStringLiteral("心脏");
    heart.icode = QStringLiteral("B01");
    heart.fee = *Money::parse(QStringLiteral("100"));
    QVERIFY(catalogue.addPart(heart));

    InterfaceBillingItems source(db);
    QList<int> seen;
    // Returning true only while total is 4 also checks that the total is known before the first
    // call; the expected indexes 0 to 4 mean five calls for four items.
    const Result<BillingSyncReport> done = BillingPartSync::run(source, catalogue, [&seen](int index, int total) {
        seen.append(index);
        return total == 4;
    });
    QVERIFY2(done.ok(), qPrintable(done ? QString() : done.error().logText()));
    QCOMPARE(done.value().total, 4);
    QCOMPARE(done.value().updated, 1);
    QCOMPARE(done.value().inserted, 2);
    QCOMPARE(done.value().skipped, 1); // Z99 has fee rows but no item row
    QVERIFY(!done.value().cancelled);
    QCOMPARE(seen, (QList<int>{0, 1, 2, 3, 4}));
    QCOMPARE(partRows(catalogue), (QStringList{QStringLiteral("A01=肝胆彩超/0.30"), QStringLiteral("B01=心脏/100.00"),
                                               QStringLiteral("C07=甲状腺彩超/48.00"), QStringLiteral("P5=泌尿'系' 彩超/1.00")}));

    // A second run changes nothing more.
    QCOMPARE(BillingPartSync::run(source, catalogue).value().inserted, 0);
    // Still four parts, so the second run added no duplicate of A01, C07 or P5.
    QCOMPARE(catalogue.parts().value().size(), 4);
}

// Stopping in the progress keeps what was synchronised before and says it stopped.
void tst_BillingPartSync::progressCanStop()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Interface_Free (freeitemid, freemoney, itemid) VALUES "
                                    "('F1', 5, 'A'), ('F2', 6, 'B'), ('F3', 7, 'C')")));
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Inteface_item (Studyid, itemid, itemname, fph) VALUES "
                                    "('S', 'A', '甲', 'A'), ('S', 'B', '乙', 'B'), ('S', 'C', '丙', 'C')")));
    PartCatalogue catalogue(db);
    InterfaceBillingItems source(db);
    // Allowing indexes 0 and 1 and refusing 2 must leave exactly the first two items, A and B,
    // inserted and the report marked cancelled.
    const Result<BillingSyncReport> done = BillingPartSync::run(source, catalogue, [](int index, int) { return index < 2; });
    QVERIFY(done.ok());
    QVERIFY(done.value().cancelled);
    QCOMPARE(done.value().inserted, 2);
    QCOMPARE(partRows(catalogue), (QStringList{QStringLiteral("A=甲/5.00"), QStringLiteral("B=乙/6.00")}));
}

// The run must return an error whose detail starts with the failing item id "B: ", while item A,
// written before the failure, stays in the catalogue.
void tst_BillingPartSync::failureStopsAndKeepsEarlierItems()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    PartCatalogue catalogue(fixture.connection());
    FailingSource source;
    const Result<BillingSyncReport> done = BillingPartSync::run(source, catalogue);
    QVERIFY(!done.ok());
    QVERIFY(done.error().detail.startsWith(QStringLiteral("B: ")));
    QCOMPARE(partRows(catalogue), QStringList{QStringLiteral("A=项目A/1.50")});

    // A DbConnection that was never opened gives a source that cannot list its items, and run must
    // report that as an error.
    DbConnection closed;
    InterfaceBillingItems unavailable(closed);
    QVERIFY(!BillingPartSync::run(unavailable, catalogue).ok());
}

// No widgets are built here, so the GUI-less test main is enough.
QTEST_GUILESS_MAIN(tst_BillingPartSync)
#include "tst_BillingPartSync.moc"
