/*
 * Widget tests for the capture quality dialog and the device settings dialog, driven through child
 * widgets that are looked up by object name. VideoQualityDialog runs over test::FakeVideoControls,
 * whose states map holds each control by property number and whose journal records what the dialog
 * sent to the device. DsVideoSettingsDialog receives a DsVideoSettingsContext that bundles a fake
 * device list, a TSystemParams loaded from a temporary config.xml, and optional callbacks to stop
 * and start the preview and to open a device's controls. Saved settings are checked by loading the
 * file again into a fresh TSystemParams, so only what reached the disk counts. Message requests go
 * to a responder installed in init, which records each request and answers Ok.
 */
#include "app/Messages.h"
#include "app/TSystemParams.h"
#include "capture/VideoQualityDialog.h"
#include "capture/CaptureKeys.h"
#include "capture/cards/DsVideoSettingsDialog.h"
#include "support/FakeVideoControls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QApplication>

using namespace sd;

namespace {

// A fixed device list, as the device monitor and V4L2 would report it.
class FakeDeviceEnumerator final : public VideoDeviceEnumerator
{
public:
    // Returns a copy of list on each call, so a test must fill list before it builds the dialog.
    QList<VideoDeviceInfo> devices() override { return list; }
    QStringList compressors() override { return {QStringLiteral("x264enc"), QStringLiteral("jpegenc")}; }
    QList<VideoDeviceInfo> list;
};

// Three sizes, two inputs and two standards, so the standard box is filled and enabled while this
// card is selected.
VideoDeviceInfo analogCard()
{
    VideoDeviceInfo device;
    device.name = QStringLiteral("Analog Grabber");
    device.path = QStringLiteral("/dev/video0");
    device.sizes = {QSize(720, 576), QSize(640, 480), QSize(352, 288)};
    device.inputs = {QStringLiteral("Composite"), QStringLiteral("S-Video")};
    device.standards = {QStringLiteral("PAL"), QStringLiteral("NTSC")};
    return device;
}

// Two sizes and one input. Its path /dev/video2 is the one the quality button must pass to
// openControls once this card is selected.
VideoDeviceInfo hdmiCard()
{
    VideoDeviceInfo device;
    device.name = QStringLiteral("HDMI Capture");
    device.path = QStringLiteral("/dev/video2");
    device.sizes = {QSize(1920, 1080), QSize(1280, 720)};
    device.inputs = {QStringLiteral("HDMI")};
    return device; // no analog standards
}

// Builds a supported control with step 1. The auto flags default to false, so a call with four
// arguments gives a control that can only be set by hand.
VideoControlState control(int minimum, int maximum, int value, int defaultValue, bool autoSupported = false,
                          bool automatic = false)
{
    VideoControlState state;
    state.supported = true;
    state.autoSupported = autoSupported;
    state.automatic = automatic;
    state.minimum = minimum;
    state.maximum = maximum;
    state.step = 1;
    state.value = value;
    state.defaultValue = defaultValue;
    return state;
}

// Seeds a temporary config.xml with source index 0, size index 0, capture delay 800 and
// Videopanel_W_h 0, then loads it into settings. dir is declared before settings, so the directory
// exists when the constructor body writes the file.
struct ConfigFile
{
    QTemporaryDir dir;
    TSystemParams settings;
    QString path() const { return dir.filePath(QStringLiteral("config.xml")); }
    ConfigFile()
    {
        QFile file(path());
        if (file.open(QIODevice::WriteOnly))
            file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>"
                       "<video ds_VideoSourceIndex=\"0\" ds_VideoSizeIndex=\"0\" ds_iCapDelay=\"800\"/>"
                       "<Display Videopanel_W_h=\"0\"/></config>\n");
        file.close();
        (void)settings.LoadFromFile(path());
    }
    // Raw file contents, or empty if the file cannot be opened. The cancel test and the bad-delay
    // test compare these bytes before and after to prove that nothing was written.
    QByteArray bytes() const
    {
        QFile file(path());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

class tst_VideoSettingsDialogs : public QObject
{
    Q_OBJECT

private:
    // Every request the dialogs raised during the current test function, in order.
    QList<Messages::Request> m_asked;

private Q_SLOTS:
    // Runs before each test function. It clears m_asked so that counts such as the single message
    // in the bad-delay test cover only that function.
    void init()
    {
        m_asked.clear();
        // Answers every request with Messages::Ok and keeps a copy of it for the assertions.
        Messages::setResponder([this](const Messages::Request &request) {
            m_asked.append(request);
            return Messages::Ok;
        });
    }
    // Removes the responder so it cannot capture this object after the test function ends.
    void cleanup() { Messages::setResponder(nullptr); }

    // The property number is also the suffix of the widget names, so row 7 checks TrackBar7,
    // CheckAuto7 and BtnDefault7. The default button's enabled state is checked against barEnabled
    // as well. Property 5 gets no state in the test, so its row shows how an unsupported control
    // appears.
    void qualityRowsShowTheDevice_data()
    {
        QTest::addColumn<int>("property");
        QTest::addColumn<bool>("barEnabled");
        QTest::addColumn<bool>("autoEnabled");
        QTest::addColumn<bool>("autoChecked");
        QTest::addColumn<int>("minimum");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("value");
        QTest::newRow("brightness manual") << 0 << true << false << false << -64 << 64 << 10;
        QTest::newRow("white balance automatic") << 7 << false << true << true << 2800 << 6500 << 4600;
        QTest::newRow("gain with auto off") << 9 << true << true << false << 0 << 100 << 30;
        QTest::newRow("gamma unsupported: disabled at 1 of 0..1") << 5 << false << false << false << 0 << 1 << 1;
    }
    void qualityRowsShowTheDevice()
    {
        QFETCH(int, property);
        test::FakeVideoControls controls;
        // All three states are set in every row; only the widgets of the fetched property are
        // checked.
        controls.states[0] = control(-64, 64, 10, 0);
        controls.states[7] = control(2800, 6500, 4600, 4600, true, true);
        controls.states[9] = control(0, 100, 30, 50, true, false);
        VideoQualityDialog dialog(&controls);
        auto bar = dialog.findChild<QSlider *>(QStringLiteral("TrackBar%1").arg(property));
        auto automatic = dialog.findChild<QCheckBox *>(QStringLiteral("CheckAuto%1").arg(property));
        auto byDefault = dialog.findChild<QPushButton *>(QStringLiteral("BtnDefault%1").arg(property));
        QVERIFY(bar && automatic && byDefault);
        QTEST(bar->isEnabled(), "barEnabled");
        QTEST(byDefault->isEnabled(), "barEnabled");
        QTEST(automatic->isEnabled(), "autoEnabled");
        QTEST(automatic->isChecked(), "autoChecked");
        QTEST(bar->minimum(), "minimum");
        QTEST(bar->maximum(), "maximum");
        QTEST(bar->value(), "value");
        // Showing the rows sends nothing to the device.
        QVERIFY(controls.journal.isEmpty());
    }

    // Each widget change goes to the device at once, without OK. Cancel must restore the values
    // read when the dialog opened, even after several changes.
    void qualityChangesReachTheDeviceAndCancelRestores()
    {
        test::FakeVideoControls controls;
        controls.states[0] = control(-64, 64, 10, 0);
        controls.states[9] = control(0, 100, 30, 50, true, false);
        VideoQualityDialog dialog(&controls);
        auto brightness = dialog.findChild<QSlider *>(QStringLiteral("TrackBar0"));
        // setValue emits valueChanged, which is what makes the dialog write 40 to the device.
        brightness->setValue(40);
        QCOMPARE(controls.states[0].value, 40);
        // "默认": the device's default, read back into the bar.
        dialog.findChild<QPushButton *>(QStringLiteral("BtnDefault0"))->click();
        // 0 is the defaultValue given to control(-64, 64, 10, 0). The bar must show it too, so the
        // dialog reads the value back from the device.
        QCOMPARE(controls.states[0].value, 0);
        QCOMPARE(brightness->value(), 0);
        // The earlier move to 40 must also appear in the journal, written in the fake's own entry
        // format.
        QVERIFY(controls.journal.contains(QStringLiteral("set 0 0 40 1")));
        // "自动" takes the bar and its button away.
        dialog.findChild<QCheckBox *>(QStringLiteral("CheckAuto9"))->setChecked(true);
        QVERIFY(controls.states[9].automatic);
        QVERIFY(!dialog.findChild<QSlider *>(QStringLiteral("TrackBar9"))->isEnabled());
        QVERIFY(!dialog.findChild<QPushButton *>(QStringLiteral("BtnDefault9"))->isEnabled());
        // "取消" puts back what the device had when the dialog opened.
        dialog.findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
        // Brightness was changed twice (to 40, then to 0), yet it returns to the 10 it had at
        // open, and property 9 returns to manual with 30.
        QCOMPARE(controls.states[0].value, 10);
        QCOMPARE(controls.states[9].automatic, false);
        QCOMPARE(controls.states[9].value, 30);
    }

    // The size, input and standard boxes are refilled from whichever device is selected. stops
    // counts stopPreview calls.
    void deviceWithoutStandardsDisablesTheStandardBox()
    {
        ConfigFile config;
        FakeDeviceEnumerator devices;
        devices.list = {analogCard(), hdmiCard()};
        int stops = 0;
        DsVideoSettingsContext context;
        context.devices = &devices;
        context.settings = &config.settings;
        context.stopPreview = [&stops] { ++stops; };
        DsVideoSettingsDialog dialog(context, GstSourceSettings{}, 800, 0);
        // stopPreview must already have been called once by the time the constructor returns.
        QCOMPARE(stops, 1); // the preview stops while the dialog is open
        auto source = dialog.findChild<QComboBox *>(QStringLiteral("CBXVideoSource"));
        auto sizes = dialog.findChild<QComboBox *>(QStringLiteral("CBXVideoSize"));
        auto inputs = dialog.findChild<QComboBox *>(QStringLiteral("CBXVideoInput"));
        auto standards = dialog.findChild<QComboBox *>(QStringLiteral("CBXAnalogVideoStandard"));
        // With analogCard selected: two devices, three sizes, S-Video as the second input, and two
        // standards in an enabled box.
        QCOMPARE(source->count(), 2);
        QCOMPARE(sizes->count(), 3);
        QCOMPARE(inputs->itemText(1), QStringLiteral("S-Video"));
        QVERIFY(standards->isEnabled());
        QCOMPARE(standards->count(), 2);

        // Selecting the second device refills every dependent box from hdmiCard. Sizes appear as
        // "WxH", and an empty standard list disables the box.
        source->setCurrentIndex(1);
        QCOMPARE(sizes->count(), 2);
        QCOMPARE(sizes->itemText(0), QStringLiteral("1920x1080"));
        QCOMPARE(inputs->count(), 1);
        QCOMPARE(standards->count(), 0);
        QVERIFY(!standards->isEnabled());
        // sourceSettings follows the current selection before OK is pressed.
        QCOMPARE(dialog.sourceSettings().deviceName, QStringLiteral("HDMI Capture"));
    }

    // Each control is moved off its seeded value so that every written attribute can be told apart
    // from the file's starting content.
    void okWritesTheChoicesAndRestartsThePreview()
    {
        ConfigFile config;
        FakeDeviceEnumerator devices;
        devices.list = {analogCard(), hdmiCard()};
        QList<GstSourceSettings> started;
        DsVideoSettingsContext context;
        context.devices = &devices;
        context.settings = &config.settings;
        context.startPreview = [&started](const GstSourceSettings &settings) { started.append(settings); };
        DsVideoSettingsDialog dialog(context, GstSourceSettings{}, 800, 0);
        dialog.findChild<QComboBox *>(QStringLiteral("CBXVideoSize"))->setCurrentIndex(2);
        dialog.findChild<QComboBox *>(QStringLiteral("CBXVideoInput"))->setCurrentIndex(1);
        dialog.findChild<QComboBox *>(QStringLiteral("CBXAnalogVideoStandard"))->setCurrentIndex(1);
        dialog.findChild<QComboBox *>(QStringLiteral("Cbx_videoCompress"))->setCurrentIndex(1);
        dialog.findChild<QComboBox *>(QStringLiteral("cbx_Video_deinterlacing"))->setCurrentIndex(5);
        dialog.findChild<QLineEdit *>(QStringLiteral("EdtCapDelay"))->setText(QStringLiteral("300"));
        dialog.findChild<QRadioButton *>(QStringLiteral("RG_WdivH_1"))->setChecked(true);
        dialog.findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
        // Clicking OK with a numeric delay accepts the dialog.
        QCOMPARE(dialog.result(), int(QDialog::Accepted));

        // A fresh TSystemParams reads the file from disk rather than the in-memory
        // config.settings.
        TSystemParams reread;
        QVERIFY(reread.LoadFromFile(config.path()).ok());
        const QString video = QStringLiteral("/config/video");
        // -1 is both the read default and the valueOr fallback, so a missing or unreadable
        // attribute fails the compare.
        QCOMPARE(reread.ReadInteger(video, QStringLiteral("ds_VideoSizeIndex"), -1).valueOr(-1), 2);
        QCOMPARE(reread.ReadInteger(video, QStringLiteral("ds_VideoInputIndex"), -1).valueOr(-1), 1);
        QCOMPARE(reread.ReadInteger(video, QStringLiteral("ds_videoStandardIndex"), -1).valueOr(-1), 1);
        QCOMPARE(reread.ReadInteger(video, QStringLiteral("ds_videocompressIndex"), -1).valueOr(-1), 1);
        QCOMPARE(reread.ReadInteger(video, QStringLiteral("dvsg_video_deinterlacing"), -1).valueOr(-1), 5);
        QCOMPARE(reread.ReadInteger(video, QStringLiteral("ds_iCapDelay"), -1).valueOr(-1), 300);
        // Checking RG_WdivH_1 must replace the seeded 0 under /config/Display with 1.
        QCOMPARE(reread.ReadInteger(QStringLiteral("/config/Display"), QStringLiteral("Videopanel_W_h"), -1).valueOr(-1), 1);
        // The source box was never changed, so the name of device 0 is stored.
        QCOMPARE(reread.ReadString(QStringLiteral("/config/VideoGrabber"), QStringLiteral("VideoSourceName"), QString()),
                 QStringLiteral("Analog Grabber"));
        // OK starts the preview exactly once, and that start carries the chosen size index.
        QCOMPARE(started.size(), 1);
        QCOMPARE(started.first().sizeIndex, 2);
        QCOMPARE(dialog.captureDelayMs(), 300);
    }

    // A row gives the stored record device, the expected items in order, an optional text to
    // select, and the value expected in the file. Default_Video_Device is offered only when
    // nothing is stored. A stored device that is not present is listed first and stays selected.
    void recordDeviceIsOneOfTheDevicesPresent_data()
    {
        QTest::addColumn<QString>("stored"); // empty: none stored
        QTest::addColumn<QStringList>("offered");
        QTest::addColumn<QString>("choose"); // empty: keep what is shown
        QTest::addColumn<QString>("written");
        const QStringList present{QStringLiteral("Analog Grabber"), QStringLiteral("HDMI Capture")};
        QTest::newRow("default, a device chosen")
            << QString() << QStringList{QStringLiteral("Default_Video_Device")} + present << "HDMI Capture" << "HDMI Capture";
        QTest::newRow("a device present stays") << "HDMI Capture" << present << QString() << "HDMI Capture";
        QTest::newRow("a device gone is kept") << "Old Card" << QStringList{QStringLiteral("Old Card")} + present
                                               << QString() << "Old Card";
    }

    void recordDeviceIsOneOfTheDevicesPresent()
    {
        QFETCH(QString, stored);
        QFETCH(QStringList, offered);
        QFETCH(QString, choose);
        QFETCH(QString, written);
        ConfigFile config;
        // An empty stored value leaves the key absent from the configuration.
        if (!stored.isEmpty())
            config.settings.write(recordingKeys().recordDevice, stored);
        FakeDeviceEnumerator devices;
        devices.list = {analogCard(), hdmiCard()};
        DsVideoSettingsContext context;
        context.devices = &devices;
        context.settings = &config.settings;
        DsVideoSettingsDialog dialog(context, GstSourceSettings{}, 800, 0);
        auto *box = dialog.findChild<QComboBox *>(QStringLiteral("CBXRecordDevice"));
        QVERIFY(box);
        QStringList items;
        for (int index = 0; index < box->count(); ++index)
            items.append(box->itemText(index));
        QCOMPARE(items, offered);
        // With nothing stored, the box opens on Default_Video_Device; otherwise it opens on the
        // stored name.
        QCOMPARE(box->currentText(), stored.isEmpty() ? QStringLiteral("Default_Video_Device") : stored);
        if (!choose.isEmpty())
            box->setCurrentText(choose);
        dialog.findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
        TSystemParams reread;
        QVERIFY(reread.LoadFromFile(config.path()).ok());
        // The record device is read back from the reloaded file, not from the dialog.
        QCOMPARE(reread.read(recordingKeys().recordDevice), written);
    }

    // A row gives the stored source description, the kind shown at open (0 for the device, 1 for
    // the test signal), the kind chosen, and the description expected both in S_GstSource and in
    // the started preview. A non-empty stored description opens as kind 1.
    void sourceIsChosenBetweenDeviceAndTestSignal_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("shownKind");
        QTest::addColumn<int>("chosenKind");
        QTest::addColumn<QString>("written");
        const QString bars = QStringLiteral("videotestsrc is-live=true pattern=smpte horizontal-speed=2");
        // A stored test source overrode the chosen device with nothing in the window to
        // undo it.
        QTest::newRow("stored test source, device chosen: cleared") << bars << 1 << 0 << QString();
        QTest::newRow("stored test source kept") << bars << 1 << 1 << bars;
        // With nothing stored, choosing the test signal must fill in exactly the bars description.
        QTest::newRow("device station, test signal chosen") << QString() << 0 << 1 << bars;
        QTest::newRow("device station stays on the device") << QString() << 0 << 0 << QString();
    }
    void sourceIsChosenBetweenDeviceAndTestSignal()
    {
        QFETCH(QString, stored);
        QFETCH(int, shownKind);
        QFETCH(int, chosenKind);
        QFETCH(QString, written);
        ConfigFile config;
        FakeDeviceEnumerator devices;
        devices.list = {hdmiCard()};
        QList<GstSourceSettings> started;
        DsVideoSettingsContext context;
        context.devices = &devices;
        context.settings = &config.settings;
        context.startPreview = [&started](const GstSourceSettings &settings) { started.append(settings); };
        // The stored description reaches the dialog only through current; the seeded file has no
        // S_GstSource.
        GstSourceSettings current;
        current.sourceDescription = stored;
        DsVideoSettingsDialog dialog(context, current, 800, 0);
        auto *kind = dialog.findChild<QComboBox *>(QStringLiteral("CBXSourceKind"));
        QVERIFY(kind);
        QCOMPARE(kind->count(), 2);
        QCOMPARE(kind->itemText(0), QStringLiteral("视频采集设备"));
        QCOMPARE(kind->itemText(1), QStringLiteral("测试信号"));
        QCOMPARE(kind->currentIndex(), shownKind);
        auto *description = dialog.findChild<QLineEdit *>(QStringLiteral("EdtGstSource"));
        QVERIFY(description);
        // The description edit is enabled only while kind 1 is selected, both at open and after a
        // switch.
        QCOMPARE(description->isEnabled(), shownKind == 1);
        kind->setCurrentIndex(chosenKind);
        QCOMPARE(description->isEnabled(), chosenKind == 1);
        dialog.findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
        TSystemParams reread;
        QVERIFY(reread.LoadFromFile(config.path()).ok());
        // The "?" default makes an absent attribute fail even where an empty string is expected,
        // so choosing the device must still write S_GstSource, empty.
        QCOMPARE(reread.ReadString(QStringLiteral("/config/VideoGrabber"), QStringLiteral("S_GstSource"), QStringLiteral("?")), written);
        QCOMPARE(started.size(), 1);
        // The preview restarts with the same description that was saved.
        QCOMPARE(started.first().sourceDescription, written);
    }

    // The preview button applies an unsaved size live. Cancel must restart the preview with the
    // original settings and leave the file byte for byte as it was.
    void cancelAfterASizeChangeLeavesTheConfigUnchanged()
    {
        ConfigFile config;
        const QByteArray before = config.bytes();
        FakeDeviceEnumerator devices;
        devices.list = {analogCard()};
        QList<GstSourceSettings> started;
        DsVideoSettingsContext context;
        context.devices = &devices;
        context.settings = &config.settings;
        context.startPreview = [&started](const GstSourceSettings &settings) { started.append(settings); };
        DsVideoSettingsDialog dialog(context, GstSourceSettings{}, 800, 0);
        dialog.findChild<QComboBox *>(QStringLiteral("CBXVideoSize"))->setCurrentIndex(1);
        dialog.findChild<QPushButton *>(QStringLiteral("BtnStartPreview"))->click();
        // The live start used the unsaved size index 1.
        QCOMPARE(started.last().sizeIndex, 1); // tried live
        dialog.findChild<QPushButton *>(QStringLiteral("BtnCancel"))->click();
        QCOMPARE(config.bytes(), before);
        // Cancel started the preview a second time, again with size index 0.
        QCOMPARE(started.last().sizeIndex, 0); // the preview is back as it was
        QCOMPARE(dialog.sourceSettings().sizeIndex, 0);
    }

    // "8OO" uses the letter O. OK is refused: the file stays byte for byte the same even though
    // the size was changed as well, and exactly one message is raised that quotes the bad text.
    void delayThatIsNotANumberWritesNothing()
    {
        ConfigFile config;
        const QByteArray before = config.bytes();
        FakeDeviceEnumerator devices;
        devices.list = {analogCard()};
        DsVideoSettingsContext context;
        context.devices = &devices;
        context.settings = &config.settings;
        DsVideoSettingsDialog dialog(context, GstSourceSettings{}, 800, 0);
        dialog.findChild<QComboBox *>(QStringLiteral("CBXVideoSize"))->setCurrentIndex(2);
        dialog.findChild<QLineEdit *>(QStringLiteral("EdtCapDelay"))->setText(QStringLiteral("8OO"));
        dialog.findChild<QPushButton *>(QStringLiteral("BtnOK"))->click();
        QCOMPARE(config.bytes(), before);
        QCOMPARE(m_asked.size(), 1);
        QVERIFY(m_asked.first().text.contains(QStringLiteral("8OO")));
    }

    // The stored index points at the first device, but the stored name belongs to the second. The
    // dialog selects by name, so the box opens at index 1.
    void qualityButtonOpensTheControlsOfTheChosenDevice()
    {
        ConfigFile config;
        FakeDeviceEnumerator devices;
        devices.list = {analogCard(), hdmiCard()};
        QStringList opened;
        DsVideoSettingsContext context;
        context.devices = &devices;
        context.settings = &config.settings;
        context.openControls = [&opened](const QString &path) -> std::unique_ptr<VideoControls> {
            opened.append(path);
            return std::make_unique<test::FakeVideoControls>();
        };
        GstSourceSettings stored;
        stored.deviceIndex = 0;
        stored.deviceName = QStringLiteral("HDMI Capture"); // moved to index 1 since
        DsVideoSettingsDialog dialog(context, stored, 800, 0);
        QCOMPARE(dialog.findChild<QComboBox *>(QStringLiteral("CBXVideoSource"))->currentIndex(), 1);
        // Queued before the click, this runs inside the modal loop of the quality dialog. It
        // rejects that dialog so that click() returns; without it the test would wait forever.
        QTimer::singleShot(0, [] {
            if (auto quality = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                quality->reject();
        });
        dialog.findChild<QPushButton *>(QStringLiteral("BtnVideoQuality"))->click();
        // openControls was called once, with the path of the selected device rather than that of
        // device 0.
        QCOMPARE(opened, QStringList{QStringLiteral("/dev/video2")});
    }
};

// QTEST_MAIN creates a QApplication, which the widgets and activeModalWidget need.
QTEST_MAIN(tst_VideoSettingsDialogs)
#include "tst_VideoSettingsDialogs.moc"
