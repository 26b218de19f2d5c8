/*
 * Tests two helpers. HanyuPinyin::fromName spells a Chinese name in upper-case letters, and
 * birthDateFromAge turns an age and unit into a birth date. The name rows cover ü written as V,
 * chosen surname readings, traditional forms, kept ASCII and full-width letters and digits, and
 * dropped punctuation, symbols and other scripts. A separate case checks the cut at maxLength. The
 * date rows fix "now" at 2024-06-15 10:00 and cover each unit and the inputs that give no date.
 */
#include "flow/BirthDate.h"
#include "flow/HanyuPinyin.h"

#include <QTest>

using namespace sd;

// The worklist's spelling of names and its birth date from an age.
class tst_HanyuPinyin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void names_data();
    void names();
    void cutAt255();
    void birthDates_data();
    void birthDates();
};

void tst_HanyuPinyin::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("pinyin");
    QTest::newRow("two characters") << QStringLiteral("张三") << QStringLiteral("ZHANGSAN");
    QTest::newRow("three characters") << QStringLiteral("欧阳娜娜") << QStringLiteral("OUYANGNANA");
    // ü is written V: 吕女 gives LV followed by NV.
    QTest::newRow("u umlaut as V") << QStringLiteral("吕女") << QStringLiteral("LVNV");
    QTest::newRow("lve") << QStringLiteral("略") << QStringLiteral("LVE");
    // Surname readings where the common reading differs.
    QTest::newRow("曾") << QStringLiteral("曾") << QStringLiteral("ZENG");
    QTest::newRow("单") << QStringLiteral("单") << QStringLiteral("SHAN");
    QTest::newRow("解") << QStringLiteral("解") << QStringLiteral("XIE");
    QTest::newRow("仇") << QStringLiteral("仇") << QStringLiteral("QIU");
    QTest::newRow("区") << QStringLiteral("区") << QStringLiteral("OU");
    QTest::newRow("朴") << QStringLiteral("朴") << QStringLiteral("PIAO");
    QTest::newRow("查") << QStringLiteral("查") << QStringLiteral("ZHA");
    QTest::newRow("traditional form") << QStringLiteral("張") << QStringLiteral("ZHANG");
    // ASCII letters and digits pass through upper-cased, the blank is dropped, and 号 adds HAO.
    QTest::newRow("ASCII letters and digits stay, upper case") << QStringLiteral("Tom 2号") << QStringLiteral("TOM2HAO");
    // Full-width forms fold to ASCII: ｃ becomes C and １２ becomes 12.
    QTest::newRow("full-width letters and digits") << QStringLiteral("ＡＢｃ１２") << QStringLiteral("ABC12");
    QTest::newRow("punctuation and blanks dropped") << QStringLiteral("李·四 (女), 张-三") << QStringLiteral("LISINVZHANGSAN");
    QTest::newRow("symbols without a reading dropped") << QStringLiteral("王★五") << QStringLiteral("WANGWU");
    QTest::newRow("another script dropped") << QStringLiteral("Ωπ李") << QStringLiteral("LI");
    // An empty name gives an empty result.
    QTest::newRow("empty") << QString() << QString();
}

void tst_HanyuPinyin::names()
{
    QFETCH(QString, name);
    QFETCH(QString, pinyin);
    QCOMPARE(HanyuPinyin::fromName(name), pinyin);
}

void tst_HanyuPinyin::cutAt255()
{
    // 100 × "张" is 500 letters: cut to 255, in the middle of a syllable.
    const QString result = HanyuPinyin::fromName(QString(100, QChar(0x5F20)));
    // The length must equal HanyuPinyin::maxLength. The last-five-letters check holds when that
    // length is a multiple of five, as 255 = 51 × 5 is.
    QCOMPARE(result.size(), HanyuPinyin::maxLength);
    QVERIFY(result.startsWith(QStringLiteral("ZHANGZHANG")));
    QCOMPARE(result.right(5), QStringLiteral("ZHANG"));
}

void tst_HanyuPinyin::birthDates_data()
{
    QTest::addColumn<QString>("age");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<QDate>("born");
    const QDateTime in2024(QDate(2024, 6, 15), QTime(10, 0));
    // Years: 2024 − 35 = 1989, and the date is set to 1 January.
    QTest::newRow("35 岁 in 2024") << QStringLiteral("35") << QStringLiteral("岁") << in2024 << QDate(1989, 1, 1);
    QTest::newRow("no unit counts as years") << QStringLiteral("35") << QString() << in2024 << QDate(1989, 1, 1);
    QTest::newRow("0 岁") << QStringLiteral("0") << QStringLiteral("岁") << in2024 << QDate(2024, 1, 1);
    // Months: June minus 3 is March, with the day set to the 1st.
    QTest::newRow("3 月: first of March") << QStringLiteral("3") << QStringLiteral("月") << in2024 << QDate(2024, 3, 1);
    // Eight months before June 2024 crosses into the year before, giving 1 October 2023.
    QTest::newRow("8 月 across the year") << QStringLiteral("8") << QStringLiteral("月") << in2024 << QDate(2023, 10, 1);
    // Days keep the exact day: 15 − 10 gives 5 June.
    QTest::newRow("10 天") << QStringLiteral("10") << QStringLiteral("天") << in2024 << QDate(2024, 6, 5);
    // Hours count back from 10:00, so 9 hours stays on the 15th while 11 hours reaches 23:00 on
    // the 14th.
    QTest::newRow("9 小时: still today") << QStringLiteral("9") << QStringLiteral("小时") << in2024 << QDate(2024, 6, 15);
    QTest::newRow("11 小时: yesterday") << QStringLiteral("11") << QStringLiteral("小时") << in2024 << QDate(2024, 6, 14);
    QTest::newRow("blanks around the age") << QStringLiteral(" 35 ") << QStringLiteral("岁") << in2024 << QDate(1989, 1, 1);
    // An invalid QDate means the birth date is unknown; blank, fractional and negative ages all
    // give it.
    QTest::newRow("blank age: unknown") << QString() << QStringLiteral("岁") << in2024 << QDate();
    QTest::newRow("fraction: unknown") << QStringLiteral("3.5") << QStringLiteral("岁") << in2024 << QDate();
    QTest::newRow("negative: unknown") << QStringLiteral("-1") << QStringLiteral("岁") << in2024 << QDate();
}

void tst_HanyuPinyin::birthDates()
{
    QFETCH(QString, age);
    QFETCH(QString, unit);
    QFETCH(QDateTime, now);
    QFETCH(QDate, born);
    QCOMPARE(birthDateFromAge(age, unit, now), born);
}

QTEST_GUILESS_MAIN(tst_HanyuPinyin)
#include "tst_HanyuPinyin.moc"
