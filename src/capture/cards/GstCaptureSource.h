#pragma once

#include "capture/FrameSlotBackend.h"
#include "capture/cards/GstSourceSettings.h"

#include <atomic>
#include <memory>

typedef struct _GstElement GstElement;
typedef struct _GstSample GstSample;

namespace sd {

// The picture of a BGRx sample from an appsink, deep-copied (null when the sample holds
// none). The live source and the player take their frames through it.
QImage imageFromSample(GstSample *sample);

// Card type 3: any video source GStreamer can open, one pipeline per source (see
// GstSourceSettings::pipeline). The appsink callback runs on GStreamer's streaming
// thread and only deep-copies the newest frame into the latest-frame slot; bus errors
// come to the GUI thread queued and stop the source (sourceError).
//
// Threads and lifetime: as CaptureBackend. stop() sets the pipeline to NULL, which
// joins the streaming threads: after it returns no callback runs.
class GstCaptureSource final : public FrameSlotBackend
{
    Q_OBJECT

public:
    // devices: the enumerator for the device choice (not owned; may be nullptr when a
    // source description is set).
    GstCaptureSource(const GstSourceSettings &settings, VideoDeviceEnumerator *devices,
                     QObject *parent = nullptr);
    ~GstCaptureSource() override;

    QString name() const override { return QStringLiteral("GStreamer"); }
    // A source description (test pattern, file) feeds the station instead of a device.
    bool isTestSource() const override { return !m_settings.sourceDescription.isEmpty(); }

    // Initialises GStreamer once per process; false (with a warning logged by the
    // caller) when it is not usable.
    static Result<bool> ensureGstreamer();

    // The settings the next start uses (a running source keeps its pipeline until it is
    // stopped and initialised again).
    const GstSourceSettings &settings() const { return m_settings; }
    void setSettings(const GstSourceSettings &settings) { m_settings = settings; }
    // The device node of the running pipeline ("/dev/video0"); empty for a source
    // description.
    QString devicePath() const { return m_devicePath; }

    // The description of the running pipeline and the corrections made to the stored
    // choices while building it.
    QString pipelineDescription() const { return m_description; }
    QStringList corrections() const override { return m_corrections; }
    // "pipeline: <description>".
    QStringList startNotes() const override { return {QStringLiteral("pipeline: ") + m_description}; }
    // A branch on the tee records while the preview goes on (GstVideoRecorder); a
    // recording still running when the source stops is finished first.
    Result<std::shared_ptr<VideoRecording>> startRecording(const QString &fileName,
                                                           const RecordingOptions &options) override;

    // Frames GStreamer dropped at the frame branch because the slot's reader lagged is
    // counted by the slot (framesDropped()).

protected:
    Status startSource() override;
    void stopSource() override;

private:
    struct Pipeline;
    static int onNewSample(GstElement *sink, void *self);
    void deliverSample(GstElement *sink);

    GstSourceSettings m_settings;
    VideoDeviceEnumerator *m_devices;
    std::unique_ptr<Pipeline> m_pipeline;
    QString m_description;
    QString m_devicePath;
    QStringList m_corrections;
    std::weak_ptr<VideoRecording> m_recording;
};

} // namespace sd
