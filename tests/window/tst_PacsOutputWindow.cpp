/*
 * Tests the PACS output window over a temporary examination folder. The window lists the folder's
 * pictures as the buffer and the pictures in its "out" subfolder as the output. Copying checked
 * buffer pictures into "out" keeps any file already there and names each skipped file in one
 * message. Deleting checked output pictures asks first and acts only on a Yes.
 * PacsOutputFolder::removeOut refuses any path that leaves "out". MessageRecorder captures and
 * answers the message boxes, so each test can count and read them.
 */
#include "support/MessageRecorder.h"
#include "window/features/pacsoutput/PacsOutputFolder.h"
#include "window/features/pacsoutput/PacsOutputWindow.h"
#include "window/features/pacsoutput/PictureChecklist.h"

#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;
using sd::test::MessageRecorder;

namespace {

// Returns false when the file cannot be opened or the write is short, so QVERIFY stops the test on
// a broken set-up.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that is missing or unreadable gives an empty array, so a comparison with expected content
// fails instead of throwing.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reduces full paths to bare file names, so comparisons do not depend on the temporary directory's
// path.
QStringList names(const QStringList &files)
{
    QStringList list;
    for (const QString &file : files)
        list.append(QFileInfo(file).fileName());
    return list;
}

} // namespace

// "图像PACS输出管理" offscreen over an examination folder and its "out" folder.
class tst_PacsOutputWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyNeverOverwrites();
    void deleteAsksFirst();
    void removeOutStaysInOut_data();
    void removeOutStaysInOut();
};

void tst_PacsOutputWindow::copyNeverOverwrites()
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/out")));
    QVERIFY(writeFile(folder + QStringLiteral("/a.jpg"), "new a"));
    QVERIFY(writeFile(folder + QStringLiteral("/b.jpg"), "b"));
    QVERIFY(writeFile(folder + QStringLiteral("/notes.txt"), "not a picture"));
    QVERIFY(writeFile(folder + QStringLiteral("/out/a.jpg"), "a sent earlier"));

    PacsOutputWindow window(folder);
    // notes.txt is not listed, so only the two .jpg files count: 2 in the buffer and 1 in the
    // output (out/a.jpg).
    QCOMPARE(names(window.buffer->files()), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    QCOMPARE(window.buffer->title(), QStringLiteral("缓冲区图片 共( 2 幅)"));
    QCOMPARE(window.output->title(), QStringLiteral("输出图片 共( 1 幅)"));
    window.buffer->setAllChecked(true);
    MessageRecorder messages;
    // Both a.jpg and b.jpg are checked, but out/a.jpg already exists. Its earlier content stays,
    // b.jpg is copied, and exactly one message names a.jpg and not b.jpg.
    window.copyChecked();
    QCOMPARE(readFile(folder + QStringLiteral("/out/a.jpg")), QByteArray("a sent earlier"));
    QCOMPARE(readFile(folder + QStringLiteral("/out/b.jpg")), QByteArray("b"));
    QCOMPARE(messages.texts.size(), 1);
    QVERIFY2(messages.texts.first().contains(QStringLiteral("a.jpg")), qPrintable(messages.texts.first()));
    QVERIFY(!messages.texts.first().contains(QStringLiteral("b.jpg")));
    // After the copy the output title counts 2 (a.jpg and the new b.jpg).
    QCOMPARE(window.output->title(), QStringLiteral("输出图片 共( 2 幅)"));
    // The pictures stay where they were.
    QCOMPARE(readFile(folder + QStringLiteral("/a.jpg")), QByteArray("new a"));

    // Into an examination without "out" yet: the folder is made.
    QTemporaryDir fresh;
    QVERIFY(writeFile(fresh.path() + QStringLiteral("/c.jpg"), "c"));
    // This folder has no "out" yet; the copy below must create it before c.jpg can land there.
    PacsOutputWindow second(fresh.path());
    second.buffer->setAllChecked(true);
    second.copyChecked();
    QCOMPARE(readFile(fresh.path() + QStringLiteral("/out/c.jpg")), QByteArray("c"));
    QCOMPARE(second.output->pictures->count(), 1);
}

void tst_PacsOutputWindow::deleteAsksFirst()
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/out")));
    QVERIFY(writeFile(folder + QStringLiteral("/x.jpg"), "x"));
    QVERIFY(writeFile(folder + QStringLiteral("/out/x.jpg"), "x"));
    QVERIFY(writeFile(folder + QStringLiteral("/out/y.jpg"), "y"));
    PacsOutputWindow window(folder);
    // Ticks the first output row; the checks after the Yes answer show that this row is x.jpg.
    window.output->pictures->item(0)->setCheckState(Qt::Checked);
    {
        // Answers the confirmation with No: one question is asked and the file survives.
        MessageRecorder no(Messages::No);
        window.deleteChecked();
        QCOMPARE(no.texts.size(), 1);
    }
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/out/x.jpg")));
    {
        // The same deletion answered Yes removes out/x.jpg and leaves the unchecked y.jpg.
        MessageRecorder yes(Messages::Yes);
        window.deleteChecked();
    }
    QVERIFY(!QFileInfo::exists(folder + QStringLiteral("/out/x.jpg")));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/out/y.jpg")));
    // The examination's own picture of the same name is untouched.
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/x.jpg")));
    // The output list is reloaded after the deletion and shows only y.jpg.
    QCOMPARE(names(window.output->files()), QStringList{QStringLiteral("y.jpg")});
}

void tst_PacsOutputWindow::removeOutStaysInOut_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("removed");
    // Each row gives a path relative to the examination folder and whether removeOut should
    // succeed (an empty failed list).
    QTest::newRow("picture in out") << QStringLiteral("out/p.jpg") << true;
    QTest::newRow("examination's own picture") << QStringLiteral("p.jpg") << false;
    // "out/../p.jpg" resolves to the examination's own p.jpg, so the textual "out/" prefix alone
    // must not allow the removal.
    QTest::newRow("back out of out") << QStringLiteral("out/../p.jpg") << false;
}

void tst_PacsOutputWindow::removeOutStaysInOut()
{
    QFETCH(QString, relative);
    QFETCH(bool, removed);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/out")));
    QVERIFY(writeFile(dir.path() + QStringLiteral("/p.jpg"), "p"));
    QVERIFY(writeFile(dir.path() + QStringLiteral("/out/p.jpg"), "p"));
    const QString file = dir.path() + QLatin1Char('/') + relative;
    // removeOut returns the files it did not remove; the examination folder is the root that "out"
    // is taken from.
    const QStringList failed = PacsOutputFolder::removeOut({file}, dir.path());
    QCOMPARE(failed.isEmpty(), removed);
    // cleanPath resolves ".." so the check looks at the file that would really have been deleted.
    QCOMPARE(QFileInfo::exists(QDir::cleanPath(file)), !removed);
}

QTEST_MAIN(tst_PacsOutputWindow)
#include "tst_PacsOutputWindow.moc"
