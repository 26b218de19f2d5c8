#pragma once

#include "capture/VideoControls.h"

#include <QDialog>
#include <QHash>

class QCheckBox;
class QPushButton;
class QSlider;

namespace sd {

// "视频质量设置": one row per picture control (track bar, "自动", "默认"), keyed by the
// property number of VideoControls. On show every row is read from the device; moving
// a bar or ticking "自动" is sent to the device at once; "默认" sets the device's
// default and reads the value back; "返回" keeps what is set; "取消" puts back the
// values read on show. A control the device lacks shows a disabled bar at 1 of 0..1.
// Object names: "TrackBar<n>", "CheckAuto<n>", "BtnDefault<n>" (n the property number).
class VideoQualityDialog : public QDialog
{
    Q_OBJECT

public:
    // controls: not owned; must outlive the dialog.
    explicit VideoQualityDialog(VideoControls *controls, QWidget *parent = nullptr);

    // Reads every row from the device again (done on construction).
    void load();

    void reject() override;

private:
    struct RowWidgets
    {
        QSlider *bar = nullptr;
        QCheckBox *automatic = nullptr;
        QPushButton *byDefault = nullptr;
    };

    void showState(const RowWidgets &row, const VideoControlState &state);
    void send(int property, bool resetToDefault);

    VideoControls *m_controls;
    QHash<int, RowWidgets> m_rows;
    QHash<int, VideoControlState> m_original;
    bool m_loading = false;
};

} // namespace sd
