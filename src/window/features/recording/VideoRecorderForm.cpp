/*
 * Runs the "录像控制" tool window, which records the live video into a file claimed for the shown
 * examination and shows the recording's state and recorded time. startRecording claims a file and
 * starts a VideoRecording, either through the back-end registry or directly on the back end. The
 * recording's writing signal starts the clock. Its finished signal ends the session through
 * onFinished. The recorded time is m_before, which banks the time up to the last pause or stop,
 * plus m_running, which runs while recording and not paused. The 200 ms tick only repaints that
 * time. setButtons derives every button's state from m_recording, m_stopping and m_paused, so each
 * step that changes these calls it afterwards. The playback panel is optional and, once given,
 * sits hidden below the recorder.
 */
#include "window/features/recording/VideoRecorderForm.h"

#include "app/Messages.h"
#include "app/RunLog.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureBackendRegistry.h"
#include "window/features/recording/VideoPlaybackPanel.h"

#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace sd {

namespace {

const QString title = QStringLiteral("录像控制");
const QString failedText = QStringLiteral("录像失败");

} // namespace

// As a Qt::Tool window the form floats above its parent. The object names give each control a
// fixed name to be found by.
VideoRecorderForm::VideoRecorderForm(Context context, QWidget *parent)
    : QWidget(parent, Qt::Tool)
    , m_context(std::move(context))
{
    setObjectName(QStringLiteral("TRecordForm"));
    setWindowTitle(title);
    startButton = new QPushButton(QStringLiteral("开始录象"), this);
    startButton->setObjectName(QStringLiteral("B_RecStart"));
    pauseButton = new QPushButton(QStringLiteral("暂停录象"), this);
    pauseButton->setObjectName(QStringLiteral("B_RecPause"));
    stopButton = new QPushButton(QStringLiteral("停止录象"), this);
    stopButton->setObjectName(QStringLiteral("B_RecStop"));
    m_status = new QLabel(QStringLiteral("已停止"), this);
    m_status->setObjectName(QStringLiteral("RecStatus"));
    m_length = new QLabel(QStringLiteral("00:00:00"), this);
    m_length->setObjectName(QStringLiteral("RecLength"));

    playbackButton = new QPushButton(QStringLiteral("回放"), this);
    playbackButton->setObjectName(QStringLiteral("B_ShowPlayback"));
    playbackButton->setCheckable(true);
    // Off until setPlaybackPanel supplies a panel, like the menu action below.
    playbackButton->setEnabled(false);

    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("RecordMenu"));
    recordAction = menuBar->addAction(QStringLiteral("录像"));
    recordAction->setObjectName(QStringLiteral("N_RecordPanel"));
    playbackAction = menuBar->addAction(QStringLiteral("回放"));
    playbackAction->setObjectName(QStringLiteral("N_PlaybackPanel"));
    playbackAction->setEnabled(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(startButton);
    buttons->addWidget(pauseButton);
    buttons->addWidget(stopButton);
    buttons->addWidget(playbackButton);
    auto *labels = new QHBoxLayout;
    labels->addWidget(m_status);
    labels->addStretch();
    labels->addWidget(m_length);
    auto *layout = new QVBoxLayout(this);
    layout->setMenuBar(menuBar);
    layout->addLayout(buttons);
    layout->addLayout(labels);
    connect(recordAction, &QAction::triggered, this, &VideoRecorderForm::showRecorderOnly);
    connect(playbackAction, &QAction::triggered, this, &VideoRecorderForm::showPlayback);
    connect(playbackButton, &QPushButton::clicked, this, &VideoRecorderForm::togglePlayback);

    connect(startButton, &QPushButton::clicked, this, &VideoRecorderForm::startRecording);
    connect(pauseButton, &QPushButton::clicked, this, &VideoRecorderForm::togglePause);
    connect(stopButton, &QPushButton::clicked, this, &VideoRecorderForm::stopRecording);
    // The label is refreshed five times a second. The time itself comes from elapsedMs, not from
    // counting ticks.
    m_tick.setInterval(200);
    connect(&m_tick, &QTimer::timeout, this, &VideoRecorderForm::showElapsed);
    setButtons();
}

VideoRecorderForm::~VideoRecorderForm()
{
    // The file is completed; nothing is shown any more.
    if (m_recording) {
        // Disconnecting first keeps onFinished from running on a form being destroyed. The wait is
        // then bounded by finishTimeoutMs, and its result is dropped.
        disconnect(m_recording.get(), nullptr, this, nullptr);
        (void)m_recording->finishNow(m_context.finishTimeoutMs);
    }
}

