#pragma once

#include "capture/VideoPlayer.h"

#include <QTimer>

#include <memory>

namespace sd {

// VideoPlayer on GStreamer's playbin: the pictures go to an appsink (BGRx frames copied
// out on the streaming thread, announced to the GUI thread by one queued call at a
// time), the sound to the default audio output. Any container and codec the installed
// plug-ins read plays (the station's ".avi" and ".wmv" among them).
//
// The bus is read by a short timer on the GUI thread. A seek and a change of rate wait
// (bounded) until the new position is shown, so positionMs() answers for it at once.
//
// Threads and lifetime: GUI thread. The destructor stops the pipeline, which joins its
// streaming threads: no callback runs after it.
class GstVideoPlayer final : public VideoPlayer
{
    Q_OBJECT

public:
    // silent: the sound goes nowhere (tests; machines without an audio output).
    explicit GstVideoPlayer(bool silent = false, QObject *parent = nullptr);
    ~GstVideoPlayer() override;

    Status open(const QString &fileName) override;
    QString fileName() const override { return m_fileName; }
    State state() const override { return m_state; }
    void play() override;
    void pause() override;
    void stop() override;
    qint64 durationMs() const override { return m_durationMs; }
    qint64 positionMs() const override;
    Status seek(qint64 positionMs) override;
    Status setRate(double rate) override;
    double rate() const override { return m_rate; }
    void setVolume(double volume) override;
    double volume() const override { return m_volume; }
    QImage currentFrame() const override;

    struct Shared;

private:
    void setState(State state);
    void readBus();
    // Seeks to positionMs at m_rate and waits until the pipeline settled there.
    Status seekTo(qint64 positionMs);
    void release();

    bool m_silent;
    std::shared_ptr<Shared> m_shared;
    QString m_fileName;
    State m_state = State::Stopped;
    qint64 m_durationMs = 0;
    // Set by a seek while paused: the position asked for (the pipeline reports the
    // shown frame's segment start, not always the step asked for).
    qint64 m_heldPositionMs = -1;
    double m_rate = 1.0;
    double m_volume = 1.0;
    QTimer m_bus;
};

} // namespace sd
