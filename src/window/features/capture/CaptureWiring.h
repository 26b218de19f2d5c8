#pragma once

#include "capture/CaptureSettings.h"
#include "window/CaptureHooks.h"
#include "window/ShownExaminationCapture.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace sd {

class CaptureBackend;
class CaptureBackendRegistry;
class CaptureBuffer;
class CaptureController;
class SoundPlayer;
class Station;
class ThumbnailStrip;
class Tmainform;
class WindowPhases;
class VideoPreviewWidget;

// Puts capture into the main window: the back end of the configured card type (start-up
// step 19), its live picture in the video panel (started at show step 7, stopped when
// the window goes), the capture commands ("前台采集", "采集图像", "冻结"/"解冻") enabled
// while a record is open, the thumbnails of "已采图像" with the count "共 n幅", the six
// print-image boxes, and the video panel's pop-up menu `videowindow_pop` (card choice,
// "全屏", "视频设置", "冻结/解冻视频", "重新连接视频").
//
// A running source that fails (unplugged, bus error) is started again every few seconds
// while the preview and the status bar say "视频信号中断，正在重新连接…"; every user can
// ask for it at once with "重新连接视频". The preview carries "测试信号" while a test or
// file source feeds captures.
//
// The current examination comes through CaptureHooks::examinationFolder; the record
// lifecycle calls onRecordChanged() when it opens, creates or closes a record.
// Threads: GUI thread. Ownership: the window owns the wiring (destroyed before its
// widgets); the wiring owns the back end, buffer, controller and sound player, the
// widgets it adds belong to the window's pages.
class CaptureWiring : public QObject, public ShownExaminationCapture
{
    Q_OBJECT

public:
    // backends: the back ends of the build (the card type's back end, its settings
    // dialog, the capture sound); outlives the wiring.
    CaptureWiring(Tmainform &window, Station &station, const CaptureBackendRegistry &backends, CaptureHooks hooks);
    // Joins capture to the main window's steps: created and set up at creation step 19
    // (into owner), its live picture started at show step 7, ended before the window's
    // widgets go. hooks.desktop defaults to desktop. owner and backends must outlive the
    // window.
    static void joinWindow(WindowPhases &phases, Station &station, const CaptureBackendRegistry &backends,
                           CaptureHooks hooks, DesktopOpener *desktop, std::unique_ptr<CaptureWiring> &owner);
    ~CaptureWiring() override;

    // Start-up step 19: creates the back end of the configured card type. Demonstration
    // mode and card types without a back end here show the still picture.
    void setUp();
    // Show step 7: starts the live picture.
    void startPreview();
    // Stops the back end and the sound. Idempotent; the destructor calls it.
    void shutdown();

    CaptureBackend *backend() const { return m_backend.get(); }
    // The back ends, sound and recording player the build offers.
    const CaptureBackendRegistry &backends() const { return m_backends; }
    CaptureBuffer *buffer() const { return m_buffer; }
    CaptureController *controller() const { return m_controller; }
    ThumbnailStrip *strip() const;
    VideoPreviewWidget *preview() const;
    QMenu *videoMenu() const;
    const CaptureSettings &settings() const { return m_settings; }
    // The station's short sounds (the capture sound, the recording tones); null before
    // setUp().
    SoundPlayer *sound() const;
    // The picture file of print-image box slot (1..6), empty when the box is empty or
    // its picture came from the record's stored "rpt<N>.jpg".
    QString printSlotFile(int slot) const;
    bool isRecordOpen() const override { return m_recordOpen; }
    bool isCaptureReady() const override;
    void captureReduced() override;
    // A feature that takes the capture button's presses while it is active (background
    // capture into a holding folder): while active() holds, "前台采集"/"采集图像" (button,
    // menu, hot key) are enabled without an open examination and a press calls capture()
    // instead of capturing into the examination. The feature calls
    // CommandRegistry::refresh() when active() changes.
    void setCaptureRedirect(std::function<bool()> active, std::function<void()> capture);
    bool isRedirected() const { return m_redirectActive && m_redirectActive(); }
    // The capture button's caption and look while a redirect holds: emphasised is red,
    // bold, 14 points; plain is black, 12 points.
    void showCaptureButtonAs(const QString &caption, bool emphasised);
    // The pause between two automatic reconnection attempts (default 3000 ms).
    void setReconnectInterval(int ms) { m_reconnectTimer.setInterval(ms); }
    bool isReconnecting() const { return m_reconnectTimer.isActive(); }

