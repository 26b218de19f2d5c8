/*
 * Checks how a HIS answer file is read and applied. HisPatientFile::path names the answer file in
 * a folder, read parses its GBK INI text into HisPatientData, apply copies that into a
 * PatientRecord guided by numberClass and a fixed now, and prepare resets the file before the next
 * query. HisCodes maps number classes and patient sources to letter codes.
 */
#include "core/GbkCodec.h"
#include "integration/HisCodes.h"
#include "integration/HisPatientFile.h"
#include "support/TestData.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace sd;

namespace {

// A fixed reference time keeps the ages independent of the day the test runs.
const QDateTime now(QDate(2024, 3, 15), QTime(10, 30));

// A HIS answer as the supplier's library writes it: GBK, CR LF, keys in its spelling.
const QString answer = QStringLiteral(
    "[his]\r\nname=张三\r\nsex=男\r\nbirthDay=1989-03-15\r\nKDKS=内科\r\nKDYS=王五\r\nLCZD=胆囊炎\r\n"
    "BedNo=12\r\nBingQu=三病区\r\nphone=13800000000\r\nAddress=北京路1号\r\nYBKH=YB001\r\n"
    "MZH=M0001\r\nzyh=Z0123\r\ntjh=T0009\r\nHis_pid=H77\r\nitemid=I5\r\nPacsPatientID=P99\r\n"
    "idCardNum=110101198903150011\r\nKDMC=肝|胆|脾\r\n[guid]\r\nPatientGuid=G-1\r\n[sqd]\r\nHBsqdid=S-2\r\n"
    "[fee]\r\nSumMoney=120.5\r\n");

} // namespace

class tst_HisPatientFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void readsTheGbkAnswer();
    void missingKeysGiveTheirDefaults();
    void prepareLeavesOnlyTheMarker();
    void age_data();
    void age();
    void numberFollowsTheNumberClass_data();
    void numberFollowsTheNumberClass();
    void hisNumber_data();
    void hisNumber();
    void sourceCode_data();
    void sourceCode();
};

// Pairs each INI key with its PatientRecord field: KDKS→songjianpart, KDYS→shenqingdoc,
// LCZD→linchuanzhenduan, phone→telnum and Address→dizhi. Also YBKH→shebalhao,
// His_pid→PatientHISnum, itemid→HisItemId, PacsPatientID→Ris_PatientId, KDMC→jianchapart and
// HBsqdid→hbsqdguid. SumMoney becomes the double money.
void tst_HisPatientFile::readsTheGbkAnswer()
{
    QTemporaryDir folder;
    const QString file = HisPatientFile::path(folder.path());
    // Writing through writeGbkFile means read must decode GBK to get the names right.
    QVERIFY(test::writeGbkFile(file, answer));
    const Result<HisPatientData> data = HisPatientFile::read(file);
    QVERIFY(data.ok());
    QCOMPARE(data.value().name, QStringLiteral("张三"));
    QCOMPARE(data.value().ward, QStringLiteral("三病区"));
    QCOMPARE(data.value().examPart, QStringLiteral("肝|胆|脾"));
    QCOMPARE(data.value().patientGuid, QStringLiteral("G-1"));
    QCOMPARE(data.value().requestGroupId, QStringLiteral("S-2"));

    PatientRecord form;
    // The class 住院号 makes apply take zyh, Z0123, as the record number.
    form.numberClass = QStringLiteral("住院号");
    HisPatientFile::apply(data.value(), now, form);
    QCOMPARE(form.name, QStringLiteral("张三"));
    QCOMPARE(form.sex, QStringLiteral("男"));
    // The birthday is exactly 35 years before now, so the age is 35.
    QCOMPARE(form.age, QStringLiteral("35"));
    QCOMPARE(form.songjianpart, QStringLiteral("内科"));
    QCOMPARE(form.shenqingdoc, QStringLiteral("王五"));
    QCOMPARE(form.linchuanzhenduan, QStringLiteral("胆囊炎"));
    QCOMPARE(form.bednum, QStringLiteral("12"));
    QCOMPARE(form.telnum, QStringLiteral("13800000000"));
    QCOMPARE(form.dizhi, QStringLiteral("北京路1号"));
    QCOMPARE(form.shebalhao, QStringLiteral("YB001"));
    QCOMPARE(form.number, QStringLiteral("Z0123"));
    QCOMPARE(form.PatientHISnum, QStringLiteral("H77"));
    QCOMPARE(form.HisItemId, QStringLiteral("I5"));
    QCOMPARE(form.Ris_PatientId, QStringLiteral("P99"));
    QCOMPARE(form.idCard, QStringLiteral("110101198903150011"));
    QCOMPARE(form.jianchapart, QStringLiteral("肝|胆|脾"));
    QCOMPARE(form.hbsqdguid, QStringLiteral("S-2"));
    // An exact compare works here because 120.5 is exactly representable as a double.
    QCOMPARE(form.money, 120.5);
}

