/*
 * Tests how ExamPartsRecord turns a part choice or an item tick into the record's part text, part
 * count, fee, hospital item fields and database rows, once per database backend. Each test opens a
 * Fixture's database and then calls Fixture::open, which fills the PartCatalogue with three priced
 * parts and wires a new record to the examination, catalogue, items repository, fake fields and
 * log. Fixture::show then hands the record a form. Fixture::choice builds the PartChoice that
 * confirm takes. The tests read back the record, the fake fields, signal spies, MessageRecorder
 * entries and row counts.
 */
#include "app/Messages.h"
#include "app/RunLog.h"
#include "app/SqlStatement.h"
#include "records/CurrentExamination.h"
#include "records/PatientRecord.h"
#include "report/ExamItemsRepository.h"
#include "report/PartCatalogue.h"
#include "support/DatabaseFixture.h"
#include "support/MessageRecorder.h"
#include "window/features/parts/ExamPartsRecord.h"
#include "window/features/parts/HospitalItemFields.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace sd;
using sd::test::DatabaseFixture;
using sd::test::MessageRecorder;

namespace {

// Whole text of the one message confirm shows when no part is ticked; it is compared exactly, so
// any change to the wording must be made here as well.
const QString noPartText = QStringLiteral("没有选择检查部位!\r  请返回新选择检查部位!");

// Holds the item ids and combined id in plain strings, so a test can preset them before a call and
// read back what the record wrote through the overrides.
struct FakeHospitalFields : HospitalItemFields
{
    QString ids;
    QString combined;
    QString itemIds() const override { return ids; }
    QString combinedId() const override { return combined; }
    void setItemIds(const QString &value) override { ids = value; }
    void setCombinedId(const QString &value) override { combined = value; }
};

// Binds each name/value pair in the order given and returns the statement's Status for QVERIFY;
// used to seed rows and to change a binding without going through the record.
Status exec(DbConnection &connection, const QString &sql, const QList<QPair<QString, QVariant>> &values = {})
{
    SqlStatement statement(connection, QStringLiteral("test"), sql);
    for (const auto &[name, value] : values)
        statement.bind(name, value);
    return statement.exec();
}

// Returns column n of the first row, or -1 when the query fails or yields no row, so a failed
// count can never match an expected count of 0 or more.
int count(DbConnection &db, const QString &sql)
{
    SqlStatement select(db, QStringLiteral("count"), sql);
    if (!select.exec() || !select.next())
        return -1;
    return select.integer(QStringLiteral("n"));
}

// Gives "<no row>" when the item is missing or the query fails, so a blank result means the row
// exists with a blank accnu, as after an untick frees it.
QString accnuOf(DbConnection &db, const QString &item)
{
    SqlStatement select(db, QStringLiteral("accnu"), QStringLiteral("SELECT accnu FROM Inteface_item WHERE itemid = :i"));
    select.bindText(QStringLiteral("i"), item);
    if (!select.exec() || !select.next())
        return QStringLiteral("<no row>");
    return select.text(QStringLiteral("accnu")).trimmed();
}

// One station's parts on a database with the parts 肝脏 (0.1, A01), 胆囊 (0.2, A02) and
// 脾脏 (35.5, no code); the shown record is numbered csid.
struct Fixture
{
    DatabaseFixture database;
    RunLog log;
    CurrentExamination examination;
    FakeHospitalFields fields;
    // The record receives raw pointers to catalogue and items, so they must outlive it; members
    // are destroyed in reverse order of declaration, which destroys record first.
    std::unique_ptr<PartCatalogue> catalogue;
    std::unique_ptr<ExamItemsRepository> items;
    std::unique_ptr<ExamPartsRecord> record;