void VideoRecorderForm::setPlaybackPanel(VideoPlaybackPanel *panel)
{
    // Only the first non-null panel is taken. Later calls change nothing.
    if (m_playback || !panel)
        return;
    m_playback = panel;
    panel->setParent(this);
    panel->hide();
    // Stretch 1 gives the panel the extra height when it is shown. Hidden, it takes no room, and
    // adjustSize shrinks the window back.
    static_cast<QVBoxLayout *>(layout())->addWidget(panel, 1);
    playbackAction->setEnabled(true);
    playbackButton->setEnabled(true);
}

bool VideoRecorderForm::isPlaybackShown() const
{
    return m_playback && !m_playback->isHidden();
}

void VideoRecorderForm::showPlayback()
{
    if (!m_playback)
        return;
    m_playback->show();
    playbackButton->setChecked(true);
    adjustSize();
}

void VideoRecorderForm::showRecorderOnly()
{
    if (m_playback)
        m_playback->hide();
    playbackButton->setChecked(false);
    adjustSize();
}

void VideoRecorderForm::togglePlayback()
{
    if (isPlaybackShown()) {
        showRecorderOnly();
        return;
    }
    showPlayback();
    // Room for the picture below the recorder.
    move(x(), 83);
}

void VideoRecorderForm::showEvent(QShowEvent *event)
{
    // The button states are refreshed each time the window is shown again.
    setButtons();
    QWidget::showEvent(event);
}

qint64 VideoRecorderForm::elapsedMs() const
{
    // Example: 10 s recorded, then paused, then resumed 3 s ago gives 10000 + 3000 = 13000 ms.
    // While paused or stopping, only m_before counts.
    return m_before + ((m_running.isValid() && !m_paused) ? m_running.elapsed() : 0);
}

QString VideoRecorderForm::statusText() const
{
    return m_status->text();
}

QString VideoRecorderForm::elapsedText() const
{
    return m_length->text();
}

void VideoRecorderForm::setStatus(const QString &text)
{
    m_status->setText(text);
}

void VideoRecorderForm::showElapsed()
{
    // Example: 3725000 ms is 3725 s. That gives hours 3725/3600 = 1, minutes 3725/60 % 60 = 2 and
    // seconds 3725 % 60 = 5, shown as "01:02:05".
    const qint64 seconds = elapsedMs() / 1000;
    m_length->setText(QStringLiteral("%1:%2:%3")
                          .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                          .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                          .arg(seconds % 60, 2, 10, QLatin1Char('0')));
}

void VideoRecorderForm::setButtons()
{
    const bool recording = m_recording != nullptr;
    startButton->setEnabled(!recording);
    // Pause stays off until the recording reports it is writing, that is until the first frame,
    // and while a stop is under way.
    pauseButton->setEnabled(recording && !m_stopping && m_recording->isWriting());
    stopButton->setEnabled(recording && !m_stopping);
    pauseButton->setText(m_paused ? QStringLiteral("继续录象") : QStringLiteral("暂停录象"));
}

void VideoRecorderForm::fail(const Error &error, const QString &text)
{
    // The log gets the error's detail. The user sees only the short text.
    if (m_context.log)
        m_context.log->error(title, error.logText());
    setStatus(QStringLiteral("已停止"));
    Messages::warning(text, title, this);
}

