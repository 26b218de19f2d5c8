/*
 * Checks appendMeasurementLine, which turns entered values into a line of report text, the value
 * choices of one item, and MeasurementCatalogue, which keeps items in groups with an order number
 * each in the table 测量. The database tests add, move, renumber, update and remove items. Some
 * change rows behind the catalogue's back to act as another station, and one upgrades an old table
 * layout through DbSchema.
 */
#include "report/MeasurementCatalogue.h"

#include "app/DbSchema.h"
#include "app/SqlStatement.h"
#include "support/DatabaseFixture.h"

#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

using Values = QList<QPair<QString, QString>>;

Status exec(DbConnection &connection, const QString &sql)
{
    SqlStatement statement(connection, QStringLiteral("test"), sql);
    return statement.exec();
}

// Each item is rendered as "name=order", so a single comparison checks both names and order
// numbers.
QStringList names(const QList<MeasurementItem> &items)
{
    QStringList list;
    for (const MeasurementItem &item : items)
        list.append(QStringLiteral("%1=%2").arg(item.name).arg(item.order));
    return list;
}

} // namespace

class tst_MeasurementCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void line_data();
    void line();
    void choices();
    void addAppendsInOrder_data() { DatabaseFixture::addBackendRows(); }
    void addAppendsInOrder();
    void orderChanges_data() { DatabaseFixture::addBackendRows(); }
    void orderChanges();
    void goneRows_data() { DatabaseFixture::addBackendRows(); }
    void goneRows();
    void olderItemsMoveToNewColumns_data() { DatabaseFixture::addBackendRows(); }
    void olderItemsMoveToNewColumns();
};

void tst_MeasurementCatalogue::line_data()
{
    QTest::addColumn<QString>("memo");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("expected");
    // The braces in an item name hold its unit: the name is written without them and the unit
    // follows the value.
    const QString lv = QStringLiteral("左室内径{mm}");
    QTest::newRow("unit in braces follows the value")
        << QString() << Values{{lv, QStringLiteral("45")}} << QStringLiteral("左室内径:45mm");
    // A non-empty memo keeps its text, and the new batch follows after five spaces.
    QTest::newRow("second batch after five spaces")
        << QStringLiteral("左室内径:45mm") << Values{{QStringLiteral("右室内径{mm}"), QStringLiteral("20")}}
        << QStringLiteral("左室内径:45mm     右室内径:20mm");
    // Blank or empty values drop their items entirely, so only "EF:65%" is left.
    QTest::newRow("items without values are left out")
        << QString() << Values{{lv, QStringLiteral("  ")}, {QStringLiteral("EF{%}"), QStringLiteral("65")}, {QStringLiteral("FS"), QString()}}
        << QStringLiteral("EF:65%");
    // 室间隔 has no braces, so its value "9mm" is written as given.
    QTest::newRow("pieces of one batch five spaces apart")
        << QString() << Values{{lv, QStringLiteral("45")}, {QStringLiteral("室间隔"), QStringLiteral("9mm")}}
        << QStringLiteral("左室内径:45mm     室间隔:9mm");
    // Text after the closing brace, here "(规则)", follows the unit.
    QTest::newRow("text after the unit kept")
        << QString() << Values{{QStringLiteral("胎心{次/分}(规则)"), QStringLiteral("140")}} << QStringLiteral("胎心:140次/分(规则)");
    // With no values to add, the old memo comes back with its line breaks removed and its outer
    // blanks trimmed.
    QTest::newRow("no values: old text without line breaks")
        << QStringLiteral(" 左室内径:45mm\r\n右室内径:20mm\n") << Values{{lv, QString()}} << QStringLiteral("左室内径:45mm右室内径:20mm");
    // A "{" with no closing "}" stays part of the name.
    QTest::newRow("a lone brace is no unit")
        << QString() << Values{{QStringLiteral("注{释"), QStringLiteral("x")}} << QStringLiteral("注{释:x");
}

void tst_MeasurementCatalogue::line()
{
    QFETCH(QString, memo);
    QFETCH(Values, values);
    QFETCH(QString, expected);
    QCOMPARE(appendMeasurementLine(memo, values), expected);
}

