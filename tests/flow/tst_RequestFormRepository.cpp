/*
 * Exercises RequestFormRepository on the fixture's database: the patient lookup, lists of forms,
 * items and fees, and conditional binding of forms and items to an examination. Local helpers
 * insert rows straight into the interface tables, and each test then reads them back through the
 * repository. Most tests get one data row per back end from addBackendRows. The fee test builds
 * its own rows so that each back end runs with each case. Some tests hand the repository a
 * temporary folder and then check that it wrote its SQL statement file there.
 */
#include "flow/RequestFormRepository.h"

#include "app/SqlStatement.h"
#include "support/DatabaseFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

namespace {

// Prepares one statement tagged "test", binds every pair by name in list order, and returns the
// execution status. Callers wrap it in QVERIFY, so a Status must test true on success.
Status exec(DbConnection &connection, const QString &sql, const QList<QPair<QString, QVariant>> &values = {})
{
    SqlStatement statement(connection, QStringLiteral("test"), sql);
    for (const auto &[name, value] : values)
        statement.bind(name, value);
    return statement.exec();
}

// Inserts one Interface_study row with a fixed date, status, department, doctor and a fee of
// 120.5. Only the study, patient, gid and accnu vary, and the name carries the study id. QVERIFY
// inside a void helper returns from the helper only, so a failed insert records a failure while
// the calling test goes on.
void addForm(DbConnection &db, const QString &study, const QString &patient, const QString &gid, const QString &accnu = {})
{
    QVERIFY(exec(db,
                 QStringLiteral("INSERT INTO Interface_study (Studyid, patientid, gid, stuname, accnu, sdate, status, clideptname, "
                                "CliSQdoctor, Clilinchuanzhenduan, linchuanzhengzhuang, FeeMoney) VALUES (:s, :p, :g, :n, :a, "
                                "'2024-03-05 08:30:00', '已登记', '内科', '张医生', '腹痛待查', '腹痛三天', 120.5)"),
                 {{"s", study}, {"p", patient}, {"g", gid}, {"n", QStringLiteral("肝胆彩超 ") + study}, {"a", accnu}}));
}

// Adds an item row with a fixed fee of 60 and an empty accnu. The order argument fills
// displayindex, which the repository sorts items by.
void addItem(DbConnection &db, const QString &study, const QString &item, const QString &invoice, int order)
{
    QVERIFY(exec(db,
                 QStringLiteral("INSERT INTO Inteface_item (Studyid, itemid, itemname, itemfree, accnu, sqdate, sqdept, sqdoctor, "
                                "fph, displayindex) VALUES (:s, :i, :n, 60, '', '2024-03-05 08:30:00', '内科', '张医生', :f, :d)"),
                 {{"s", study}, {"i", item}, {"n", QStringLiteral("项目") + item}, {"f", invoice}, {"d", order}}));
}

// Adds a fee line keyed by study and itemid. The itemid column holds either an item id ("I1") or
// an invoice number ("FP2"), and feeDetail matches either.
void addFee(DbConnection &db, const QString &study, const QString &item, const QString &id, double money)
{
    QVERIFY(exec(db,
                 QStringLiteral("INSERT INTO Interface_Free (studyid, itemid, freeitemid, freeitemname, freemoney) "
                                "VALUES (:s, :i, :f, :n, :m)"),
                 {{"s", study}, {"i", item}, {"f", id}, {"n", QStringLiteral("费用") + id}, {"m", money}}));
}

// Keeps the repository's order, so QCOMPARE on the list also checks how the forms are sorted.
QStringList studyIds(const QList<RequestForm> &forms)
{
    QStringList ids;
    for (const RequestForm &form : forms)
        ids.append(form.studyId);
    return ids;
}

} // namespace

// Every test opens a fresh fixture, so rows never carry over from one test or data row to the
// next.
class tst_RequestFormRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void patientByGidOrPatientId_data() { DatabaseFixture::addBackendRows(); }
    void patientByGidOrPatientId();
    void formsOfPatientAndForm_data() { DatabaseFixture::addBackendRows(); }
    void formsOfPatientAndForm();
    void itemsOfForm_data() { DatabaseFixture::addBackendRows(); }
    void itemsOfForm();
    void feeDetailStaysInItsForm_data();
    void feeDetailStaysInItsForm();
    void bindingIsConditional_data() { DatabaseFixture::addBackendRows(); }
    void bindingIsConditional();
};

