/*
 * Tests for ReportTitles, which takes its title entries from RptTitle.lst and the selected index
 * and stored title from the title section of config.xml. TitleStation writes both files into a
 * temporary folder and loads TSystemParams from them. The tests then load a ReportTitles over
 * those settings and check the entries, the selected index and the current title. They also check
 * what each way of choosing a title writes back. storedText rereads config.xml with a fresh
 * TSystemParams, so it shows only what reached the disk.
 */
#include "app/TSystemParams.h"
#include "core/GbkCodec.h"
#include "output/ReportTitles.h"
#include "output/PrintKeys.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace sd;

namespace {

// A station folder holding config.xml (with extra inside <config>) and, when given,
// RptTitle.lst with exactly the bytes of titleFile.
struct TitleStation
{
    QTemporaryDir dir;
    TSystemParams settings;

    // Wraps configBody in the config element and writes the title list only when bytes are given,
    // then loads the settings; a failed open or load returns false.
    bool open(const QString &configBody, const std::optional<QByteArray> &titleFile)
    {
        QFile config(dir.filePath(QStringLiteral("config.xml")));
        if (!config.open(QIODevice::WriteOnly))
            return false;
        config.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>") + configBody
                      + QStringLiteral("</config>\n"))
                         .toUtf8());
        config.close();
        if (titleFile) {
            QFile list(listFile());
            if (!list.open(QIODevice::WriteOnly))
                return false;
            // The list file closes when it leaves scope, before the settings are loaded.
            list.write(*titleFile);
        }
        return settings.LoadFromFile(config.fileName()).ok();
    }
    QString listFile() const { return dir.filePath(QStringLiteral("RptTitle.lst")); }
    QByteArray configBytes() const
    {
        QFile config(dir.filePath(QStringLiteral("config.xml")));
        return config.open(QIODevice::ReadOnly) ? config.readAll() : QByteArray();
    }
    // The settings as a fresh start reads them.
    QString storedText(const QString &key) const
    {
        // The angle-bracket results mark a config that fails to load or a missing key, and differ
        // from every title used in these tests.
        TSystemParams again;
        if (!again.LoadFromFile(dir.filePath(QStringLiteral("config.xml"))))
            return QStringLiteral("<unreadable>");
        return again.ReadString(printKeys().title.section(), key, QStringLiteral("<absent>"));
    }
};

// The title used when no stored title or in-range entry applies.
const QString fallback = QStringLiteral("超声检查报告单");

} // namespace

class tst_ReportTitles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loading_data();
    void loading();
    void menuChoiceIsStored();
    void statusBarChoiceIsForThisRunOnly();
    void currentAsDefaultStoresIndexAndText();
    void editedListKeepsItsEncoding_data();
    void editedListKeepsItsEncoding();
};

