#pragma once

#include "platform/SoundPlayer.h"

#include <QStringList>

namespace sd::test {

// Records what it was asked to play: "file <name> <ms>", "tone <hz> <ms>", "stop".
class FakeSoundPlayer final : public SoundPlayer
{
public:
    void playFile(const QString &fileName, int durationMs) override
    {
        journal.append(QStringLiteral("file %1 %2").arg(fileName).arg(durationMs));
    }
    void playTone(int frequencyHz, int durationMs) override
    {
        journal.append(QStringLiteral("tone %1 %2").arg(frequencyHz).arg(durationMs));
    }
    void stop() override { journal.append(QStringLiteral("stop")); }

    QStringList journal;
};

} // namespace sd::test
