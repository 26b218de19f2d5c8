/*
 * Builds and runs the video settings dialog for the GStreamer source. The constructor lays out the
 * boxes, the test-source line, the delay field and the aspect radios. It then stops the preview,
 * reads the device list once into m_devices and fills every box from m_current. Every edit lands
 * in the working copy m_current, while m_original keeps the settings the dialog opened with.
 * m_loading is raised while boxes are refilled, so the currentIndexChanged handlers do not write
 * those index changes back. accept checks the delay, writes everything and restarts the preview
 * with m_current; reject restores m_original and restarts the preview with it.
 */
#include "capture/cards/DsVideoSettingsDialog.h"

#include "app/Messages.h"
#include "app/StationKeys.h"
#include "app/TSystemParams.h"
#include "capture/CaptureKeys.h"
#include "capture/CaptureSettings.h"
#include "capture/VideoControls.h"
#include "capture/VideoQualityDialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace sd {

namespace {

// Sets the accessible name to the caption next to the object name; the parent dialog owns and
// deletes the box.
QComboBox *namedCombo(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto box = new QComboBox(parent);
    box->setObjectName(objectName);
    box->setAccessibleName(caption);
    return box;
}

QPushButton *namedButton(QWidget *parent, const QString &objectName, const QString &caption)
{
    auto button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setAccessibleName(caption);
    // A QPushButton in a dialog is auto-default otherwise, and Enter would press the focused one
    // (for example "启动预览") instead of "确定".
    button->setAutoDefault(false);
    return button;
}

} // namespace

