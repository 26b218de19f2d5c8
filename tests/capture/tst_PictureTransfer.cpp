/*
 * Tests PictureTransfer on temporary folders. copyIntoFolder names copies through an
 * ImageNameSource (a clock and a number source), never overwrites an existing picture, and reports
 * a missing source without leaving a file for it. saveCopy names a copy from a timestamp and adds
 * a suffix on a clash, cachePictures filters file names, and confine accepts a path only inside
 * one of the given roots.
 */
#include "capture/PictureTransfer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

namespace {

// Creates the parent folders first; a failing QVERIFY here returns from the helper only, but still
// fails the test.
void writeFile(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

// A missing file reads as "<missing>", so it never equals expected content, even empty content.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Files only, sorted by name.
QStringList namesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

} // namespace

class tst_PictureTransfer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiesEveryPictureWithoutOverwriting();
    void unreadablePictureLeavesNothing();
    void saveCopyDrawsAgainOnClash();
    void cacheSkipsMarkedNames();
    void confine_data();
    void confine();
};

void tst_PictureTransfer::copiesEveryPictureWithoutOverwriting()
{
    QTemporaryDir dir;
    const QString entry = dir.filePath(QStringLiteral("images/2024/03/05/cs0305090702"));
    const QString exam = dir.filePath(QStringLiteral("images/cs/2024/03/05/0931221234"));
    QStringList sources;
    for (int i = 0; i < 12; ++i) {
        // Sources are c090700.jpg to c090711.jpg, with the index padded to two digits.
        const QString source = QDir(entry).filePath(QStringLiteral("c09070%1.jpg").arg(i, 2, 10, QLatin1Char('0')));
        writeFile(source, QByteArray("picture ") + QByteArray::number(i));
        sources.append(source);
    }
    // The examination already holds pictures under the very names the clock and the
    // random numbers below give first.
    writeFile(QDir(exam).filePath(QStringLiteral("c0931225.jpg")), "exam 5");
    writeFile(QDir(exam).filePath(QStringLiteral("c0931226.jpg")), "exam 6");
    int next = 5;
    // The time is fixed and numbers count up from 5, wrapping at 20. The first draw, 5, gives the
    // taken c0931225.jpg, 6 is taken too, and 7 gives the first free name; with twenty possible
    // names, twelve copies plus two existing files fit.
    ImageNameSource names{[] { return QTime(9, 31, 22); }, [&next] { return next++ % 20; }};

    const PictureTransfer::Outcome outcome = PictureTransfer::copyIntoFolder(sources, exam, names);
    QVERIFY2(outcome.failed.isEmpty(), qPrintable(outcome.failed.join(QLatin1Char('\n'))));
    QCOMPARE(outcome.copied.size(), 12);
    // Fourteen files: twelve copies and the two pictures already there, kept unchanged.
    QCOMPARE(namesIn(exam).size(), 14);
    QCOMPARE(readFile(QDir(exam).filePath(QStringLiteral("c0931225.jpg"))), QByteArray("exam 5"));
    QCOMPARE(readFile(QDir(exam).filePath(QStringLiteral("c0931226.jpg"))), QByteArray("exam 6"));
    for (int i = 0; i < 12; ++i) {
        // Outcomes keep the sources' order and pair each with its own target.
        QCOMPARE(outcome.copied.at(i).source, sources.at(i));
        QCOMPARE(readFile(outcome.copied.at(i).target), QByteArray("picture ") + QByteArray::number(i));
    }
    // The holding folder keeps its pictures.
    QCOMPARE(namesIn(entry).size(), 12);
}

void tst_PictureTransfer::unreadablePictureLeavesNothing()
{
    QTemporaryDir dir;
    const QString exam = dir.filePath(QStringLiteral("exam"));
    writeFile(dir.filePath(QStringLiteral("a.jpg")), "a");
    writeFile(dir.filePath(QStringLiteral("c.jpg")), "c");
    int next = 1;
    ImageNameSource names{[] { return QTime(10, 0, 0); }, [&next] { return next++; }};
    // gone.jpg was never written, so it is the one failure; the other two are still copied.
    const PictureTransfer::Outcome outcome = PictureTransfer::copyIntoFolder(
        {dir.filePath(QStringLiteral("a.jpg")), dir.filePath(QStringLiteral("gone.jpg")), dir.filePath(QStringLiteral("c.jpg"))},
        exam, names);
    QCOMPARE(outcome.copied.size(), 2);
    QCOMPARE(outcome.failed.size(), 1);
    QVERIFY(outcome.failed.first().contains(QStringLiteral("gone.jpg")));
    // No empty claimed file stays for the picture that was not copied.
    QCOMPARE(namesIn(exam).size(), 2);
    // Every remaining file has content, so no empty placeholder was left behind.
    for (const QString &name : namesIn(exam))
        QVERIFY(QFileInfo(QDir(exam).filePath(name)).size() > 0);
}

