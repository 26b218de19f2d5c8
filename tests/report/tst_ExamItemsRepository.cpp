/*
 * Checks ExamItemsRepository against a database opened through DatabaseFixture, once per backend
 * row. It covers the item list of a combined request, the conditional move of an item's binding
 * between examinations, an examination's own request built from chosen parts, and the single
 * JCResult row of each examination. Small helpers write and read the tables directly, so each test
 * seeds rows the way outside interfaces would and then checks the stored state as well as the
 * repository's answers. Values holding quotes and SQL text are passed through the repository and
 * read back unchanged.
 */
#include "report/ExamItemsRepository.h"

#include "app/SqlStatement.h"
#include "support/DatabaseFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Runs one statement with each named value bound through SqlStatement and returns its status, so a
// test can seed or alter rows without the repository.
Status exec(DbConnection &connection, const QString &sql, const QList<QPair<QString, QVariant>> &values = {})
{
    SqlStatement statement(connection, QStringLiteral("test"), sql);
    for (const auto &[name, value] : values)
        statement.bind(name, value);
    return statement.exec();
}

// Returns the integer column "n" of the first row, so each query must name its count "n". The
// value -1 stands for a failed query or no row, which no real count can equal.
int count(DbConnection &db, const QString &sql, const QList<QPair<QString, QVariant>> &values = {})
{
    SqlStatement select(db, QStringLiteral("count"), sql);
    for (const auto &[name, value] : values)
        select.bind(name, value);
    if (!select.exec() || !select.next())
        return -1;
    return select.integer(QStringLiteral("n"));
}

// A request item as the hospital interfaces write it (no fee of its own unless given).
void addItem(DbConnection &db, const QString &study, const QString &item, const QString &name, const QString &hb,
             const QString &accnu, int displayIndex, const QString &feeTag = QStringLiteral("false"))
{
    // itemid is bound twice, so fph always equals the item id. feetag is stored as text, and
    // callers pass "True" or "false".
    QVERIFY(exec(db,
                 QStringLiteral("INSERT INTO Inteface_item (Studyid, itemid, itemname, fph, accnu, feetag, hbSQDid, "
                                "displayindex) VALUES (:s, :i, :n, :i, :a, :f, :h, :d)"),
                 {{"s", study}, {"i", item}, {"n", name}, {"a", accnu}, {"f", feeTag}, {"h", hb}, {"d", displayIndex}}));
}

// The stored accnu is trimmed before it is returned. "<no row>" marks a missing row so that it
// never equals an empty binding.
QString accnuOf(DbConnection &db, const QString &study, const QString &item)
{
    SqlStatement select(db, QStringLiteral("accnu"),
                        QStringLiteral("SELECT accnu FROM Inteface_item WHERE Studyid = :s AND itemid = :i"));
    select.bindText(QStringLiteral("s"), study).bindText(QStringLiteral("i"), item);
    if (!select.exec() || !select.next())
        return QStringLiteral("<no row>");
    return select.text(QStringLiteral("accnu")).trimmed();
}

QStringList itemIds(const QList<ExamItem> &items)
{
    QStringList ids;
    for (const ExamItem &item : items)
        ids.append(item.itemId);
    return ids;
}

} // namespace

class tst_ExamItemsRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Each database test runs once per data row that DatabaseFixture::addBackendRows adds.
    void itemsOfCombinedRequest_data() { DatabaseFixture::addBackendRows(); }
    void itemsOfCombinedRequest();
    void rebindIsConditional_data() { DatabaseFixture::addBackendRows(); }
    void rebindIsConditional();
    void selfRequestFollowsTheParts_data() { DatabaseFixture::addBackendRows(); }
    void selfRequestFollowsTheParts();
    void resultRowOncePerRecord_data() { DatabaseFixture::addBackendRows(); }
    void resultRowOncePerRecord();
    void closedConnectionIsAnError();
};

