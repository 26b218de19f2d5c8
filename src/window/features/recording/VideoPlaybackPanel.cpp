/*
 * Plays back recorded video files for the shown examination and lets a still be taken from the
 * current frame. VideoPlaybackPanel owns an optional VideoPlayer and drives it through buttons, a
 * position bar and a volume bar. The player's frameChanged, endOfStream and failed signals feed
 * the picture and the stopped state back. PlaybackView paints frames centred on black, once
 * embedded and optionally again as a parentless full-screen copy that the panel creates and
 * deletes. A 200 ms tick keeps the bar and time label current while a file plays, and m_heldByRate
 * tells a pause caused by speed 0 from one the user chose.
 */
#include "window/features/recording/VideoPlaybackPanel.h"

#include "app/Messages.h"
#include "app/WidgetNames.h"
#include "records/CurrentExamination.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTime>
#include <QVBoxLayout>

namespace sd {

namespace {

const QString playbackTitle = QStringLiteral("回放");
const QString playingText = QStringLiteral(" 正在播放 ");
const QString pausedText = QStringLiteral(" 已暂停 ");
const QString stoppedText = QStringLiteral(" 已停止 ");

// QTime holds only one day, so the time is clamped to 0 through 23:59:59.999; for example, 90,500
// ms shows 00:01:30.500 and a negative time shows 00:00:00.000.
QString clockText(qint64 ms)
{
    return QTime::fromMSecsSinceStartOfDay(int(qBound(qint64(0), ms, qint64(86'399'999)))).toString(QStringLiteral("hh:mm:ss.zzz"));
}

QLabel *label(QWidget *parent, const char *name, const QString &text)
{
    auto *result = new QLabel(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

} // namespace

namespace PlaybackRate {

// Steps of 0.25 down to 0, where the picture holds; from anything under 0.25 the result is 0.25.
// Example: 0.5 → 0.25 → 0 → 0.25.
double slower(double rate)
{
    return rate >= 0.25 ? rate - 0.25 : 0.25;
}

// Any rate under 0.25, including the held 0, jumps to 0.25; otherwise it adds 0.25, so 1.0 becomes
// 1.25.
double faster(double rate)
{
    return rate >= 0.25 ? rate + 0.25 : 0.25;
}

QString text(double rate)
{
    // Two decimals, so 0.25 shows as 0.25 and 1 as 1.00.
    return QStringLiteral("当前播放速度:") + QString::number(rate, 'f', 2) + QStringLiteral(" X");
}

} // namespace PlaybackRate

PlaybackView::PlaybackView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("VideoWindow"));
    setMinimumSize(320, 240);
    // Opaque because paintEvent fills every pixel, black first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Strong focus so the full-screen copy receives Escape.
    setFocusPolicy(Qt::StrongFocus);
}

void PlaybackView::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void PlaybackView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (m_image.isNull())
        return;
    // Scales to fit while keeping the aspect ratio, then centres; for example, a 640x480 frame in
    // an 800x480 view is drawn at 640x480 from x 80, y 0.
    const QSize size = m_image.size().scaled(this->size(), Qt::KeepAspectRatio);
    const QRect target(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, m_image);
}

void PlaybackView::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Either copy emits the same toggle; the panel decides whether that opens or closes full
    // screen.
    Q_EMIT fullScreenToggled();
    event->accept();
}

void PlaybackView::contextMenuEvent(QContextMenuEvent *event)
{
    QMenu menu(this);
    QAction *full = menu.addAction(QStringLiteral("全屏"));
    full->setObjectName(QStringLiteral("N_PlayFullScreen"));
    connect(full, &QAction::triggered, this, &PlaybackView::fullScreenToggled);
    // exec runs the menu modally; it is destroyed on return.
    menu.exec(event->globalPos());
}

// isWindow() is true only for the parentless full-screen copy; in the embedded view Escape goes to
// the base handler.
void PlaybackView::keyPressEvent(QKeyEvent *event)
{
    // Escape leaves full screen.
    if (event->key() == Qt::Key_Escape && isWindow()) {
        Q_EMIT fullScreenToggled();
        return;
    }
    QWidget::keyPressEvent(event);
}