// m_original and m_current start equal; only m_current changes while the dialog is open, so reject
// can restore m_original.
DsVideoSettingsDialog::DsVideoSettingsDialog(DsVideoSettingsContext context, const GstSourceSettings &current,
                                             int captureDelayMs, int aspect, QWidget *parent)
    : CaptureSettingsDialog(parent)
    , m_context(std::move(context))
    , m_original(current)
    , m_current(current)
    , m_captureDelayMs(captureDelayMs)
    , m_aspect(aspect)
{
    setObjectName(QStringLiteral("TDSVideoSetForm"));
    setWindowTitle(QStringLiteral("DS视频设置"));
    auto layout = new QVBoxLayout(this);
    auto form = new QFormLayout;
    layout->addLayout(form);

    m_sourceKind = namedCombo(this, QStringLiteral("CBXSourceKind"), QStringLiteral("视频来源"));
    m_sourceKind->addItems({QStringLiteral("视频采集设备"), QStringLiteral("测试信号")});
    m_testSource = new QLineEdit(this);
    m_testSource->setObjectName(QStringLiteral("EdtGstSource"));
    m_testSource->setAccessibleName(QStringLiteral("测试信号"));
    m_source = namedCombo(this, QStringLiteral("CBXVideoSource"), QStringLiteral("视频设备"));
    m_input = namedCombo(this, QStringLiteral("CBXVideoInput"), QStringLiteral("视频输入"));
    m_size = namedCombo(this, QStringLiteral("CBXVideoSize"), QStringLiteral("视频尺寸"));
    m_standard = namedCombo(this, QStringLiteral("CBXAnalogVideoStandard"), QStringLiteral("视频制式"));
    m_compressor = namedCombo(this, QStringLiteral("Cbx_videoCompress"), QStringLiteral("视频压缩"));
    m_deinterlacing = namedCombo(this, QStringLiteral("cbx_Video_deinterlacing"), QStringLiteral("隔行处理"));
    m_deinterlacing->addItems(GstSourceSettings::deinterlacingCaptions());

    auto compressorRow = new QHBoxLayout;
    compressorRow->addWidget(m_compressor, 1);
    // GStreamer encoders have no settings dialog of their own.
    auto compressorSettings = namedButton(this, QStringLiteral("BtnCompressSet"), QStringLiteral("设置"));
    compressorSettings->setEnabled(false);
    compressorRow->addWidget(compressorSettings);

    form->addRow(QStringLiteral("视频来源"), m_sourceKind);
    form->addRow(QStringLiteral("测试信号"), m_testSource);
    form->addRow(QStringLiteral("视频设备"), m_source);
    form->addRow(QStringLiteral("视频输入"), m_input);
    form->addRow(QStringLiteral("视频尺寸"), m_size);
    form->addRow(QStringLiteral("视频制式"), m_standard);
    form->addRow(QStringLiteral("视频压缩"), compressorRow);
    form->addRow(QStringLiteral("隔行处理"), m_deinterlacing);
    m_recordDevice = namedCombo(this, QStringLiteral("CBXRecordDevice"), QStringLiteral("录像设备"));
    form->addRow(QStringLiteral("录像设备"), m_recordDevice);
    // A stored source description runs instead of the chosen device; the choice is made
    // here, in the open.
    const bool testSource = !m_current.sourceDescription.isEmpty();
    // An empty stored description means the device is the source (kind 0). The demo description
    // still fills the box, so switching to kind 1 has text ready.
    m_testSource->setText(testSource ? m_current.sourceDescription : demoTestSource());
    m_sourceKind->setCurrentIndex(testSource ? 1 : 0);
    m_testSource->setEnabled(testSource);
    // Connected after setCurrentIndex, so the initial kind does not call onSourceKindChosen and
    // leave m_current altered.
    connect(m_sourceKind, &QComboBox::currentIndexChanged, this, &DsVideoSettingsDialog::onSourceKindChosen);
    // Typed text is taken only while the kind is 1. With kind 0 the box keeps the text, but
    // sourceDescription stays empty, which selects the device.
    connect(m_testSource, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_sourceKind->currentIndex() == 1)
            m_current.sourceDescription = text.trimmed();
    });
    // Kept as text; it is parsed and range-checked only in accept.
    m_delay = new QLineEdit(QString::number(m_captureDelayMs), this);
    m_delay->setObjectName(QStringLiteral("EdtCapDelay"));
    m_delay->setAccessibleName(QStringLiteral("采集延时"));
    form->addRow(QStringLiteral("采集延时(毫秒)"), m_delay);

    auto aspectBox = new QGroupBox(QStringLiteral("宽高比"), this);
    aspectBox->setObjectName(QStringLiteral("RG_WdivH"));
    auto aspectLayout = new QHBoxLayout(aspectBox);
    m_aspectGroup = new QButtonGroup(this);
    const QStringList aspects = {QStringLiteral("4:3"), QStringLiteral("16:9"), QStringLiteral("16:10")};
    // Button ids are the list positions 0, 1 and 2, the same values m_aspect holds and checkedId
    // returns.
    for (int index = 0; index < aspects.size(); ++index) {
        auto radio = new QRadioButton(aspects.at(index), aspectBox);
        radio->setObjectName(QStringLiteral("RG_WdivH_%1").arg(index));
        m_aspectGroup->addButton(radio, index);
        aspectLayout->addWidget(radio);
    }
    // An aspect outside 0..2 has no button, so nothing is checked; accept then stores 0, because
    // checkedId gives -1.
    if (QAbstractButton *checked = m_aspectGroup->button(m_aspect))
        checked->setChecked(true);
    layout->addWidget(aspectBox);

    auto actions = new QHBoxLayout;
    auto startPreview = namedButton(this, QStringLiteral("BtnStartPreview"), QStringLiteral("启动预览"));
    auto stopPreview = namedButton(this, QStringLiteral("BtnStopPreview"), QStringLiteral("停止预览"));
    auto properties = namedButton(this, QStringLiteral("BtnVideoProperty"), QStringLiteral("视频属性"));
    auto quality = namedButton(this, QStringLiteral("BtnVideoQuality"), QStringLiteral("视频质量"));
    // The picture controls are the device's properties here.
    connect(properties, &QPushButton::clicked, this, &DsVideoSettingsDialog::openQuality);
    connect(quality, &QPushButton::clicked, this, &DsVideoSettingsDialog::openQuality);
    // Restarts the preview with the unconfirmed working copy; nothing is written to the settings.
    connect(startPreview, &QPushButton::clicked, this, [this] {
        if (m_context.startPreview)
            m_context.startPreview(m_current);
    });
    connect(stopPreview, &QPushButton::clicked, this, [this] {
        if (m_context.stopPreview)
            m_context.stopPreview();
    });
    for (QPushButton *button : {startPreview, stopPreview, properties, quality})
        actions->addWidget(button);
    layout->addLayout(actions);

    auto buttons = new QDialogButtonBox(this);
    auto ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("BtnOK"));
    auto cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("BtnCancel"));
    // Goes through the accept override, which can return without closing when the delay is
    // invalid.
    connect(buttons, &QDialogButtonBox::accepted, this, &DsVideoSettingsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DsVideoSettingsDialog::reject);
    layout->addWidget(buttons);

    // On show: the preview stops, the lists come from the devices.
    if (m_context.stopPreview)
        m_context.stopPreview();
    // Raised while the lists are built; VideoGBVideoDeviceSelected below raises it again for its
    // own refill.
    m_loading = true;
    // Without an enumerator every list is empty. m_devices is read only here, so a device index is
    // both a position in m_devices and an item position in m_source.
    m_devices = m_context.devices ? m_context.devices->devices() : QList<VideoDeviceInfo>{};
    QStringList names;
    // Example: device "Cam" at "/dev/video0" is listed as "Cam (/dev/video0)"; a device with an
    // empty path shows only its name.
    for (const VideoDeviceInfo &device : m_devices)
        names.append(device.path.isEmpty() ? device.name : device.name + QStringLiteral(" (") + device.path + QLatin1Char(')'));
    // The recording device by name; a stored name of a device not present now stays
    // offered (and chosen), so opening and confirming never loses it.
    const QString recordDevice = m_context.settings ? m_context.settings->read(recordingKeys().recordDevice)
                                                    : recordingKeys().recordDevice.fallback();
    // Devices sharing a name are offered once, because findText finds the earlier entry.
    for (const VideoDeviceInfo &device : m_devices) {
        if (m_recordDevice->findText(device.name) < 0)
            m_recordDevice->addItem(device.name);
    }
    // Example: stored "USB Cam" with devices "A" and "B" present gives the list "USB Cam", "A",
    // "B", and index 0 is chosen.
    if (!recordDevice.isEmpty() && m_recordDevice->findText(recordDevice) < 0)
        m_recordDevice->insertItem(0, recordDevice);
    // With an empty stored name findText returns -1, and qMax picks the first entry.
    m_recordDevice->setCurrentIndex(qMax(0, m_recordDevice->findText(recordDevice)));
    // The stored name wins over the stored index, as when the source starts.
    const VideoDeviceChoice choice = VideoDeviceChoice::resolve(m_devices, m_current.deviceIndex, m_current.deviceName,
                                                                m_current.devicePath, m_current.sizeIndex, m_current.inputIndex,
                                                                m_current.standardIndex);
    // When a device matches, its present name and path replace the stored ones, so "确定" writes
    // what is actually attached. With no match the stored values stay.
    if (choice.device >= 0) {
        m_current.deviceIndex = choice.device;
        m_current.deviceName = m_devices.at(choice.device).name;
        m_current.devicePath = m_devices.at(choice.device).path;
    }
    fill(m_source, names, m_current.deviceIndex);
    fill(m_compressor, m_context.devices ? m_context.devices->compressors() : QStringList{}, m_current.compressorIndex);
    // The stored deinterlacing index is clamped into 0..5 before selection; -1 shows the first
    // item.
    m_deinterlacing->setCurrentIndex(qBound(0, m_current.deinterlacing, 5));
    m_loading = false;
    // Fills sizes, inputs and standards for the device just resolved.
    VideoGBVideoDeviceSelected();

    // These handlers are connected after the first fill, so loading never triggers them; later
    // refills are guarded by m_loading.
    connect(m_source, &QComboBox::currentIndexChanged, this, &DsVideoSettingsDialog::onDeviceChosen);
    connect(m_input, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_loading && index >= 0)
            m_current.inputIndex = index;
    });
    connect(m_size, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_loading && index >= 0)
            m_current.sizeIndex = index;
    });
    connect(m_standard, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_loading && index >= 0)
            m_current.standardIndex = index;
    });
    connect(m_compressor, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_loading && index >= 0)
            m_current.compressorIndex = index;
    });
    connect(m_deinterlacing, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_loading && index >= 0)
            m_current.deinterlacing = index;
    });
}

