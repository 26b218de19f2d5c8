/*
 * Checks the StartupSettings table, the list of entries that ties each member of the record to its
 * stored section, key and default. Rows pin section and key spellings exactly as stored, including
 * ones that differ from their neighbours only in case or in a letter. The tests also check that no
 * section and key pair repeats. read() fills the record from a TSystemParams document, using
 * defaults for absent values. When a stored integer is not a number, the error names both its
 * section and its key.
 */
#include "app/StartupSettings.h"
#include "app/TSystemParams.h"

#include <QTest>

using namespace sd;

class tst_StartupSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Stored spellings that differ from their neighbours must stay as stations have them.
    void sectionSpellings_data()
    {
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("defaultValue");
        // The member name also serves as the row's tag in test output.
        auto row = [](const char *member, const char *section, const char *key, QVariant value) {
            QTest::newRow(member) << QString::fromLatin1(member) << QString::fromUtf8(section) << QString::fromUtf8(key)
                                  << value;
        };
        row("workRoomName", "/config/WorkRoom", "WorkRoomName", QStringLiteral("超声一室"));
        // "Workroom" and "WorkRoom" differ only in case, and the mainform, MainForm and MainFrom
        // rows below differ the same way or by a letter. Each must match as stored, because
        // section lookup is case-sensitive.
        row("workRoomClass", "/config/Workroom", "WorkRoomClass", QStringLiteral("超声一科"));
        row("mainSplitter", "/config/mainform", "mainsplter", 999);
        row("videoWindowWidth", "/config/MainForm", "VideoWindow_width", 640);
        row("showDirectPrintButton", "/config/MainFrom", "B_ShowDirectPrintButton", false);
        // The one section here without a leading slash.
        row("closeFileTransfer", "config/FireTran", "B_ClosrFireTran", false);
        row("reportFontSize", "/config/招告编辑器", "ReportFontSize", 12);
        row("reportRichWidth", "/config/报告编辑器", "RichWidth", 620);
        row("screenSelfHeight", "/config/Display", "screenselftHeight", 900);
        row("footSwitchOpen", "/config/FootSwich", "footswitchoff", false);
        row("showBackgroundCapture", "/config/RightTab", "B_useTitleOpenHouTaiCap", true);
        row("roomScreenMask", "/config/RoomScreen", "s_RoomScreenMask", QStringLiteral("#WAITOR::NAME={name}&WINID={num}"));
        row("numberDateFormat", "/config/超声号", "日期格式", QStringLiteral("yyyy-mm-dd"));
        row("ftpRootDir", "/config/FileTrans", "RftpInfo_rootDir", QStringLiteral("/"));
        row("useFtp", "/config/FileTran", "B_userFtp", false);
        row("callAutoCreate", "/config/叫号系统", "自动新建", false);
        row("joyButton4", "/config/Joy", "I_joyBt4", 3);
    }

    void sectionSpellings()
    {
        QFETCH(QString, member);
        QFETCH(QString, section);
        QFETCH(QString, key);
        QFETCH(QVariant, defaultValue);
        const QList<StartupSettings::Entry> entries = StartupSettings::entries();
        // Finds the entry by member name; the member string must match exactly.
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [&](const StartupSettings::Entry &entry) { return member == QLatin1String(entry.member); });
        QVERIFY(it != entries.end());
        QCOMPARE(it->section, section);
        QCOMPARE(it->key, key);
        QCOMPARE(it->defaultValue, defaultValue);
        // The record's member starts at the default.
        QCOMPARE(StartupSettings().value(it->member), defaultValue);
    }

    void noSettingListedTwice()
    {
        QSet<QString> seen;
        for (const StartupSettings::Entry &entry : StartupSettings::entries()) {
            // The id uses the raw strings, so "config/X" and "/config/X" count as different ids
            // here.
            const QString id = entry.section + QLatin1Char('|') + entry.key;
            QVERIFY2(!seen.contains(id), qPrintable(id));
            seen.insert(id);
        }
    }

    void emptyDocumentGivesDefaults()
    {
        TSystemParams params;
        QVERIFY(params.LoadFromText(QStringLiteral("<config/>")).ok());
        Result<StartupSettings> read = StartupSettings::read(params);
        QVERIFY(read.ok());
        for (const StartupSettings::Entry &entry : StartupSettings::entries())
            QCOMPARE(read.value().value(entry.member), entry.defaultValue);
    }

    void storedValuesAreRead()
    {
        TSystemParams params;
        // The stored text "True" reads as true, "$4" as 4 and Videopanel_W_h="1" as
        // videoPanelAspect 1.
        QVERIFY(params.LoadFromText(QStringLiteral(
                    "<config><WorkRoom WorkRoomName=\"超声二室\"/><Workroom WorkRoomClass=\"心超科\"/>"
                    "<FireTran B_ClosrFireTran=\"True\"/><mainform mainsplter=\"800\"/>"
                    "<Display Videopanel_W_h=\"1\" ScreenDisplayTag_Auto=\"true\"/>"
                    "<VideoCard type=\"$4\"/></config>"))
                    .ok());
        Result<StartupSettings> read = StartupSettings::read(params);
        QVERIFY(read.ok());
        QCOMPARE(read.value().workRoomName, QStringLiteral("超声二室"));
        QCOMPARE(read.value().workRoomClass, QStringLiteral("心超科"));
        QCOMPARE(read.value().closeFileTransfer, true);
        QCOMPARE(read.value().mainSplitter, 800);
        QCOMPARE(read.value().videoPanelAspect, 1);
        QCOMPARE(read.value().screenTagAuto, true);
        QCOMPARE(read.value().videoCardType, 4);
    }

    void integerThatIsNotANumberNamesSectionAndKey_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // Trailing letters, an empty value and text under a lower-case section must all fail as
        // ConfigNotInteger rather than fall back to a default.
        QTest::newRow("port text") << QStringLiteral("<config><叫号系统 port=\"81x\"/></config>")
                                   << QStringLiteral("/config/叫号系统") << QStringLiteral("port");
        QTest::newRow("empty width") << QStringLiteral("<config><MainForm VideoWindow_width=\"\"/></config>")
                                     << QStringLiteral("/config/MainForm") << QStringLiteral("VideoWindow_width");
        QTest::newRow("lower-case section") << QStringLiteral("<config><mainform mainsplter=\"wide\"/></config>")
                                            << QStringLiteral("/config/mainform") << QStringLiteral("mainsplter");
    }

    void integerThatIsNotANumberNamesSectionAndKey()
    {
        QFETCH(QString, xml);
        QFETCH(QString, section);
        QFETCH(QString, key);
        TSystemParams params;
        QVERIFY(params.LoadFromText(xml).ok());
        Result<StartupSettings> read = StartupSettings::read(params);
        QVERIFY(!read.ok());
        QCOMPARE(read.error().code, ErrorCode::ConfigNotInteger);
        // The detail must name both the section and the key, so the bad entry can be found in the
        // file.
        QVERIFY2(read.error().detail.contains(section), qPrintable(read.error().detail));
        QVERIFY2(read.error().detail.contains(key), qPrintable(read.error().detail));
    }
};

QTEST_GUILESS_MAIN(tst_StartupSettings)
#include "tst_StartupSettings.moc"