void tst_MeasurementCatalogue::choices()
{
    MeasurementItem item;
    // choices splits the values at ";", trims each piece and drops the empty ones.
    item.values = QStringLiteral(" 正常 ;增大;;偏小 ");
    QCOMPARE(item.choices(), (QStringList{QStringLiteral("正常"), QStringLiteral("增大"), QStringLiteral("偏小")}));
}

// A new item comes last in its group only; groups are trimmed and distinct.
void tst_MeasurementCatalogue::addAppendsInOrder()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    MeasurementCatalogue catalogue(fixture.connection());
    QVERIFY(catalogue.add(QStringLiteral("心脏"), QStringLiteral("左室内径{mm}"), QStringLiteral("45;50")).ok());
    QVERIFY(catalogue.add(QStringLiteral("肝脏"), QStringLiteral("肝右叶斜径{mm}"), QString()).ok());
    // The group "心脏 " is trimmed and joins 心脏. The name holding quotes and SQL text is stored as
    // given, as the names check below shows.
    const Result<int> added = catalogue.add(QStringLiteral("心脏 "), QStringLiteral("O'Neil'); DELETE FROM 测量; --"), QString());
    QVERIFY2(added.ok(), qPrintable(added ? QString() : added.error().logText()));
    QVERIFY(added.value() > 0);
    // An empty group or a blank name is refused.
    QVERIFY(!catalogue.add(QString(), QStringLiteral("x"), QString()).ok());
    QVERIFY(!catalogue.add(QStringLiteral("心脏"), QStringLiteral("  "), QString()).ok());

    QCOMPARE(catalogue.groups().value(), (QStringList{QStringLiteral("心脏"), QStringLiteral("肝脏")}));
    const QList<MeasurementItem> heart = catalogue.items(QStringLiteral("心脏")).value();
    // Order numbers start at 1 within each group, so the new item is 2 in 心脏 while the only item
    // of 肝脏 is 1.
    QCOMPARE(names(heart), (QStringList{QStringLiteral("左室内径{mm}=1"), QStringLiteral("O'Neil'); DELETE FROM 测量; --=2")}));
    QCOMPARE(heart.at(1).id, added.value());
    QCOMPARE(heart.at(0).choices(), (QStringList{QStringLiteral("45"), QStringLiteral("50")}));
    QCOMPARE(names(catalogue.items(QStringLiteral("肝脏")).value()), QStringList{QStringLiteral("肝右叶斜径{mm}=1")});
}

// Moving an item swaps with the numbers stored now, not those of an older list: another
// station may have renumbered meanwhile. Renumbering closes the gaps in present order.
void tst_MeasurementCatalogue::orderChanges()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    MeasurementCatalogue catalogue(db);
    const int a = catalogue.add(QStringLiteral("心脏"), QStringLiteral("A"), QString()).value();
    const int b = catalogue.add(QStringLiteral("心脏"), QStringLiteral("B"), QString()).value();
    const int c = catalogue.add(QStringLiteral("心脏"), QStringLiteral("C"), QString()).value();
    // B's number is set to 7 directly, as another station might do, so the view A=1, B=2, C=3 is
    // stale.
    QVERIFY(exec(db, QStringLiteral("UPDATE 测量 SET xh = 7 WHERE id = %1").arg(b)).ok());

    // swapOrder exchanges the two numbers stored now: A takes 7, B takes 1, and C keeps 3.
    const Result<bool> swapped = catalogue.swapOrder(a, b);
    QVERIFY2(swapped.ok(), qPrintable(swapped ? QString() : swapped.error().logText()));
    QVERIFY(swapped.value());
    QCOMPARE(names(catalogue.items(QStringLiteral("心脏")).value()),
             (QStringList{QStringLiteral("B=1"), QStringLiteral("C=3"), QStringLiteral("A=7")}));

    // renumber gives 1, 2, 3 in the present order B, C, A.
    QVERIFY(catalogue.renumber(QStringLiteral("心脏")).ok());
    QCOMPARE(names(catalogue.items(QStringLiteral("心脏")).value()),
             (QStringList{QStringLiteral("B=1"), QStringLiteral("C=2"), QStringLiteral("A=3")}));
    // C=2 and A=3 swap, giving A=2 and C=3.
    QVERIFY(catalogue.swapOrder(c, a).value());
    QCOMPARE(names(catalogue.items(QStringLiteral("心脏")).value()),
             (QStringList{QStringLiteral("B=1"), QStringLiteral("A=2"), QStringLiteral("C=3")}));
}

