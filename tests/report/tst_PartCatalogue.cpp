/*
 * Tests the exam-part catalogue against each database backend: parts with fees and display order,
 * name-based edits, saved part combinations, billing synchronisation and the three category lists.
 * Each test opens a fresh fixture database, builds a catalogue on its connection, and checks both
 * the returned values and, through the `count` helper, the rows left in the tables. Results tell a
 * refused or already-gone change (`ok` with `false`) apart from an error (not `ok`).
 */
#include "report/PartCatalogue.h"

#include "app/SqlStatement.h"
#include "support/DatabaseFixture.h"

#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Runs a count query whose column is named n. It returns -1 if the query fails or yields no row,
// so a failure never looks like a count.
int count(DbConnection &db, const QString &sql)
{
    SqlStatement select(db, QStringLiteral("count"), sql);
    if (!select.exec() || !select.next())
        return -1;
    return select.integer(QStringLiteral("n"));
}

ExamPart part(const QString &name, const char *fee, const QString &icode, int displayIndex, const QString &className = {})
{
    ExamPart p;
    p.name = name;
    // The fee literals passed in are all valid amounts, so the parse result is dereferenced
    // without a check.
    p.fee = *Money::parse(QString::fromLatin1(fee));
    p.icode = icode;
    p.displayIndex = displayIndex;
    p.className = className;
    return p;
}

QStringList names(const QList<ExamPart> &parts)
{
    QStringList list;
    for (const ExamPart &p : parts)
        list.append(p.name);
    return list;
}

} // namespace

class tst_PartCatalogue : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void partsInDisplayOrderWithExactFees_data() { DatabaseFixture::addBackendRows(); }
    void partsInDisplayOrderWithExactFees();
    void partsByNameRefuseDuplicatesAndGoneRows_data() { DatabaseFixture::addBackendRows(); }
    void partsByNameRefuseDuplicatesAndGoneRows();
    void lastCombinationIsOneRow_data() { DatabaseFixture::addBackendRows(); }
    void lastCombinationIsOneRow();
    void combinations_data() { DatabaseFixture::addBackendRows(); }
    void combinations();
    void billingPartsUpdateByCodeOrInsert_data() { DatabaseFixture::addBackendRows(); }
    void billingPartsUpdateByCodeOrInsert();
    void categoryLists_data();
    void categoryLists();
    void closedConnectionIsAnError();
};

