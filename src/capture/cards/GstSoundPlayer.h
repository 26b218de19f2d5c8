#pragma once

#include "platform/SoundPlayer.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
typedef struct _GstElement GstElement;

namespace sd {

// The capture sound through GStreamer: `playbin` for a WAV file (started again at its
// end until the duration is over) and `audiotestsrc` for a sine tone. A station
// without audio output (no sink reaches PLAYING) stays silent and logs that once.
// Threads: GUI thread; a QTimer ends the sound and watches the bus for the file's end,
// so no GLib main loop is needed. Ownership: as SoundPlayer; the destructor stops.
class GstSoundPlayer final : public QObject, public SoundPlayer
{
    Q_OBJECT

public:
    // warn receives the one log line about missing audio output (may be empty).
    explicit GstSoundPlayer(std::function<void(const QString &)> warn = {}, QObject *parent = nullptr);
    ~GstSoundPlayer() override;

    void playFile(const QString &fileName, int durationMs) override;
    void playTone(int frequencyHz, int durationMs) override;
    void stop() override;

    bool isPlaying() const { return m_pipeline != nullptr; }
    // False once the audio output failed; later calls are silent.
    bool hasOutput() const { return !m_noOutput; }

private:
    void start(GstElement *pipeline, int durationMs, bool loop);
    void pollBus();
    void degrade(const QString &why);

    std::function<void(const QString &)> m_warn;
    GstElement *m_pipeline = nullptr;
    QTimer *m_end = nullptr;
    QTimer *m_bus = nullptr;
    bool m_loop = false;
    bool m_noOutput = false;
};

} // namespace sd