// The patient values come from the row whose gid or Patientid is the id; none: empty.
void tst_RequestFormRepository::patientByGidOrPatientId()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    QVERIFY(exec(db, QStringLiteral("INSERT INTO interface_patient (gid, Patientid, pname, psex, Pbirthday, mzh, psouce, jzkh, "
                                    "idcard, ybkh, otherid, address, phone) VALUES ('G1', 'P1', '张三', '男', "
                                    "'1989-06-01 00:00:00', 'M100', '门诊', 'C1', '110101198906010011', 'Y1', 'O1', '北京', '123')")));
    RequestFormRepository repository(db);
    // The second id is padded with spaces and names the Patientid column instead of gid. Both must
    // find the same row, so ids are trimmed and either column may match.
    for (const QString &id : {QStringLiteral("G1"), QStringLiteral(" P1 ")}) {
        const Result<std::optional<InterfacePatient>> found = repository.patient(id);
        QVERIFY2(found.ok(), qPrintable(found ? QString() : found.error().logText()));
        QVERIFY(found.value().has_value());
        const InterfacePatient &patient = *found.value();
        QCOMPARE(patient.name, QStringLiteral("张三"));
        QCOMPARE(patient.birthday, QStringLiteral("1989-06-01 00:00:00"));
        const QList<QPair<QString, QString>> rows = patient.keyValues();
        // keyValues is a fixed layout of 13 pairs: PatientID comes first, the source label (from
        // psouce) sixth, and gid last.
        QCOMPARE(rows.size(), 13);
        QCOMPARE(rows.first(), qMakePair(QStringLiteral("PatientID"), QStringLiteral("P1")));
        QCOMPARE(rows.at(5), qMakePair(QStringLiteral("病人来源"), QStringLiteral("门诊")));
        QCOMPARE(rows.last(), qMakePair(QStringLiteral("gid"), QStringLiteral("G1")));
    }
    // An unknown id and a blank id both succeed with an empty optional rather than an error.
    QVERIFY(!repository.patient(QStringLiteral("nobody")).value().has_value());
    QVERIFY(!repository.patient(QStringLiteral("  ")).value().has_value());
}

// A patient's forms together with the form of the given gid; a blank id matches no form
// (a form without a patient is not everybody's); the statement is kept in the sql folder.
void tst_RequestFormRepository::formsOfPatientAndForm()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // S1 and S2 belong to P1/G1 and S3 to P2/G2. S4 has a blank patient and gid, so a blank query
    // must not pick it up.
    addForm(db, QStringLiteral("S1"), QStringLiteral("P1"), QStringLiteral("G1"));
    addForm(db, QStringLiteral("S2"), QStringLiteral("P1"), QStringLiteral("G1"), QStringLiteral("US7"));
    addForm(db, QStringLiteral("S3"), QStringLiteral("P2"), QStringLiteral("G2"));
    addForm(db, QStringLiteral("S4"), QString(), QString());
    QTemporaryDir sql;
    RequestFormRepository repository(db, sql.path());

    QCOMPARE(studyIds(repository.forms(QStringLiteral("P1"), QString()).value()), (QStringList{"S1", "S2"}));
    // A patient plus another form's gid gives the union (S1, S2 and S3) in study order, without
    // duplicates.
    QCOMPARE(studyIds(repository.forms(QStringLiteral("P1"), QStringLiteral("G2")).value()), (QStringList{"S1", "S2", "S3"}));
    QCOMPARE(studyIds(repository.forms(QString(), QStringLiteral("G2")).value()), QStringList{"S3"});
    // Both ids blank returns nothing, even though S4's own patient and gid are blank.
    QVERIFY(repository.forms(QString(), QString()).value().isEmpty());
    QVERIFY(QFile::exists(QDir(sql.path()).filePath(QStringLiteral("interface_查询申请单.sql"))));

    const RequestForm second = repository.forms(QStringLiteral("P1"), QString()).value().at(1);
    QCOMPARE(second.accnu, QStringLiteral("US7"));
    QCOMPARE(second.date, QStringLiteral("2024-03-05 08:30:00"));
    QCOMPARE(second.department, QStringLiteral("内科"));
    QCOMPARE(second.doctor, QStringLiteral("张医生"));
    // The stored fee of 120.5 is read back as text with two decimals: "120.50".
    QCOMPARE(second.fee, QStringLiteral("120.50"));

    // With a patient given, the form must belong to that patient, so S3 with P1 finds nothing.
    // Without a patient, any form with that study id is found.
    QVERIFY(repository.form(QStringLiteral("S3"), QStringLiteral("P2")).value().has_value());
    QVERIFY(!repository.form(QStringLiteral("S3"), QStringLiteral("P1")).value().has_value());
    QVERIFY(repository.form(QStringLiteral("S3")).value().has_value());
}

