/*
 * Tests the worklist registration form and proposeWorklistEntry on each database backend.
 * proposeWorklistEntry turns a patient record into an entry: sex becomes M, F or O, the age
 * becomes a birth date counted back from the registration time, and the patient id is the PACS id
 * when present. The form shows such an entry, lists the stored entries for a room and a day, and
 * registers, modifies or deletes them. Tests insert entries through DbProcedures::sp_RetToWorkList
 * and read them back through WorklistRepository, so what the form writes is checked in the
 * database and not only on screen. Modify and delete act only on a chosen row, and each change
 * reads the list again.
 */
#include "app/DbProcedures.h"
#include "flow/WorklistProposal.h"
#include "flow/WorklistRepository.h"
#include "support/DatabaseFixture.h"
#include "support/MessageRecorder.h"
#include "window/features/worklist/TRegWorkListForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;
using sd::test::MessageRecorder;

namespace {

const QString room = QStringLiteral("超声一室");
// Fixed registration time that birth dates are counted back from: 35 岁 gives 1989-01-01, 6 月 gives
// 2023-11-01, 12 天 gives 2024-05-08 and 1 岁 gives 2023-01-01.
const QDateTime registeredAt(QDate(2024, 5, 20), QTime(9, 15, 0));

// Shared patient; its surname 张三 is proposed as the forename "zhangsan".
PatientRecord zhangSan()
{
    PatientRecord record;
    record.name = QStringLiteral("张三");
    record.sex = QStringLiteral("男");
    record.age = QStringLiteral("35");
    record.ageunit = QStringLiteral("岁");
    record.shenqingdoc = QStringLiteral("李医生");
    record.jianchadoc = QStringLiteral("王医生");
    return record;
}

// Finds a form child by object name; a missing name yields null.
template<class T>
T *child(QWidget &form, const char *name)
{
    return form.findChild<T *>(QString::fromLatin1(name));
}

// Reads the entries with two empty filters and is used as the whole stored set; a failed read
// yields an empty list, which the callers' size checks catch.
QList<WorklistEntry> stored(DbConnection &db)
{
    WorklistRepository repository(db);
    const Result<QList<WorklistEntry>> all = repository.scheduled({}, {});
    return all.ok() ? all.value() : QList<WorklistEntry>();
}

} // namespace

// "设备登记(WorkList)" on both back ends.
class tst_TRegWorkListForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registersTheShownExamination_data();
    void registersTheShownExamination();
    void proposal_data();
    void proposal();
    // One data row per database backend.
    void modifyNeedsAChosenRow_data() { DatabaseFixture::addBackendRows(); }
    void modifyNeedsAChosenRow();
    void modifyOfAnEntryDeletedElsewhere_data() { DatabaseFixture::addBackendRows(); }
    void modifyOfAnEntryDeletedElsewhere();
    void deleteAsksFirst_data();
    void deleteAsksFirst();
    void listIsTheRoomsDay_data() { DatabaseFixture::addBackendRows(); }
    void listIsTheRoomsDay();
};

void tst_TRegWorkListForm::registersTheShownExamination_data()
{
    QTest::addColumn<QString>("backend");
    // With the Latin name box left alone the proposed "zhangsan" is stored; if it is cleared,
    // registration fills it as "ZHANGSAN".
    QTest::addColumn<bool>("clearLatinName");
    QTest::addColumn<QString>("forename");
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/Latin name as proposed", qPrintable(backend)) << backend << false << QStringLiteral("zhangsan");
        QTest::addRow("%s/Latin name box cleared", qPrintable(backend)) << backend << true << QStringLiteral("ZHANGSAN");
    }
}