    QAction *captureImageAction = nullptr; // "采集图像"
    QAction *freezeAction = nullptr;       // "冻结"
    QAction *unfreezeAction = nullptr;     // "解冻"
    QAction *freezeToggleAction = nullptr; // `N_freez` "冻结/解冻视频"
    QAction *fullScreenAction = nullptr;   // `N12` "全屏"
    QAction *videoSettingsAction = nullptr; // `N6` "视频设置"
    QAction *videoSettingsMenuAction = nullptr; // `TBItem28` "视频设置"
    QAction *reconnectAction = nullptr;    // "重新连接视频" (video menu and "操作")
    QAction *reconnectMenuAction = nullptr;
    QAction *openFolderAction = nullptr;   // "打开当前病人文件夹" (`B_inAndOut`)
    QList<QAction *> cardActions;          // card items, type 0..5, then `Check_vt330`

public Q_SLOTS:
    // The record changed: reads the examination folder again, rebuilds the buffer and
    // enables or disables the capture commands.
    void onRecordChanged();
    // `TB_CapImageClick`: the capture button, "采集图像", hot key and foot switch.
    void TB_CapImageClick();
    // A still from elsewhere than the live source (a played recording) into the shown
    // examination as "采集图像" files one: the same checks (a record open, not locked
    // by another station), crop, name, thumbnail and count. Never into a split-capture
    // target: the picture belongs to the examination shown.
    void captureImage(const QImage &image);
    // `N_freezClick`: toggles live and frozen.
    void N_freezClick();
    // "视频设置": the settings dialog of the configured card type (`B_SysSetup`).
    void N6Click();
    // "重新连接视频": stops the source and starts it again (any user).
    void reconnectVideo();
    // "打开当前病人文件夹": the examination's image folder through the desktop
    // (`B_inAndOut`).
    void openExaminationFolder();

Q_SIGNALS:
    // The user started a capture on the shown record (its unsaved mark is set).
    void recordEdited();
    // Split capture filed into the capture target (its count is refreshed).
    void captureTargetCaptured(const sd::CaptureTarget &target);
    // A print-image box received a picture.
    void printSlotFilled(int slot, const QString &fileName);

private:
    void buildCommands();
    void buildVideoMenu();
    void updateVideoMenu();
    void chooseCard(int type);
    void showFullScreen();
    void showDemoPicture();
    void setCaptureEnabled(bool enabled);
    void setPrintSlot(int slot, const QString &fileName);
    // Drops on the print-image boxes edit the record; a click marks the box.
    void connectPrintBoxes();
    // The strip's "打印[n]" captions follow the boxes' pictures.
    void matchStripToPrintBoxes();
    void captureToSplitTarget();
    // A capture into the shown record may start (a record is open and not another
    // station's); marks it edited.
    bool mayCaptureIntoShownRecord();
    // The source failed while running: say so and start retrying.
    void onSourceError(const Error &error);
    // One automatic attempt; true when the source runs again.
    bool tryReconnect();
    // The freeze caption, the test-signal mark and the status follow the source.
    void followSource();
    void showStatusCount();
    bool hasSystemSetupRight() const;
    void refuseRight() const;

    Tmainform &m_window;
    Station &m_station;
    const CaptureBackendRegistry &m_backends;
    CaptureHooks m_hooks;
    CaptureSettings m_settings;
    std::unique_ptr<CaptureBackend> m_backend;
    std::unique_ptr<SoundPlayer> m_ownSound;
    CaptureBuffer *m_buffer = nullptr;
    CaptureController *m_controller = nullptr;
    QPointer<ThumbnailStrip> m_strip;
    QPointer<VideoPreviewWidget> m_preview;
    QPointer<QMenu> m_videoMenu;
    QPointer<QWidget> m_fullScreen;
    bool m_demoPicture = false;
    bool m_recordOpen = false;
    bool m_shutDown = false;
    CaptureTarget m_pendingTarget;
    std::function<bool()> m_redirectActive;
    std::function<void()> m_redirectCapture;
    QTimer m_reconnectTimer;
    bool m_signalLost = false;
};

} // namespace sd
