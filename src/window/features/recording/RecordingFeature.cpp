/*
 * Wires video recording into the station window. attach builds one VideoRecorderForm whose context
 * reads the capture backend, folder, card type and bitrate through lambdas. It adds a playback
 * panel when the capture backends can make a video player, and declares the record commands with
 * their enable rules and tone sequences. The form's recordingChanged makes the command registry
 * re-evaluate enablement, and a change of record finishes any running recording. The capture
 * wiring may be absent; each lambda then falls back to null.
 */
#include "window/features/recording/RecordingFeature.h"

#include "app/Station.h"
#include "app/TSystemParams.h"
#include "capture/CaptureBackendRegistry.h"
#include "capture/CaptureKeys.h"
#include "capture/VideoPlayer.h"
#include "platform/SoundPlayer.h"
#include "records/CurrentExamination.h"
#include "window/CommandRegistry.h"
#include "window/Tmainform.h"
#include "window/features/capture/CaptureWiring.h"
#include "window/features/recording/VideoPlaybackPanel.h"
#include "window/features/recording/VideoRecorderForm.h"

#include <QPushButton>
#include <QTimer>

namespace sd {

namespace {

// Tones with no delay play at once. The others are queued on a single-shot timer tied to context,
// so a tone still pending when context is destroyed never plays. Without a sound player nothing
// plays.
void playTones(SoundPlayer *sound, QObject *context, const QList<RecordingFeature::Tone> &tones)
{
    if (!sound)
        return;
    for (const RecordingFeature::Tone &tone : tones) {
        if (tone.delayMs == 0)
            sound->playTone(tone.frequencyHz, tone.durationMs);
        else
            QTimer::singleShot(tone.delayMs, context, [sound, tone] { sound->playTone(tone.frequencyHz, tone.durationMs); });
    }
}

} // namespace

QList<RecordingFeature::Tone> RecordingFeature::startTones()
{
    // 900 Hz: 400 ms, 100 ms, 100 ms, 50 ms apart.
    return {{0, 900, 400}, {450, 900, 100}, {600, 900, 100}};
}

QList<RecordingFeature::Tone> RecordingFeature::stopTones()
{
    // Three 100 ms tones at 0, 150 and 300 ms, each starting 50 ms after the last one ends.
    return {{0, 900, 100}, {150, 900, 100}, {300, 900, 100}};
}

void RecordingFeature::attach(FeatureContext &context)
{
    // May be null when no capture feature is attached; each use below checks it.
    CaptureWiring *capture = context.find<CaptureWiring>();
    CurrentExamination *examination = &context.examination;
    Station *station = &context.station;

    VideoRecorderForm::Context formContext;
    // These lambdas read their value when the form calls them, so a changed setting or examination
    // folder is picked up without attaching again.
    formContext.backend = [capture]() -> CaptureBackend * { return capture ? capture->backend() : nullptr; };
    formContext.folder = [examination] { return examination->videoFolder(); };
    formContext.cardType = [station] { return station->settings().read(captureKeys().cardType).valueOr(0); };
    formContext.options = [station] {
        RecordingOptions options;
        // 4000 kbps when the setting cannot be read; the card type likewise falls back to 0.
        options.bitrateKbps = station->settings().read(recordingKeys().bitrateKbps).valueOr(4000);
        return options;
    };
    formContext.recordEdited = [examination] { examination->MarkEdited(); };
    formContext.backends = capture ? &capture->backends() : nullptr;
    formContext.log = &station->log();
    m_form = new VideoRecorderForm(std::move(formContext), &context.window);
    VideoRecorderForm *form = m_form;

    // Playback of recordings, when the build plays them; a still taken there goes into
    // the shown examination as "采集图像" files one.
    if (capture) {
        // Only when a player can be made; otherwise the form gets no playback panel.
        if (std::unique_ptr<VideoPlayer> player = capture->backends().createVideoPlayer()) {
            auto *playback = new VideoPlaybackPanel(std::move(player), *examination);
            form->setPlaybackPanel(playback);
            QObject::connect(playback, &VideoPlaybackPanel::grabRequested, capture, &CaptureWiring::captureImage);
            // A new record stops playback and forgets the file, so a still from the last patient's
            // video cannot be grabbed into the next record.
            QObject::connect(examination, &CurrentExamination::recordChanged, playback, &VideoPlaybackPanel::forgetFile);
        }
    }

    CommandRegistry &commands = context.commands();
    // "视频录像": the recorder window.
    commands.onTriggered(QStringLiteral("TB_Record"), form, [form] {
        form->show();
        form->raise();
    });
    // The pedal records into a record this station may edit (its save stores the path).
    const EnableRule editable = Rules::recordEditable();
    commands.declare(QStringLiteral("ActRecord_Start"), QStringLiteral("开始录像"),
                     [form, editable](const CommandState &state) {
                         // Enabled only while the record is editable, not locked by another
                         // station, and no recording runs.
                         return editable(state) && !state.lockedByOther && !form->isRecording();
                     },
                     form);
    commands.declare(QStringLiteral("ActRecord_Stop"), QStringLiteral("停止录像"),
                     [form](const CommandState &) { return form->isRecording(); }, form);
    // The enable rules read form->isRecording(), so the registry re-evaluates them whenever that
    // changes.
    QObject::connect(form, &VideoRecorderForm::recordingChanged, &commands, [&commands] { commands.refresh(); });

    commands.onTriggered(QStringLiteral("ActRecord_Start"), form, [form, capture] {
        // Checked again here so a second start trigger during a recording does nothing.
        if (form->isRecording())
            return;
        playTones(capture ? capture->sound() : nullptr, form, startTones());
        // The form is shown at a fixed position, x 1 and y 560, before recording starts.
        form->move(1, 560);
        form->show();
        form->startRecording();
    });
    commands.onTriggered(QStringLiteral("ActRecord_Stop"), form, [form, capture] {
        if (!form->isRecording())
            return;
        playTones(capture ? capture->sound() : nullptr, form, stopTones());
        form->stopRecording();
        // Stop sounds its tones, then stops, then hides the form that start had shown.
        form->hide();
    });

    // One patient's video never runs into the next record's.
    QObject::connect(examination, &CurrentExamination::recordChanged, form, [form] { form->finishNow(); });
}

void RecordingFeature::windowClosing()
{
    // m_form is a QPointer, so it is null here if the form was already destroyed.
    if (m_form)
        m_form->finishNow();
}

} // namespace sd
