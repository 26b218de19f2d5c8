/*
 * Checks FolderCopy::copy on real temporary folders, and checks TransferRoots::check. For the
 * copy, new files are added and sub-folders are copied too. Files already at the target are kept
 * by default, or replaced when their size or modification time differs. Files with a temporary
 * name are skipped, and a missing source is reported. For the roots, only absolute paths strictly
 * below an added root are accepted. A ".." part is refused even when it stays inside. Links are
 * followed, so one that leads outside is refused.
 */
#include "integration/FolderCopy.h"

#include "support/TestData.h"
#include "integration/TransferRoots.h"

#include <QtTest>

using namespace sd;
using sd::test::readFile;

namespace {

// Creates the parent folders first. The time is set only after the write is closed, so the write
// does not change it. A failed QVERIFY returns from this helper only, but the test is still marked
// failed.
void writeFile(const QString &path, const QByteArray &bytes, const QDateTime &modified = {})
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();
    if (modified.isValid()) {
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(modified, QFileDevice::FileModificationTime));
    }
}


} // namespace

class tst_FolderCopy : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void downloadKeepsLocalFiles();
    void uploadReplacesDifferingFiles();
    void temporaryNamesAreSkipped();
    void missingSourceIsReported();
    void roots_data();
    void roots();
};

// Server {a.jpg, sub/x.jpg, b.jpg (new)} onto local {b.jpg (old), c.jpg}.
void tst_FolderCopy::downloadKeepsLocalFiles()
{
    QTemporaryDir dir;
    const QString server = dir.filePath(QStringLiteral("server/cs/1"));
    const QString local = dir.filePath(QStringLiteral("local/cs/1"));
    writeFile(server + QStringLiteral("/a.jpg"), "server a");
    writeFile(server + QStringLiteral("/sub/x.jpg"), "server x");
    writeFile(server + QStringLiteral("/b.jpg"), "server b, newer and longer");
    writeFile(local + QStringLiteral("/b.jpg"), "local b");
    writeFile(local + QStringLiteral("/c.jpg"), "local c");

    const Result<FolderCopyReport> report = FolderCopy::copy(server, local, {});
    QVERIFY(report.ok());
    // a.jpg and sub/x.jpg are new, so copied is 2. b.jpg exists locally and is kept even though
    // the server copy is newer and longer. c.jpg exists only locally and is not counted.
    QCOMPARE(report.value().copied, 2);
    QCOMPARE(report.value().kept, 1);
    QCOMPARE(report.value().replaced, 0);
    QCOMPARE(readFile(local + QStringLiteral("/a.jpg")), QByteArray("server a"));
    QCOMPARE(readFile(local + QStringLiteral("/sub/x.jpg")), QByteArray("server x"));
    QCOMPARE(readFile(local + QStringLiteral("/b.jpg")), QByteArray("local b"));
    QCOMPARE(readFile(local + QStringLiteral("/c.jpg")), QByteArray("local c"));
    // a.jpg, b.jpg and c.jpg are the only files at the top; sub is a folder. A leftover temporary
    // file would make the count 4.
    QCOMPARE(QDir(local).entryList(QDir::Files | QDir::Hidden).size(), 3); // no temporary left
}

void tst_FolderCopy::uploadReplacesDifferingFiles()
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("local"));
    const QString server = dir.filePath(QStringLiteral("server"));
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    writeFile(local + QStringLiteral("/rpt1.jpg"), "new report picture");
    writeFile(local + QStringLiteral("/PrtFmt.jpg"), "same", old);
    writeFile(local + QStringLiteral("/same.jpg"), "12345", old);
    // Both texts are 18 bytes long; only the time set below makes this file differ.
    writeFile(server + QStringLiteral("/rpt1.jpg"), "old report picture"); // same size, other time
    writeFile(server + QStringLiteral("/PrtFmt.jpg"), "older", old);       // other size
    // Same size and same time, but different contents: the comparison looks at size and time, not
    // at the bytes.
    writeFile(server + QStringLiteral("/same.jpg"), "abcde", old);         // same size and time: left

    FolderCopyOptions options;
    options.existing = FolderCopyOptions::Existing::ReplaceDiffering;
    const QDateTime later = QDateTime::currentDateTime().addSecs(-3600);
    {
        QFile touch(server + QStringLiteral("/rpt1.jpg"));
        QVERIFY(touch.open(QIODevice::ReadWrite));
        QVERIFY(touch.setFileTime(later, QFileDevice::FileModificationTime));
    }
    const Result<FolderCopyReport> report = FolderCopy::copy(local, server, options);
    QVERIFY(report.ok());
    // rpt1.jpg is replaced because its time differs and PrtFmt.jpg because its size differs (4
    // bytes against 5). same.jpg is kept.
    QCOMPARE(report.value().replaced, 2);
    QCOMPARE(report.value().kept, 1);
    QCOMPARE(readFile(server + QStringLiteral("/rpt1.jpg")), QByteArray("new report picture"));
    QCOMPARE(readFile(server + QStringLiteral("/PrtFmt.jpg")), QByteArray("same"));
    QCOMPARE(readFile(server + QStringLiteral("/same.jpg")), QByteArray("abcde"));
    // The copy keeps the time: a second upload finds nothing to do.
    const Result<FolderCopyReport> again = FolderCopy::copy(local, server, options);
    QCOMPARE(again.value().replaced + again.value().copied, 0);
}

