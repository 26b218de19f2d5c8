// The two row statements that registration and the record search share with the record
// lifecycle: the plain insert and the room-mark lock message.
#include "app/SqlStatement.h"
#include "records/RecordRepository.h"
#include "support/DatabaseFixture.h"

#include <QTest>

using namespace sd;
using sd::test::DatabaseFixture;

class tst_RecordRepository : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void insertPatientAndLockInfo_data() { DatabaseFixture::addBackendRows(); }
    void insertPatientAndLockInfo();
};

void tst_RecordRepository::insertPatientAndLockInfo()
{
    DatabaseFixture fixture;
    SD_OPEN_DATABASE(fixture, true);
    RecordRepository records(fixture.connection());
    const QDateTime when(QDate(2024, 1, 31), QTime(23, 59, 59));
    const Result<qlonglong> id = records.InsertPatient(
        QStringLiteral("cs-2024-01-31-15"), QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("35"),
        QStringLiteral("岁"), QStringLiteral("\\cs\\2024\\01\\31\\2359591"), QStringLiteral("超声一室"), when,
        QStringLiteral("李"), QStringLiteral("王"), QStringLiteral("GE"));
    QVERIFY2(id.ok(), id.ok() ? "" : qPrintable(id.error().logText()));
    SqlStatement row(fixture.connection(), QStringLiteral("row"), QStringLiteral("SELECT * FROM patient WHERE id = :id"));
    row.bind(QStringLiteral("id"), id.value());
    QVERIFY(row.exec().ok() && row.next());
    QCOMPARE(row.text(QStringLiteral("baogaoriqi")), QStringLiteral("2024-01-31 23:59:59"));
    QCOMPARE(row.number(QStringLiteral("money")), 0.0);
    QCOMPARE(row.integer(QStringLiteral("lock"), -1), 0);
    QCOMPARE(row.text(QStringLiteral("imagepath")), QStringLiteral("\\cs\\2024\\01\\31\\2359591"));

    const Result<qlonglong> again = records.InsertPatient(QStringLiteral("cs-2024-01-31-15"), QStringLiteral("李四"), {}, {},
                                                          {}, {}, {}, when, {}, {}, {});
    QCOMPARE(again.error().code, ErrorCode::DbDuplicateKey);

    Result<QString> message = records.GetLockInfo(QStringLiteral("cs-2024-01-31-15"));
    QVERIFY(message.ok());
    QVERIFY(message.value().isEmpty());
    message = records.GetLockInfo(QStringLiteral("没有"));
    QVERIFY(message.ok() && message.value().isEmpty());
    SqlStatement mark(fixture.connection(), QStringLiteral("mark"),
                      QStringLiteral("UPDATE patient SET WeriteReportStatus = 1, LastEditRoom = :room, LastEditDate = :d WHERE csid = :csid"));
    mark.bindText(QStringLiteral("room"), QStringLiteral("超声二室"))
        .bindDate(QStringLiteral("d"), QDateTime(QDate(2024, 2, 1), QTime(8, 5, 9)))
        .bindText(QStringLiteral("csid"), QStringLiteral("cs-2024-01-31-15"));
    QVERIFY(mark.exec().ok());
    message = records.GetLockInfo(QStringLiteral("cs-2024-01-31-15"));
    QVERIFY(message.ok());
    QCOMPARE(message.value(), QStringLiteral("要打开的病人被锁定，锁信信息-诊室：超声二室 ,最后修改时间:2024-02-01 08:05:09"));
}

QTEST_MAIN(tst_RecordRepository)
#include "tst_RecordRepository.moc"