    // Uses database.connection(), so it must run after SD_OPEN_DATABASE; it ends by showing csid
    // as record id 1 with no parts and no combined id.
    void open(const QString &csid)
    {
        DbConnection &db = database.connection();
        catalogue = std::make_unique<PartCatalogue>(db);
        items = std::make_unique<ExamItemsRepository>(db);
        struct Row
        {
            const char *name;
            const char *fee;
            const char *code;
        };
        static const Row rows[] = {{"肝脏", "0.1", "A01"}, {"胆囊", "0.2", "A02"}, {"脾脏", "35.5", ""}};
        for (const auto &[name, fee, code] : rows) {
            ExamPart part;
            part.name = QString::fromUtf8(name);
            // The parse result is dereferenced directly, so each fee literal in rows must be a
            // valid amount.
            part.fee = *Money::parse(QString::fromLatin1(fee));
            part.icode = QString::fromLatin1(code);
            QVERIFY(catalogue->addPart(part));
        }
        ExamPartsRecord::Services services;
        services.examination = &examination;
        services.catalogue = catalogue.get();
        services.items = items.get();
        services.fields = &fields;
        services.log = &log;
        record = std::make_unique<ExamPartsRecord>(services);
        show(csid, 1);
    }
    // Shows record id under csid and puts combined into both the form and the fake fields. The
    // form's part count is the number of '|'-separated names: "肝脏|胆囊" gives 2.
    void show(const QString &csid, qlonglong id, const QString &partText = {}, const QString &combined = {})
    {
        examination.show(id, csid, QString());
        PatientRecord form;
        form.csid = csid;
        form.jianchapart = partText;
        // Splitting an empty string yields one empty piece, so the empty text is counted as 0
        // explicitly.
        form.partnum = int(partText.isEmpty() ? 0 : partText.split(QLatin1Char('|')).size());
        form.hbsqdguid = combined;
        fields.combined = combined;
        record->show(form);
        // Cleared after record->show so the assertions see only what the test's own call marks
        // unsaved.
        examination.setUnsaved(false);
    }
    // The choice the part dialog hands over after these ticks on the shown text.
    PartChoice choice(const QStringList &ticks) const
    {
        // The selection starts from the catalogue's parts with the record's current text already
        // ticked, so the ticks passed in add to it; choice({}) therefore repeats the current text
        // unchanged.
        PartChoice choice{ExamPartSelection(catalogue->parts().value(), record->partText()), {}};
        for (const QString &tick : ticks)
            choice.selection.setTicked(tick, true);
        // Fixed descriptors; confirmWritesPartsOnce reads the route back after reshowing the
        // record.
        choice.descriptors.category = QStringLiteral("彩色超声");
        choice.descriptors.method = QStringLiteral("彩色多谱勒");
        choice.descriptors.route = QStringLiteral("经体表");
        return choice;
    }
};

} // namespace

// Each _data slot supplies the backend rows, so every test runs once per database backend;
// itemBoundElsewhereAsksFirst adds its own answer column.
class tst_ExamPartsRecord : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void confirmWritesPartsOnce_data() { DatabaseFixture::addBackendRows(); }
    void confirmWritesPartsOnce();
    void confirmWithoutPartsChangesNothingElse_data() { DatabaseFixture::addBackendRows(); }
    void confirmWithoutPartsChangesNothingElse();
    void itemBoundElsewhereAsksFirst_data();
    void itemBoundElsewhereAsksFirst();
    void untickFreesOnlyOwnBinding_data() { DatabaseFixture::addBackendRows(); }
    void untickFreesOnlyOwnBinding();
    void easyHisPortOnlyTicks_data() { DatabaseFixture::addBackendRows(); }
    void easyHisPortOnlyTicks();
};