// The list comes in display order whatever order the rows were added in; fees come back
// exactly (a numeric column read as a number must not turn 0.1 into 0.1000000001); a
// class filter and the reordering by position work on zids.
void tst_PartCatalogue::partsInDisplayOrderWithExactFees()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    PartCatalogue catalogue(fixture.connection());
    // Parts are added out of display order (2, 1, 3) so the list has to sort them.
    const Result<int> gall = catalogue.addPart(part(QStringLiteral("胆囊"), "0.2", QStringLiteral("A02"), 2, QStringLiteral("腹部")));
    // The code and class have spaces around them, which are expected to be trimmed when stored.
    const Result<int> liver = catalogue.addPart(part(QStringLiteral("肝脏"), "0.1", QStringLiteral(" A01 "), 1, QStringLiteral("腹部 ")));
    const Result<int> heart = catalogue.addPart(part(QStringLiteral("心脏"), "120.25", QString(), 3, QStringLiteral("心脏")));
    QVERIFY(gall && liver && heart);
    QVERIFY(gall.value() > 0 && liver.value() > 0 && heart.value() > 0);

    const Result<QList<ExamPart>> parts = catalogue.parts();
    QVERIFY2(parts.ok(), qPrintable(parts ? QString() : parts.error().logText()));
    // The list follows display index 1, 2, 3, not the order the parts were added.
    QCOMPARE(names(parts.value()), (QStringList{QStringLiteral("肝脏"), QStringLiteral("胆囊"), QStringLiteral("心脏")}));
    QCOMPARE(parts.value().at(0).zid, liver.value());
    QCOMPARE(parts.value().at(0).icode, QStringLiteral("A01"));
    Money sum;
    for (const ExamPart &p : parts.value())
        sum += p.fee;
    // 0.2 + 0.1 + 120.25 must give exactly 120.55.
    QCOMPARE(sum.toText(), QStringLiteral("120.55"));

    // The class written with a trailing space merged with the other, giving two classes and not
    // three.
    QCOMPARE(catalogue.classes().value(), (QStringList{QStringLiteral("心脏"), QStringLiteral("腹部")}));
    QCOMPARE(catalogue.partNamesOfClass(QStringLiteral("腹部")).value(), (QStringList{QStringLiteral("肝脏"), QStringLiteral("胆囊")}));

    // Reordering takes zids in the new order and rewrites the display order to match.
    QVERIFY(catalogue.reorder({heart.value(), gall.value(), liver.value()}));
    QCOMPARE(names(catalogue.parts().value()), (QStringList{QStringLiteral("心脏"), QStringLiteral("胆囊"), QStringLiteral("肝脏")}));

    ExamPart changed = catalogue.parts().value().at(0);
    // A name holding SQL syntax must be stored as plain text: the row count staying at 3 and the
    // name coming back unchanged show it was not run.
    changed.name = QStringLiteral("心脏'); DELETE FROM 脏器列表1; --");
    changed.fee = *Money::parse(QStringLiteral("99.9"));
    QCOMPARE(catalogue.updatePart(changed).value(), true);
    QCOMPARE(count(fixture.connection(), QStringLiteral("SELECT count(*) AS n FROM 脏器列表1")), 3);
    QCOMPARE(catalogue.parts().value().at(0).name, changed.name);
    // A fee is shown with two decimals, so 99.9 reads 99.90.
    QCOMPARE(catalogue.parts().value().at(0).fee.toText(), QStringLiteral("99.90"));
    QCOMPARE(catalogue.removePart(heart.value()).value(), true);
    QCOMPARE(catalogue.removePart(heart.value()).value(), false); // gone already
    // Updating a removed part returns false, not an error.
    QCOMPARE(catalogue.updatePart(changed).value(), false);
}

// The part dialog's tab "修改部位": a name that is taken is refused (the dialog says
// "该脏器已经存在!"), a rename or removal of a name another station removed says so.
void tst_PartCatalogue::partsByNameRefuseDuplicatesAndGoneRows()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    PartCatalogue catalogue(fixture.connection());
    QCOMPARE(catalogue.addPartNamed(QStringLiteral("肝脏")).value(), true);
    // Names are trimmed before comparing, so the padded name is a duplicate and is refused with
    // false.
    QCOMPARE(catalogue.addPartNamed(QStringLiteral(" 肝脏 ")).value(), false);
    QCOMPARE(catalogue.addPartNamed(QStringLiteral("胆囊")).value(), true);
    // A blank name is an error, not a refusal.
    QVERIFY(!catalogue.addPartNamed(QStringLiteral("  ")).ok());
    // New parts go to the end of the list.
    QCOMPARE(names(catalogue.parts().value()), (QStringList{QStringLiteral("肝脏"), QStringLiteral("胆囊")}));

    // Renaming to a name that is taken returns false.
    QCOMPARE(catalogue.renamePart(QStringLiteral("胆囊"), QStringLiteral("肝脏")).value(), false);
    QCOMPARE(catalogue.renamePart(QStringLiteral("胆囊"), QStringLiteral("胆囊及胆道")).value(), true);
    // The old name is gone after the rename, so renaming it again returns false.
    QCOMPARE(catalogue.renamePart(QStringLiteral("胆囊"), QStringLiteral("胆")).value(), false);
    QCOMPARE(catalogue.removePartNamed(QStringLiteral("胆囊及胆道")).value(), true);
    QCOMPARE(catalogue.removePartNamed(QStringLiteral("胆囊及胆道")).value(), false);
    // Only the first part is left.
    QCOMPARE(count(fixture.connection(), QStringLiteral("SELECT count(*) AS n FROM 脏器列表1")), 1);
}

