/*
 * Tests how the capture back-end registry turns a card type into a back end. Each test builds its
 * own registry from small entries whose back ends carry only a name, and passes the result of
 * createCaptureBackend through outcome so a data row can give the expected back end as plain text.
 * Further tests check three things: that add refuses entries that clash or lack what they need and
 * leaves no trace when it does, that a settings dialog comes only from the entry that made the
 * running back end, and what registerCaptureCards offers with and without GStreamer support built
 * in.
 */
#include "app/SettingDeclarations.h"
#include "app/Station.h"
#include "capture/CaptureBackendFactory.h"
#include "capture/CaptureBackendRegistry.h"
#include "capture/DemoCaptureSource.h"
#include "capture/cards/CaptureCards.h"

#ifdef SONODESK_HAVE_GST
#include "capture/cards/GstCaptureSource.h"
#include "capture/cards/GstSourceSettingGroup.h"
#endif

#include <QTest>
#include <QTimer>

using namespace sd;

namespace {

// A back end of the registry's own, known by its name; it never runs.
class NamedSource final : public CaptureBackend
{
    Q_OBJECT

public:
    // The name given here is what outcome reports and what the named entry's dialog factory
    // checks, so two instances with the same name can't be told apart.
    explicit NamedSource(QString name)
        : m_name(std::move(name))
    {
    }
    QString name() const override { return m_name; }
    // Always fails, carrying the name. These back ends are only made and compared by the tests
    // here, never started.
    Status initialise() override { return makeError(ErrorCode::CaptureNotReady, m_name); }
    bool isRunning() const override { return false; }
    CaptureFrame latestFrame() const override { return {}; }
    void grab(int, GrabDone done) override
    {
        // The failure goes through a zero-delay timer owned by this object, so done runs from the
        // event loop after grab has returned. It doesn't run at all if the source is destroyed
        // first.
        QTimer::singleShot(0, this, [done] { done(makeError(ErrorCode::CaptureNotReady, QString())); });
    }
    void setFrozen(bool) override {}
    bool isFrozen() const override { return false; }
    void stop() override {}

private:
    QString m_name;
};

// A setting group with a caller-chosen id. Both instances declare the same path and key and differ
// only in the id, which is what the declarations are looked up by.
struct TestSettings : SettingGroup
{
    explicit TestSettings(const char *id) : SettingGroup(id, "测试") {}
    IntSetting value{*this, "/config/Test", "I_Value", 0};
};

// A dialog that says which entry made it.
class NamedDialog final : public CaptureSettingsDialog
{
    Q_OBJECT

public:
    // The maker's name becomes the objectName so a test can see which entry built the dialog. The
    // delay is handed back unchanged by captureDelayMs.
    NamedDialog(const QString &maker, int delayMs)
        : m_delayMs(delayMs)
    {
        setObjectName(maker);
    }
    int captureDelayMs() const override { return m_delayMs; }

private:
    int m_delayMs;
};

// Builds an entry whose back ends report the entry's own name. With settings left null, no setting
// group goes with the entry. The Station passed to create is ignored.
CaptureBackendEntry entry(const QString &name, QList<CardType> types, const SettingGroup *settings = nullptr)
{
    CaptureBackendEntry result;
    result.name = name;
    result.cardTypes = std::move(types);
    result.settings = settings;
    // name is captured by value because the parameter is a reference that no longer exists once
    // entry returns and create is called later.
    result.create = [name](Station &) -> std::unique_ptr<CaptureBackend> { return std::make_unique<NamedSource>(name); };
    return result;
}

// "<entry name>" for a made back end, "CaptureNotReady" for a refusal.
QString outcome(const Result<std::unique_ptr<CaptureBackend>> &made)
{
    // Every CaptureNotReady refusal collapses to one fixed word. Any other error gives its
    // logText, so an unexpected failure shows in full in the failed comparison.
    if (!made.ok())
        return made.error().code == ErrorCode::CaptureNotReady ? QStringLiteral("CaptureNotReady") : made.error().logText();
    // Checked before name(), so a demonstration back end reads "demo" whatever its own name()
    // returns.
    if (qobject_cast<DemoCaptureSource *>(made.value().get()))
        return QStringLiteral("demo");
    return made.value()->name();
}

} // namespace

class tst_CaptureBackendRegistry : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cardTypeChoosesTheBackend_data();
    void cardTypeChoosesTheBackend();
    void oneBackendPerCardType_data();
    void oneBackendPerCardType();
    void settingsDialogComesFromTheBackendsOwnEntry();
    void buildRegistersItsCards();
};

