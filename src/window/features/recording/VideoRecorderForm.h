#pragma once

#include "capture/VideoRecording.h"

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QPushButton;

namespace sd {

class CaptureBackend;
class CaptureBackendRegistry;
class RunLog;
class VideoPlaybackPanel;

// "录像控制": records the live video of the shown examination into its recording folder
// ("开始录象", "暂停录象"/"继续录象", "停止录象"), with the state ("正在录像", "已暂停",
// "已停止") and the recorded time "hh:mm:ss" (`RecLength`).
//
// A file is "hhmmss" of the start + ".avi" (card types 1, 2, 3) or ".wmv" (0, 4, 5);
// a second start in the same second keeps the first file ("090507_1.avi"). "正在录像"
// shows once the first frame is in the file. A pause drops the frames and stops the
// clock; stopping ends the file without stopping the live picture, and the buttons wait
// until the file is complete. A failure (no recording folder, a source that cannot
// record, disk full) is said and the window returns to "已停止".
//
// Its menu "回放" shows the playback panel (VideoPlaybackPanel) below the recorder,
// "录像" the recorder alone; the side button "回放" toggles the panel and moves the
// window up to top 83.
//
// Threads: GUI thread. Ownership: a tool window of the main window.
class VideoRecorderForm : public QWidget
{
    Q_OBJECT

public:
    struct Context
    {
        std::function<CaptureBackend *()> backend;
        // The shown examination's recording folder; empty: none.
        std::function<QString()> folder;
        std::function<int()> cardType;
        std::function<QTime()> clock; // default: the current time
        std::function<RecordingOptions()> options;
        // The shown record is edited ("开始录象": the save stores its recording path).
        std::function<void()> recordEdited;
        // How a back end records (its own recording, else from its frames); null: the
        // back end's own only.
        const CaptureBackendRegistry *backends = nullptr;
        RunLog *log = nullptr;
        int finishTimeoutMs = 5000;
    };

    explicit VideoRecorderForm(Context context, QWidget *parent = nullptr);
    ~VideoRecorderForm() override;

    bool isRecording() const { return m_recording != nullptr; }
    // The file of the running or the last recording.
    QString fileName() const { return m_fileName; }
    // The recorded time, without the pauses.
    qint64 elapsedMs() const;
    QString statusText() const;
    QString elapsedText() const;

    QPushButton *startButton = nullptr; // "开始录象"
    QPushButton *pauseButton = nullptr; // "暂停录象" / "继续录象"
    QPushButton *stopButton = nullptr;  // "停止录象"
    QPushButton *playbackButton = nullptr; // the side button "回放"
    QAction *playbackAction = nullptr;  // menu "回放"
    QAction *recordAction = nullptr;    // menu "录像"

    // Takes the playback panel (hidden until asked for); without one "回放" is off.
    void setPlaybackPanel(VideoPlaybackPanel *panel);
    VideoPlaybackPanel *playbackPanel() const { return m_playback; }
    bool isPlaybackShown() const;

public Q_SLOTS:
    // Menu "回放", menu "录像", and the side button.
    void showPlayback();
    void showRecorderOnly();
    void togglePlayback();
    void startRecording();
    void togglePause();
    // Ends the file; finished() follows once it is complete.
    void stopRecording();
    // Ends the file here and now (another record, exit); bounded wait.
    void finishNow();

Q_SIGNALS:
    void recordingChanged(bool recording);
    // A recording ended; status is the file's fate.
    void finished(const QString &fileName, const sd::Status &status);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void onWriting();
    void onFinished(const Status &status);
    void fail(const Error &error, const QString &text);
    void setStatus(const QString &text);
    void showElapsed();
    void setButtons();

    Context m_context;
    std::shared_ptr<VideoRecording> m_recording;
    QString m_fileName;
    VideoPlaybackPanel *m_playback = nullptr;
    QLabel *m_status = nullptr;
    QLabel *m_length = nullptr;
    QTimer m_tick;
    QElapsedTimer m_running; // since the last start or resumption
    qint64 m_before = 0;     // recorded before the last pause
    bool m_paused = false;
    bool m_stopping = false;
};

} // namespace sd