// A file with only the marker line still reads as success. hisItemId and fee default to "0" and
// text fields to empty. apply then overwrites the record, so the old name is cleared and age
// becomes "0".
void tst_HisPatientFile::missingKeysGiveTheirDefaults()
{
    QTemporaryDir folder;
    const QString file = HisPatientFile::path(folder.path());
    QVERIFY(test::writeGbkFile(file, QStringLiteral("[his接口]\r\n")));
    const Result<HisPatientData> data = HisPatientFile::read(file);
    QVERIFY(data.ok());
    QCOMPARE(data.value().hisItemId, QStringLiteral("0"));
    QCOMPARE(data.value().fee, QStringLiteral("0"));
    PatientRecord form;
    form.name = QStringLiteral("旧名字");
    HisPatientFile::apply(data.value(), now, form);
    QCOMPARE(form.name, QString());
    QCOMPARE(form.age, QStringLiteral("0"));
    // A file that is not there reads as an empty answer too.
    QVERIFY(HisPatientFile::read(folder.filePath(QStringLiteral("none.ini"))).ok());
}

// prepare rewrites the file to the marker line alone, GBK-encoded with CR LF. Reading it
// afterwards gives no name, so an earlier answer is gone.
void tst_HisPatientFile::prepareLeavesOnlyTheMarker()
{
    QTemporaryDir folder;
    const QString file = HisPatientFile::path(folder.path());
    QVERIFY(test::writeGbkFile(file, answer));
    QVERIFY(HisPatientFile::prepare(file).ok());
    QCOMPARE(test::readFile(file), GbkCodec::encode(QStringLiteral("[his接口]\r\n")));
    QCOMPARE(HisPatientFile::read(file).value().name, QString());
}

void tst_HisPatientFile::age_data()
{
    QTest::addColumn<QString>("birthDay");
    QTest::addColumn<int>("age");
    QTest::newRow("missing") << QString() << 0;
    QTest::newRow("missing as the HIS writes it") << QStringLiteral("1899-12-30") << 0;
    QTest::newRow("born today") << QStringLiteral("2024-03-15") << 0;
    // days / 365.25 gives 0 here: 366 days after a leap-year birth.
    QTest::newRow("first birthday") << QStringLiteral("2023-03-15") << 1;
    QTest::newRow("day before the first birthday") << QStringLiteral("2023-03-16") << 0;
    QTest::newRow("35th birthday") << QStringLiteral("1989-03-15") << 35;
    // Born one day after the 35th anniversary, the 35th birthday has not come yet, so the age is
    // 34.
    QTest::newRow("with a time") << QStringLiteral("1989-03-16 00:00:00") << 34;
    // Slashes and an unpadded month are read the same as the dashed form.
    QTest::newRow("slashes") << QStringLiteral("1989/3/15") << 35;
    QTest::newRow("in the future") << QStringLiteral("2030-01-01") << 0;
    QTest::newRow("not a date") << QStringLiteral("unbekannt") << 0;
}

