/*
 * Unit tests for four helpers: splitting a string on a separator, counting files in a folder by
 * prefix and extension, making braced GUID strings, and formatting a date with a legacy pattern.
 * The split and date tests are data-driven. Each _data slot declares columns and adds rows, and
 * the matching slot fetches one row per run and compares the helper's result with it. The
 * file-count test makes its own empty files in a temporary folder, which is removed with the
 * QTemporaryDir.
 */
#include "core/LegacyDateFormat.h"
#include "core/Utilities.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class tst_Utilities : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitString_data();
    void splitString();
    void countFiles();
    void guid();
    void legacyDate_data();
    void legacyDate();
};

void tst_Utilities::splitString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QStringList>("parts");
    QTest::newRow("trailing separator") << "a/b/" << "/" << QStringList{"a", "b", ""};
    QTest::newRow("leading separator") << "/a" << "/" << QStringList{"", "a"};
    // Empty text gives an empty list, not one empty part, whereas "/" alone gives two empty parts.
    QTest::newRow("empty text") << "" << "/" << QStringList{};
    QTest::newRow("no separator") << "abc" << "/" << QStringList{"abc"};
    QTest::newRow("doubled separator") << "a//b" << "/" << QStringList{"a", "", "b"};
    QTest::newRow("separator alone") << "/" << "/" << QStringList{"", ""};
    QTest::newRow("multi-character separator") << "x^^y" << "^^" << QStringList{"x", "y"};
}

void tst_Utilities::splitString()
{
    QFETCH(QString, text);
    QFETCH(QString, separator);
    QFETCH(QStringList, parts);
    QCOMPARE(SplitString(text, separator), parts);
}

void tst_Utilities::countFiles()
{
    QTemporaryDir dir;
    // For prefix "c" and extension "jpg" the expected count of 2 is c1.jpg and c2.JPG, so the
    // extension matches without regard to case. rpt1.jpg and video.jpg lack the prefix.
    for (const char *name : {"c1.jpg", "c2.JPG", "rpt1.jpg", "c3.avi", "video.jpg"}) {
        QFile file(dir.filePath(name));
        // Opening for writing creates an empty file, and the QFile closes it when each loop pass
        // ends.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QCOMPARE(CountFiles(dir.path(), "c", "jpg"), 2);
    // A trailing slash on the folder must not change the lookup; c3.avi is the one "c" file with
    // that extension.
    QCOMPARE(CountFiles(dir.path() + "/", "c", "avi"), 1);
    // A folder that does not exist counts as zero rather than failing.
    QCOMPARE(CountFiles(dir.filePath("absent"), "c", "jpg"), 0);
}

void tst_Utilities::guid()
{
    const QString first = NewGuidString();
    // Requires upper-case hex digits in groups of 8-4-4-4-12 inside braces.
    static const QRegularExpression form("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$");
    QVERIFY2(form.match(first).hasMatch(), qPrintable(first));
    // A second call must give a different value.
    QVERIFY(NewGuidString() != first);
}

void tst_Utilities::legacyDate_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");
    // All rows format 2024-01-31 09:05:07.042.
    QTest::newRow("number rule default") << "yyyy-mm-dd" << "2024-01-31";
    QTest::newRow("storage form") << "yyyy-mm-dd hh:nn:ss" << "2024-01-31 09:05:07";
    // "mm" reads as minutes after an hour field and as the month elsewhere, as the "dd/mm/yy" row
    // shows.
    QTest::newRow("mm after hh is minutes") << "hh:mm" << "09:05";
    QTest::newRow("m after h is minutes") << "h:m" << "9:5";
    QTest::newRow("mm after date is month") << "dd/mm/yy" << "31/01/24";
    // Letters match in either case, and "NN" is minutes: 09:05:07 gives 090507.
    QTest::newRow("letters without case") << "YYYYMMDDHHNNSS" << "20240131090507";
    QTest::newRow("image sub-path") << "yyyy\\mm\\dd\\hhnnss" << "2024\\01\\31\\090507";
    // "zzz" gives three-digit milliseconds, so 42 ms becomes "042".
    QTest::newRow("milliseconds") << "ss.zzz" << "07.042";
    QTest::newRow("single digits") << "d.m.yy" << "31.1.24";
    // Text inside double quotes is copied without the quotes.
    QTest::newRow("quoted literal") << "yyyy\"year\"" << "2024year";
    QTest::newRow("other characters literal") << "[yyyy] #" << "[2024] #";
}

void tst_Utilities::legacyDate()
{
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    // Single-letter fields drop leading zeros, so month 1 shows as "1" and hour 9 as "9".
    const QDateTime when(QDate(2024, 1, 31), QTime(9, 5, 7, 42));
    QCOMPARE(LegacyDateFormat::format(when, pattern), expected);
}

QTEST_GUILESS_MAIN(tst_Utilities)
#include "tst_Utilities.moc"
