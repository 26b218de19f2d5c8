/*
 * Tests the declared-settings layer over TSystemParams, where each setting is declared once as a
 * field of a SettingGroup and names its section, key, default, range and flags. Typed read, readAt
 * and write go through the declaration, while the raw ReadString/WriteString calls share the same
 * checks on XML element and attribute names. Pattern sections with <name> are filled in per call.
 * A change notifier calls back watchers when a live setting is written. A registry looks
 * declarations up by section and key.
 */
#include "app/SettingDeclarations.h"
#include "app/TSystemParams.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

namespace {

// A group as a feature writes one.
struct ProbeKeys : SettingGroup
{
    // The constructor body runs after every member initializer, so cropWidth already exists here;
    // in the "maintenance" context its default becomes 20 instead of 700.
    ProbeKeys() : SettingGroup("probe", "探头") { cropWidth.defaultFor(QStringLiteral("maintenance"), 20); }

    BoolSetting beep{*this, "/config/Probe", "B_Beep", true, "提示音"};
    IntSetting delay{*this, "/config/Probe", "delay", 800, {0, 5000}, "延时", StartUp | Live};
    // The section has no leading slash, unlike its neighbours; sectionSpellingWithoutSlash checks
    // that it still reaches the Probe element. Secret marks the value for isSecret().
    TextSetting password{*this, "config/Probe", "pwd", "", "密码", Secret};
    // A crop area per template file: one default when a record is saved, another in the
    // maintenance window.
    IntSetting cropTop{*this, "/config/<name>.tab", "top", 20, "上"};
    IntSetting cropWidth{*this, "/config/<name>.tab", "width", 700, "宽"};
};

// Saves params to config.xml in dir and loads that file into again. It returns an empty string on
// success, a fixed marker if saving failed, or the load error's log text, so a QCOMPARE against
// QString() shows the reason when it fails.
QString savedAndReloaded(TSystemParams &params, const QTemporaryDir &dir, TSystemParams &again)
{
    const QString file = dir.filePath(QStringLiteral("config.xml"));
    if (!params.SaveToFile(file))
        return QStringLiteral("<not saved>");
    const Status loaded = again.LoadFromFile(file);
    return loaded ? QString() : loaded.error().logText();
}

} // namespace

