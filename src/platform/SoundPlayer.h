#pragma once

#include <QString>

namespace sd {

// Short sounds of the station (the capture sound). Calls return at once; the sound
// plays in the background and a new call cuts the one still playing.
// Threads: GUI thread. Ownership: the station owns the player. After stop() nothing
// sounds until the next call.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;

    // Plays a sound file (WAV), repeated for durationMs milliseconds, then silence. A
    // missing or unreadable file plays nothing.
    virtual void playFile(const QString &fileName, int durationMs) = 0;
    // A sine tone of frequencyHz for durationMs milliseconds.
    virtual void playTone(int frequencyHz, int durationMs) = 0;
    // Silences what is playing. Idempotent.
    virtual void stop() = 0;
};

// For stations without sound output, and for tools.
class NullSoundPlayer final : public SoundPlayer
{
public:
    void playFile(const QString &, int) override {}
    void playTone(int, int) override {}
    void stop() override {}
};

} // namespace sd