void tst_ReportTitles::loading_data()
{
    QTest::addColumn<QString>("config");
    QTest::addColumn<std::optional<QByteArray>>("file");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("current");

    // GBK bytes with CR LF after every line, giving three entries and no empty fourth one.
    const QByteArray three = GbkCodec::encode(QStringLiteral("彩色多普勒超声报告\r\n妇科超声报告\r\n心脏超声报告\r\n"));
    const QStringList threeTitles = {QStringLiteral("彩色多普勒超声报告"), QStringLiteral("妇科超声报告"),
                                     QStringLiteral("心脏超声报告")};

    QTest::newRow("no file: the only entry is the fallback")
        << QString() << std::optional<QByteArray>() << QStringList{fallback} << 0 << fallback;
    // The current title is the stored 报告标题 text when there is one, otherwise the fallback,
    // whatever index is selected.
    QTest::newRow("title_num in range selects that entry; current from 报告标题")
        << QStringLiteral("<ReportTitle title_num=\"1\" 报告标题=\"妇科超声报告\"/>") << std::optional<QByteArray>(three)
        << threeTitles << 1 << QStringLiteral("妇科超声报告");
    // An index outside the lines appends the fallback and selects it, so the selected index equals
    // the line count, 3.
    QTest::newRow("title_num 5 with three lines adds the fallback as fourth entry")
        << QStringLiteral("<ReportTitle title_num=\"5\"/>") << std::optional<QByteArray>(three)
        << (threeTitles + QStringList{fallback}) << 3 << fallback;
    QTest::newRow("negative title_num is out of range too")
        << QStringLiteral("<ReportTitle title_num=\"-1\"/>") << std::optional<QByteArray>(three)
        << (threeTitles + QStringList{fallback}) << 3 << fallback;
    // A title_num that is not a number reads as 0.
    QTest::newRow("title_num not a number counts as 0")
        << QStringLiteral("<ReportTitle title_num=\"x\"/>") << std::optional<QByteArray>(three) << threeTitles << 0
        << fallback;
    QTest::newRow("GBK file with LF line ends")
        << QStringLiteral("<ReportTitle title_num=\"2\"/>")
        << std::optional<QByteArray>(GbkCodec::encode(QStringLiteral("甲超声报告\n乙超声报告\n丙超声报告")))
        << QStringList{QStringLiteral("甲超声报告"), QStringLiteral("乙超声报告"), QStringLiteral("丙超声报告")} << 2
        << fallback;
    // The byte order mark marks the file as UTF-8 and is not part of the first title.
    QTest::newRow("UTF-8 file with BOM")
        << QStringLiteral("<ReportTitle title_num=\"0\"/>")
        << std::optional<QByteArray>(QByteArray("\xEF\xBB\xBF") + QStringLiteral("腹部超声报告\r\n").toUtf8())
        << QStringList{QStringLiteral("腹部超声报告")} << 0 << fallback;
    // The empty middle line stays as an empty entry, so index 2 still selects the third line.
    QTest::newRow("blank line keeps its place")
        << QStringLiteral("<ReportTitle title_num=\"2\"/>")
        << std::optional<QByteArray>(GbkCodec::encode(QStringLiteral("一\r\n\r\n三\r\n")))
        << QStringList{QStringLiteral("一"), QString(), QStringLiteral("三")} << 2 << fallback;
}

void tst_ReportTitles::loading()
{
    QFETCH(QString, config);
    QFETCH(std::optional<QByteArray>, file);
    QFETCH(QStringList, entries);
    QFETCH(int, selected);
    QFETCH(QString, current);
    TitleStation station;
    QVERIFY(station.open(config, file));
    // load()'s result is ignored; the checks read the state it leaves behind.
    ReportTitles titles(station.settings, station.listFile());
    (void)titles.load();
    QCOMPARE(titles.entries(), entries);
    QCOMPARE(titles.selectedIndex(), selected);
    QCOMPARE(titles.currentTitle(), current);
}

void tst_ReportTitles::menuChoiceIsStored()
{
    TitleStation station;
    QVERIFY(station.open(QStringLiteral("<ReportTitle title_num=\"0\"/>"),
                         GbkCodec::encode(QStringLiteral("甲超声报告\r\n乙超声报告\r\n"))));
    ReportTitles titles(station.settings, station.listFile());
    (void)titles.load();
    // A menu choice changes the current title and writes title_num to config.xml at once.
    QVERIFY(titles.chooseFromMenu(1).ok());
    QCOMPARE(titles.currentTitle(), QStringLiteral("乙超声报告"));
    QCOMPARE(station.storedText(QStringLiteral("title_num")), QStringLiteral("1"));
    // Only the index is stored; the text stays the stored default.
    QCOMPARE(station.storedText(QStringLiteral("报告标题")), QStringLiteral("<absent>"));
    // A number outside the list changes nothing.
    QCOMPARE(titles.chooseFromMenu(7).error().code, ErrorCode::InvalidArgument);
    QCOMPARE(titles.currentTitle(), QStringLiteral("乙超声报告"));
    QCOMPARE(station.storedText(QStringLiteral("title_num")), QStringLiteral("1"));
}