// The list of a combined request: only its items, in display order, with the fee of the
// item or else the sum of its fee rows; the statement goes to the "sql" folder.
void tst_ExamItemsRepository::itemsOfCombinedRequest()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // I2 is added first but has display index 2, so the order checked below comes from
    // displayindex, not from insertion order.
    addItem(db, QStringLiteral("S1"), QStringLiteral("I2"), QStringLiteral("胆囊彩超"), QStringLiteral("HB1"), QString(), 2,
            QStringLiteral("True"));
    addItem(db, QStringLiteral("S1"), QStringLiteral("I1"), QStringLiteral("肝脏彩超"), QStringLiteral("HB1"),
            QStringLiteral("US001"), 1);
    // This row belongs to another combined request (HB2) and must not appear in the HB1 list.
    addItem(db, QStringLiteral("S9"), QStringLiteral("I3"), QStringLiteral("心脏彩超"), QStringLiteral("HB2"), QString(), 0);
    // I2's two fee rows add up to 0.1 + 0.2 = 0.30. I1 has no fee rows, so its fee stays zero.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Interface_Free (freeitemid, freeitemname, freemoney, itemid) VALUES "
                                    "('F1', '彩超', 0.1, 'I2'), ('F2', '图文', 0.2, 'I2')")));

    QTemporaryDir sql;
    ExamItemsRepository repository(db);
    // The request number is given with blanks around it and still matches HB1. The second argument
    // names the folder where the statement file is written.
    const Result<QList<ExamItem>> items = repository.items(QStringLiteral(" HB1 "), sql.path());
    QVERIFY2(items.ok(), qPrintable(items ? QString() : items.error().logText()));
    QCOMPARE(itemIds(items.value()), (QStringList{QStringLiteral("I1"), QStringLiteral("I2")}));
    const ExamItem &liver = items.value().at(0);
    QCOMPARE(liver.studyId, QStringLiteral("S1"));
    QCOMPARE(liver.itemName, QStringLiteral("肝脏彩超"));
    QCOMPARE(liver.accnu, QStringLiteral("US001"));
    QCOMPARE(liver.feeConfirmed, false);
    QVERIFY(liver.fee.isZero());
    const ExamItem &gall = items.value().at(1);
    // The stored feetag "True" counts as confirmed, unlike I1's "false".
    QCOMPARE(gall.feeConfirmed, true);
    QCOMPARE(gall.fee.toText(), QStringLiteral("0.30"));
    QVERIFY(QFile::exists(QDir(sql.path()).filePath(QStringLiteral("取得关联组合申请单项目列表.sql"))));

    // Without a folder argument the call still works, and an unknown request gives an empty list
    // rather than an error.
    QVERIFY(repository.items(QStringLiteral("nothing")).value().isEmpty());
}

