#pragma once

#include "window/StationFeature.h"
#include "window/features/recording/VideoRecorderForm.h"

#include <QPointer>

namespace sd {

// Video recording of the shown examination: "视频录像" opens "录像控制"
// (VideoRecorderForm) on the capture's live source; `ActRecord_Start` "开始录像" and
// `ActRecord_Stop` "停止录像" (for the foot switch) start and stop it with their tones.
// Files go to the examination's recording folder; a recording is finished before
// another record is shown and when the window goes.
class RecordingFeature : public StationFeature
{
public:
    QString name() const override { return QStringLiteral("录像"); }
    void attach(FeatureContext &context) override;
    void windowClosing() override;

    VideoRecorderForm *form() const { return m_form; }

    // The tones (Hz, ms) and the pause before each, of the start and the stop action.
    struct Tone
    {
        int delayMs;
        int frequencyHz;
        int durationMs;
    };
    static QList<Tone> startTones();
    static QList<Tone> stopTones();

private:
    QPointer<VideoRecorderForm> m_form;
};

} // namespace sd
