#pragma once

#include "capture/CaptureBackend.h"
#include "capture/CaptureSettingsDialog.h"
#include "capture/CardType.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace sd {

class SettingGroup;
class SettingsRegistry;
class SoundPlayer;
class Station;
class VideoPlayer;

// What a back end's settings dialog is opened with.
struct CaptureSettingsDialogRequest
{
    Station *station = nullptr;
    // The station's back end as it runs now (created by any entry, or a demonstration or
    // test source); an entry offers its dialog only for a back end of its own.
    CaptureBackend *backend = nullptr;
    // The capture delay in effect.
    int captureDelayMs = 0;
    // Starts the station's live picture again after the dialog stopped the back end
    // (and changed its settings); logs and reports as the window's own start does.
    std::function<void()> startPreview;
    QWidget *parent = nullptr;
};

// One capture back end the build offers: the card types it serves, how it is made, the
// settings it reads and, if it has one, its settings dialog. Made and registered by the
// cards library (registerCaptureCards); the window names no back end.
struct CaptureBackendEntry
{
    // For logs ("GStreamer").
    QString name;
    QList<CardType> cardTypes;
    // The back end's own settings (a function-local static of the cards library); may be
    // null. Registration adds it to the station's declarations.
    const SettingGroup *settings = nullptr;
    // Makes the back end, not yet initialised, from the station's settings. Required.
    std::function<std::unique_ptr<CaptureBackend>(Station &station)> create;
    // "视频设置" for a back end of this entry: a dialog, or null when request.backend is
    // not one of this entry's. May be empty: the back end's showSettingsDialog() is used.
    std::function<std::unique_ptr<CaptureSettingsDialog>(const CaptureSettingsDialogRequest &request)> settingsDialog;
};

// The capture back ends of the build, filled once where the station is assembled (the
// capture feature calls registerCaptureCards), then read by the capture wiring: the back
// end of the configured card type, its settings dialog, the capture sound and the player of recordings.
// Threads: GUI thread. Lifetime: outlives the capture wiring that reads it.
class CaptureBackendRegistry
{
public:
    using Warn = std::function<void(const QString &line)>;
    using SoundPlayerFactory = std::function<std::unique_ptr<SoundPlayer>(Warn warn)>;
    using VideoPlayerFactory = std::function<std::unique_ptr<VideoPlayer>()>;
    using FrameRecorderFactory = std::function<Result<std::shared_ptr<VideoRecording>>(
        CaptureBackend &source, const QString &fileName, const RecordingOptions &options)>;

    // declarations: where the entries' settings groups are added (null: nowhere).
    explicit CaptureBackendRegistry(SettingsRegistry *declarations = nullptr);
    ~CaptureBackendRegistry();
    CaptureBackendRegistry(const CaptureBackendRegistry &) = delete;
    CaptureBackendRegistry &operator=(const CaptureBackendRegistry &) = delete;

    // Adds a back end and its settings group. Refused (false, nothing added) without a
    // create function, without a card type, or when one of its card types is already
    // served: one back end per card type.
    bool add(CaptureBackendEntry entry);
    // The entry serving type, or null when the build offers none for it.
    const CaptureBackendEntry *find(CardType type) const;
    const std::vector<CaptureBackendEntry> &entries() const { return m_entries; }

    // The first dialog an entry offers for request.backend; null when none does.
    std::unique_ptr<CaptureSettingsDialog> createSettingsDialog(const CaptureSettingsDialogRequest &request) const;

    // The capture sound's player, when the build has one that plays (set once).
    void setSoundPlayer(SoundPlayerFactory factory) { m_soundPlayer = std::move(factory); }
    // A player for the capture sound: the offered one, else a silent one. Never null.
    // warn takes the player's log lines (e.g. that there is no audio output).
    std::unique_ptr<SoundPlayer> createSoundPlayer(Warn warn) const;

    // The player of recorded files, when the build has one (set once).
    void setVideoPlayer(VideoPlayerFactory factory) { m_videoPlayer = std::move(factory); }
    // A player for recordings; null when the build plays none.
    std::unique_ptr<VideoPlayer> createVideoPlayer() const;

    // Records a back end from the frames it delivers, for back ends that cannot record
    // themselves (set once).
    void setFrameRecorder(FrameRecorderFactory factory) { m_frameRecorder = std::move(factory); }
    // Starts recording source's live video into fileName: by the back end's own
    // recording, else from its frames; NotImplemented when neither is offered.
    Result<std::shared_ptr<VideoRecording>> startRecording(CaptureBackend &source, const QString &fileName,
                                                           const RecordingOptions &options) const;

private:
    SettingsRegistry *m_declarations;
    std::vector<CaptureBackendEntry> m_entries;
    SoundPlayerFactory m_soundPlayer;
    VideoPlayerFactory m_videoPlayer;
    FrameRecorderFactory m_frameRecorder;
};

} // namespace sd