void tst_FolderCopy::temporaryNamesAreSkipped()
{
    QTemporaryDir dir;
    const QString from = dir.filePath(QStringLiteral("from"));
    const QString to = dir.filePath(QStringLiteral("to"));
    writeFile(from + QLatin1Char('/') + FolderCopy::temporaryName(QStringLiteral("a.jpg")), "half");
    writeFile(from + QStringLiteral("/b.jpg"), "whole");
    // The temporary name must not look like the file it stands for, so a "*.jpg" filter passes
    // over it.
    QVERIFY(!QDir::match(QStringLiteral("*.jpg"), FolderCopy::temporaryName(QStringLiteral("a.jpg"))));
    const Result<FolderCopyReport> report = FolderCopy::copy(from, to, {});
    // Only b.jpg is copied; the half-written file's temporary name is not carried to the target.
    QCOMPARE(report.value().copied, 1);
    QCOMPARE(QDir(to).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("b.jpg")});
}

void tst_FolderCopy::missingSourceIsReported()
{
    QTemporaryDir dir;
    // Called with the default options; a missing source is an error, not an empty report.
    const Result<FolderCopyReport> report = FolderCopy::copy(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("to")));
    QVERIFY(!report.ok());
    QCOMPARE(report.error().code, ErrorCode::TransferFolderMissing);
}

void tst_FolderCopy::roots_data()
{
    // Each "@" is replaced with the temporary folder's path before the check.
    QTest::addColumn<QString>("path"); // "@" is the temporary folder
    QTest::addColumn<bool>("accepted");
    QTest::newRow("examination folder under the server root") << QStringLiteral("@/server/cs/2024/1") << true;
    QTest::newRow("not yet existing folder under the local root") << QStringLiteral("@/local/new/x") << true;
    QTest::newRow("the root itself") << QStringLiteral("@/server") << false;
    QTest::newRow("dot-dot out of the root") << QStringLiteral("@/server/../etc") << false;
    // Any ".." part is refused, even when the path would resolve back inside the root.
    QTest::newRow("dot-dot that stays inside is refused too") << QStringLiteral("@/server/cs/../cs") << false;
    // server2 starts with the same letters as server but is not below it, so a plain prefix test
    // is not enough.
    QTest::newRow("sibling sharing a prefix") << QStringLiteral("@/server2/cs") << false;
    // server/escape is a link to a folder outside both roots, created in roots().
    QTest::newRow("link leading out of the root") << QStringLiteral("@/server/escape/x") << false;
    QTest::newRow("relative") << QStringLiteral("server/cs") << false;
    QTest::newRow("elsewhere") << QStringLiteral("/etc/passwd") << false;
}

void tst_FolderCopy::roots()
{
    QFETCH(QString, path);
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("server/cs/2024/1"));
    QDir(dir.path()).mkpath(QStringLiteral("server2/cs"));
    QDir(dir.path()).mkpath(QStringLiteral("local"));
    QDir(dir.path()).mkpath(QStringLiteral("outside"));
    // The link must be created for the escape row to mean anything; the check fails if the
    // platform cannot make it.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("outside")), dir.filePath(QStringLiteral("server/escape"))));
    TransferRoots roots;
    roots.add(dir.filePath(QStringLiteral("server")));
    roots.add(dir.filePath(QStringLiteral("local")));
    path.replace(QLatin1Char('@'), dir.path());
    const Result<QString> checked = roots.check(path);
    // Only the accept or refuse outcome is compared; an accepted path's returned text is not
    // checked.
    QCOMPARE(checked.ok(), accepted);
    if (!accepted)
        QCOMPARE(checked.error().code, ErrorCode::TransferPathRefused);
}

QTEST_GUILESS_MAIN(tst_FolderCopy)
#include "tst_FolderCopy.moc"