// "上次组合" is kept in one row: the first confirmation makes it, later ones change it.
void tst_PartCatalogue::lastCombinationIsOneRow()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    PartCatalogue catalogue(fixture.connection());
    QVERIFY(catalogue.saveLastCombination({3, 1}, *Money::parse(QStringLiteral("0.3"))));
    // The second save overwrites the first instead of adding a row.
    QVERIFY(catalogue.saveLastCombination({2, 5, 9}, *Money::parse(QStringLiteral("12.5"))));
    QCOMPARE(count(fixture.connection(), QStringLiteral("SELECT count(*) AS n FROM 组合")), 1);
    const QList<PartCombination> rows = catalogue.combinations().value();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).name, PartCatalogue::lastCombinationName);
    // The zids keep the order they were given in, not a sorted one.
    QCOMPARE(rows.at(0).zids, (QList<int>{2, 5, 9}));
    QCOMPARE(rows.at(0).fee.toText(), QStringLiteral("12.50"));
}

void tst_PartCatalogue::combinations()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    PartCatalogue catalogue(fixture.connection());
    PartCombination abdomen{0, QStringLiteral("腹部常规"), {1, 2}, *Money::parse(QStringLiteral("60"))};
    QCOMPARE(catalogue.addCombination(abdomen).value(), true);
    // A name that is already taken is refused with false.
    QCOMPARE(catalogue.addCombination(abdomen).value(), false); // "该组合已存在!"
    PartCombination empty{0, QStringLiteral(" "), {}, {}};
    // A blank name with no parts is an error, not a refusal.
    QVERIFY(!catalogue.addCombination(empty).ok());

    abdomen.zids = {1, 2, 4};
    abdomen.fee = *Money::parse(QStringLiteral("80.05"));
    QCOMPARE(catalogue.updateCombination(abdomen).value(), true);
    PartCombination gone{0, QStringLiteral("妇科"), {7}, {}};
    // Updating a name with no row returns false.
    QCOMPARE(catalogue.updateCombination(gone).value(), false); // "请选择要修改的组合"
    const QList<PartCombination> rows = catalogue.combinations().value();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.at(0).zids, (QList<int>{1, 2, 4}));
    QCOMPARE(rows.at(0).fee.toText(), QStringLiteral("80.05"));
    QCOMPARE(catalogue.removeCombination(QStringLiteral("腹部常规")).value(), true);
    QCOMPARE(catalogue.removeCombination(QStringLiteral("腹部常规")).value(), false);
    QCOMPARE(count(fixture.connection(), QStringLiteral("SELECT count(*) AS n FROM 组合")), 0);
}

// The billing synchronisation: a part with the item's code takes its name and fee, an
// item without one becomes a new part; parts of other codes stay as they were.
void tst_PartCatalogue::billingPartsUpdateByCodeOrInsert()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    PartCatalogue catalogue(fixture.connection());
    QVERIFY(catalogue.addPart(part(QStringLiteral("肝"), "10", QStringLiteral("A01"), 1)));
    QVERIFY(catalogue.addPart(part(QStringLiteral("心脏"), "100", QStringLiteral("B01"), 2)));
    // A part with code A01 exists, so it takes the new name and fee, and the call returns false
    // because nothing was inserted.
    QCOMPARE(catalogue.upsertBillingPart(QStringLiteral("A01"), QStringLiteral("肝脏彩超"), *Money::parse(QStringLiteral("35.5"))).value(),
             false);
    // No part has code C07, so a new part is inserted and the call returns true.
    QCOMPARE(catalogue.upsertBillingPart(QStringLiteral("C07"), QStringLiteral("甲状腺"), *Money::parse(QStringLiteral("48"))).value(),
             true);
    QCOMPARE(count(fixture.connection(), QStringLiteral("SELECT count(*) AS n FROM 脏器列表1")), 3);
    QStringList shown;
    const QList<ExamPart> synced = catalogue.parts().value();
    for (const ExamPart &p : synced)
        shown.append(p.name + QLatin1Char('=') + p.fee.toText() + QLatin1Char('/') + p.icode);
    // Sorting makes the check independent of display order; only names, fees and codes matter.
    shown.sort();
    QCOMPARE(shown, (QStringList{QStringLiteral("心脏=100.00/B01"), QStringLiteral("甲状腺=48.00/C07"),
                                 QStringLiteral("肝脏彩超=35.50/A01")}));
}