void tst_TRegWorkListForm::registersTheShownExamination()
{
    QFETCH(bool, clearLatinName);
    QFETCH(QString, forename);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    TRegWorkListForm form(fixture.connection());
    // A fixed clock makes ExamDateAndTime equal to registeredAt and not to the wall time.
    form.setClock([] { return registeredAt; });
    form.setRooms({QStringLiteral("超声一室"), QStringLiteral("超声二室")});
    form.setEntry(proposeWorklistEntry(zhangSan(), QStringLiteral("20240520001"), room, QStringLiteral("ge"), registeredAt));
    form.show();
    QCOMPARE(child<QLineEdit>(form, "ed_Forename")->text(), QStringLiteral("zhangsan"));
    QCOMPARE(child<QLineEdit>(form, "ed_PatientID")->text(), QStringLiteral("20240520001"));
    // Nothing is stored yet, so the list starts empty.
    QVERIFY(form.rows().isEmpty());
    if (clearLatinName)
        child<QLineEdit>(form, "ed_Forename")->clear();

    MessageRecorder messages;
    // Registration must succeed without any message; a recorder with no answer set catches any
    // that appear.
    QTest::mouseClick(child<QPushButton>(form, "btn_Reg"), Qt::LeftButton);
    QCOMPARE(messages.texts, QStringList());
    const QList<WorklistEntry> entries = stored(fixture.connection());
    QCOMPARE(entries.size(), 1);
    const WorklistEntry &entry = entries.first();
    QCOMPARE(entry.AccessionNumber, QStringLiteral("20240520001"));
    QCOMPARE(entry.Surname, QStringLiteral("张三"));
    QCOMPARE(entry.Forename, forename);
    QCOMPARE(entry.Sex, QStringLiteral("M"));
    // 35 岁 counted back from 2024 gives 1989-01-01.
    QCOMPARE(entry.DateOfBirth, QStringLiteral("1989-01-01"));
    QCOMPARE(entry.Modality, QStringLiteral("US"));
    QCOMPARE(entry.ReferringPhysician, QStringLiteral("李医生"));
    QCOMPARE(entry.PerformingPhysician, QStringLiteral("王医生"));
    QCOMPARE(entry.ExamRoom, room);
    QCOMPARE(entry.AE_Title, QStringLiteral("ge"));
    QCOMPARE(entry.ExamDateAndTime, registeredAt);
    // Registration leaves StudyUID empty.
    QVERIFY(entry.StudyUID.isEmpty());
    // The list shows it at once.
    QCOMPARE(form.grid()->rowCount(), 1);
    // Column 4 of the grid shows the forename that was stored.
    QCOMPARE(form.grid()->item(0, 4)->text(), forename);
}

void tst_TRegWorkListForm::proposal_data()
{
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("pacsId");
    QTest::addColumn<QString>("expectedSex");
    QTest::addColumn<QString>("expectedBirth");
    QTest::addColumn<QString>("expectedId");
    // Sex maps 男 and M to M, 女 and F to F, and 未知 to O. A blank age leaves the birth date empty,
    // and PatientID falls back to the accession number C1 unless a PACS id such as P77 is given.
    QTest::newRow("男, 35 岁") << QStringLiteral("男") << QStringLiteral("35") << QStringLiteral("岁") << QString()
                              << QStringLiteral("M") << QStringLiteral("1989-01-01") << QStringLiteral("C1");
    QTest::newRow("女, 6 月") << QStringLiteral("女") << QStringLiteral("6") << QStringLiteral("月") << QString()
                             << QStringLiteral("F") << QStringLiteral("2023-11-01") << QStringLiteral("C1");
    QTest::newRow("F, 12 天") << QStringLiteral("F") << QStringLiteral("12") << QStringLiteral("天") << QString()
                             << QStringLiteral("F") << QStringLiteral("2024-05-08") << QStringLiteral("C1");
    QTest::newRow("未知, age blank") << QStringLiteral("未知") << QString() << QStringLiteral("岁") << QString()
                                    << QStringLiteral("O") << QString() << QStringLiteral("C1");
    QTest::newRow("PACS id kept") << QStringLiteral("M") << QStringLiteral("1") << QStringLiteral("岁")
                                  << QStringLiteral("P77") << QStringLiteral("M") << QStringLiteral("2023-01-01")
                                  << QStringLiteral("P77");
}

