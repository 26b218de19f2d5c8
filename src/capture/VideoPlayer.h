#pragma once

#include "core/Result.h"

#include <QImage>
#include <QObject>
#include <QString>

namespace sd {

// Plays one recording file into frames for a window to paint: open, play, pause, stop,
// seek, rate and volume. Times are in milliseconds from the start of the file.
//
// After open() the file is loaded and held on its first frame (Paused); stop() releases
// it (Stopped), and open() loads it again. The end of the file stops it
// (endOfStream, then Stopped). A failure while playing stops it and is reported once
// (failed).
//
// Threads: GUI thread; the signals come on it. Ownership: the caller's.
class VideoPlayer : public QObject
{
    Q_OBJECT

public:
    enum class State { Stopped, Paused, Playing };

    explicit VideoPlayer(QObject *parent = nullptr) : QObject(parent) {}
    ~VideoPlayer() override = default;

    // Loads fileName, held on its first frame. FileNotFound when it does not exist,
    // FileReadFailed when it does not play (the reason in the error).
    virtual Status open(const QString &fileName) = 0;
    // The file of the last open(), kept across stop().
    virtual QString fileName() const = 0;
    virtual State state() const = 0;

    // Nothing happens while Stopped.
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void stop() = 0;

    virtual qint64 durationMs() const = 0;
    virtual qint64 positionMs() const = 0;
    // Moves to positionMs, limited to the file; the frame there is shown even while
    // paused.
    virtual Status seek(qint64 positionMs) = 0;
    // Playing speed, > 0 (1 is normal speed); kept across stop().
    virtual Status setRate(double rate) = 0;
    virtual double rate() const = 0;
    // 0 .. 1.
    virtual void setVolume(double volume) = 0;
    virtual double volume() const = 0;

    // The frame shown now (a deep copy); null before the first frame after open().
    virtual QImage currentFrame() const = 0;

Q_SIGNALS:
    // A new frame is in currentFrame().
    void frameChanged();
    void stateChanged(sd::VideoPlayer::State state);
    void endOfStream();
    void failed(const sd::Error &error);
};

} // namespace sd