VideoPlaybackPanel::VideoPlaybackPanel(std::unique_ptr<VideoPlayer> player, const CurrentExamination &examination,
                                       QWidget *parent)
    : QWidget(parent)
    , m_player(std::move(player))
    , m_examination(examination)
{
    setObjectName(QStringLiteral("PlayPanel"));
    view = new PlaybackView(this);
    openButton = namedButton(this, "B_PlayOpen", QStringLiteral("打开"));
    playButton = namedButton(this, "B_Play", QStringLiteral("播放"));
    pauseButton = namedButton(this, "B_PlayPause", QStringLiteral("暂停"));
    stopButton = namedButton(this, "B_PlayStop", QStringLiteral("停止"));
    slowerButton = namedButton(this, "B_Slower", QStringLiteral("减速播放"));
    fasterButton = namedButton(this, "B_Faster", QStringLiteral("加速播放"));
    stepBackButton = namedButton(this, "B_StepBack", QStringLiteral("步退"));
    stepForwardButton = namedButton(this, "B_StepForward", QStringLiteral("步进"));
    grabButton = namedButton(this, "B_PlayCapImage", QStringLiteral("采集图像"));
    trackBar = new QSlider(Qt::Horizontal, this);
    trackBar->setObjectName(QStringLiteral("TrackBar"));
    // An empty range until a file opens; openFile then sets it to the duration in ms.
    trackBar->setRange(0, 0);
    volumeBar = new QSlider(Qt::Horizontal, this);
    volumeBar->setObjectName(QStringLiteral("VolumeBar"));
    volumeBar->setRange(0, 100);
    // Player volume from 0 to 1 becomes 0 to 100 with rounding, so 0.755 becomes 76; the bar shows
    // 100 when there is no player.
    volumeBar->setValue(m_player ? int(m_player->volume() * 100 + 0.5) : 100);
    m_fileLabel = label(this, "LblPlayFile", QString());
    m_rateLabel = label(this, "LblPlayRate", PlaybackRate::text(m_rate));
    m_stateLabel = label(this, "LblPlayState", stoppedText);
    m_timeLabel = label(this, "LblPlayTime", QString());

    auto *buttons = new QGridLayout;
    const QList<QPushButton *> order{openButton,   playButton,     pauseButton,       stopButton, slowerButton,
                                     fasterButton, stepBackButton, stepForwardButton, grabButton};
    // Five buttons per grid row: the first five on row 0, the other four on row 1.
    for (int index = 0; index < order.size(); ++index)
        buttons->addWidget(order.at(index), index / 5, index % 5);
    auto *labels = new QHBoxLayout;
    labels->addWidget(m_stateLabel);
    labels->addWidget(m_rateLabel);
    labels->addStretch();
    labels->addWidget(m_timeLabel);
    auto *volume = new QHBoxLayout;
    volume->addWidget(new QLabel(QStringLiteral("音量"), this));
    volume->addWidget(volumeBar);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_fileLabel);
    layout->addWidget(view, 1);
    layout->addWidget(trackBar);
    layout->addLayout(labels);
    layout->addLayout(buttons);
    layout->addLayout(volume);

    connect(openButton, &QPushButton::clicked, this, &VideoPlaybackPanel::openClicked);
    connect(playButton, &QPushButton::clicked, this, &VideoPlaybackPanel::playClicked);
    connect(pauseButton, &QPushButton::clicked, this, &VideoPlaybackPanel::pauseClicked);
    connect(stopButton, &QPushButton::clicked, this, &VideoPlaybackPanel::stopClicked);
    connect(slowerButton, &QPushButton::clicked, this, &VideoPlaybackPanel::slowerClicked);
    connect(fasterButton, &QPushButton::clicked, this, &VideoPlaybackPanel::fasterClicked);
    connect(stepBackButton, &QPushButton::clicked, this, &VideoPlaybackPanel::stepBackClicked);
    connect(stepForwardButton, &QPushButton::clicked, this, &VideoPlaybackPanel::stepForwardClicked);
    connect(grabButton, &QPushButton::clicked, this, &VideoPlaybackPanel::grabClicked);
    connect(view, &PlaybackView::fullScreenToggled, this, &VideoPlaybackPanel::toggleFullScreen);
    // A drag, a click beside the knob or a key moves the file with the bar.
    connect(trackBar, &QSlider::actionTriggered, this, [this] {
        // actionTriggered comes only from user actions, not from setValue in showPosition, and
        // sliderPosition already holds the new place while value does not. A stopped player is not
        // seeked.
        if (!m_player || m_player->state() == VideoPlayer::State::Stopped)
            return;
        (void)m_player->seek(trackBar->sliderPosition());
        showPosition();
    });
    connect(volumeBar, &QSlider::valueChanged, this, [this](int value) {
        if (m_player)
            m_player->setVolume(value / 100.0);
    });
    // Five updates a second of the time label and bar while playing.
    m_tick.setInterval(200);
    connect(&m_tick, &QTimer::timeout, this, &VideoPlaybackPanel::showPosition);
    if (m_player) {
        connect(m_player.get(), &VideoPlayer::frameChanged, this, &VideoPlaybackPanel::showFrame);
        connect(m_player.get(), &VideoPlayer::endOfStream, this, &VideoPlaybackPanel::onEnded);
        connect(m_player.get(), &VideoPlayer::failed, this, [this](const Error &error) {
            // A failure ends playback the same way as end of stream, then names the file in a
            // warning.
            onEnded();
            Messages::warning(QStringLiteral("录像播放失败:\r\n") + QDir::toNativeSeparators(m_player->fileName()),
                              playbackTitle, this);
            Q_UNUSED(error);
        });
    }
    showPosition();
}