void tst_PictureTransfer::saveCopyDrawsAgainOnClash()
{
    QTemporaryDir dir;
    const QString cache = dir.filePath(QStringLiteral("houtaiCap"));
    writeFile(dir.filePath(QStringLiteral("one.jpg")), "one");
    writeFile(dir.filePath(QStringLiteral("two.jpg")), "two");
    // Both copies use the same second; the name is "c" followed by yyyyMMddhhmmss.
    const QDateTime now(QDate(2024, 3, 5), QTime(9, 7, 2));
    const Result<QString> first = PictureTransfer::saveCopy(dir.filePath(QStringLiteral("one.jpg")), cache, now);
    const Result<QString> second = PictureTransfer::saveCopy(dir.filePath(QStringLiteral("two.jpg")), cache, now);
    QVERIFY(first.ok() && second.ok());
    QCOMPARE(QFileInfo(first.value()).fileName(), QStringLiteral("c20240305090702.jpg"));
    // The clash with the first copy gives the second one the suffix _2.
    QCOMPARE(QFileInfo(second.value()).fileName(), QStringLiteral("c20240305090702_2.jpg"));
    QCOMPARE(readFile(first.value()), QByteArray("one"));
    QCOMPARE(readFile(second.value()), QByteArray("two"));
}

void tst_PictureTransfer::cacheSkipsMarkedNames()
{
    QTemporaryDir dir;
    // Only c1.jpg and c3.JPG survive. The extension matches in any case, .bmp is left out, and
    // names holding "bz" in either case (cBZ2, bz, abzc) are skipped.
    for (const char *name : {"c1.jpg", "cBZ2.jpg", "bz.jpg", "c3.JPG", "c4.bmp", "abzc.jpg"})
        writeFile(dir.filePath(QString::fromLatin1(name)), "x");
    QStringList names;
    for (const QString &file : PictureTransfer::cachePictures(dir.path()))
        names.append(QFileInfo(file).fileName());
    QCOMPARE(names, (QStringList{QStringLiteral("c1.jpg"), QStringLiteral("c3.JPG")}));
}

void tst_PictureTransfer::confine_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("allowed");
    // Paths are relative to the temporary folder; the roots are its images and houtaiCap folders.
    QTest::addRow("entry folder under the image root") << "images/2024/03/05/cs1" << true;
    // A folder that does not exist yet is accepted when it would lie under a root.
    QTest::addRow("folder not made yet") << "images/2025/new" << true;
    QTest::addRow("the cache folder") << "houtaiCap" << true;
    QTest::addRow("dot-dots out of the root") << "images/../secret" << false;
    // images2 starts with the root's name but is not inside it.
    QTest::addRow("sibling sharing the root's name start") << "images2/x" << false;
    // images/link points to secret, so a path through it leaves the roots once the link is
    // followed.
    QTest::addRow("link inside the root pointing out") << "images/link/x" << false;
    QTest::addRow("elsewhere") << "secret" << false;
}

void tst_PictureTransfer::confine()
{
    QFETCH(QString, relative);
    QFETCH(bool, allowed);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("images/2024/03/05/cs1"));
    QDir(dir.path()).mkpath(QStringLiteral("houtaiCap"));
    QDir(dir.path()).mkpath(QStringLiteral("secret"));
    // Makes images/link a symbolic link to the secret folder.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("secret")), dir.filePath(QStringLiteral("images/link"))));
    const Result<QString> confined = PictureTransfer::confine(
        dir.filePath(relative), {dir.filePath(QStringLiteral("images")), dir.filePath(QStringLiteral("houtaiCap"))});
    QCOMPARE(confined.ok(), allowed);
    if (!allowed)
        QCOMPARE(confined.error().code, ErrorCode::UnsafePath);
}

// Runs the tests with a core application and no GUI.
QTEST_GUILESS_MAIN(tst_PictureTransfer)
#include "tst_PictureTransfer.moc"