// A binding moves only from the examination the caller saw: a second station that took
// the item meanwhile keeps it. Unbinding is the same update to "".
void tst_ExamItemsRepository::rebindIsConditional()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    addItem(db, QStringLiteral("S1"), QStringLiteral("I1"), QStringLiteral("肝脏彩超"), QStringLiteral("HB1"),
            QStringLiteral("US-A"), 1);
    // The same study and item under another combined request is a separate row, and rebinds on HB1
    // must leave its binding alone.
    addItem(db, QStringLiteral("S1"), QStringLiteral("I1"), QStringLiteral("肝脏彩超"), QStringLiteral("HB-other"),
            QStringLiteral("US-A"), 1);
    // The doubled quote in the SQL literal stores the name 王'五.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO patient (csid, name, WorkRoomName) VALUES ('US-A', '王''五', '超声二室')")));
    ExamItemsRepository repository(db);

    // binding returns the accnu of the matching row, or nullopt when no row matches, as for I9.
    QCOMPARE(repository.binding(QStringLiteral("S1"), QStringLiteral("I1"), QStringLiteral("HB1")).value(),
             std::optional<QString>(QStringLiteral("US-A")));
    QCOMPARE(repository.binding(QStringLiteral("S1"), QStringLiteral("I9"), QStringLiteral("HB1")).value(), std::nullopt);
    const ExamItemsRepository::BoundExamination holder = repository.boundExamination(QStringLiteral("US-A")).value();
    QCOMPARE(holder.name, QStringLiteral("王'五"));
    QCOMPARE(holder.room, QStringLiteral("超声二室"));
    // An examination number with no patient row gives empty fields rather than an error.
    QVERIFY(repository.boundExamination(QStringLiteral("US-none")).value().name.isEmpty());

    // The caller saw it unbound, but A holds it: nothing changes.
    QCOMPARE(repository.rebind(QStringLiteral("S1"), QStringLiteral("I1"), QStringLiteral("HB1"), QString(),
                               QStringLiteral("US-B")).value(),
             false);
    // rebind takes the binding the caller saw and the new one. It changes the row only when the
    // stored accnu still equals the first, and returns whether it did.
    QCOMPARE(accnuOf(db, QStringLiteral("S1"), QStringLiteral("I1")), QStringLiteral("US-A"));
    // Unbinding by B (which never held it) leaves A's binding.
    QCOMPARE(repository.rebind(QStringLiteral("S1"), QStringLiteral("I1"), QStringLiteral("HB1"), QStringLiteral("US-B"),
                               QString()).value(),
             false);
    // Only here does the expected value match the stored US-A, so the row moves. The new value,
    // which holds a quote and SQL comment marks, is stored as given, as the next check reads back.
    QCOMPARE(repository.rebind(QStringLiteral("S1"), QStringLiteral("I1"), QStringLiteral("HB1"), QStringLiteral("US-A"),
                               QStringLiteral("US-B'); --")).value(),
             true);
    QCOMPARE(repository.binding(QStringLiteral("S1"), QStringLiteral("I1"), QStringLiteral("HB1")).value(),
             std::optional<QString>(QStringLiteral("US-B'); --")));
    // The same item of another combined request is another row.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM Inteface_item WHERE accnu = 'US-A'")), 1);
    // Unbinding is the same conditional update with an empty new value. Afterwards binding returns
    // an empty string, not nullopt, because the row still exists.
    QCOMPARE(repository.rebind(QStringLiteral("S1"), QStringLiteral("I1"), QStringLiteral("HB1"), QStringLiteral("US-B'); --"),
                               QString()).value(),
             true);
    QCOMPARE(repository.binding(QStringLiteral("S1"), QStringLiteral("I1"), QStringLiteral("HB1")).value(),
             std::optional<QString>(QString()));
}

// The examination's own request holds exactly the given items, bound to the examination,
// in the given order; an item whose fee is confirmed stays; other requests of the same
// combined request are not touched; v_SQD_Items lists the own items.
void tst_ExamItemsRepository::selfRequestFollowsTheParts()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    addItem(db, QStringLiteral("HIS-7"), QStringLiteral("X1"), QStringLiteral("甲状腺"), QStringLiteral("HB1"), QString(), 0);
    ExamItemsRepository repository(db);
    // us is passed both as the study id and as the binding, and the count below finds the own rows
    // by both columns.
    const QString us = QStringLiteral("US20261214001");
    const SelfRequestItem liver{QStringLiteral("A01"), QStringLiteral("肝脏"), *Money::parse(QStringLiteral("0.1"))};
    const SelfRequestItem gall{QStringLiteral("A02"), QStringLiteral("胆囊"), *Money::parse(QStringLiteral("0.2"))};
    const SelfRequestItem spleen{QStringLiteral("A03"), QStringLiteral("脾脏"), *Money::parse(QStringLiteral("35.5"))};

    // liver is listed twice but stored once. The request then holds X1 from the interface, which
    // comes first with display index 0, followed by A01 and A02.
    QVERIFY(repository.sp_CreateSelfSqd({liver, gall, liver}, us, QStringLiteral("HB1"), us));
    QCOMPARE(itemIds(repository.items(QStringLiteral("HB1")).value()),
             (QStringList{QStringLiteral("X1"), QStringLiteral("A01"), QStringLiteral("A02")}));
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM Inteface_item WHERE Studyid = :s AND accnu = :s"), {{"s", us}}), 2);

    // Again with the same items: nothing new.
    QVERIFY(repository.sp_CreateSelfSqd({liver, gall}, us, QStringLiteral("HB1"), us));
    // Repeating the call with the same parts adds no rows, so the table still holds X1, A01 and
    // A02.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM Inteface_item")), 3);

    // 胆囊's fee is confirmed meanwhile; the parts become 脾脏 alone.
    QVERIFY(exec(db, QStringLiteral("UPDATE Inteface_item SET feetag = 'true' WHERE itemid = 'A02'")));
    // With only 脾脏 chosen, A01 goes, A02 stays because its fee is confirmed, and A03 is added with
    // its fee of 35.50.
    QVERIFY(repository.sp_CreateSelfSqd({spleen}, us, QStringLiteral("HB1"), us));
    const QList<ExamItem> items = repository.items(QStringLiteral("HB1")).value();
    QStringList shown;
    for (const ExamItem &item : items)
        shown.append(item.itemId + QLatin1Char('/') + item.studyId + QLatin1Char('/') + item.fee.toText());
    // The list is sorted because only the set of items and their fees is checked here, not their
    // order.
    shown.sort();
    QCOMPARE(shown, (QStringList{QStringLiteral("A02/") + us + QStringLiteral("/0.20"),
                                 QStringLiteral("A03/") + us + QStringLiteral("/35.50"), QStringLiteral("X1/HIS-7/0.00")}));
    // X1 belongs to the interface's study HIS-7 and stays unbound through all the own-request
    // changes.
    QCOMPARE(accnuOf(db, QStringLiteral("HIS-7"), QStringLiteral("X1")), QString());

    // An empty combined request number, or an empty study id in the next call, is refused.
    QVERIFY(!repository.sp_CreateSelfSqd({liver}, us, QString(), us).ok());
    QVERIFY(!repository.sp_CreateSelfSqd({liver}, QString(), QStringLiteral("HB1"), us).ok());
}