void VideoRecorderForm::startRecording()
{
    if (m_recording)
        return;
    CaptureBackend *backend = m_context.backend ? m_context.backend() : nullptr;
    // Without a running back end there is no live picture to record, and nothing is claimed.
    if (!backend || !backend->isRunning()) {
        fail(makeError(ErrorCode::CaptureNotReady, QStringLiteral("no live video to record")), failedText);
        return;
    }
    const QTime started = m_context.clock ? m_context.clock() : QTime::currentTime();
    // Without a card-type source, type 3 is used.
    const int cardType = m_context.cardType ? m_context.cardType() : 3;
    const Result<QString> file = RecordingFiles::claim(m_context.folder ? m_context.folder() : QString(), started, cardType);
    if (!file) {
        // FileNotFound from the claim means the examination has no recording folder. Any other
        // failure gets the general text.
        fail(file.error(), file.error().code == ErrorCode::FileNotFound ? QStringLiteral("没有录像目录,无法录像")
                                                                        : failedText);
        return;
    }
    const RecordingOptions options = m_context.options ? m_context.options() : RecordingOptions{};
    // With a registry, it picks how this back end records. Without one, the back end must record
    // by itself.
    Result<std::shared_ptr<VideoRecording>> recording = m_context.backends
                                                            ? m_context.backends->startRecording(*backend, file.value(), options)
                                                            : backend->startRecording(file.value(), options);
    if (!recording) {
        // The claimed name stays unused: the empty file goes.
        QFile::remove(file.value());
        const ErrorCode code = recording.error().code;
        // Each error code is mapped to its own message for the user: no recording in this source,
        // no live video in demo mode, or the general failure.
        fail(recording.error(), code == ErrorCode::NotImplemented           ? QStringLiteral("当前视频源不支持录像")
                                : code == ErrorCode::CaptureDemoPlaceholder ? QStringLiteral("演示模式没有实时视频,不能录像")
                                                                            : failedText);
        return;
    }
    // The save stores the record's recording path, on which uploads and other stations
    // rely.
    if (m_context.recordEdited)
        m_context.recordEdited();
    // A new session starts with the clock invalid, so elapsedMs stays 0 until onWriting starts it
    // at the first frame.
    m_recording = recording.value();
    m_fileName = file.value();
    m_paused = false;
    m_stopping = false;
    m_before = 0;
    m_running.invalidate();
    showElapsed();
    setStatus(QString());
    connect(m_recording.get(), &VideoRecording::writing, this, &VideoRecorderForm::onWriting);
    connect(m_recording.get(), &VideoRecording::finished, this, &VideoRecorderForm::onFinished);
    if (m_context.log)
        m_context.log->add(title, QStringLiteral("开始录像: ") + m_fileName);
    setButtons();
    Q_EMIT recordingChanged(true);
}

void VideoRecorderForm::onWriting()
{
    // The clock counts from the first written frame, so the time spent starting the file is not
    // counted.
    m_running.start();
    m_tick.start();
    setStatus(m_paused ? QStringLiteral("已暂停") : QStringLiteral("正在录像"));
    setButtons();
}

void VideoRecorderForm::togglePause()
{
    if (!m_recording || m_stopping || !m_recording->isWriting())
        return;
    if (!m_paused) {
        // Pausing banks the time so far in m_before. Resuming restarts m_running, so counting goes
        // on from the banked value.
        m_before = elapsedMs();
        m_paused = true;
        m_recording->setPaused(true);
        setStatus(QStringLiteral("已暂停"));
    } else {
        m_paused = false;
        m_recording->setPaused(false);
        m_running.start();
        setStatus(QStringLiteral("正在录像"));
    }
    showElapsed();
    setButtons();
}

void VideoRecorderForm::stopRecording()
{
    if (!m_recording || m_stopping)
        return;
    m_before = elapsedMs();
    // With m_paused set, elapsedMs returns only m_before, so the shown time freezes while the file
    // is completed.
    m_paused = true; // the clock stops with the button
    m_stopping = true;
    m_tick.stop();
    showElapsed();
    setButtons();
    // Completion is reported later through finished, and onFinished ends the session. m_stopping
    // keeps pause and stop off until then.
    m_recording->finish(m_context.finishTimeoutMs);
}

void VideoRecorderForm::finishNow()
{
    if (!m_recording)
        return;
    if (!m_stopping) {
        m_before = elapsedMs();
        m_paused = true;
        m_stopping = true;
        m_tick.stop();
        showElapsed();
    }
    // The local copy keeps the recording alive should onFinished, reached through its finished
    // signal, reset m_recording during the call.
    std::shared_ptr<VideoRecording> recording = m_recording;
    (void)recording->finishNow(m_context.finishTimeoutMs);
}

void VideoRecorderForm::onFinished(const Status &status)
{
    // m_recording is emptied before the signals go out, so isRecording is already false for their
    // receivers. Disconnecting stops any later signal from this recording.
    std::shared_ptr<VideoRecording> ended = std::move(m_recording);
    m_recording.reset();
    if (ended)
        disconnect(ended.get(), nullptr, this, nullptr);
    m_tick.stop();
    // m_stopping is false when the recording ended without stopRecording or finishNow, for example
    // on a write failure.
    if (!m_stopping) // ended by itself: the clock stops here
        m_before = elapsedMs();
    // m_paused is cleared so the pause button reads "暂停录象" again for the next session.
    m_paused = false;
    m_stopping = false;
    m_running.invalidate();
    showElapsed();
    setButtons();
    if (status.ok()) {
        setStatus(QStringLiteral("已停止"));
        if (m_context.log)
            m_context.log->add(title, QStringLiteral("停止录像: ") + m_fileName);
    } else {
        fail(status.error(), failedText);
    }
    Q_EMIT recordingChanged(false);
    // m_fileName is kept after the end, so fileName() still names the last file.
    Q_EMIT finished(m_fileName, status);
}

} // namespace sd