void tst_CaptureBackendRegistry::cardTypeChoosesTheBackend_data()
{
    QTest::addColumn<bool>("demo");
    QTest::addColumn<int>("cardType");
    QTest::addColumn<QString>("expected");
    // The registry below: "board" serves VT-220 and VT-133, "hd" the HD card.
    QTest::newRow("registered card type") << false << int(CardType::VT220) << QStringLiteral("board");
    QTest::newRow("second card type of an entry") << false << int(CardType::VT133) << QStringLiteral("board");
    QTest::newRow("another entry") << false << int(CardType::HdDgc133) << QStringLiteral("hd");
    QTest::newRow("unregistered card type") << false << int(CardType::OkSeries) << QStringLiteral("CaptureNotReady");
    // An int that matches none of the listed card types, once cast to CardType, must be refused,
    // not matched to some entry.
    QTest::newRow("card type out of the list") << false << 9 << QStringLiteral("CaptureNotReady");
    // With demo set, the card type is not consulted: even a registered one gives the demonstration
    // source.
    QTest::newRow("demonstration wins over a registered type") << true << int(CardType::VT220) << QStringLiteral("demo");
    QTest::newRow("demonstration with an unregistered type") << true << int(CardType::OkSeries) << QStringLiteral("demo");
}

void tst_CaptureBackendRegistry::cardTypeChoosesTheBackend()
{
    QFETCH(bool, demo);
    QFETCH(int, cardType);
    // Needed only because createCaptureBackend takes a Station; the entries made by entry() ignore
    // it.
    Station station;
    CaptureBackendRegistry registry;
    QVERIFY(registry.add(entry(QStringLiteral("board"), {CardType::VT220, CardType::VT133})));
    QVERIFY(registry.add(entry(QStringLiteral("hd"), {CardType::HdDgc133})));
    CaptureSettings settings;
    settings.demo = demo;
    // The data column holds int, so the enum is restored by a cast here; this is also how the
    // out-of-list value 9 reaches the registry.
    settings.cardType = static_cast<CardType>(cardType);
    QTEST(outcome(createCaptureBackend(registry, settings, station)), "expected");
}

void tst_CaptureBackendRegistry::oneBackendPerCardType_data()
{
    // Card types travel as ints for the same reason as in the first test and are cast back below.
    QTest::addColumn<QList<int>>("secondTypes");
    QTest::addColumn<bool>("withCreate");
    QTest::addColumn<bool>("added");
    QTest::newRow("other card type") << QList<int>{int(CardType::Sdk3000)} << true << true;
    QTest::newRow("same card type") << QList<int>{int(CardType::VT220)} << true << false;
    QTest::newRow("one of its card types taken") << QList<int>{int(CardType::Sdk3000), int(CardType::VT220)} << true << false;
    QTest::newRow("no card type") << QList<int>{} << true << false;
    QTest::newRow("nothing to make it with") << QList<int>{int(CardType::Sdk3000)} << false << false;
}

void tst_CaptureBackendRegistry::oneBackendPerCardType()
{
    QFETCH(QList<int>, secondTypes);
    QFETCH(bool, withCreate);
    QFETCH(bool, added);
    // Static, so one pair of groups serves every row, while each row gets a fresh SettingsRegistry
    // and registry, so only this row's add calls appear in the declarations.
    static TestSettings firstSettings("first");
    static TestSettings secondSettings("second");
    SettingsRegistry declarations;
    // Given the declarations, the registry declares an entry's setting group there when it accepts
    // the entry; the checks below rely on that.
    CaptureBackendRegistry registry(&declarations);
    QVERIFY(registry.add(entry(QStringLiteral("first"), {CardType::VT220}, &firstSettings)));
    QList<CardType> types;
    for (int type : secondTypes)
        types.append(static_cast<CardType>(type));
    CaptureBackendEntry second = entry(QStringLiteral("second"), types, &secondSettings);
    // An entry that can't make anything must be refused even though its card type is free.
    if (!withCreate)
        second.create = nullptr;
    QCOMPARE(registry.add(std::move(second)), added);

    // A refused entry leaves no trace: the first keeps its card type, and only the
    // settings of added back ends are declared.
    QCOMPARE(int(registry.entries().size()), added ? 2 : 1);
    // Dereferenced without a check: "first" always holds VT-220, and a refused "second" claiming
    // VT-220 must not take it over.
    QCOMPARE(registry.find(CardType::VT220)->name, QStringLiteral("first"));
    const CaptureBackendEntry *sdk = registry.find(CardType::Sdk3000);
    // find gives null for a type nobody serves; a null result is mapped to an empty name so both
    // outcomes compare as strings.
    QCOMPARE(sdk ? sdk->name : QString(), added ? QStringLiteral("second") : QString());
    const SettingGroup *first = &firstSettings;
    const SettingGroup *secondGroup = added ? &secondSettings : nullptr;
    // Looked up by the id given to TestSettings. A refused entry must not have declared its group.
    QCOMPARE(declarations.group(QStringLiteral("first")), first);
    QCOMPARE(declarations.group(QStringLiteral("second")), secondGroup);
}

