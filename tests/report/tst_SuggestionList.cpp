/*
 * Tests SuggestionList and LibraryAppend, both working on GBK text files with CRLF lines.
 * SuggestionList keeps an entry list loaded by reload(), and its add and remove write the file
 * straight away, so memory and file are compared after every edit. reload() clears the list before
 * reading, and treats a missing file as empty rather than as an error. LibraryAppend::append adds
 * a selection to the end of an existing library file and reports an Outcome instead of creating
 * the file.
 */
#include "core/GbkCodec.h"
#include "core/LineListFile.h"
#include "report/SuggestionList.h"
#include "support/TestData.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class tst_SuggestionList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void editsSaveAtOnce_data();
    void editsSaveAtOnce();
    void reloadClearsFirstAndToleratesMissingFile();
    void libraryAppend_data();
    void libraryAppend();
};

// The file starts as a, b. A duplicate add, an empty add and removing an absent entry all leave
// both lists unchanged but still succeed.
void tst_SuggestionList::editsSaveAtOnce_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("saved");
    const QString a = QStringLiteral("结合临床");
    const QString b = QStringLiteral("建议复查");
    QTest::newRow("add new") << "add" << QStringLiteral("定期随访") << QStringList{a, b, QStringLiteral("定期随访")};
    QTest::newRow("add duplicate keeps one") << "add" << b << QStringList{a, b};
    QTest::newRow("add empty is nothing") << "add" << QString() << QStringList{a, b};
    QTest::newRow("remove present") << "remove" << a << QStringList{b};
    QTest::newRow("remove absent") << "remove" << QStringLiteral("没有") << QStringList{a, b};
}

void tst_SuggestionList::editsSaveAtOnce()
{
    QFETCH(QString, command);
    QFETCH(QString, text);
    QFETCH(QStringList, saved);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("建议.lst"));
    QVERIFY(test::writeGbkFile(path, QStringLiteral("结合临床\r\n建议复查\r\n")));
    SuggestionList list(path);
    QVERIFY(list.reload().ok());
    // Every command must return ok, including the ones that change nothing.
    const Status done = command == QLatin1String("add") ? list.add(text) : list.remove(text);
    QVERIFY(done.ok());
    QCOMPARE(list.entries(), saved);
    // Reading the file back proves the edit was saved without a separate save call.
    QCOMPARE(test::lineListOf(path), saved);
}

void tst_SuggestionList::reloadClearsFirstAndToleratesMissingFile()
{
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("建议.lst"));
    QVERIFY(test::writeGbkFile(path, QStringLiteral("结合临床\r\n")));
    SuggestionList list(path);
    QVERIFY(list.reload().ok());
    QCOMPARE(list.entries(), QStringList{QStringLiteral("结合临床")});
    QVERIFY(QFile::remove(path));
    // Reloading after the file is gone is not an error, and it drops the entry loaded before.
    QVERIFY(list.reload().ok());
    QVERIFY(list.entries().isEmpty());
    // "保存" of an empty list writes the file.
    QVERIFY(list.add(QStringLiteral("建议复查")).ok());
    QCOMPARE(test::lineListOf(path), QStringList{QStringLiteral("建议复查")});
}

// The existing library holds one line, 肝囊肿.
void tst_SuggestionList::libraryAppend_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("selection");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("lines");
    const QString first = QStringLiteral("肝囊肿");
    QTest::newRow("added as last line") << true << QStringLiteral("胆囊结石") << int(LibraryAppend::Outcome::Added)
                                        << QStringList{first, QStringLiteral("胆囊结石")};
    // A paragraph separator in the selection splits it into one file line per paragraph.
    QTest::newRow("paragraphs become lines")
        << true << QStringLiteral("甲") + QChar(QChar::ParagraphSeparator) + QStringLiteral("乙")
        << int(LibraryAppend::Outcome::Added) << QStringList{first, QStringLiteral("甲"), QStringLiteral("乙")};
    QTest::newRow("empty selection") << true << QString() << int(LibraryAppend::Outcome::EmptySelection)
                                     << QStringList{first};
    // A missing library gives NoLibrary, and the file is expected to still not exist afterwards.
    QTest::newRow("missing library is left missing") << false << QStringLiteral("胆囊结石")
                                                     << int(LibraryAppend::Outcome::NoLibrary)
                                                     << QStringList{QStringLiteral("<missing>")};
}

void tst_SuggestionList::libraryAppend()
{
    QFETCH(bool, fileExists);
    QFETCH(QString, selection);
    QFETCH(int, outcome);
    QFETCH(QStringList, lines);
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("Lumora超声词库.txt"));
    if (fileExists)
        QVERIFY(test::writeGbkFile(path, QStringLiteral("肝囊肿\r\n")));
    // Outcome is compared as int because the data column stores it as int.
    QCOMPARE(int(LibraryAppend::append(path, selection)), outcome);
    QCOMPARE(test::lineListOf(path), lines);
}

QTEST_GUILESS_MAIN(tst_SuggestionList)
#include "tst_SuggestionList.moc"
