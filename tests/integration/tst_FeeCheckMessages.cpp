/*
 * Checks FeeCheckMessages against the fee-check program's texts: the messages sent for a new
 * record, and how a "LouFi#" patient answer made of "#"-separated fields is applied to a patient
 * form. Each answer row gives the name, sex, age, requesting doctor and number the form must hold
 * afterwards. The number starts as "typed", so each row shows whether the answer replaces it or
 * clears it.
 */
#include "integration/FeeCheckMessages.h"

#include <QtTest>

using namespace sd;

class tst_FeeCheckMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newRecordTexts();
    void patientAnswer_data();
    void patientAnswer();
};

// The title is sent with a "TITLE#" prefix, followed by "MAX" and then "UPDATA", in that order.
void tst_FeeCheckMessages::newRecordTexts()
{
    QCOMPARE(FeeCheckMessages::newRecordTexts(QStringLiteral("超声工作站 【姓名】:张三")),
             (QStringList{QStringLiteral("TITLE#超声工作站 【姓名】:张三"), QStringLiteral("MAX"), QStringLiteral("UPDATA")}));
}

void tst_FeeCheckMessages::patientAnswer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("sex");
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("doctor");
    QTest::addColumn<QString>("number");
    const QString typed = QStringLiteral("typed");
    // With class "zy", the "sfls_" value that follows it becomes the number.
    QTest::newRow("in-patient: the number follows the class")
        << QStringLiteral("LouFi#xm_张三#jcbj_zy#sfls_123") << QStringLiteral("张三") << QString() << QString() << QString()
        << QStringLiteral("123");
    // With class "mz", the number ends up empty even though "sfls_123" follows; the name is still
    // taken.
    QTest::newRow("out-patient: a field before the class cleared the number")
        << QStringLiteral("LouFi#xm_张三#jcbj_mz#sfls_123") << QStringLiteral("张三") << QString() << QString() << QString()
        << QString();
    QTest::newRow("all fields, doctor after kdys_")
        << QStringLiteral("LouFi#xm_李四#xb_女#nl_35#kdys_王五#sfls_9#jcbj_zy") << QStringLiteral("李四")
        << QStringLiteral("女") << QStringLiteral("35") << QStringLiteral("王五") << QStringLiteral("9");
    // Class "tj" empties the number despite "sfls_5"; the other fields are empty because the
    // answer carries none.
    QTest::newRow("other class clears") << QStringLiteral("LouFi#jcbj_tj#sfls_5") << QString() << QString() << QString()
                                        << QString() << QString();
}

void tst_FeeCheckMessages::patientAnswer()
{
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, sex);
    QFETCH(QString, age);
    QFETCH(QString, doctor);
    QFETCH(QString, number);
    QVERIFY(FeeCheckMessages::isPatientAnswer(text));
    PatientRecord form;
    form.number = QStringLiteral("typed");
    FeeCheckMessages::applyPatientAnswer(text, form);
    QCOMPARE(form.name, name);
    QCOMPARE(form.sex, sex);
    QCOMPARE(form.age, age);
    QCOMPARE(form.shenqingdoc, doctor);
    QCOMPARE(form.number, number);
}

QTEST_GUILESS_MAIN(tst_FeeCheckMessages)
#include "tst_FeeCheckMessages.moc"
