#pragma once

#include <QDialog>

namespace sd {

// A back end's own settings dialog, opened modally from the video window's "视频设置"
// (see CaptureBackendEntry::settingsDialog). It stores what the user chooses in
// config.xml itself and stops and restarts the preview as it needs to; once it is
// accepted the station takes the capture delay it leaves in effect.
// Threads: GUI thread. Ownership: the caller owns it (the window is its parent).
class CaptureSettingsDialog : public QDialog
{
    Q_OBJECT

public:
    using QDialog::QDialog;

    // The pause before a still is grabbed ("/config/video" "ds_iCapDelay") as the dialog
    // leaves it: the value it was opened with until the user accepts another.
    virtual int captureDelayMs() const = 0;
};

} // namespace sd
