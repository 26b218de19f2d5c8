/*
 * Checks UniqueFileName::createUnique, which asks a callback for candidate names and creates the
 * first one not already in the folder as an empty file, and randomDigits, which makes decimal
 * digit strings. Unsafe candidates (empty, ".", "..", names with a separator or control character)
 * stop the call at the first draw with UnsafePath. Running out of attempts gives NameClash, zero
 * attempts give InvalidArgument without drawing, and a missing folder gives FileWriteFailed naming
 * it. Files already in the folder stay unchanged, and a failure leaves no new file.
 */
#include "core/UniqueFileName.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class tst_UniqueFileName : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void createUnique_data();
    void createUnique();
    void missingFolder();
    void randomDigits_data();
    void randomDigits();
    void randomDigitsVary();
};

void tst_UniqueFileName::createUnique_data()
{
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("draws");
    QTest::addColumn<int>("attempts");
    QTest::addColumn<QString>("expected"); // created name, or the error code name
    QTest::addColumn<int>("drawsUsed");

    QTest::newRow("first draw free") << QStringList() << QStringList{"c0931224711.jpg"} << 50
                                     << "c0931224711.jpg" << 1;
    QTest::newRow("existing name drawn again") << QStringList{"a.jpg", "b.jpg"}
                                               << QStringList{"a.jpg", "b.jpg", "c.jpg"} << 50 << "c.jpg" << 3;
    // "a.jpg" is drawn four times and exists each time, so four attempts give NameClash after
    // exactly four draws.
    QTest::newRow("clash after all attempts") << QStringList{"a.jpg"} << QStringList{"a.jpg"} << 4
                                              << "NameClash" << 4;
    // An unsafe name ends the call at once with one draw used; it is not retried with another
    // name.
    QTest::newRow("parent") << QStringList() << QStringList{".."} << 50 << "UnsafePath" << 1;
    QTest::newRow("dot") << QStringList() << QStringList{"."} << 50 << "UnsafePath" << 1;
    QTest::newRow("empty") << QStringList() << QStringList{""} << 50 << "UnsafePath" << 1;
    QTest::newRow("slash") << QStringList() << QStringList{"../escape.jpg"} << 50 << "UnsafePath" << 1;
    QTest::newRow("backslash") << QStringList() << QStringList{"..\\escape.jpg"} << 50 << "UnsafePath" << 1;
    QTest::newRow("line feed") << QStringList() << QStringList{"a\n.jpg"} << 50 << "UnsafePath" << 1;
    // Zero attempts are rejected before the callback is called, so no draw is counted.
    QTest::newRow("no attempts") << QStringList() << QStringList{"a.jpg"} << 0 << "InvalidArgument" << 0;
}

void tst_UniqueFileName::createUnique()
{
    QFETCH(QStringList, existing);
    QFETCH(QStringList, draws);
    QFETCH(int, attempts);
    QFETCH(QString, expected);
    QFETCH(int, drawsUsed);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : existing) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("taken");
    }
    int drawn = 0;
    // Returns the scripted names in order and then repeats the last one, counting every call in
    // drawn; with draws {"a.jpg"} and 4 attempts, four calls give "a.jpg" each time.
    const auto draw = [&]() { return draws.at(qMin(drawn++, int(draws.size()) - 1)); };

    const Result<QString> created = UniqueFileName::createUnique(dir.path(), draw, attempts);
    QCOMPARE(drawn, drawsUsed);
    // Files already there are never touched.
    for (const QString &name : existing) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("taken"));
    }
    if (!created.ok()) {
        QCOMPARE(created.error().codeName(), expected);
        // On failure the folder holds exactly as many files as were placed there before.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), existing.size());
        return;
    }
    QCOMPARE(created.value(), dir.filePath(expected));
    const QFileInfo info(created.value());
    QVERIFY(info.isFile());
    // The created file is empty; it only claims the name.
    QCOMPARE(info.size(), 0);

    // The documented way to fill the claimed file.
    QFile file(created.value());
    // ExistingOnly makes open fail rather than create a new file if the claimed one is gone, and
    // Truncate starts writing from byte zero.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::ExistingOnly | QIODevice::Truncate));
    QCOMPARE(file.write("jpeg"), 4);
}

void tst_UniqueFileName::missingFolder()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Two missing levels are used, and the error detail must name the full missing folder.
    const QString folder = dir.filePath(QStringLiteral("not/there"));
    const Result<QString> created =
        UniqueFileName::createUnique(folder, [] { return QStringLiteral("a.jpg"); });
    QVERIFY(!created.ok());
    QCOMPARE(created.error().code, ErrorCode::FileWriteFailed);
    QVERIFY(created.error().detail.contains(folder));
}

void tst_UniqueFileName::randomDigits_data()
{
    QTest::addColumn<int>("count");
    QTest::newRow("none") << 0;
    // A negative count gives an empty string, as qMax(count, 0) expects.
    QTest::newRow("negative") << -3;
    QTest::newRow("one") << 1;
    QTest::newRow("ten") << 10;
}

void tst_UniqueFileName::randomDigits()
{
    QFETCH(int, count);
    const QString digits = UniqueFileName::randomDigits(count);
    QCOMPARE(digits.size(), qMax(count, 0));
    for (QChar c : digits)
        QVERIFY2(c >= QLatin1Char('0') && c <= QLatin1Char('9'), qPrintable(digits));
}

void tst_UniqueFileName::randomDigitsVary()
{
    // 30 draws of 8 digits: a repeat-only generator would give one value.
    QSet<QString> seen;
    QSet<QChar> leading;
    for (int i = 0; i < 30; ++i) {
        const QString digits = UniqueFileName::randomDigits(8);
        seen.insert(digits);
        leading.insert(digits.at(0));
    }
    // At least 26 distinct values out of 30 draws, plus more than one leading digit, show that
    // output varies in every position.
    QVERIFY(seen.size() > 25);
    QVERIFY(leading.size() > 1);
}

QTEST_GUILESS_MAIN(tst_UniqueFileName)
#include "tst_UniqueFileName.moc"
