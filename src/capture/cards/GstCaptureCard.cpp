/*
 * Registers the GStreamer back end for CardType::DirectShow, together with the registry's
 * sound-player, video-player and frame-recorder factories. Every created source and the settings
 * dialog share one function-static device enumerator. The dialog is built only for a
 * GstCaptureSource. It drives the source through callbacks holding a QPointer, so if the source is
 * deleted while the dialog is open, those callbacks do nothing.
 */
#include "capture/cards/GstCaptureCard.h"

#include "app/Station.h"
#include "capture/CaptureBackendRegistry.h"
#include "capture/V4l2Device.h"
#include "capture/VideoControls.h"
#include "capture/cards/DsVideoSettingsDialog.h"
#include "capture/cards/GstCaptureSource.h"
#include "capture/cards/GstDeviceEnumerator.h"
#include "capture/cards/GstFrameRecorder.h"
#include "capture/cards/GstSoundPlayer.h"
#include "capture/cards/GstVideoPlayer.h"
#include "capture/cards/GstSourceSettingGroup.h"
#include "app/StationKeys.h"

#include <QPointer>

namespace sd {

namespace {

// Stateless; one for the whole run, shared by the sources and the dialog.
VideoDeviceEnumerator &deviceMonitor()
{
    // Built on the first call and kept until the process exits.
    static GstDeviceEnumerator enumerator;
    return enumerator;
}

std::unique_ptr<CaptureSettingsDialog> dsVideoSettings(const CaptureSettingsDialogRequest &request)
{
    auto *gst = qobject_cast<GstCaptureSource *>(request.backend);
    // Any other back end, or a request without a station, gets no dialog.
    if (!gst || !request.station)
        return nullptr;
    TSystemParams &settings = request.station->settings();
    DsVideoSettingsContext context;
    context.devices = &deviceMonitor();
    context.settings = &settings;
    QPointer<GstCaptureSource> source(gst);
    context.stopPreview = [source] {
        if (source)
            source->stop();
    };
    // Settings are applied only while the source is stopped. The request's own callback then
    // starts it again, if one was given.
    context.startPreview = [source, startPreview = request.startPreview](const GstSourceSettings &chosen) {
        if (!source)
            return;
        source->stop();
        source->setSettings(chosen);
        if (startPreview)
            startPreview();
    };
    context.openControls = [](const QString &path) -> std::unique_ptr<VideoControls> {
        if (path.isEmpty())
            return std::make_unique<NoVideoControls>();
        return std::make_unique<V4l2VideoControls>(path);
    };
    // valueOr falls back to the key's default when the stored aspect cannot be read.
    const int aspect = settings.read(stationKeys().videoPanelAspect).valueOr(stationKeys().videoPanelAspect.fallback());
    return std::make_unique<DsVideoSettingsDialog>(context, gst->settings(), request.captureDelayMs, aspect, request.parent);
}

} // namespace

void registerGstCaptureCard(CaptureBackendRegistry &registry)
{
    CaptureBackendEntry entry;
    entry.name = QStringLiteral("GStreamer");
    entry.cardTypes = {CardType::DirectShow};
    entry.settings = &GstSourceSettingGroup::instance();
    entry.create = [](Station &station) -> std::unique_ptr<CaptureBackend> {
        return std::make_unique<GstCaptureSource>(GstSourceSettings::read(station.settings()), &deviceMonitor());
    };
    entry.settingsDialog = &dsVideoSettings;
    registry.add(std::move(entry));
    registry.setSoundPlayer([](CaptureBackendRegistry::Warn warn) -> std::unique_ptr<SoundPlayer> {
        return std::make_unique<GstSoundPlayer>(std::move(warn));
    });
    registry.setVideoPlayer([]() -> std::unique_ptr<VideoPlayer> { return std::make_unique<GstVideoPlayer>(); });
    // Starts GstFrameRecorder and returns it as a VideoRecording; a start error is passed on
    // unchanged.
    registry.setFrameRecorder([](CaptureBackend &source, const QString &fileName,
                                 const RecordingOptions &options) -> Result<std::shared_ptr<VideoRecording>> {
        Result<std::shared_ptr<GstFrameRecorder>> started = GstFrameRecorder::start(source, fileName, options);
        if (!started)
            return started.error();
        return std::shared_ptr<VideoRecording>(started.value());
    });
}

} // namespace sd