// Ticking 肝脏 then 胆囊 on an empty record: "肝脏|胆囊", two parts, the exact sum of the
// fees, the item codes, a combined request with the examination's own items, the last
// combination and one result row. Confirming the same choice again leaves the text as it
// is and adds no row.
void tst_ExamPartsRecord::confirmWritesPartsOnce()
{
    Fixture fixture;
    SD_OPEN_DATABASE(fixture.database, true);
    fixture.open(QStringLiteral("US001"));
    DbConnection &db = fixture.database.connection();
    MessageRecorder messages;
    // Records each partsConfirmed emission; the first argument carries the new part text.
    QSignalSpy confirmed(&fixture.examination, &CurrentExamination::partsConfirmed);

    QVERIFY(fixture.record->confirm(fixture.choice({QStringLiteral("肝脏"), QStringLiteral("胆囊")})));
    QCOMPARE(fixture.record->partText(), QStringLiteral("肝脏|胆囊"));
    QCOMPARE(fixture.record->partCount(), 2);
    // 0.1 + 0.2 must read "0.30", two decimals and no rounding drift.
    QCOMPARE(fixture.record->fee().toText(), QStringLiteral("0.30"));
    // The codes A01 and A02 joined by '|' in the order of the ticked parts.
    QCOMPARE(fixture.fields.ids, QStringLiteral("A01|A02"));
    QVERIFY(!fixture.fields.combined.isEmpty());
    QVERIFY(fixture.examination.unsaved());
    QCOMPARE(confirmed.size(), 1);
    QCOMPARE(confirmed.at(0).at(0).toString(), QStringLiteral("肝脏|胆囊"));
    QVERIFY(messages.texts.isEmpty());
    // The examination's own request is listed and ticked; the reload is no tick change.
    QCOMPARE(fixture.record->items().size(), 2);
    QVERIFY(fixture.record->items().at(0).ticked && fixture.record->items().at(1).ticked);
    QCOMPARE(fixture.record->items().at(0).item.itemName, QStringLiteral("肝脏"));
    const QString combined = fixture.fields.combined;

    // Nothing ticked beyond the shown text, so the selection equals it and this confirm is a
    // repeat of the first.
    PartChoice again = fixture.choice({});
    QCOMPARE(again.selection.text(), QStringLiteral("肝脏|胆囊"));
    QVERIFY(fixture.record->confirm(again));
    QCOMPARE(fixture.record->partText(), QStringLiteral("肝脏|胆囊"));
    QCOMPARE(fixture.record->partCount(), 2);
    QCOMPARE(fixture.fields.combined, combined);
    // Two item rows and one combination row: the repeat confirm wrote nothing new into either
    // table.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM Inteface_item")), 2);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM JcResult")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM 组合")), 1);
    QTRY_COMPARE(fixture.record->partText(), QStringLiteral("肝脏|胆囊")); // no list timer replaces it

    // After reopening (a new station's memory) the row is still the one row.
    fixture.show(QStringLiteral("US001"), 1, fixture.record->partText(), combined);
    QCOMPARE(fixture.record->descriptors().route, QStringLiteral("经体表"));
    QVERIFY(fixture.record->confirm(fixture.choice({QStringLiteral("脾脏")})));
    QCOMPARE(fixture.record->partText(), QStringLiteral("肝脏|胆囊|脾脏"));
    // 35.80 = 0.1 + 0.2 + 35.5: the fee covers all three ticked parts, not only the one added.
    QCOMPARE(fixture.record->fee().toText(), QStringLiteral("35.80"));
    // Still one result row after the third confirm on the same record.
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM JcResult")), 1);
}

// Nothing ticked: the message, the count 0, and the part text, the hospital fields, the
// last combination and the database stay as they were.
void tst_ExamPartsRecord::confirmWithoutPartsChangesNothingElse()
{
    Fixture fixture;
    SD_OPEN_DATABASE(fixture.database, true);
    fixture.open(QStringLiteral("US001"));
    DbConnection &db = fixture.database.connection();
    // Seeds a last combination of zid 2 with fee 0.2, so the test can check that a rejected
    // confirm leaves it in place.
    QVERIFY(fixture.catalogue->saveLastCombination({2}, *Money::parse(QStringLiteral("0.2"))));
    // 左肾囊肿 is not one of the three catalogue parts; once 胆囊 is unticked the choice has no ticked
    // part, which is the case confirm rejects.
    fixture.show(QStringLiteral("US001"), 1, QStringLiteral("左肾囊肿|胆囊"), QStringLiteral("HB-kept"));
    // Set after show, so the check below proves this preset value is kept rather than replaced.
    fixture.fields.ids = QStringLiteral("A02");
    QCOMPARE(fixture.record->partCount(), 2);
    MessageRecorder messages;
    QSignalSpy confirmed(&fixture.examination, &CurrentExamination::partsConfirmed);

    PartChoice choice = fixture.choice({});
    choice.selection.setTicked(QStringLiteral("胆囊"), false);
    QVERIFY(!fixture.record->confirm(choice));
    QCOMPARE(messages.texts, QStringList{noPartText});
    // Only the count follows the empty choice; the text keeps both names.
    QCOMPARE(fixture.record->partCount(), 0);
    QCOMPARE(fixture.record->partText(), QStringLiteral("左肾囊肿|胆囊"));
    QCOMPARE(fixture.fields.ids, QStringLiteral("A02"));
    QCOMPARE(fixture.fields.combined, QStringLiteral("HB-kept"));
    QCOMPARE(fixture.catalogue->combinations().value().at(0).zids, QList<int>{2});
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM Inteface_item")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT count(*) AS n FROM JcResult")), 0);
    QCOMPARE(confirmed.size(), 0);
}

