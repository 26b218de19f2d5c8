#pragma once

#include "capture/VideoPlayer.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QSlider;

namespace sd {

class CurrentExamination;

// The picture of a played recording, scaled with its aspect kept on black. A double
// click, or "全屏" of its pop-up menu, asks for full screen.
class PlaybackView : public QWidget
{
    Q_OBJECT

public:
    explicit PlaybackView(QWidget *parent = nullptr);
    void setImage(const QImage &image);
    QImage image() const { return m_image; }

Q_SIGNALS:
    void fullScreenToggled();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QImage m_image;
};

// Playing speeds of "减速播放" and "加速播放": 0.25 steps; from below 0.25 either
// button gives 0.25. Speed 0 holds the picture (shown paused).
namespace PlaybackRate {
double slower(double rate);
double faster(double rate);
// "当前播放速度:1.25 X".
QString text(double rate);
} // namespace PlaybackRate

// The playback panel of "录像控制": opens a recording of the shown examination ("打开",
// from its recording folder), plays, pauses, stops, changes speed ("减速播放",
// "加速播放"), steps by 25 ms ("步退", "步进"), moves on the track bar, sets the volume,
// shows full screen, and takes the shown picture as a still of the examination
// ("采集图像", through grabRequested).
//
// Threads: GUI thread. Ownership: owns its player.
class VideoPlaybackPanel : public QWidget
{
    Q_OBJECT

public:
    // One step of "步退" and "步进".
    static constexpr qint64 stepMs = 25;

    // player: null when the build plays no recordings (every button then says so).
    // examination: its recording folder is where "打开" starts.
    VideoPlaybackPanel(std::unique_ptr<VideoPlayer> player, const CurrentExamination &examination,
                       QWidget *parent = nullptr);
    ~VideoPlaybackPanel() override;

    VideoPlayer *player() const { return m_player.get(); }
    // "打开"'s file choice (folder: where it starts; empty when unknown); returns the
    // file or empty. Default: the open dialog "选择录像文件".
    void setFileChooser(std::function<QString(const QString &folder)> chooser) { m_chooseFile = std::move(chooser); }

    double rate() const { return m_rate; }
    QString rateText() const;
    QString stateText() const;
    QString timeText() const;
    bool isFullScreen() const { return m_fullScreen != nullptr; }

    QPushButton *openButton = nullptr;        // "打开"
    QPushButton *playButton = nullptr;        // "播放"
    QPushButton *pauseButton = nullptr;       // "暂停"
    QPushButton *stopButton = nullptr;        // "停止"
    QPushButton *slowerButton = nullptr;      // "减速播放"
    QPushButton *fasterButton = nullptr;      // "加速播放"
    QPushButton *stepBackButton = nullptr;    // "步退"
    QPushButton *stepForwardButton = nullptr; // "步进"
    QPushButton *grabButton = nullptr;        // "采集图像"
    QSlider *trackBar = nullptr;              // position in ms
    QSlider *volumeBar = nullptr;             // 0 .. 100
    PlaybackView *view = nullptr;

public Q_SLOTS:
    void openClicked();
    // Plays fileName from its start; false (said to the user) when it does not play.
    bool openFile(const QString &fileName);
    void playClicked();
    void pauseClicked();
    void stopClicked();
    void slowerClicked();
    void fasterClicked();
    void stepBackClicked();
    void stepForwardClicked();
    void grabClicked();
    void toggleFullScreen();
    // Another record is shown: its stills must not come from this one's video. Stops
    // and forgets the file and its picture ("播放" then asks for a file).
    void forgetFile();

Q_SIGNALS:
    // "采集图像": the picture shown now, for the examination.
    void grabRequested(const QImage &image);

private:
    bool ready();
    void applyRate(double rate);
    void step(qint64 deltaMs);
    void showFrame();
    void showPosition();
    void setStateText(const QString &text);
    void onEnded();

    std::unique_ptr<VideoPlayer> m_player;
    const CurrentExamination &m_examination;
    std::function<QString(const QString &)> m_chooseFile;
    double m_rate = 1.0;
    // The file "播放" starts again after a stop; empty: none.
    QString m_fileName;
    // Speed 0 paused the playing file; a speed above 0 plays it again.
    bool m_heldByRate = false;
    QLabel *m_fileLabel = nullptr;
    QLabel *m_rateLabel = nullptr;
    QLabel *m_stateLabel = nullptr;
    QLabel *m_timeLabel = nullptr;
    QTimer m_tick;
    QPointer<PlaybackView> m_fullScreen;
};

} // namespace sd