// A row another station removed is reported as gone, and a swap with it changes nothing.
void tst_MeasurementCatalogue::goneRows()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    MeasurementCatalogue catalogue(fixture.connection());
    const int a = catalogue.add(QStringLiteral("心脏"), QStringLiteral("A"), QString()).value();
    const int b = catalogue.add(QStringLiteral("心脏"), QStringLiteral("B"), QString()).value();
    // update returns true when it changed a row.
    QVERIFY(catalogue.update(a, QStringLiteral("A2"), QStringLiteral("1;2")).value());
    QVERIFY(catalogue.remove(b).value());
    // Removing the same row again finds nothing and returns false rather than an error.
    QCOMPARE(catalogue.remove(b).value(), false);
    QCOMPARE(catalogue.update(b, QStringLiteral("B2"), QString()).value(), false);
    // A swap with the gone row returns false and leaves A at its number 1.
    QCOMPARE(catalogue.swapOrder(a, b).value(), false);
    const QList<MeasurementItem> left = catalogue.items(QStringLiteral("心脏")).value();
    QCOMPARE(names(left), QStringList{QStringLiteral("A2=1")});
    QCOMPARE(left.at(0).values, QStringLiteral("1;2"));
}

// A database of version 2 kept its items as clItem, clUnit and DisPlayIndex; the schema
// step moves them to item (unit in braces) and xh and keeps their ids.
void tst_MeasurementCatalogue::olderItemsMoveToNewColumns()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // 测量 is rebuilt in the version 2 layout and the version is set back, so create must run the
    // step that moves the data.
    QVERIFY(exec(db, QStringLiteral("DROP TABLE 测量")).ok());
    QVERIFY(exec(db, QStringLiteral("CREATE TABLE 测量 (id integer PRIMARY KEY, clClass varchar(100), clItem varchar(255), "
                                    "clUnit varchar(50), DisPlayIndex integer)")).ok());
    // 心率's unit is a single blank, so after the move its name gets no braces; DisPlayIndex becomes
    // the order number.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO 测量 (id, clClass, clItem, clUnit, DisPlayIndex) VALUES "
                                    "(11, '心脏', '左室内径', 'mm', 2), (12, '心脏', '心率', ' ', 1)")).ok());
    QVERIFY(exec(db, QStringLiteral("UPDATE sd_schema_version SET version = 2")).ok());
    // create upgrades from the stored version and reports the version it reached.
    const Result<DbSchema::Report> upgraded = DbSchema::create(db);
    QVERIFY2(upgraded.ok(), qPrintable(upgraded ? QString() : upgraded.error().logText()));
    QCOMPARE(upgraded.value().versionAfter, DbSchema::currentVersion);

    MeasurementCatalogue catalogue(db);
    const QList<MeasurementItem> items = catalogue.items(QStringLiteral("心脏")).value();
    QCOMPARE(names(items), (QStringList{QStringLiteral("心率=1"), QStringLiteral("左室内径{mm}=2")}));
    // Ids 12 and 11 survive the move, and the items are listed by order number, not by id.
    QCOMPARE(items.at(0).id, 12);
    QCOMPARE(items.at(1).id, 11);
    // Running the schema again changes nothing.
    QVERIFY(DbSchema::create(db).ok());
    QCOMPARE(names(catalogue.items(QStringLiteral("心脏")).value()), names(items));
}

QTEST_GUILESS_MAIN(tst_MeasurementCatalogue)
#include "tst_MeasurementCatalogue.moc"
