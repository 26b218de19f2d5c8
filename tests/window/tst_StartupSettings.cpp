/*
 * Tests the startup settings and the declaration registry they read from. The registry holds the
 * station's own groups and every feature's, built once by declared() and shared by all tests. The
 * checks cover the exact stored spellings of sections and keys, no declaration twice, names that
 * are valid in XML, defaults for an empty document, stored values being read, and integers that
 * cannot be read being reported with their section and key.
 */
#include "app/StartupSettings.h"
#include "app/Station.h"
#include "app/StationKeys.h"
#include "app/TSystemParams.h"
#include "capture/CaptureKeys.h"
#include "window/FeatureList.h"
#include "window/StationFeature.h"

#include <QSet>
#include <QTest>

using namespace sd;

namespace {

// The station's registry as the assembly fills it: its own groups and every feature's.
SettingsRegistry &declared()
{
    // The station is static, so the registry outlives every test. The immediately called lambda in
    // the static initializer runs declareFeatureSettings only once, however many tests call
    // declared(). (void)filled keeps the otherwise unused flag from drawing a warning.
    static Station station;
    static const bool filled = [] {
        declareFeatureSettings(station.declarations());
        return true;
    }();
    (void)filled;
    return station.declarations();
}

Result<StartupSettings> readStartup(TSystemParams &params)
{
    return StartupSettings::read(params, declared());
}

// Casts the declaration to the subclass of its declared type so that the typed value overload
// runs; a type outside the three gives an empty QVariant.
QVariant startupValue(const StartupSettings &settings, const SettingDeclaration &declaration)
{
    switch (declaration.type()) {
    case SettingDeclaration::Type::Bool:
        return settings.value(static_cast<const BoolSetting &>(declaration));
    case SettingDeclaration::Type::Int:
        return settings.value(static_cast<const IntSetting &>(declaration));
    case SettingDeclaration::Type::Text:
        return settings.value(static_cast<const TextSetting &>(declaration));
    }
    return {};
}

} // namespace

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
        // Section and key are read as UTF-8 because some spellings are not Latin; the member name
        // serves as the row tag.
        auto row = [](const char *member, const char *section, const char *key, QVariant value) {
            QTest::newRow(member) << QString::fromLatin1(member) << QString::fromUtf8(section) << QString::fromUtf8(key)
                                  << value;
        };
        // Each spelling is kept exactly: /config/WorkRoom and /config/Workroom are different
        // sections, and config/FireTran has no leading slash.
        row("workRoomName", "/config/WorkRoom", "WorkRoomName", QStringLiteral("超声一室"));
        row("workRoomClass", "/config/Workroom", "WorkRoomClass", QStringLiteral("超声一科"));
        row("mainSplitter", "/config/mainform", "mainsplter", 999);
        row("videoWindowWidth", "/config/MainForm", "VideoWindow_width", 640);
        row("showDirectPrintButton", "/config/MainFrom", "B_ShowDirectPrintButton", false);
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
        // Looks up the declaration by its literal section and key; it must keep both, carry the
        // expected default and be read at startup.
        const SettingDeclaration *it = declared().find(section, key);
        QVERIFY2(it, qPrintable(member));
        QCOMPARE(it->section(), section);
        QCOMPARE(it->key(), key);
        QCOMPARE(it->defaultValue(), defaultValue);
        QVERIFY(it->isStartUp());
        // Outside the pass a value is the default.
        QCOMPARE(startupValue(StartupSettings(), *it), defaultValue);
    }

    // One declaration per stored setting: two would give one key two defaults. A
    // section spelled with and without the leading "/" is the same element; sections
    // that differ in case are not.
    void noSettingListedTwice()
    {
        QSet<QString> seen;
        int count = 0;
        for (const SettingGroup *group : declared().groups()) {
            for (const SettingDeclaration *declaration : group->declarations()) {
                // Dropping a leading slash makes /config/X and config/X give the same id, while
                // case is kept, so WorkRoom and Workroom stay apart. An example id is
                // config/WorkRoom|WorkRoomName.
                QString section = declaration->section();
                if (section.startsWith(QLatin1Char('/')))
                    section.remove(0, 1);
                const QString id = section + QLatin1Char('|') + declaration->key();
                QVERIFY2(!seen.contains(id), qPrintable(id + QStringLiteral(" in ") + group->id()));
                seen.insert(id);
                ++count;
            }
        }
        // Proves the loops ran, so an empty registry cannot pass.
        QVERIFY(count > 0);
    }

    // Every declared section part and key can be written into config.xml and read back.
    void everyDeclarationIsAnXmlName()
    {
        for (const SettingGroup *group : declared().groups()) {
            for (const SettingDeclaration *declaration : group->declarations()) {
                QVERIFY2(SettingsRegistry::isXmlName(declaration->key()), qPrintable(declaration->displayName()));
                // The section path is split on '/' and empty parts are dropped, so the leading
                // slash adds no empty name to check.
                const QStringList parts =
                    declaration->sectionFor(QStringLiteral("name")).split(QLatin1Char('/'), Qt::SkipEmptyParts);
                for (const QString &part : parts)
                    QVERIFY2(SettingsRegistry::isXmlName(part), qPrintable(declaration->displayName()));
            }
        }
    }

    void emptyDocumentGivesDefaults()
    {
        TSystemParams params;
        // A bare <config/> holds no stored value, so every startup declaration must come back
        // present with its default.
        QVERIFY(params.LoadFromText(QStringLiteral("<config/>")).ok());
        Result<StartupSettings> read = readStartup(params);
        QVERIFY(read.ok());
        const QList<const SettingDeclaration *> startUp = declared().startUp();
        // Proves the loop ran, so an empty startup list cannot pass.
        QVERIFY(!startUp.isEmpty());
        for (const SettingDeclaration *declaration : startUp) {
            QVERIFY(read.value().contains(*declaration));
            QCOMPARE(startupValue(read.value(), *declaration), declaration->defaultValue());
        }
    }

    void storedValuesAreRead()
    {
        TSystemParams params;
        // The document mixes spellings: True and true are both read as booleans, and $4 is read as
        // the integer 4 for the card type.
        QVERIFY(params.LoadFromText(QStringLiteral(
                    "<config><WorkRoom WorkRoomName=\"超声二室\"/><Workroom WorkRoomClass=\"心超科\"/>"
                    "<FireTran B_ClosrFireTran=\"True\"/><mainform mainsplter=\"800\"/>"
                    "<Display Videopanel_W_h=\"1\" ScreenDisplayTag_Auto=\"true\"/>"
                    "<VideoCard type=\"$4\"/></config>"))
                    .ok());
        Result<StartupSettings> read = readStartup(params);
        QVERIFY(read.ok());
        const StationKeys &station = stationKeys();
        QCOMPARE(read.value().value(station.workRoomName), QStringLiteral("超声二室"));
        QCOMPARE(read.value().value(station.workRoomClass), QStringLiteral("心超科"));
        QCOMPARE(read.value().value(fileTransferKeys().closeFileTransfer), true);
        QCOMPARE(read.value().value(station.mainSplitter), 800);
        QCOMPARE(read.value().value(station.videoPanelAspect), 1);
        QCOMPARE(read.value().value(station.screenTagAuto), true);
        QCOMPARE(read.value().value(captureKeys().cardType), 4);
    }

    void integerThatIsNotANumberNamesSectionAndKey_data()
    {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        // Text with digits, an empty value and a word all fail, and the lower-case section row
        // checks that the error names the exact spelling that was read.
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
        Result<StartupSettings> read = readStartup(params);
        QVERIFY(!read.ok());
        QCOMPARE(read.error().code, ErrorCode::ConfigNotInteger);
        // The detail must name both the section and the key, so a user can find the bad value in
        // config.xml.
        QVERIFY2(read.error().detail.contains(section), qPrintable(read.error().detail));
        QVERIFY2(read.error().detail.contains(key), qPrintable(read.error().detail));
    }
};

QTEST_MAIN(tst_StartupSettings)
#include "tst_StartupSettings.moc"