// clear() on a filled box emits currentIndexChanged(-1), which the handlers ignore. addItems on
// the emptied box selects item 0, so an out-of-range index leaves the box on its first item while
// the stored index in m_current is unchanged.
void DsVideoSettingsDialog::fill(QComboBox *box, const QStringList &items, int index)
{
    box->clear();
    box->addItems(items);
    if (box->count() > 0 && index >= 0 && index < box->count())
        box->setCurrentIndex(index);
}

// Empty for a test source or an index outside m_devices; openControls then hands back controls for
// no device.
QString DsVideoSettingsDialog::devicePath() const
{
    if (!m_current.sourceDescription.isEmpty() || m_current.deviceIndex < 0 || m_current.deviceIndex >= m_devices.size())
        return {};
    return m_devices.at(m_current.deviceIndex).path;
}

// Switching to the device clears the description. Switching back takes the box's trimmed text,
// after refilling an empty box with the demo description.
void DsVideoSettingsDialog::onSourceKindChosen(int kind)
{
    const bool testSource = kind == 1;
    m_testSource->setEnabled(testSource);
    if (testSource && m_testSource->text().trimmed().isEmpty())
        m_testSource->setText(demoTestSource());
    m_current.sourceDescription = testSource ? m_testSource->text().trimmed() : QString();
}