void tst_RequestFormRepository::itemsOfForm()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    addItem(db, QStringLiteral("S1"), QStringLiteral("I2"), QStringLiteral("F2"), 2);
    addItem(db, QStringLiteral("S1"), QStringLiteral("I1"), QStringLiteral("F1"), 1);
    addItem(db, QStringLiteral("S2"), QStringLiteral("I3"), QStringLiteral("F3"), 0);
    RequestFormRepository repository(db);
    // I1 (displayindex 1) comes before I2 (displayindex 2) even though it was inserted later. S2's
    // item I3 is excluded.
    const QList<RequestItem> items = repository.items(QStringLiteral("S1")).value();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).itemId, QStringLiteral("I1"));
    QCOMPARE(items.at(0).invoice, QStringLiteral("F1"));
    // The item fee of 60 is read back as "60.00".
    QCOMPARE(items.at(0).fee, QStringLiteral("60.00"));
    QCOMPARE(items.at(0).doctor, QStringLiteral("张医生"));
    QCOMPARE(items.at(1).itemId, QStringLiteral("I2"));
    // An item id narrows the list to that single item of the form.
    const QList<RequestItem> one = repository.items(QStringLiteral("S1"), QStringLiteral("I2")).value();
    QCOMPARE(one.size(), 1);
    QCOMPARE(one.first().itemId, QStringLiteral("I2"));
    // An unknown study gives an empty list, not an error.
    QVERIFY(repository.items(QStringLiteral("S9")).value().isEmpty());
}

void tst_RequestFormRepository::feeDetailStaysInItsForm_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("invoice");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("total");
    struct Case
    {
        const char *tag;
        QString item;
        QString invoice;
        QStringList lines;
        QString total;
    };
    // All cases run on study S1, whose lines are A (10, I1), B (5, I2) and C (20, FP2). The whole
    // form sums 10 + 5 + 20 = 35.00, and I1 or FP2 gives A + C = 30.00. FP9 and I1 also occur in
    // S2 (X = 99, Y = 77), so any line from the wrong form would change both the ids and the
    // total.
    const QList<Case> cases = {
        {"whole form", {}, {}, {"A", "B", "C"}, "35.00"},
        {"item by its id", "I1", {}, {"A"}, "10.00"},
        {"item by its id or its invoice", "I1", "FP2", {"A", "C"}, "30.00"},
        // Without the parentheses the invoice's "or" also listed another form's line.
        {"invoice of another form is not listed", "I2", "FP9", {"B"}, "5.00"},
        {"item without lines", "I7", {}, {}, "0.00"},
    };
    // Rows are tagged "backend/case". The backend value is the first column, like the rows the
    // other tests get from addBackendRows.
    for (const QString &backend : DatabaseFixture::backends()) {
        for (const Case &c : cases)
            QTest::addRow("%s/%s", qPrintable(backend), c.tag) << backend << c.item << c.invoice << c.lines << c.total;
    }
}

void tst_RequestFormRepository::feeDetailStaysInItsForm()
{
    QFETCH(QString, item);
    QFETCH(QString, invoice);
    QFETCH(QStringList, lines);
    QFETCH(QString, total);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    // Only S1's three rows should ever be listed. The two S2 rows are decoys that reuse the
    // invoice FP9 and the item id I1.
    addFee(db, QStringLiteral("S1"), QStringLiteral("I1"), QStringLiteral("A"), 10);
    addFee(db, QStringLiteral("S1"), QStringLiteral("I2"), QStringLiteral("B"), 5);
    addFee(db, QStringLiteral("S1"), QStringLiteral("FP2"), QStringLiteral("C"), 20);
    addFee(db, QStringLiteral("S2"), QStringLiteral("FP9"), QStringLiteral("X"), 99);
    addFee(db, QStringLiteral("S2"), QStringLiteral("I1"), QStringLiteral("Y"), 77);
    QTemporaryDir sql;
    RequestFormRepository repository(db, sql.path());
    // An empty item and an empty invoice ask for the whole form. Otherwise a line matches if its
    // itemid equals either one, but only within the study given.
    const Result<FeeDetail> detail = repository.feeDetail(QStringLiteral("S1"), item, invoice);
    QVERIFY2(detail.ok(), qPrintable(detail ? QString() : detail.error().logText()));
    QStringList ids;
    for (const FeeLine &line : detail.value().lines)
        ids.append(line.id);
    QCOMPARE(ids, lines);
    // The total is a money value whose text always has two decimals, so an item without lines
    // gives "0.00".
    QCOMPARE(detail.value().total.toText(), total);
    QVERIFY(QFile::exists(QDir(sql.path()).filePath(QStringLiteral("申请单费用明细.sql"))));
}

