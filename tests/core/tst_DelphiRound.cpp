/*
 * Tests delphiRound64 and delphiRound. Both round an exact half to the nearest even integer and
 * every other value to the nearest integer. delphiRound returns an int, turning NaN into 0 and
 * clamping values outside the int range.
 */
#include "core/DelphiRound.h"

#include <QTest>

#include <limits>

using namespace sd;

class tst_DelphiRound : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void rounding_data();
    void rounding();
    void outOfRange_data();
    void outOfRange();
};

// 2.5 goes down to 2 while 3.5 goes up to 4, and negative values mirror this. 2.5000001 is not an
// exact half, so it rounds to 3.
void tst_DelphiRound::rounding_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<qint64>("expected");
    QTest::newRow("0.5 to even 0") << 0.5 << qint64(0);
    QTest::newRow("1.5 to even 2") << 1.5 << qint64(2);
    QTest::newRow("2.5 to even 2") << 2.5 << qint64(2);
    QTest::newRow("3.5 to even 4") << 3.5 << qint64(4);
    QTest::newRow("-0.5 to even 0") << -0.5 << qint64(0);
    QTest::newRow("-1.5 to even -2") << -1.5 << qint64(-2);
    QTest::newRow("-2.5 to even -2") << -2.5 << qint64(-2);
    QTest::newRow("just above half") << 2.5000001 << qint64(3);
    QTest::newRow("just below half") << 2.4999999 << qint64(2);
    QTest::newRow("negative nearest") << -2.7 << qint64(-3);
    QTest::newRow("whole") << 7.0 << qint64(7);
    QTest::newRow("zero") << 0.0 << qint64(0);
    // This value is 2^52 − 0.5, which a double holds exactly. Its whole part is odd, so the half
    // rounds up to 2^52.
    QTest::newRow("large half") << 4503599627370495.5 << qint64(4503599627370496);
}

void tst_DelphiRound::rounding()
{
    QFETCH(double, value);
    QFETCH(qint64, expected);
    QCOMPARE(delphiRound64(value), expected);
    // delphiRound is checked only where the expected value fits in an int.
    if (expected >= std::numeric_limits<int>::min() && expected <= std::numeric_limits<int>::max())
        QCOMPARE(delphiRound(value), int(expected));
}

// NaN gives 0. Values beyond either end of the int range, and +infinity, clamp to the nearest int
// limit.
void tst_DelphiRound::outOfRange_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << 0;
    QTest::newRow("too large") << 1e12 << std::numeric_limits<int>::max();
    QTest::newRow("too small") << -1e12 << std::numeric_limits<int>::min();
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << std::numeric_limits<int>::max();
}

void tst_DelphiRound::outOfRange()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(delphiRound(value), expected);
}

QTEST_GUILESS_MAIN(tst_DelphiRound)
#include "tst_DelphiRound.moc"