class tst_SettingDeclarations : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Names that pugixml would write but no XML reader loads again are refused, on
    // write and on read; the file on disk stays loadable.
    void badNamesAreRefused_data()
    {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("key");
        QTest::newRow("blank and brackets in a template file name") << QStringLiteral("/config/心脏 (成人).tab")
                                                                  << QStringLiteral("left");
        QTest::newRow("leading digit") << QStringLiteral("/config/3D") << QStringLiteral("x");
        QTest::newRow("key with a blank") << QStringLiteral("/config/Capture") << QStringLiteral("cap key");
        QTest::newRow("key with a quote") << QStringLiteral("/config/Capture") << QStringLiteral("a\"b");
        QTest::newRow("ampersand") << QStringLiteral("/config/A&B") << QStringLiteral("x");
    }
    void badNamesAreRefused()
    {
        QFETCH(QString, section);
        QFETCH(QString, key);
        TSystemParams params;
        // The stored Capture attribute is what the reload at the end checks, to show that a
        // refused write did not damage the file.
        QVERIFY(params.LoadFromText(QStringLiteral("<config><Capture capcont=\"40\"/></config>")).ok());

        const Status written = params.WriteString(section, key, QStringLiteral("1"));
        QVERIFY(!written.ok());
        QCOMPARE(written.error().code, ErrorCode::ConfigBadName);
        const Result<QString> read = params.readText(section, key, QStringLiteral("d"));
        QVERIFY(!read.ok());
        QCOMPARE(read.error().code, ErrorCode::ConfigBadName);
        // The string read hides the error and gives back the caller's default "d", while the
        // integer read reports failure rather than returning 5.
        QCOMPARE(params.ReadString(section, key, QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(params.ReadInteger(section, key, 5).ok(), false);

        QTemporaryDir dir;
        TSystemParams again;
        // The refused name never reached the document, so the saved file loads again and still
        // holds capcont="40".
        QCOMPARE(savedAndReloaded(params, dir, again), QString());
        QCOMPARE(again.ReadString(QStringLiteral("/config/Capture"), QStringLiteral("capcont"), {}), QStringLiteral("40"));
    }

    void goodNamesPass_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("chinese") << QStringLiteral("叫号系统");
        QTest::newRow("chinese with dot") << QStringLiteral("心脏.tab");
        QTest::newRow("underscore first") << QStringLiteral("_x");
        QTest::newRow("digits and dash inside") << QStringLiteral("B_joy-2.1");
    }
    void goodNamesPass()
    {
        QFETCH(QString, name);
        // The registry's name check and a real write, save and reload must agree on each of these
        // names.
        QVERIFY(SettingsRegistry::isXmlName(name));
        TSystemParams params;
        QVERIFY(params.LoadFromText(QStringLiteral("<config/>")).ok());
        QVERIFY(params.WriteString(QStringLiteral("/config/") + name, name, QStringLiteral("v")).ok());
        QTemporaryDir dir;
        TSystemParams again;
        QCOMPARE(savedAndReloaded(params, dir, again), QString());
        QCOMPARE(again.ReadString(QStringLiteral("/config/") + name, name, {}), QStringLiteral("v"));
    }

    void typedReadsUseTheDeclaration()
    {
        const ProbeKeys keys;
        TSystemParams params;
        QVERIFY(params.LoadFromText(QStringLiteral("<config><Probe delay=\"250\"/></config>")).ok());
        // No beep attribute is stored, so the declared default true comes back.
        QCOMPARE(params.read(keys.beep), true);
        QCOMPARE(params.read(keys.delay).value(), 250);
        QCOMPARE(params.read(keys.password), QString());

        // Out of range and not a number are errors, never the default in disguise.
        QVERIFY(params.LoadFromText(QStringLiteral("<config><Probe delay=\"9000\"/></config>")).ok());
        QCOMPARE(params.read(keys.delay).error().code, ErrorCode::ConfigOutOfRange);
        QVERIFY(params.LoadFromText(QStringLiteral("<config><Probe delay=\"soon\"/></config>")).ok());
        QCOMPARE(params.read(keys.delay).error().code, ErrorCode::ConfigNotInteger);

        // A refused write leaves the stored text "soon" in place. Only a value inside {0, 5000} is
        // written.
        QCOMPARE(params.write(keys.delay, 6000).error().code, ErrorCode::ConfigOutOfRange);
        QCOMPARE(params.ReadString(QStringLiteral("/config/Probe"), QStringLiteral("delay"), {}), QStringLiteral("soon"));
        QVERIFY(params.write(keys.delay, 100).ok());
        QCOMPARE(params.read(keys.delay).value(), 100);
    }

    // A section without the leading "/" is the same element as with it.
    void sectionSpellingWithoutSlash()
    {
        const ProbeKeys keys;
        TSystemParams params;
        QVERIFY(params.LoadFromText(QStringLiteral("<config><Probe pwd=\"s3\"/></config>")).ok());
        QCOMPARE(params.read(keys.password), QStringLiteral("s3"));
        // addresses compares the section case-sensitively, so "/config/probe" is another element.
        QVERIFY(keys.password.addresses(QStringLiteral("/config/Probe"), QStringLiteral("pwd")));
        QVERIFY(!keys.password.addresses(QStringLiteral("/config/probe"), QStringLiteral("pwd")));
        QVERIFY(keys.password.isSecret());
    }

    void patternSectionsPerName()
    {
        const ProbeKeys keys;
        TSystemParams params;
        QVERIFY(params.LoadFromText(QStringLiteral("<config><心脏.tab top=\"5\"/></config>")).ok());
        // readAt puts the name in place of <name>, giving element 心脏.tab, which is stored as 5.
        // For 肝脏 nothing is stored, so the declared default 20 is returned.
        QCOMPARE(params.readAt(keys.cropTop, QStringLiteral("心脏")).value(), 5);
        QCOMPARE(params.readAt(keys.cropTop, QStringLiteral("肝脏")).value(), 20);
        QCOMPARE(params.readAt(keys.cropWidth, QStringLiteral("肝脏")).value(), 700);
        // The third argument picks the context default set by defaultFor in ProbeKeys, so 20
        // replaces 700.
        QCOMPARE(params.readAt(keys.cropWidth, QStringLiteral("肝脏"), QStringLiteral("maintenance")).value(), 20);

        QVERIFY(params.write(keys.cropTop, 7, QStringLiteral("肝脏")).ok());
        QCOMPARE(params.ReadString(QStringLiteral("/config/肝脏.tab"), QStringLiteral("top"), {}), QStringLiteral("7"));

        // A name that is not part of an XML name, or that would reach another element.
        for (const QString &name : {QStringLiteral("心脏 (成人)"), QStringLiteral("a/b"), QString()}) {
            QCOMPARE(params.readAt(keys.cropTop, name).error().code, ErrorCode::ConfigBadName);
            QCOMPARE(params.write(keys.cropTop, 1, name).error().code, ErrorCode::ConfigBadName);
        }
        // A pattern matches only when the name is one path segment and the suffix is exactly
        // ".tab".
        QVERIFY(keys.cropTop.addresses(QStringLiteral("/config/肾.tab"), QStringLiteral("top")));
        QVERIFY(!keys.cropTop.addresses(QStringLiteral("/config/肾.tabs"), QStringLiteral("top")));
        QVERIFY(!keys.cropTop.addresses(QStringLiteral("/config/a/b.tab"), QStringLiteral("top")));
    }

    // A live setting's owner hears of a write at once, whoever writes it.
    void changeNoticeReachesTheWatcher()
    {
        const ProbeKeys keys;
        TSystemParams params;
        QVERIFY(params.LoadFromText(QStringLiteral("<config/>")).ok());
        QObject owner;
        int applied = 0;
        // The callback is tied to owner. Each notice for delay raises applied by one.
        params.changes().watch(keys.delay, &owner, [&] { ++applied; });
        // A raw integer write with the slash-less spelling counts as a write of the declared delay
        // and notifies the watcher.
        params.WriteInteger(QStringLiteral("config/Probe"), QStringLiteral("delay"), 10);
        QCOMPARE(applied, 1);
        params.write(keys.delay, 20);
        QCOMPARE(applied, 2);
        // Neither a write to another setting nor a write to "/config/probe", which differs in
        // case, notifies the delay watcher.
        params.write(keys.beep, false);
        params.WriteString(QStringLiteral("/config/probe"), QStringLiteral("delay"), QStringLiteral("1"));
        QCOMPARE(applied, 2);
        // A refused write is no change.
        params.write(keys.delay, -1);
        QCOMPARE(applied, 2);
    }

    void registryListsGroupsOnce()
    {
        const ProbeKeys keys;
        SettingsRegistry registry;
        // Adding the same group twice still lists it once.
        registry.add(keys);
        registry.add(keys);
        QCOMPARE(registry.groups().size(), 1);
        QCOMPARE(registry.group(QStringLiteral("probe")), &keys);
        // All five fields count, in declaration order, with beep first.
        QCOMPARE(keys.declarations().size(), 5);
        QCOMPARE(keys.declarations().first(), &keys.beep);
        QCOMPARE(registry.find(QStringLiteral("config/Probe"), QStringLiteral("delay")), &keys.delay);
        // A pattern declaration is found for any concrete name that fits it.
        QCOMPARE(registry.find(QStringLiteral("/config/x.tab"), QStringLiteral("width")), &keys.cropWidth);
        QCOMPARE(registry.find(QStringLiteral("/config/Probe"), QStringLiteral("nothing")), nullptr);
        // delay is the only declaration flagged StartUp.
        QCOMPARE(registry.startUp(), QList<const SettingDeclaration *>{&keys.delay});
    }
};

QTEST_GUILESS_MAIN(tst_SettingDeclarations)
#include "tst_SettingDeclarations.moc"