VideoPlaybackPanel::~VideoPlaybackPanel()
{
    // The full-screen view has no parent, so Qt does not delete it with the panel.
    delete m_fullScreen;
}

QString VideoPlaybackPanel::rateText() const
{
    return m_rateLabel->text();
}

QString VideoPlaybackPanel::stateText() const
{
    return m_stateLabel->text();
}

QString VideoPlaybackPanel::timeText() const
{
    return m_timeLabel->text();
}

void VideoPlaybackPanel::setStateText(const QString &text)
{
    m_stateLabel->setText(text);
}

// Open, play, grab and openFile go through here, so a station without a player gets the same
// warning from each.
bool VideoPlaybackPanel::ready()
{
    if (m_player)
        return true;
    Messages::warning(QStringLiteral("本工作站不能播放录像"), playbackTitle, this);
    return false;
}

void VideoPlaybackPanel::openClicked()
{
    if (!ready())
        return;
    const QString folder = m_examination.videoFolder();
    // m_chooseFile, when set, replaces the file dialog.
    const QString file = m_chooseFile ? m_chooseFile(folder)
                                      : QFileDialog::getOpenFileName(this, QStringLiteral("选择录像文件"), folder,
                                                                     QStringLiteral("所有文件 (*);;wmv (*.wmv);;avi (*.avi)"));
    // A cancelled dialog gives an empty name, which only shows a notice.
    if (file.isEmpty()) {
        Messages::information(QStringLiteral("请选择要播放的文件！"), QStringLiteral("提示"), this);
        return;
    }
    openFile(file);
}

bool VideoPlaybackPanel::openFile(const QString &fileName)
{
    if (!ready())
        return false;
    // Whatever is playing stops first, even if the new file then fails to open.
    m_tick.stop();
    m_player->stop();
    m_fileLabel->setText(QDir::toNativeSeparators(fileName));
    // A file starts at normal speed.
    m_rate = 1.0;
    m_heldByRate = false;
    (void)m_player->setRate(m_rate);
    const Status opened = m_player->open(fileName);
    // On failure the player stays stopped and the warning names the file.
    if (!opened) {
        setStateText(stoppedText);
        showPosition();
        Messages::warning(QStringLiteral("无法播放录像文件:\r\n") + QDir::toNativeSeparators(fileName), playbackTitle, this);
        return false;
    }
    m_fileName = fileName;
    // The bar holds an int, so a duration past INT_MAX ms is capped.
    trackBar->setRange(0, int(qMin<qint64>(m_player->durationMs(), INT_MAX)));
    m_player->play();
    m_rateLabel->setText(PlaybackRate::text(m_rate));
    setStateText(playingText);
    showFrame();
    showPosition();
    m_tick.start();
    return true;
}

void VideoPlaybackPanel::playClicked()
{
    if (!ready())
        return;
    switch (m_player->state()) {
    case VideoPlayer::State::Playing:
        return;
    case VideoPlayer::State::Paused:
        // Held by speed 0: "播放" plays at normal speed again.
        if (m_rate <= 0)
            applyRate(1.0);
        m_heldByRate = false;
        m_player->play();
        setStateText(playingText);
        m_tick.start();
        return;
    // Stopped with a known file opens it again from the start.
    case VideoPlayer::State::Stopped:
        if (m_fileName.isEmpty()) {
            Messages::information(QStringLiteral("请选择播放文件!\r\n"), QStringLiteral("提示"), this);
            return;
        }
        openFile(m_fileName);
        return;
    }
}

void VideoPlaybackPanel::pauseClicked()
{
    if (!m_player || m_player->state() != VideoPlayer::State::Playing)
        return;
    m_player->pause();
    // A pause by the user is not a hold, so a later speed change does not resume it.
    m_heldByRate = false;
    setStateText(pausedText);
    showPosition();
}

void VideoPlaybackPanel::stopClicked()
{
    if (!m_player)
        return;
    m_tick.stop();
    m_player->stop();
    m_heldByRate = false;
    // The bar returns to 0 at once; showPosition then sets it from the player's position.
    trackBar->setValue(0);
    setStateText(stoppedText);
    showPosition();
}