void tst_ReportTitles::statusBarChoiceIsForThisRunOnly()
{
    TitleStation station;
    QVERIFY(station.open(QStringLiteral("<ReportTitle title_num=\"0\"/>"),
                         GbkCodec::encode(QStringLiteral("甲超声报告\r\n乙超声报告\r\n"))));
    const QByteArray before = station.configBytes();
    ReportTitles titles(station.settings, station.listFile());
    (void)titles.load();
    // A run-only choice changes the current title but leaves config.xml byte for byte unchanged;
    // with two entries, index 2 is rejected by returning false.
    QVERIFY(titles.chooseForRun(1));
    QCOMPARE(titles.currentTitle(), QStringLiteral("乙超声报告"));
    QCOMPARE(station.configBytes(), before);
    QVERIFY(!titles.chooseForRun(2));
    QCOMPARE(titles.currentTitle(), QStringLiteral("乙超声报告"));
}

void tst_ReportTitles::currentAsDefaultStoresIndexAndText()
{
    TitleStation station;
    QVERIFY(station.open(QStringLiteral("<ReportTitle title_num=\"0\"/>"),
                         GbkCodec::encode(QStringLiteral("甲超声报告\r\n乙超声报告\r\n"))));
    ReportTitles titles(station.settings, station.listFile());
    (void)titles.load();
    // Setting the default writes both the index and the title text.
    QVERIFY(titles.setCurrentAsDefault(1).ok());
    QCOMPARE(station.storedText(QStringLiteral("title_num")), QStringLiteral("1"));
    QCOMPARE(station.storedText(QStringLiteral("报告标题")), QStringLiteral("乙超声报告"));
    // The next start shows the stored text.
    ReportTitles again(station.settings, station.listFile());
    (void)again.load();
    // A new ReportTitles over the same settings starts from the stored text and index.
    QCOMPARE(again.currentTitle(), QStringLiteral("乙超声报告"));
    QCOMPARE(again.selectedIndex(), 1);
}

void tst_ReportTitles::editedListKeepsItsEncoding_data()
{
    QTest::addColumn<std::optional<QByteArray>>("file");
    QTest::addColumn<QByteArray>("expected");

    const QString edited = QStringLiteral("新标题\n第二个标题");
    // Without a file, the list is written as GBK with CR LF after every line, the last one
    // included.
    QTest::newRow("no file: new GBK file with CR LF")
        << std::optional<QByteArray>() << GbkCodec::encode(QStringLiteral("新标题\r\n第二个标题\r\n"));
    QTest::newRow("GBK file stays GBK") << std::optional<QByteArray>(GbkCodec::encode(QStringLiteral("旧标题\r\n")))
                                        << GbkCodec::encode(QStringLiteral("新标题\r\n第二个标题\r\n"));
    // A UTF-8 file with LF endings is rewritten as UTF-8 with LF, a line end added after the last
    // line.
    QTest::newRow("UTF-8 file with LF stays so")
        << std::optional<QByteArray>(QStringLiteral("旧标题\n").toUtf8())
        << QStringLiteral("新标题\n第二个标题\n").toUtf8();
}

void tst_ReportTitles::editedListKeepsItsEncoding()
{
    QFETCH(std::optional<QByteArray>, file);
    QFETCH(QByteArray, expected);
    TitleStation station;
    QVERIFY(station.open(QStringLiteral("<ReportTitle title_num=\"1\"/>"), file));
    ReportTitles titles(station.settings, station.listFile());
    (void)titles.load();
    // writeList takes LF-separated text and writes it with the encoding and line ends of the file
    // it replaces.
    QVERIFY(titles.writeList(QStringLiteral("新标题\n第二个标题")).ok());
    QFile written(station.listFile());
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), expected);
    // The lists are loaded again from the new file.
    QCOMPARE(titles.entries(), (QStringList{QStringLiteral("新标题"), QStringLiteral("第二个标题")}));
    // The reloaded list keeps the configured title_num of 1 as the selected index.
    QCOMPARE(titles.selectedIndex(), 1);
}

QTEST_GUILESS_MAIN(tst_ReportTitles)
#include "tst_ReportTitles.moc"