// One JCResult row per examination: found by its number, so that a second confirmation,
// after reopening or at another station, changes the row instead of adding one.
void tst_ExamItemsRepository::resultRowOncePerRecord()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // US1 is the examination number the JCResult row is found by, and parts uses the bar form.
    JcResultValues values{QStringLiteral("US1"), QStringLiteral("彩色多谱勒"), QStringLiteral("腹部常规"),
                          QStringLiteral("经体表"), QStringLiteral("彩色超声"), QStringLiteral("肝脏|胆囊")};
    ExamItemsRepository firstStation(db);
    const Result<int> first = firstStation.saveJcResult(values);
    QVERIFY2(first.ok(), qPrintable(first ? QString() : first.error().logText()));
    // saveJcResult returns the id of the stored row, which is positive.
    QVERIFY(first.value() > 0);

    values.parts = QStringLiteral("肝脏|胆囊|脾脏");
    // The route now holds a quote, and it must come back unchanged.
    values.route = QStringLiteral("经'阴道");
    ExamItemsRepository otherStation(db); // a new repository keeps no id
    // This repository never saved anything, yet it must update US1's row and return the same id,
    // so the lookup goes by the examination number.
    const Result<int> second = otherStation.saveJcResult(values);
    QVERIFY(second.ok());
    QCOMPARE(second.value(), first.value());
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM JcResult")), 1);
    const std::optional<JcResultValues> stored = otherStation.jcResult(QStringLiteral("US1")).value();
    QVERIFY(stored);
    QCOMPARE(stored->parts, values.parts);
    QCOMPARE(stored->route, values.route);
    QCOMPARE(stored->itemName, values.itemName);

    values.csid = QStringLiteral("US2");
    // A different examination number gets a row of its own.
    QVERIFY(otherStation.saveJcResult(values).value() != first.value());
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM JcResult")), 2);
    QVERIFY(!otherStation.jcResult(QStringLiteral("US3")).value());
    // A csid made only of a blank is refused.
    values.csid = QStringLiteral(" ");
    QVERIFY(!otherStation.saveJcResult(values).ok());
}

void tst_ExamItemsRepository::closedConnectionIsAnError()
{
    // A default-made DbConnection is never opened, so every call here must report an error in its
    // Result.
    DbConnection closed;
    ExamItemsRepository repository(closed);
    QVERIFY(!repository.items(QStringLiteral("HB1")).ok());
    QVERIFY(!repository.rebind(QStringLiteral("S"), QStringLiteral("I"), QStringLiteral("H"), QString(), QStringLiteral("A")).ok());
    QVERIFY(!repository.saveJcResult(JcResultValues{QStringLiteral("US1"), {}, {}, {}, {}, {}}).ok());
}

QTEST_GUILESS_MAIN(tst_ExamItemsRepository)
#include "tst_ExamItemsRepository.moc"