void VideoPlaybackPanel::applyRate(double rate)
{
    m_rate = rate;
    m_rateLabel->setText(PlaybackRate::text(rate));
    if (!m_player)
        return;
    if (rate <= 0) {
        // Speed 0 holds the picture.
        if (m_player->state() == VideoPlayer::State::Playing) {
            m_player->pause();
            m_heldByRate = true;
            setStateText(pausedText);
        }
        return;
    }
    // A rate the player refuses is ignored; the label already shows the new rate.
    const Status set = m_player->setRate(rate);
    Q_UNUSED(set);
    // Only a pause caused by speed 0 resumes. Example: playing at 0.25, 减速 to 0 pauses and holds,
    // and 加速 back to 0.25 plays again; a pause from 暂停 stays paused.
    if (m_heldByRate && m_player->state() == VideoPlayer::State::Paused) {
        m_heldByRate = false;
        m_player->play();
        setStateText(playingText);
    }
}

void VideoPlaybackPanel::slowerClicked()
{
    applyRate(PlaybackRate::slower(m_rate));
}

void VideoPlaybackPanel::fasterClicked()
{
    applyRate(PlaybackRate::faster(m_rate));
}

void VideoPlaybackPanel::step(qint64 deltaMs)
{
    if (!m_player || m_player->state() == VideoPlayer::State::Stopped)
        return;
    // Past the guard, stepping always pauses, even during playback, and the target is clamped to
    // the file; stepping back from 40 ms by more than 40 ms lands on 0.
    m_player->pause();
    m_heldByRate = false;
    const qint64 target = qBound(qint64(0), m_player->positionMs() + deltaMs, m_player->durationMs());
    (void)m_player->seek(target);
    setStateText(pausedText);
    showPosition();
}

void VideoPlaybackPanel::stepBackClicked()
{
    step(-stepMs);
}

void VideoPlaybackPanel::stepForwardClicked()
{
    step(stepMs);
}

void VideoPlaybackPanel::grabClicked()
{
    if (!ready())
        return;
    // Without a file there is no picture: the capture says it failed.
    Q_EMIT grabRequested(m_fileName.isEmpty() ? QImage() : m_player->currentFrame());
}

void VideoPlaybackPanel::forgetFile()
{
    // stopClicked comes first; the name is then emptied, so the next 播放 asks for a file.
    stopClicked();
    m_fileName.clear();
    m_fileLabel->clear();
    view->setImage(QImage());
    if (m_fullScreen)
        m_fullScreen->setImage(QImage());
}

void VideoPlaybackPanel::toggleFullScreen()
{
    if (m_fullScreen) {
        m_fullScreen->close();
        delete m_fullScreen;
        // Focus returns to the embedded view.
        view->setFocus();
        return;
    }
    m_fullScreen = new PlaybackView(nullptr);
    m_fullScreen->setObjectName(QStringLiteral("PlaybackFullScreen"));
    m_fullScreen->setWindowTitle(playbackTitle);
    // Starts with the current picture so the full-screen view is not black until the next frame.
    m_fullScreen->setImage(view->image());
    // Queued because the signal comes from inside the full-screen view's own event handler;
    // deleting the view directly there would destroy it while that handler still runs.
    connect(m_fullScreen, &PlaybackView::fullScreenToggled, this, &VideoPlaybackPanel::toggleFullScreen, Qt::QueuedConnection);
    m_fullScreen->showFullScreen();
    m_fullScreen->setFocus();
}

void VideoPlaybackPanel::showFrame()
{
    if (!m_player)
        return;
    const QImage frame = m_player->currentFrame();
    // A null frame keeps the last picture shown.
    if (frame.isNull())
        return;
    view->setImage(frame);
    if (m_fullScreen)
        m_fullScreen->setImage(frame);
}

void VideoPlaybackPanel::showPosition()
{
    const qint64 position = m_player ? m_player->positionMs() : 0;
    // The duration shows as 0 while stopped.
    const qint64 duration = m_player && m_player->state() != VideoPlayer::State::Stopped ? m_player->durationMs() : 0;
    // Not moved while the user holds the knob, so a drag is not pulled back.
    if (!trackBar->isSliderDown())
        trackBar->setValue(int(qMin<qint64>(position, INT_MAX)));
    m_timeLabel->setText(QStringLiteral(" %1 /%2").arg(clockText(position), clockText(duration)));
}

void VideoPlaybackPanel::onEnded()
{
    // Like stopClicked, but without stopping the player, which has already ended or failed.
    m_tick.stop();
    m_heldByRate = false;
    trackBar->setValue(0);
    setStateText(stoppedText);
    showPosition();
}

} // namespace sd