void tst_CaptureBackendRegistry::settingsDialogComesFromTheBackendsOwnEntry()
{
    CaptureBackendRegistry registry;
    // "plain" has no dialog; "named" offers one for its own sources only.
    QVERIFY(registry.add(entry(QStringLiteral("plain"), {CardType::VT220})));
    CaptureBackendEntry named = entry(QStringLiteral("named"), {CardType::Sdk3000});
    // The factory receives the whole request and returns null for any back end it didn't make. The
    // cast rejects the demonstration source, and the name check rejects "plain".
    named.settingsDialog = [](const CaptureSettingsDialogRequest &request) -> std::unique_ptr<CaptureSettingsDialog> {
        auto *source = qobject_cast<NamedSource *>(request.backend);
        if (!source || source->name() != QLatin1String("named"))
            return nullptr;
        return std::make_unique<NamedDialog>(QStringLiteral("named"), request.captureDelayMs);
    };
    QVERIFY(registry.add(std::move(named)));

    CaptureSettingsDialogRequest request;
    request.captureDelayMs = 1200;
    // With backend left at its default, no entry is asked and no dialog comes back.
    QVERIFY(!registry.createSettingsDialog(request)); // no back end running

    NamedSource own(QStringLiteral("named"));
    request.backend = &own;
    std::unique_ptr<CaptureSettingsDialog> dialog = registry.createSettingsDialog(request);
    QVERIFY(dialog);
    QCOMPARE(dialog->objectName(), QStringLiteral("named"));
    // The request's delay reaches the dialog unchanged through the factory.
    QCOMPARE(dialog->captureDelayMs(), 1200);

    // The demonstration picture, or another entry's source, has no dialog here (the
    // window then asks the back end itself).
    DemoCaptureSource demo;
    request.backend = &demo;
    QVERIFY(!registry.createSettingsDialog(request));
    NamedSource plain(QStringLiteral("plain"));
    request.backend = &plain;
    // "plain" has no dialog factory, and "named" refuses a source with another name, so nothing
    // answers.
    QVERIFY(!registry.createSettingsDialog(request));
}

void tst_CaptureBackendRegistry::buildRegistersItsCards()
{
    Station station;
    // The GStreamer source description is stored before the cards are registered, so the back end
    // made below can read it from the station.
    QVERIFY(station.settings().LoadFromText(QStringLiteral(
                "<config><VideoGrabber S_GstSource=\"videotestsrc is-live=true\"/></config>")).ok());
    // Declarations go into the station's own registry, which the checks at the end inspect.
    CaptureBackendRegistry registry(&station.declarations());
    registerCaptureCards(registry);

    QList<CardType> offered;
    // Each menu card type must either make a back end or be refused with CaptureNotReady; any
    // other error fails here.
    for (const CardMenuItem &item : CardTypes::menuItems()) {
        CaptureSettings settings;
        settings.cardType = item.type;
        const Result<std::unique_ptr<CaptureBackend>> made = createCaptureBackend(registry, settings, station);
        if (made.ok())
            offered.append(item.type);
        else
            QCOMPARE(made.error().code, ErrorCode::CaptureNotReady);
    }
#ifdef SONODESK_HAVE_GST
    // Card type 3 is GStreamer, reading its settings from the station's store; its keys
    // are declared in their stored spelling.
    QCOMPARE(offered, QList<CardType>{CardType::DirectShow});
    // demo is left at its default, so the card type alone picks the GStreamer back end.
    CaptureSettings settings;
    settings.cardType = CardType::DirectShow;
    Result<std::unique_ptr<CaptureBackend>> made = createCaptureBackend(registry, settings, station);
    QVERIFY(made.ok());
    auto *gst = qobject_cast<GstCaptureSource *>(made.value().get());
    QVERIFY(gst);
    QCOMPARE(gst->settings().sourceDescription, QStringLiteral("videotestsrc is-live=true"));
    const SettingGroup *gstSettings = &GstSourceSettingGroup::instance();
    QCOMPARE(station.declarations().group(QStringLiteral("gstSource")), gstSettings);
    // Comparing the group by address proves the key was declared by GstSourceSettingGroup itself,
    // not by some other group with the same key.
    const SettingDeclaration *device = station.declarations().find(QStringLiteral("/config/video"), QStringLiteral("ds_VideoSourceIndex"));
    QVERIFY(device);
    QCOMPARE(&device->group(), gstSettings);
#else
    // Without GStreamer no card makes a back end and no group is declared at all.
    QVERIFY(offered.isEmpty());
    QVERIFY(station.declarations().groups().isEmpty());
#endif
}

QTEST_MAIN(tst_CaptureBackendRegistry)
#include "tst_CaptureBackendRegistry.moc"