void tst_ExamPartsRecord::itemBoundElsewhereAsksFirst_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("yes");
    for (const QString &backend : DatabaseFixture::backends()) {
        // Each backend runs twice, with the question answered No and then Yes.
        QTest::addRow("%s/no keeps it with A", qPrintable(backend)) << backend << false;
        QTest::addRow("%s/yes moves it to B", qPrintable(backend)) << backend << true;
    }
}

// An item of record A ticked on record B asks, naming A's number, patient and room; "否"
// leaves it bound to A and unticked on B, with B's parts as they were; "是" binds it to B
// and the parts follow the ticked items.
void tst_ExamPartsRecord::itemBoundElsewhereAsksFirst()
{
    QFETCH(bool, yes);
    Fixture fixture;
    SD_OPEN_DATABASE(fixture.database, true);
    DbConnection &db = fixture.database.connection();
    // Record A's patient row supplies the number, name and room the question must name.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO patient (csid, name, WorkRoomName) VALUES ('US-A', '张三', '超声一室')")));
    // Item I1 of combined request HB1, bound to US-A through accnu, with smoney 80.5.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Inteface_item (Studyid, itemid, itemname, accnu, feetag, hbSQDid, displayindex, "
                                    "smoney) VALUES ('S1', 'I1', '肝胆彩超', 'US-A', 'false', 'HB1', 1, 80.5)")));
    fixture.open(QStringLiteral("US-B"));
    // Showing B with combined id HB1 lists I1 as its one item, unticked because accnu names US-A.
    fixture.show(QStringLiteral("US-B"), 2, QStringLiteral("甲状腺"), QStringLiteral("HB1"));
    QCOMPARE(fixture.record->items().size(), 1);
    QVERIFY(!fixture.record->items().at(0).ticked);
    // The recorder answers the question with this row's Yes or No.
    MessageRecorder messages(yes ? Messages::Yes : Messages::No);

    // Returns true only when the answer is Yes; only then is I1's accnu moved to US-B.
    const bool ticked = fixture.record->setItemTicked(0, true);
    QCOMPARE(messages.requests.size(), 1);
    const Messages::Request &question = messages.requests.at(0);
    QCOMPARE(question.title, QStringLiteral("更改项目到报告"));
    QCOMPARE(question.text, QStringLiteral("当前项目已被另一病例记录使用\r\n\r\n【超声号】: US-A\r\n【姓名】:张三\r\n【诊室】:超声一室"
                                           "\r\n\r\n你确定要更改为当前报告使用此项目吗？"));
    QCOMPARE(question.yesText, QStringLiteral("Y-是，更改为当前报告使用 "));
    QCOMPARE(question.noText, QStringLiteral("N-否，不更改!"));
    QCOMPARE(ticked, yes);
    QCOMPARE(fixture.record->items().at(0).ticked, yes);
    QCOMPARE(accnuOf(db, QStringLiteral("I1")), yes ? QStringLiteral("US-B") : QStringLiteral("US-A"));
    if (yes) {
        // The parts follow the ticked items only after the list timer, so QTRY waits; the name
        // becomes the text and smoney 80.5 the fee "80.50".
        QTRY_COMPARE(fixture.record->partText(), QStringLiteral("肝胆彩超"));
        QCOMPARE(fixture.record->partCount(), 1);
        QCOMPARE(fixture.record->fee().toText(), QStringLiteral("80.50"));
        QCOMPARE(fixture.fields.ids, QStringLiteral("I1"));
    } else {
        QTest::qWait(300); // the list timer would have run
        QCOMPARE(fixture.record->partText(), QStringLiteral("甲状腺"));
        QCOMPARE(fixture.fields.ids, QString());
    }
}