void tst_HisPatientFile::age()
{
    QFETCH(QString, birthDay);
    QFETCH(int, age);
    QCOMPARE(HisPatientFile::ageFrom(birthDay, now), age);
}

// apply replaces form.number with the HIS number of the record's class. 门诊号 and 就诊卡 take
// outPatientNumber, 住院号 takes inPatientNumber and 体检号 takes examinationNumber. 绿色通道 keeps the
// typed text.
void tst_HisPatientFile::numberFollowsTheNumberClass_data()
{
    QTest::addColumn<QString>("numberClass");
    QTest::addColumn<QString>("number");
    QTest::newRow("门诊号") << QStringLiteral("门诊号") << QStringLiteral("M0001");
    QTest::newRow("就诊卡 takes the out-patient number") << QStringLiteral("就诊卡") << QStringLiteral("M0001");
    QTest::newRow("住院号") << QStringLiteral("住院号") << QStringLiteral("Z0123");
    QTest::newRow("体检号") << QStringLiteral("体检号") << QStringLiteral("T0009");
    QTest::newRow("绿色通道 keeps the typed text") << QStringLiteral("绿色通道") << QStringLiteral("typed 42");
}

void tst_HisPatientFile::numberFollowsTheNumberClass()
{
    QFETCH(QString, numberClass);
    QFETCH(QString, number);
    HisPatientData data;
    data.outPatientNumber = QStringLiteral("M0001");
    data.inPatientNumber = QStringLiteral("Z0123");
    data.examinationNumber = QStringLiteral("T0009");
    PatientRecord form;
    form.numberClass = numberClass;
    form.number = QStringLiteral("typed 42");
    HisPatientFile::apply(data, now, form);
    QCOMPARE(form.number, number);
}

// hisNumber puts a letter in front of the typed number by class: M, Z, T or C, and none for 绿色通道.
// For example 住院号 with 123 gives Z123, the form the look-up test sends to the bridge.
void tst_HisPatientFile::hisNumber_data()
{
    QTest::addColumn<QString>("numberClass");
    QTest::addColumn<QString>("expected");
    QTest::newRow("门诊号") << QStringLiteral("门诊号") << QStringLiteral("M123");
    QTest::newRow("住院号") << QStringLiteral("住院号") << QStringLiteral("Z123");
    QTest::newRow("体检号 is T (the source code is Z)") << QStringLiteral("体检号") << QStringLiteral("T123");
    QTest::newRow("就诊卡") << QStringLiteral("就诊卡") << QStringLiteral("C123");
    QTest::newRow("绿色通道 has no prefix") << QStringLiteral("绿色通道") << QStringLiteral("123");
}

void tst_HisPatientFile::hisNumber()
{
    QFETCH(QString, numberClass);
    QFETCH(QString, expected);
    QCOMPARE(HisCodes::hisNumber(numberClass, QStringLiteral("123")), expected);
}

// sourceCode gives only M or Z. 住院 and 体检 give Z, while 门诊, any other text and the empty string
// give M. So 体检 is T as a number prefix but Z as a source code.
void tst_HisPatientFile::sourceCode_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("code");
    QTest::newRow("门诊") << QStringLiteral("门诊") << QStringLiteral("M");
    QTest::newRow("住院") << QStringLiteral("住院") << QStringLiteral("Z");
    QTest::newRow("体检 is Z") << QStringLiteral("体检") << QStringLiteral("Z");
    QTest::newRow("其它 is M") << QStringLiteral("其它") << QStringLiteral("M");
    QTest::newRow("empty is M") << QString() << QStringLiteral("M");
}

void tst_HisPatientFile::sourceCode()
{
    QFETCH(QString, source);
    QFETCH(QString, code);
    QCOMPARE(HisCodes::sourceCode(source), code);
}

QTEST_GUILESS_MAIN(tst_HisPatientFile)
#include "tst_HisPatientFile.moc"
