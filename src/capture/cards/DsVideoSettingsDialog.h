#pragma once

#include "capture/CaptureSettingsDialog.h"
#include "capture/cards/GstSourceSettings.h"

#include <functional>
#include <memory>

class QButtonGroup;
class QComboBox;
class QLineEdit;

namespace sd {

class TSystemParams;
class VideoControls;

// What "DS视频设置" works with. Not owned; all outlive the dialog.
struct DsVideoSettingsContext
{
    VideoDeviceEnumerator *devices = nullptr;
    TSystemParams *settings = nullptr;
    // Stops the live preview (on show and "停止预览").
    std::function<void()> stopPreview;
    // Restarts the preview with these settings ("启动预览", "确定", and "取消" with the
    // settings the dialog was opened with).
    std::function<void(const GstSourceSettings &)> startPreview;
    // The picture controls of a device node, for "视频质量" (empty path: no device).
    std::function<std::unique_ptr<VideoControls>(const QString &devicePath)> openControls;
};

// "DS视频设置" (card type 3, modal): device, input, size, analog standard, compressor
// and deinterlacing chosen by index from the lists of the device; the capture delay
// and the video panel's aspect; and whether the video comes from the chosen device or
// from a test source ("/config/VideoGrabber" "S_GstSource", shown as "测试信号" on the
// preview). The preview stops while it is open. Changing the device
// refreshes sizes, inputs and standards at once (the standard box is enabled only for a
// device that offers standards). "确定" writes the indexes, the device's name, the
// delay and the aspect to config.xml and restarts the preview with them; "取消" (and
// closing) writes nothing and restarts the preview as it was before. "录像设备" offers the
// video devices present (and the stored name when it is not among them); "确定" writes
// it to "/config/录像" "RecordDevice".
class DsVideoSettingsDialog : public CaptureSettingsDialog
{
    Q_OBJECT

public:
    DsVideoSettingsDialog(DsVideoSettingsContext context, const GstSourceSettings &current, int captureDelayMs,
                          int aspect, QWidget *parent = nullptr);

    const GstSourceSettings &sourceSettings() const { return m_current; }
    int captureDelayMs() const override { return m_captureDelayMs; }
    int aspect() const { return m_aspect; }

    void accept() override;
    void reject() override;

    // `VideoGBVideoDeviceSelected`: refills sizes, inputs and standards of the current
    // device.
    void VideoGBVideoDeviceSelected();

private:
    static void fill(QComboBox *box, const QStringList &items, int index);
    void onDeviceChosen(int index);
    // "视频来源": 0 the chosen device, 1 the test source of the description box.
    void onSourceKindChosen(int kind);
    void openQuality();
    QString devicePath() const;

    DsVideoSettingsContext m_context;
    GstSourceSettings m_original;
    GstSourceSettings m_current;
    QList<VideoDeviceInfo> m_devices;
    int m_captureDelayMs;
    int m_aspect;
    bool m_loading = false;

    QComboBox *m_sourceKind = nullptr;
    QLineEdit *m_testSource = nullptr;
    QComboBox *m_source = nullptr;
    QComboBox *m_recordDevice = nullptr;
    QComboBox *m_input = nullptr;
    QComboBox *m_size = nullptr;
    QComboBox *m_standard = nullptr;
    QComboBox *m_compressor = nullptr;
    QComboBox *m_deinterlacing = nullptr;
    QLineEdit *m_delay = nullptr;
    QButtonGroup *m_aspectGroup = nullptr;
};

} // namespace sd