void tst_PartCatalogue::categoryLists_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<int>("list");
    // Builds the backend column itself, giving one row per backend for each of the three lists.
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/class", qPrintable(backend)) << backend << int(ExamCategoryList::Class);
        QTest::addRow("%s/method", qPrintable(backend)) << backend << int(ExamCategoryList::Method);
        QTest::addRow("%s/route", qPrintable(backend)) << backend << int(ExamCategoryList::Route);
    }
}

// Each list keeps its names in the order added; "增加" refuses a name it holds, "修改"
// renames (refusing a taken name or a gone one), "删除" says when the name was gone; the
// lists do not share rows.
void tst_PartCatalogue::categoryLists()
{
    QFETCH(int, list);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    PartCatalogue catalogue(fixture.connection());
    const auto which = ExamCategoryList(list);
    QCOMPARE(catalogue.addCategory(which, QStringLiteral("彩色超声")).value(), true);
    // The apostrophe checks that quotes in a name are stored as text.
    QCOMPARE(catalogue.addCategory(which, QStringLiteral("经'体表")).value(), true);
    // The leading space is trimmed, so the name counts as a duplicate.
    QCOMPARE(catalogue.addCategory(which, QStringLiteral(" 彩色超声")).value(), false);
    QCOMPARE(catalogue.categoryNames(which).value(), (QStringList{QStringLiteral("彩色超声"), QStringLiteral("经'体表")}));
    QCOMPARE(catalogue.renameCategory(which, QStringLiteral("经'体表"), QStringLiteral("彩色超声")).value(), false);
    QCOMPARE(catalogue.renameCategory(which, QStringLiteral("经'体表"), QStringLiteral("经阴道")).value(), true);
    QCOMPARE(catalogue.renameCategory(which, QStringLiteral("经'体表"), QStringLiteral("经直肠")).value(), false);
    QCOMPARE(catalogue.categoryNames(which).value(), (QStringList{QStringLiteral("彩色超声"), QStringLiteral("经阴道")}));
    QCOMPARE(catalogue.removeCategory(which, QStringLiteral("彩色超声")).value(), true);
    QCOMPARE(catalogue.removeCategory(which, QStringLiteral("彩色超声")).value(), false);
    QCOMPARE(catalogue.categoryNames(which).value(), (QStringList{QStringLiteral("经阴道")}));
    // The other two lists stay empty, showing that the lists do not share rows.
    for (ExamCategoryList other : {ExamCategoryList::Class, ExamCategoryList::Method, ExamCategoryList::Route}) {
        if (other != which)
            QVERIFY(catalogue.categoryNames(other).value().isEmpty());
    }
}

void tst_PartCatalogue::closedConnectionIsAnError()
{
    // A default-built connection was never opened. Each call below must report an error, not
    // false.
    DbConnection closed;
    PartCatalogue catalogue(closed);
    QVERIFY(!catalogue.parts().ok());
    QVERIFY(!catalogue.saveLastCombination({1}, Money()).ok());
    QVERIFY(!catalogue.addCategory(ExamCategoryList::Class, QStringLiteral("x")).ok());
}

QTEST_GUILESS_MAIN(tst_PartCatalogue)
#include "tst_PartCatalogue.moc"