void tst_TRegWorkListForm::proposal()
{
    QFETCH(QString, sex);
    QFETCH(QString, age);
    QFETCH(QString, unit);
    QFETCH(QString, pacsId);
    QFETCH(QString, expectedSex);
    QFETCH(QString, expectedBirth);
    QFETCH(QString, expectedId);
    PatientRecord record = zhangSan();
    record.sex = sex;
    record.age = age;
    record.ageunit = unit;
    record.Ris_PatientId = pacsId;
    const WorklistEntry entry = proposeWorklistEntry(record, QStringLiteral("C1"), room, QStringLiteral("ge"), registeredAt);
    QCOMPARE(entry.Sex, expectedSex);
    QCOMPARE(entry.DateOfBirth, expectedBirth);
    QCOMPARE(entry.PatientID, expectedId);
    QCOMPARE(entry.AccessionNumber, QStringLiteral("C1"));
    QCOMPARE(entry.Forename, QStringLiteral("zhangsan"));
}

void tst_TRegWorkListForm::modifyNeedsAChosenRow()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    // The second entry differs only in accession number and surname; the eids come back from the
    // insert procedure.
    WorklistEntry first = proposeWorklistEntry(zhangSan(), QStringLiteral("C1"), room, QStringLiteral("ge"), registeredAt);
    WorklistEntry second = first;
    second.AccessionNumber = QStringLiteral("C2");
    second.Surname = QStringLiteral("李四");
    first.eid = DbProcedures::sp_RetToWorkList(fixture.connection(), first).value();
    second.eid = DbProcedures::sp_RetToWorkList(fixture.connection(), second).value();
    TRegWorkListForm form(fixture.connection());
    form.setClock([] { return registeredAt.addSecs(600); });
    form.setEntry(first);
    form.show();
    QCOMPARE(form.rows().size(), 2);
    QPushButton *modify = child<QPushButton>(form, "btn_Modify");
    // Modify and Delete stay disabled while no row is chosen, even though an entry is shown in the
    // fields.
    QVERIFY(!modify->isEnabled());
    QVERIFY(!child<QPushButton>(form, "btn_Delete")->isEnabled());

    // Choosing the second row shows it; the change goes to that row only.
    const QRect cell = form.grid()->visualItemRect(form.grid()->item(1, 1));
    QTest::mouseClick(form.grid()->viewport(), Qt::LeftButton, {}, cell.center());
    QVERIFY(modify->isEnabled());
    QCOMPARE(form.chosenEid(), second.eid);
    QCOMPARE(child<QLineEdit>(form, "ed_Surname")->text(), QStringLiteral("李四"));
    child<QLineEdit>(form, "ed_Surname")->setText(QStringLiteral("李四四"));
    // The forename is cleared so that modifying fills it again from the new surname, giving
    // "LISISI".
    child<QLineEdit>(form, "ed_Forename")->clear();
    MessageRecorder messages;
    QTest::mouseClick(modify, Qt::LeftButton);
    QCOMPARE(messages.texts, QStringList());
    WorklistRepository repository(fixture.connection());
    const WorklistEntry changed = repository.entry(second.eid).value();
    QCOMPARE(changed.Surname, QStringLiteral("李四四"));
    QCOMPARE(changed.Forename, QStringLiteral("LISISI"));
    // The first entry must be unchanged field for field.
    QCOMPARE(repository.entry(first.eid).value(), first);
    // After the list is read again nothing is chosen.
    QVERIFY(!modify->isEnabled());
}

void tst_TRegWorkListForm::modifyOfAnEntryDeletedElsewhere()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    WorklistEntry entry = proposeWorklistEntry(zhangSan(), QStringLiteral("C1"), room, QStringLiteral("ge"), registeredAt);
    entry.eid = DbProcedures::sp_RetToWorkList(fixture.connection(), entry).value();
    TRegWorkListForm form(fixture.connection());
    form.setClock([] { return registeredAt; });
    form.setEntry(entry);
    form.show();
    // setCurrentCell chooses the row without a mouse click.
    form.grid()->setCurrentCell(0, 1);
    QCOMPARE(form.chosenEid(), entry.eid);
    WorklistRepository repository(fixture.connection());
    // Deleting through the repository stands in for another station removing the entry; exactly
    // one row goes.
    QCOMPARE(repository.remove(entry.eid).value(), 1); // another station
    MessageRecorder messages;
    // Modifying a row that no longer exists shows exactly one message mentioning 删除, writes
    // nothing back, and refreshes the list to empty.
    form.ModifyClick();
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts.first().contains(QStringLiteral("删除")), qPrintable(messages.texts.first()));
    QVERIFY(stored(fixture.connection()).isEmpty()); // nothing came back
    QCOMPARE(form.grid()->rowCount(), 0);
}