// A binding takes a form only from the examination the caller saw: a second station's
// bind of the same form fails and says who holds it; binding to the holder itself holds.
void tst_RequestFormRepository::bindingIsConditional()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    DbConnection &db = fixture.connection();
    addForm(db, QStringLiteral("S1"), QStringLiteral("P1"), QStringLiteral("G1"));
    addItem(db, QStringLiteral("S1"), QStringLiteral("I1"), QStringLiteral("F1"), 1);
    // Two repositories on one connection stand for two stations working on the same form.
    RequestFormRepository first(db);
    RequestFormRepository second(db);

    // bindForm takes the study, the holder the caller expects (empty means unbound) and the new
    // holder. The form starts unbound, so the first station's bind succeeds.
    QCOMPARE(first.bindForm(QStringLiteral("S1"), QString(), QStringLiteral("US1")).value().kind, BindOutcome::Bound);
    // The second station also expects an unbound form. Since US1 now holds it, the bind fails and
    // reports that holder.
    const BindOutcome lost = second.bindForm(QStringLiteral("S1"), QString(), QStringLiteral("US2")).value();
    QCOMPARE(lost.kind, BindOutcome::HeldByOther);
    QCOMPARE(lost.holder, QStringLiteral("US1"));
    QCOMPARE(*first.formBinding(QStringLiteral("S1")).value(), QStringLiteral("US1"));
    // Binding to the current holder succeeds even though the expected holder (empty) is out of
    // date.
    QCOMPARE(second.bindForm(QStringLiteral("S1"), QString(), QStringLiteral("US1")).value().kind, BindOutcome::Bound);
    // Asked and confirmed: the form moves from the examination seen.
    QCOMPARE(second.bindForm(QStringLiteral("S1"), QStringLiteral("US1"), QStringLiteral("US2")).value().kind, BindOutcome::Bound);
    // A matching expected holder with an empty new holder unbinds the form. formBinding then gives
    // an empty string, not an empty optional.
    QCOMPARE(first.bindForm(QStringLiteral("S1"), QStringLiteral("US2"), QString()).value().kind, BindOutcome::Bound);
    QCOMPARE(*first.formBinding(QStringLiteral("S1")).value(), QString());
    // An unknown study gives Missing, and its formBinding is an empty optional. This is how an
    // unbound form (empty string) is told apart from an absent one.
    QCOMPARE(first.bindForm(QStringLiteral("S9"), QString(), QStringLiteral("US1")).value().kind, BindOutcome::Missing);
    QVERIFY(!first.formBinding(QStringLiteral("S9")).value().has_value());

    // Items follow the same rules as forms, keyed by study and item. An unknown item gives
    // Missing.
    QCOMPARE(first.bindItem(QStringLiteral("S1"), QStringLiteral("I1"), QString(), QStringLiteral("US1")).value().kind,
             BindOutcome::Bound);
    const BindOutcome itemLost = second.bindItem(QStringLiteral("S1"), QStringLiteral("I1"), QString(), QStringLiteral("US2")).value();
    QCOMPARE(itemLost.kind, BindOutcome::HeldByOther);
    QCOMPARE(itemLost.holder, QStringLiteral("US1"));
    QCOMPARE(second.bindItem(QStringLiteral("S1"), QStringLiteral("I9"), QString(), QStringLiteral("US2")).value().kind,
             BindOutcome::Missing);
}

QTEST_GUILESS_MAIN(tst_RequestFormRepository)
#include "tst_RequestFormRepository.moc"