// Ignores -1 from clear() and any index outside m_devices. Name and path are taken with the index,
// so the choice survives a reorder of devices.
void DsVideoSettingsDialog::onDeviceChosen(int index)
{
    if (m_loading || index < 0 || index >= m_devices.size())
        return;
    m_current.deviceIndex = index;
    m_current.deviceName = m_devices.at(index).name;
    m_current.devicePath = m_devices.at(index).path;
    VideoGBVideoDeviceSelected();
}

// An index outside m_devices leaves a default VideoDeviceInfo, which empties all three boxes and
// disables the standard box. The stored size, input and standard indexes of the previous device
// are reapplied when they are in range for the new one. Example label: size 640x480 whose format
// is JPEG reads "640x480 (MJPEG)".
void DsVideoSettingsDialog::VideoGBVideoDeviceSelected()
{
    m_loading = true;
    VideoDeviceInfo device;
    if (m_current.deviceIndex >= 0 && m_current.deviceIndex < m_devices.size())
        device = m_devices.at(m_current.deviceIndex);
    QStringList sizes;
    for (int i = 0; i < device.sizes.size(); ++i) {
        const QSize size = device.sizes.at(i);
        QString text = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
        if (device.formatOf(i) == VideoDeviceInfo::jpegFormat())
            text += QStringLiteral(" (MJPEG)");
        sizes.append(text);
    }
    fill(m_size, sizes, m_current.sizeIndex);
    fill(m_input, device.inputs, m_current.inputIndex);
    fill(m_standard, device.standards, m_current.standardIndex);
    m_standard->setEnabled(!device.standards.isEmpty());
    m_loading = false;
}

// openControls may be unset or return null; the no-device controls stand in for both. controls is
// declared before dialog, so it outlives the modal dialog that uses it.
void DsVideoSettingsDialog::openQuality()
{
    std::unique_ptr<VideoControls> controls =
        m_context.openControls ? m_context.openControls(devicePath()) : std::make_unique<NoVideoControls>();
    if (!controls)
        controls = std::make_unique<NoVideoControls>();
    VideoQualityDialog dialog(controls.get(), this);
    dialog.exec();
}

// An unparsable or out-of-range delay only warns; the dialog stays open and nothing changes.
// Without settings nothing is written, but the preview restarts and the dialog closes. A failed
// Save warns and still closes. An empty record-device text leaves the stored name as it was.
void DsVideoSettingsDialog::accept()
{
    bool number = false;
    const int delay = m_delay->text().trimmed().toInt(&number);
    if (!number || !captureKeys().captureDelayMs.inRange(delay)) {
        // Nothing is written while the delay is not a number.
        Messages::warning(QStringLiteral("\"%1\" 不是有效的整数").arg(m_delay->text()), windowTitle(), this);
        return;
    }
    m_captureDelayMs = delay;
    m_aspect = qMax(0, m_aspectGroup->checkedId());
    if (TSystemParams *settings = m_context.settings) {
        m_current.write(*settings);
        settings->write(captureKeys().captureDelayMs, m_captureDelayMs);
        settings->write(stationKeys().videoPanelAspect, m_aspect);
        if (!m_recordDevice->currentText().isEmpty())
            settings->write(recordingKeys().recordDevice, m_recordDevice->currentText());
        const Status saved = settings->Save();
        if (!saved.ok())
            Messages::warning(saved.error().userText() + QStringLiteral(": ") + saved.error().detail, windowTitle(), this);
    }
    if (m_context.startPreview)
        m_context.startPreview(m_current);
    CaptureSettingsDialog::accept();
}

// Restoring m_current makes sourceSettings() return the opening settings after cancel, as well as
// the preview.
void DsVideoSettingsDialog::reject()
{
    m_current = m_original;
    if (m_context.startPreview)
        m_context.startPreview(m_original);
    CaptureSettingsDialog::reject();
}

} // namespace sd
