#pragma once

#include "capture/VideoRecording.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QSize>
#include <QTimer>

#include <atomic>
#include <memory>

typedef struct _GstElement GstElement;

namespace sd {

class CaptureBackend;

// Records a back end that has no GStreamer pipeline of its own (a frame-slot board, the
// synthetic source) from the frames it delivers: an appsrc fed on the GUI thread at a
// steady 25 frames a second with the newest frame (repeated when the source is slower,
// the ones between skipped when it is faster), then the file's encoder and muxer as
// GstVideoRecorder writes them. The frames' times follow the clock without the pauses,
// so the file plays as long as the recording ran.
//
// A source that stops ends the file with what was recorded. An error of the file
// (disk full) ends the recording and is reported.
//
// Threads: GUI thread (the bus is read by a short timer). Lifetime: the destructor
// finishes an unfinished recording (bounded wait).
class GstFrameRecorder final : public VideoRecording
{
    Q_OBJECT

public:
    static constexpr int framesPerSecond = 25;

    // source: running; observed, not owned.
    static Result<std::shared_ptr<GstFrameRecorder>> start(CaptureBackend &source, const QString &fileName,
                                                           const RecordingOptions &options);
    ~GstFrameRecorder() override;

    void setPaused(bool paused) override;
    bool isPaused() const override { return m_paused; }
    void finish(int timeoutMs) override;
    Status finishNow(int timeoutMs) override;

    // Frames handed to the recording so far, and, once finished, those the encoder could
    // not keep up with (dropped before it).
    quint64 framesPushed() const { return m_pushed; }
    quint64 framesDropped() const;
    quint64 framesRepeated() const override { return m_framesRepeated; }

private:
    GstFrameRecorder(CaptureBackend &source, GstElement *pipeline);
    void tick();
    void push(const QImage &frame);
    void readBus();
    void endStream();
    void tearDown(const Status &status);

    QPointer<CaptureBackend> m_source;
    GstElement *m_pipeline = nullptr; // owned
    GstElement *m_appsrc = nullptr;   // ref held
    QSize m_size;
    QTimer m_tick;
    QTimer m_deadline;
    QElapsedTimer m_clock;
    qint64 m_pausedMs = 0;
    qint64 m_pausedSince = -1;
    bool m_paused = false;
    bool m_ending = false;
    quint64 m_pushed = 0;
    quint64 m_framesRepeated = 0;
    // Counted on the streaming thread.
    std::shared_ptr<std::atomic<quint64>> m_encoded = std::make_shared<std::atomic<quint64>>(0);
};

} // namespace sd
