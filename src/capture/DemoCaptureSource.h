#pragma once

#include "capture/CaptureBackend.h"

#include <QImage>

namespace sd {

// Demonstration mode ("/config/Application" "Demo"): the video panel shows one still
// picture and there is no live video. The picture is never filed as a patient image:
// every grab fails with CaptureDemoPlaceholder, so the capture path says
// "采集图像失败!" and writes nothing (a station that demonstrates capturing uses a
// GStreamer test source instead, "/config/VideoGrabber" "S_GstSource").
// Threads and lifetime: as CaptureBackend; it has no thread of its own.
class DemoCaptureSource final : public CaptureBackend
{
    Q_OBJECT

public:
    // pictureFile: the demonstration picture (empty or unreadable: a generated one).
    explicit DemoCaptureSource(const QString &pictureFile = {}, QObject *parent = nullptr);
    ~DemoCaptureSource() override;

    QString name() const override { return QStringLiteral("演示"); }
    Status initialise() override;
    bool isRunning() const override { return m_running; }
    CaptureFrame latestFrame() const override;
    void grab(int timeoutMs, GrabDone done) override;
    void setFrozen(bool frozen) override { m_frozen = frozen; }
    bool isFrozen() const override { return m_frozen; }
    void stop() override;
    // Nothing to record: CaptureDemoPlaceholder (the picture is not a patient's video).
    Result<std::shared_ptr<VideoRecording>> startRecording(const QString &fileName,
                                                           const RecordingOptions &options) override;

    // The picture shown when no file is given: 768 x 576, "演示" on a dark ground.
    static QImage generatedPicture();

private:
    QString m_pictureFile;
    QImage m_picture;
    bool m_running = false;
    bool m_frozen = false;
};

} // namespace sd