// Unticking frees the item only when it is still this examination's: another station
// that took it meanwhile keeps it.
void tst_ExamPartsRecord::untickFreesOnlyOwnBinding()
{
    Fixture fixture;
    SD_OPEN_DATABASE(fixture.database, true);
    DbConnection &db = fixture.database.connection();
    // Two items of HB1, both bound to US-B, so showing B lists both as ticked.
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Inteface_item (Studyid, itemid, itemname, accnu, feetag, hbSQDid, displayindex) "
                                    "VALUES ('S1', 'I1', '肝胆彩超', 'US-B', 'false', 'HB1', 1), "
                                    "('S1', 'I2', '心脏彩超', 'US-B', 'false', 'HB1', 2)")));
    fixture.open(QStringLiteral("US-B"));
    fixture.show(QStringLiteral("US-B"), 2, QStringLiteral("肝胆彩超|心脏彩超"), QStringLiteral("HB1"));
    QVERIFY(fixture.record->items().at(0).ticked && fixture.record->items().at(1).ticked);
    MessageRecorder messages;

    // An untick returns false and clears I1's accnu, since I1 is still US-B's.
    QCOMPARE(fixture.record->setItemTicked(0, false), false);
    QCOMPARE(accnuOf(db, QStringLiteral("I1")), QString());
    // Moves I2 to another station between show and untick.
    QVERIFY(exec(db, QStringLiteral("UPDATE Inteface_item SET accnu = 'US-C' WHERE itemid = 'I2'")));
    // The untick still returns false, but I2 stays bound to US-C.
    QCOMPARE(fixture.record->setItemTicked(1, false), false);
    QCOMPARE(accnuOf(db, QStringLiteral("I2")), QStringLiteral("US-C"));
    QVERIFY(messages.texts.isEmpty());
    // Once the list timer has run both names are gone from the text and the count is 0.
    QTRY_COMPARE(fixture.record->partText(), QString());
    QCOMPARE(fixture.record->partCount(), 0);
}

// The simple HIS mode: a tick changes the tick and nothing else.
void tst_ExamPartsRecord::easyHisPortOnlyTicks()
{
    Fixture fixture;
    SD_OPEN_DATABASE(fixture.database, true);
    DbConnection &db = fixture.database.connection();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO Inteface_item (Studyid, itemid, itemname, accnu, feetag, hbSQDid, displayindex) "
                                    "VALUES ('S1', 'I1', '肝胆彩超', 'US-A', 'false', 'HB1', 1)")));
    fixture.open(QStringLiteral("US-B"));
    // Set before show, so the items are listed with the mode already on.
    fixture.record->setEasyHisPort(true);
    fixture.show(QStringLiteral("US-B"), 2, QStringLiteral("甲状腺"), QStringLiteral("HB1"));
    MessageRecorder messages;
    // I1 is bound to US-A, yet the tick is accepted without any question.
    QCOMPARE(fixture.record->setItemTicked(0, true), true);
    // Waits past the list timer, so any delayed change to the parts would have appeared.
    QTest::qWait(300);
    QVERIFY(messages.texts.isEmpty());
    QCOMPARE(accnuOf(db, QStringLiteral("I1")), QStringLiteral("US-A"));
    QCOMPARE(fixture.record->partText(), QStringLiteral("甲状腺"));
    // The examination stays saved, so the tick changed no record data.
    QVERIFY(!fixture.examination.unsaved());
}

// Creates the application object and runs each slot with its data rows.
QTEST_MAIN(tst_ExamPartsRecord)
#include "tst_ExamPartsRecord.moc"