void tst_TRegWorkListForm::deleteAsksFirst_data()
{
    QTest::addColumn<QString>("backend");
    QTest::addColumn<bool>("confirmed");
    for (const QString &backend : DatabaseFixture::backends()) {
        QTest::addRow("%s/confirmed", qPrintable(backend)) << backend << true;
        QTest::addRow("%s/declined", qPrintable(backend)) << backend << false;
    }
}

void tst_TRegWorkListForm::deleteAsksFirst()
{
    QFETCH(bool, confirmed);
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    WorklistEntry kept = proposeWorklistEntry(zhangSan(), QStringLiteral("C1"), room, QStringLiteral("ge"), registeredAt);
    WorklistEntry doomed = kept;
    doomed.AccessionNumber = QStringLiteral("C2");
    kept.eid = DbProcedures::sp_RetToWorkList(fixture.connection(), kept).value();
    doomed.eid = DbProcedures::sp_RetToWorkList(fixture.connection(), doomed).value();
    TRegWorkListForm form(fixture.connection());
    form.setEntry(kept);
    form.show();
    // Row 1 is the entry that the confirmed case expects to be deleted.
    form.grid()->setCurrentCell(1, 0);
    // The recorder answers the delete question with Yes or No; either way exactly one question is
    // asked.
    MessageRecorder messages(confirmed ? Messages::Yes : Messages::No);
    QTest::mouseClick(child<QPushButton>(form, "btn_Delete"), Qt::LeftButton);
    QCOMPARE(messages.texts.size(), 1);
    const QList<WorklistEntry> left = stored(fixture.connection());
    const QList<WorklistEntry> expected = confirmed ? QList<WorklistEntry>{kept} : QList<WorklistEntry>{kept, doomed};
    QCOMPARE(left, expected);
    // After the answer the grid shows exactly what is left in the database.
    QCOMPARE(form.grid()->rowCount(), left.size());
}

void tst_TRegWorkListForm::listIsTheRoomsDay()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    // Three entries: the same room on the same day, the same room one day earlier, and another
    // room on the same day.
    WorklistEntry today = proposeWorklistEntry(zhangSan(), QStringLiteral("C1"), room, QStringLiteral("ge"), registeredAt);
    WorklistEntry yesterday = today;
    yesterday.AccessionNumber = QStringLiteral("C0");
    yesterday.ExamDateAndTime = registeredAt.addDays(-1);
    WorklistEntry elsewhere = today;
    elsewhere.AccessionNumber = QStringLiteral("C9");
    elsewhere.ExamRoom = QStringLiteral("超声二室");
    for (const WorklistEntry &entry : {today, yesterday, elsewhere})
        QVERIFY(DbProcedures::sp_RetToWorkList(fixture.connection(), entry).ok());
    TRegWorkListForm form(fixture.connection());
    form.setEntry(today);
    form.show();
    // No clock is set, yet the first list holds only C1, so the starting filter matches the shown
    // entry's room and day.
    QCOMPARE(form.rows().size(), 1);
    QCOMPARE(form.rows().first().AccessionNumber, QStringLiteral("C1"));
    // Querying with the date set one day back lists only C0.
    child<QDateEdit>(form, "de_RegDate")->setDate(registeredAt.date().addDays(-1));
    QTest::mouseClick(child<QPushButton>(form, "btn_Query"), Qt::LeftButton);
    QCOMPARE(form.rows().size(), 1);
    QCOMPARE(form.rows().first().AccessionNumber, QStringLiteral("C0"));
    // Changing the room box to 超声二室 on the original day lists only C9.
    child<QDateEdit>(form, "de_RegDate")->setDate(registeredAt.date());
    child<QComboBox>(form, "cb_ExamRoom")->setCurrentText(QStringLiteral("超声二室"));
    QTest::mouseClick(child<QPushButton>(form, "btn_Query"), Qt::LeftButton);
    QCOMPARE(form.rows().size(), 1);
    QCOMPARE(form.rows().first().AccessionNumber, QStringLiteral("C9"));
}

QTEST_MAIN(tst_TRegWorkListForm)
#include "tst_TRegWorkListForm.moc"
