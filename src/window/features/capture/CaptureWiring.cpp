/*
 * Builds the station's video capture around one CaptureBackend. joinWindow() schedules
 * construction at the window's capture creation step, preview start at the live-picture step, and
 * destruction when the window is destroyed. setUp() creates the buffer, controller, preview,
 * strip, commands, video menu and print-box links, then the backend, falling back to a
 * demonstration picture. onRecordChanged() points the controller and buffer at the shown
 * examination's folder, and m_recordOpen drives every command's enable rule. Source errors start a
 * 3-second reconnect timer. shutdown() runs once and stops the timer, full screen, preview and
 * backend in that order.
 */
#include "window/features/capture/CaptureWiring.h"

#include "app/Messages.h"
#include "app/Station.h"
#include "window/CapturePage.h"
#include "window/CommandRegistry.h"
#include "window/WindowPhases.h"
#include "window/MainMenus.h"
#include "window/MainStatusBar.h"
#include "window/MainToolBar.h"
#include "window/RightPanel.h"
#include "window/Tmainform.h"
#include "app/WidgetNames.h"
#include "capture/CaptureBackend.h"
#include "capture/CaptureBackendFactory.h"
#include "capture/CaptureBackendRegistry.h"
#include "capture/CaptureBuffer.h"
#include "capture/CaptureController.h"
#include "capture/CardType.h"
#include "capture/DemoCaptureSource.h"
#include "capture/PrintImageBox.h"
#include "capture/PrintImageSlots.h"
#include "capture/PictureTransfer.h"
#include "capture/ThumbnailStrip.h"
#include "capture/VideoPreviewWidget.h"
#include "platform/DesktopOpener.h"
#include "platform/SoundPlayer.h"
#include "capture/CaptureKeys.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QVBoxLayout>

#include <algorithm>

namespace sd {

namespace {

// Titles used for log lines and messages. captureTitle is used for capture and record events,
// cardTitle for source and card events.
const QString captureTitle = QStringLiteral("采集图像");
const QString cardTitle = QStringLiteral("采集卡");
// Shown in both the status bar and the preview while a reconnect is pending.
const QString signalLostText = QStringLiteral("视频信号中断，正在重新连接…");

// The identity switch that offers a card item in the video menu.
bool cardOffered(const QString &objectName, const Company_Info &identity)
{
    // An object name not matched below gets false, so its menu item stays disabled.
    if (objectName == QLatin1String("Check_VT220"))
        return identity.B_ShowVt220;
    if (objectName == QLatin1String("Check_Ok"))
        return identity.B_ShowOK;
    if (objectName == QLatin1String("Check_Sdk3000"))
        return identity.B_ShowSdk3000;
    if (objectName == QLatin1String("Check_DShow"))
        return identity.B_Dshow;
    if (objectName == QLatin1String("Check_HDcaptureDGC133"))
        return identity.B_ShowDataPath;
    if (objectName == QLatin1String("check_vt133"))
        return identity.B_ShowVT133;
    if (objectName == QLatin1String("Check_vt330"))
        return identity.B_ShowVT330;
    return false;
}

void fillWith(QWidget *parent, QWidget *child)
{
    // Zero margins let the child fill the whole panel it replaces.
    auto layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

} // namespace

void CaptureWiring::joinWindow(WindowPhases &phases, Station &station, const CaptureBackendRegistry &backends,
                               CaptureHooks hooks, DesktopOpener *desktop, std::unique_ptr<CaptureWiring> &owner)
{
    // The desktop opener from the caller is used only when the hooks do not already carry one.
    if (!hooks.desktop)
        hooks.desktop = desktop;
    // The lambdas keep pointers to owner, station and backends, so all three must outlive the
    // window steps that call them.
    std::unique_ptr<CaptureWiring> *slot = &owner;
    Station *stationPointer = &station;
    const CaptureBackendRegistry *registry = &backends;
    // Each run of this step builds a new wiring from its own copy of the hooks, and setUp()
    // follows at once because the window's panels exist by this step.
    phases.on(WindowStep::CreationCapture, [slot, stationPointer, registry, hooks](Tmainform &window) {
        *slot = std::make_unique<CaptureWiring>(window, *stationPointer, *registry, hooks);
        (*slot)->setUp();
    });
    phases.on(WindowStep::ShowLivePicture, [slot](Tmainform &) {
        // The step does nothing if creation did not run. onRecordChanged() runs again after the
        // preview starts so that the folder, strip and commands match the shown record.
        if (*slot) {
            (*slot)->startPreview();
            (*slot)->onRecordChanged();
        }
    });
    // The capture source shuts down before the window's widgets go.
    phases.on(WindowStep::Destroying, [slot](Tmainform &) { slot->reset(); });
}

CaptureWiring::CaptureWiring(Tmainform &window, Station &station, const CaptureBackendRegistry &backends, CaptureHooks hooks)
    : QObject(nullptr)
    , m_window(window)
    , m_station(station)
    , m_backends(backends)
    , m_hooks(std::move(hooks))
{
    // Once started by a source error, the timer calls tryReconnect() every 3 seconds until that
    // call succeeds or the wiring is shut down.
    m_reconnectTimer.setInterval(3000);
    connect(&m_reconnectTimer, &QTimer::timeout, this, [this] { tryReconnect(); });
}

CaptureWiring::~CaptureWiring()
{
    // Shutting down again is harmless, because shutdown() returns at once once m_shutDown is set.
    shutdown();
}

bool CaptureWiring::hasSystemSetupRight() const
{
    return m_station.user().B_SysSetup;
}

void CaptureWiring::refuseRight() const
{
    Messages::information(QStringLiteral("    您没有权限来执行此操作！"), QStringLiteral("权限管理"), &m_window);
}

void CaptureWiring::setUp()
{
    RunLog &log = m_station.log();
    QStringList problems;
    // Settings that could not be read are only logged. m_settings holds what was read, and the
    // controller later works on its own copy of it.
    m_settings = CaptureSettings::read(m_station.settings(), &problems);
    for (const QString &problem : problems)
        log.warning(cardTitle, problem);

    m_buffer = new CaptureBuffer(m_settings.capacity, this);
    SoundPlayer *sound = m_hooks.sound;
    // Without a player in the hooks, the registry creates one, owned here through m_ownSound, and
    // it writes its problems to the run log.
    if (!sound) {
        RunLog *runLog = &log;
        m_ownSound = m_backends.createSoundPlayer([runLog](const QString &line) { runLog->warning(QStringLiteral("采集声音"), line); });
        sound = m_ownSound.get();
    }
    m_controller = new CaptureController(m_settings, m_buffer, sound, &log, this);
    m_controller->setStationFolder(m_station.folder());
    // A new crop area (the video crop dialog, the settings window) applies from the very
    // next capture.
    const CaptureKeys &keys = captureKeys();
    // The controller's crop is reread in full whenever any one of the four crop settings changes.
    for (const IntSetting *cut : {&keys.cutTop, &keys.cutLeft, &keys.cutWidth, &keys.cutHeight}) {
        m_station.settings().changes().watch(*cut, m_controller, [this] {
            m_controller->settings().imageCut = ImageCut::read(m_station.settings());
        });
    }

    CapturePage *page = m_window.capturePage();
    // The preview must exist before buildVideoMenu(), which attaches the context menu to it.
    m_preview = new VideoPreviewWidget(page->videoPanel);
    fillWith(page->videoPanel, m_preview);
    m_strip = new ThumbnailStrip(m_buffer, m_window.rightPanel()->page(RightPanel::CapturedImages));
    fillWith(m_window.rightPanel()->page(RightPanel::CapturedImages), m_strip);
    const QImage deleted(m_station.filePath(QStringLiteral("backimage/resyle.jpg")));
    if (!deleted.isNull())
        m_strip->setDeletedPicture(deleted);
    m_strip->setShowAfterCapture(m_settings.showCapturedTab);

    // The commands, menu and print-box links are built before any backend exists. At this point
    // updateVideoMenu() leaves full screen disabled because m_backend is still null.
    buildCommands();
    buildVideoMenu();
    connectPrintBoxes();

    const int type = static_cast<int>(m_settings.cardType);
    // A backend factory in the hooks takes precedence over the registry.
    if (m_hooks.createBackend) {
        m_backend = m_hooks.createBackend();
    } else {
        Result<std::unique_ptr<CaptureBackend>> created = createCaptureBackend(m_backends, m_settings, m_station);
        if (created.ok()) {
            m_backend = std::move(created.value());
        } else {
            // A vendor board without its module here: the station runs on the still
            // picture and says so once.
            log.warning(cardTitle, QStringLiteral("card type %1 is not available on this station (%2); showing the demonstration picture")
                                       .arg(type)
                                       .arg(created.error().logText()));
            QString card = QString::number(type);
            // Uses the card's menu text in the message when its type is among the menu items, and
            // otherwise the type number.
            for (const CardMenuItem &item : CardTypes::menuItems()) {
                if (static_cast<int>(item.type) == type)
                    card = item.text;
            }
            Messages::warning(QStringLiteral("视频采集卡“%1”在本工作站不可用，\r\n将显示演示图像。").arg(card),
                              QStringLiteral("视频采集卡"), &m_window);
            QString picture = m_station.filePath(QStringLiteral("demptemp.bmp"));
            // If the demonstration file is absent, the source is given an empty path.
            m_backend = std::make_unique<DemoCaptureSource>(QFile::exists(picture) ? picture : QString());
        }
    }
    // Also true when the hook or the registry itself returned a DemoCaptureSource, not only after
    // the fallback above.
    m_demoPicture = qobject_cast<DemoCaptureSource *>(m_backend.get()) != nullptr;
    if (m_demoPicture)
        page->setDemonstration(true);
    if (m_backend) {
        log.add(cardTitle, QStringLiteral("type=%1 source=%2%3").arg(type).arg(m_backend->name(),
                                                                          m_settings.demo ? QStringLiteral(" (Demo)") : QString()));
        connect(m_backend.get(), &CaptureBackend::sourceError, this, &CaptureWiring::onSourceError);
    }
    m_controller->setBackend(m_backend.get());
    m_preview->setBackend(m_backend.get());
    // Sets the freeze caption and the preview's test-signal and status text for the new backend.
    followSource();
    if (m_demoPicture)
        showDemoPicture();

    connect(m_controller, &CaptureController::countTextChanged, this, &CaptureWiring::showStatusCount);
    connect(m_buffer, &CaptureBuffer::reset, this, &CaptureWiring::showStatusCount);
    connect(m_controller, &CaptureController::capturedTabRequested, this,
            [this] { m_window.rightPanel()->select(RightPanel::CapturedImages); });
    connect(m_controller, &CaptureController::printSlotRequested, this,
            [this](int slot, const QString &fileName, bool) { setPrintSlot(slot, fileName); });
    // Only a capture started by captureToSplitTarget() has a pending target. It is cleared before
    // the signal goes out, so each split capture is reported at most once.
    connect(m_controller, &CaptureController::imageFiled, this, [this](const QString &, int) {
        if (m_pendingTarget.csid.isEmpty())
            return;
        CaptureTarget target = m_pendingTarget;
        m_pendingTarget = {};
        // The count is recomputed from the folder: files matching "c*.jpg" that
        // CaptureBuffer::isCaptureFileName accepts.
        const QStringList files = QDir(target.imageFolder).entryList({QStringLiteral("c*.jpg")}, QDir::Files);
        target.imageCount = int(std::count_if(files.begin(), files.end(), &CaptureBuffer::isCaptureFileName));
        Q_EMIT captureTargetCaptured(target);
    });
    // A failed capture drops the pending target, so a later capture is not reported against it.
    connect(m_controller, &CaptureController::captureFailed, this, [this] { m_pendingTarget = {}; });
    connect(m_strip, &ThumbnailStrip::printSlotChosen, this, &CaptureWiring::setPrintSlot);
    // The toggle is saved to the station settings and then copied into m_settings, the
    // controller's settings and the strip, so that all three agree. A failed save is only logged.
    connect(m_strip, &ThumbnailStrip::showAfterCaptureToggled, this, [this](bool on) {
        m_station.settings().write(captureKeys().showCapturedTab, on);
        const Status saved = m_station.settings().Save();
        if (!saved.ok())
            m_station.log().error(captureTitle, saved.error().logText());
        m_settings.showCapturedTab = on;
        m_controller->settings().showCapturedTab = on;
        m_strip->setShowAfterCapture(on);
    });
    connect(m_strip, &ThumbnailStrip::saveToCacheRequested, this, [this](const QString &fileName) {
        // "另存到缓冲区": a copy in the background-capture cache under a name to the
        // second; a second copy in the same second gets "_2", never over an older copy.
        const Result<QString> saved = PictureTransfer::saveCopy(fileName, m_station.filePath(QStringLiteral("houtaiCap")),
                                                                QDateTime::currentDateTime());
        if (saved.ok()) {
            Messages::information(QStringLiteral("保存到后台成功!"), captureTitle, &m_window);
        } else {
            m_station.log().error(captureTitle, saved.error().logText());
            Messages::warning(QStringLiteral("保存到后台失败: ") + saved.error().detail, captureTitle, &m_window);
        }
    });
    // Capture stays disabled until onRecordChanged() finds the shown examination's folder.
    setCaptureEnabled(false);
    showStatusCount();
}

void CaptureWiring::showDemoPicture()
{
    if (!m_backend)
        return;
    // The demonstration source is started here, before the preview step, so its still picture
    // appears on the demo panel at once.
    if (!m_backend->isRunning()) {
        const Status started = m_backend->initialise();
        if (!started.ok())
            m_station.log().error(cardTitle, started.error().logText());
    }
    const QImage picture = m_backend->latestFrame().image;
    if (!picture.isNull())
        m_window.capturePage()->demoPanel->setPixmap(QPixmap::fromImage(picture));
}

void CaptureWiring::startPreview()
{
    // Does nothing when the backend is already running or after shutdown, so the preview step and
    // the settings dialog's callback can both call it.
    if (!m_backend || m_backend->isRunning() || m_shutDown)
        return;
    const Status started = m_backend->initialise();
    RunLog &log = m_station.log();
    // The backend's start notes and corrections are logged even when initialise failed.
    for (const QString &note : m_backend->startNotes())
        log.add(cardTitle, note);
    for (const QString &correction : m_backend->corrections())
        log.warning(cardTitle, correction);
    // Runs before the failure check, so the freeze caption and test-signal mark follow the backend
    // either way.
    followSource();
    if (!started.ok()) {
        log.error(cardTitle, started.error().logText());
        Messages::warning(QStringLiteral("初始化视频失败，\r请检查视频驱动是否正确安装，\r然后在视频设置中设置正确的视频参数!"),
                          QStringLiteral("视频"), &m_window);
        return;
    }
    log.add(cardTitle, m_backend->name() + QStringLiteral(": preview started"));
}

void CaptureWiring::followSource()
{
    const bool frozen = m_backend && m_backend->isFrozen();
    if (freezeToggleAction) {
        freezeToggleAction->setText(frozen ? QStringLiteral("解冻") : QStringLiteral("冻结"));
        // The Tag property mirrors the caption: 1 while frozen, 0 while live.
        freezeToggleAction->setProperty("Tag", frozen ? 1 : 0);
    }
    if (m_preview) {
        // The test-signal mark is shown only for a real backend that reports a test source, never
        // for the demonstration picture.
        m_preview->setTestSignal(m_backend && !m_demoPicture && m_backend->isTestSource());
        m_preview->setStatusText(m_signalLost ? signalLostText : QString());
    }
}

void CaptureWiring::onSourceError(const Error &error)
{
    // The error is logged even after shutdown. Only the reconnect handling is skipped.
    m_station.log().error(cardTitle, error.logText());
    if (m_shutDown)
        return;
    m_signalLost = true;
    m_window.statusPanes()->setMessage(signalLostText);
    followSource();
    m_reconnectTimer.start();
}

bool CaptureWiring::tryReconnect()
{
    if (m_shutDown || !m_backend) {
        m_reconnectTimer.stop();
        return false;
    }
    Status started;
    // A backend that is still running is not initialised again.
    if (!m_backend->isRunning())
        started = m_backend->initialise();
    if (!started.ok()) {
        m_station.log().warning(cardTitle, QStringLiteral("reconnect: ") + started.error().logText());
        return false;
    }
    m_reconnectTimer.stop();
    // The status bar is told about recovery only when a loss had been announced.
    if (m_signalLost) {
        m_signalLost = false;
        m_window.statusPanes()->setMessage(QStringLiteral("视频信号已恢复"));
    }
    m_station.log().add(cardTitle, m_backend->name() + QStringLiteral(": reconnected"));
    followSource();
    return true;
}

void CaptureWiring::reconnectVideo()
{
    if (!m_backend || m_shutDown || m_demoPicture)
        return;
    m_station.log().add(cardTitle, QStringLiteral("重新连接视频"));
    // The backend is stopped first, so tryReconnect() always initialises it anew. If that fails,
    // the same path as a source error takes over and the timer keeps retrying.
    m_backend->stop();
    if (tryReconnect())
        return;
    m_signalLost = true;
    m_window.statusPanes()->setMessage(signalLostText);
    followSource();
    m_reconnectTimer.start();
}

void CaptureWiring::openExaminationFolder()
{
    // Needs the user's B_inAndOut right.
    if (!m_station.user().B_inAndOut) {
        refuseRight();
        return;
    }
    // Without the hook, an empty folder is used, which counts as no examination open.
    const Result<QString> folder = m_hooks.examinationFolder ? m_hooks.examinationFolder() : Result<QString>(QString());
    if (!folder.ok() || folder.value().trimmed().isEmpty()) {
        m_station.log().add(captureTitle, QStringLiteral("打开当前病人文件夹: no examination open"));
        return;
    }
    // The folder is created first, so opening a new examination's folder does not fail just
    // because nothing has been captured yet.
    QDir().mkpath(folder.value());
    const Status opened = m_hooks.desktop ? m_hooks.desktop->openFile(folder.value())
                                          : Status(makeError(ErrorCode::NotImplemented, QStringLiteral("no desktop")));
    if (!opened.ok()) {
        m_station.log().error(captureTitle, opened.error().logText());
        Messages::warning(QStringLiteral("无法打开文件夹: ") + folder.value(), QStringLiteral("打开当前病人文件夹"), &m_window);
    }
}

SoundPlayer *CaptureWiring::sound() const
{
    return m_hooks.sound ? m_hooks.sound : m_ownSound.get();
}

void CaptureWiring::shutdown()
{
    // shutdown() runs once. The destructor and the window's destroying step may both reach it.
    if (m_shutDown)
        return;
    m_shutDown = true;
    // The timer stops first, so no reconnect can start while the backend is being stopped.
    m_reconnectTimer.stop();
    if (m_fullScreen)
        m_fullScreen->close();
    // The preview lets go of the backend before the backend stops.
    if (m_preview)
        m_preview->setBackend(nullptr);
    if (m_backend) {
        m_backend->stop();
        m_station.log().add(cardTitle, m_backend->name() + QStringLiteral(": stopped"));
    }
    if (SoundPlayer *sound = m_hooks.sound ? m_hooks.sound : m_ownSound.get())
        sound->stop();
}

void CaptureWiring::buildCommands()
{
    MainMenus *menus = m_window.menus();
    CommandRegistry &commands = m_window.commands();
    // The capture commands work while the shown examination has an image folder.
    const EnableRule folderKnown = [this](const CommandState &) { return m_recordOpen; };
    // Front capture is also allowed when a redirect is active, even with no examination open.
    // Freeze, unfreeze, the patient folder and the captured-images tab need m_recordOpen.
    const EnableRule canCapture = [this](const CommandState &) { return m_recordOpen || isRedirected(); };
    commands.declare(QStringLiteral("TB_CapImage"), QStringLiteral("前台采集"), canCapture, this);
    captureImageAction = commands.addControl(QStringLiteral("TB_CapImage"), QStringLiteral("N_CapImage"), QStringLiteral("采集图像"));
    freezeAction = commands.declare(QStringLiteral("N_Freeze"), QStringLiteral("冻结"), folderKnown, this);
    unfreezeAction = commands.declare(QStringLiteral("N_UnFreeze"), QStringLiteral("解冻"), folderKnown, this);
    menus->operationMenu->addAction(captureImageAction);
    menus->operationMenu->addAction(freezeAction);
    menus->operationMenu->addAction(unfreezeAction);
    videoSettingsMenuAction = commands.declare(QStringLiteral("TBItem28"), QStringLiteral("视频设置"));
    menus->settingsMenu->addAction(videoSettingsMenuAction);
    reconnectMenuAction = commands.declare(QStringLiteral("N_ReconnectVideoMenu"), QStringLiteral("重新连接视频"));
    menus->operationMenu->addAction(reconnectMenuAction);
    openFolderAction = commands.declare(QStringLiteral("N_OpenPatientFolder"), QStringLiteral("打开当前病人文件夹"), folderKnown, this);
    menus->addFileCommand(openFolderAction);
    commands.onTriggered(QStringLiteral("N_ReconnectVideoMenu"), this, [this] { reconnectVideo(); });
    commands.onTriggered(QStringLiteral("N_OpenPatientFolder"), this, [this] { openExaminationFolder(); });
    commands.onTriggered(QStringLiteral("TB_CapImage"), this, [this] { TB_CapImageClick(); });
    // "已采图像" is capture's place: open while the shown examination has its folder.
    RightPanel *panel = m_window.rightPanel();
    commands.declarePlace(
        QStringLiteral("Tab_CapturedImages"),
        [panel](bool enabled) { panel->setTabEnabled(RightPanel::CapturedImages, enabled); }, folderKnown, this);
    // "冻结" and "解冻" call the one toggling handler.
    connect(freezeAction, &QAction::triggered, this, &CaptureWiring::N_freezClick);
    connect(unfreezeAction, &QAction::triggered, this, &CaptureWiring::N_freezClick);
    connect(videoSettingsMenuAction, &QAction::triggered, this, &CaptureWiring::N6Click);
}

void CaptureWiring::buildVideoMenu()
{
    CapturePage *page = m_window.capturePage();
    // The menu belongs to the capture page, so it lives as long as the page does.
    m_videoMenu = new QMenu(page);
    m_videoMenu->setObjectName(QStringLiteral("videowindow_pop"));
    QList<CardMenuItem> items = CardTypes::menuItems();
    // The VT-330 item is appended after the card types, so its index equals
    // CardTypes::menuItems().size().
    items.append(CardTypes::vt330Item());
    for (int index = 0; index < items.size(); ++index) {
        const CardMenuItem &item = items.at(index);
        QAction *action = namedAction(m_videoMenu, item.objectName, item.text);
        action->setCheckable(true);
        m_videoMenu->addAction(action);
        cardActions.append(action);
        // The seventh item (VT-330) has no action.
        if (index < CardTypes::menuItems().size()) {
            const int type = static_cast<int>(item.type);
            connect(action, &QAction::triggered, this, [this, type] { chooseCard(type); });
        } else {
            connect(action, &QAction::triggered, this, &CaptureWiring::updateVideoMenu);
        }
    }
    m_videoMenu->addSeparator();
    fullScreenAction = namedAction(m_videoMenu, QStringLiteral("N12"), QStringLiteral("全屏"));
    videoSettingsAction = namedAction(m_videoMenu, QStringLiteral("N6"), QStringLiteral("视频设置"));
    freezeToggleAction = namedAction(m_videoMenu, QStringLiteral("N_freez"), QStringLiteral("冻结/解冻视频"));
    freezeToggleAction->setProperty("Tag", 0);
    reconnectAction = namedAction(m_videoMenu, QStringLiteral("N_ReconnectVideo"), QStringLiteral("重新连接视频"));
    m_videoMenu->addAction(fullScreenAction);
    m_videoMenu->addAction(videoSettingsAction);
    m_videoMenu->addAction(freezeToggleAction);
    m_videoMenu->addAction(reconnectAction);
    connect(reconnectAction, &QAction::triggered, this, &CaptureWiring::reconnectVideo);
    connect(fullScreenAction, &QAction::triggered, this, &CaptureWiring::showFullScreen);
    connect(videoSettingsAction, &QAction::triggered, this, &CaptureWiring::N6Click);
    connect(freezeToggleAction, &QAction::triggered, this, &CaptureWiring::N_freezClick);
    connect(m_videoMenu, &QMenu::aboutToShow, this, &CaptureWiring::updateVideoMenu);
    // The same menu opens from the live preview, the demonstration panel and the video panel
    // behind them, at the point clicked on each.
    for (QWidget *target : {static_cast<QWidget *>(m_preview.data()), static_cast<QWidget *>(page->demoPanel),
                            static_cast<QWidget *>(page->videoPanel)}) {
        target->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(target, &QWidget::customContextMenuRequested, this, [this, target](const QPoint &position) {
            if (m_videoMenu)
                m_videoMenu->popup(target->mapToGlobal(position));
        });
    }
    updateVideoMenu();
}

void CaptureWiring::updateVideoMenu()
{
    const Company_Info &identity = m_window.cardIdentity();
    for (int index = 0; index < cardActions.size(); ++index) {
        QAction *action = cardActions.at(index);
        action->setEnabled(cardOffered(action->objectName(), identity));
        // The running type stays checked; a new choice takes effect at the next start.
        action->setChecked(index < CardTypes::menuItems().size() && index == static_cast<int>(m_settings.cardType));
    }
    // Full screen needs a card type that offers it and a running backend.
    fullScreenAction->setEnabled(CardTypes::fullScreenOffered(m_settings.cardType) && m_backend && m_backend->isRunning());
}

void CaptureWiring::chooseCard(int type)
{
    // CardTypes::choose saves the choice, checking the system-setup right through the callback,
    // and reports whether anything changed.
    const CardTypes::CardChoice choice =
        CardTypes::choose(static_cast<CardType>(type), m_station.settings(), [this] { return hasSystemSetupRight(); });
    updateVideoMenu();
    // An unchanged choice only shows choose()'s text as information. A changed choice that failed
    // to save shows the error, and a saved one shows choose()'s text as a warning.
    if (!choice.changed) {
        Messages::information(choice.text, choice.title, &m_window);
        return;
    }
    m_station.log().add(cardTitle, QStringLiteral("card type %1 chosen for the next start").arg(type));
    if (!choice.saved.ok()) {
        Messages::warning(choice.saved.error().userText() + QStringLiteral(": ") + choice.saved.error().detail,
                          choice.title, &m_window);
        return;
    }
    Messages::warning(choice.text, choice.title, &m_window);
}

void CaptureWiring::showFullScreen()
{
    // Only one full-screen view at a time, and none without a backend.
    if (!m_backend || m_fullScreen)
        return;
    auto full = new VideoPreviewWidget;
    full->setObjectName(QStringLiteral("VideoGBFullScreen"));
    // Escape or "退出全屏" closes the view, and WA_DeleteOnClose then deletes it.
    full->setAttribute(Qt::WA_DeleteOnClose);
    full->setBackend(m_backend.get());
    auto leave = new QShortcut(QKeySequence(Qt::Key_Escape), full);
    connect(leave, &QShortcut::activated, full, &QWidget::close);
    full->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto back = new QAction(QStringLiteral("退出全屏"), full);
    connect(back, &QAction::triggered, full, &QWidget::close);
    full->addAction(back);
    m_fullScreen = full;
    full->showFullScreen();
}

void CaptureWiring::N_freezClick()
{
    if (!m_backend)
        return;
    // The state is toggled from the backend's current state, so the result does not depend on
    // which of the connected actions was used.
    const bool frozen = !m_backend->isFrozen();
    m_backend->setFrozen(frozen);
    followSource();
    m_station.log().add(cardTitle, frozen ? QStringLiteral("frozen") : QStringLiteral("live"));
}

void CaptureWiring::N6Click()
{
    if (!hasSystemSetupRight()) {
        refuseRight();
        return;
    }
    if (!m_backend)
        return;
    CaptureSettingsDialogRequest request;
    request.station = &m_station;
    request.backend = m_backend.get();
    request.captureDelayMs = m_settings.captureDelayMs;
    request.startPreview = [this] { startPreview(); };
    request.parent = &m_window;
    // A settings dialog from the registry comes first. Only when the registry has none is the
    // backend's own dialog used.
    if (std::unique_ptr<CaptureSettingsDialog> dialog = m_backends.createSettingsDialog(request)) {
        if (dialog->exec() == QDialog::Accepted) {
            m_settings.captureDelayMs = dialog->captureDelayMs();
            // The accepted delay is copied into both m_settings and the controller's settings so
            // they stay the same.
            m_controller->settings().captureDelayMs = dialog->captureDelayMs();
            m_station.log().add(cardTitle, dialog->windowTitle() + QStringLiteral(" saved, ds_iCapDelay=%1").arg(dialog->captureDelayMs()));
        }
        return;
    }
    const Status shown = m_backend->showSettingsDialog(&m_window);
    if (!shown.ok()) {
        m_station.log().add(cardTitle, shown.error().logText());
        Messages::information(QStringLiteral("当前视频源没有设置窗口。"), QStringLiteral("视频设置"), &m_window);
    }
}

void CaptureWiring::setCaptureEnabled(bool enabled)
{
    Q_UNUSED(enabled) // the commands' and the tab's rules read m_recordOpen
    m_window.commands().refresh();
}

void CaptureWiring::onRecordChanged()
{
    // Without the hook, the NotImplemented error marks capture as closed without logging a
    // warning.
    Result<QString> folder = m_hooks.examinationFolder
                                 ? m_hooks.examinationFolder()
                                 : Result<QString>(makeError(ErrorCode::NotImplemented, QStringLiteral("no record lifecycle")));
    m_recordOpen = folder.ok() && !folder.value().trimmed().isEmpty();
    if (!folder.ok() && folder.error().code != ErrorCode::NotImplemented)
        m_station.log().warning(captureTitle, folder.error().logText());
    // A box never shows a capture of another examination. The record's own pictures
    // ("rpt<N>.jpg", set by the record lifecycle before this runs) have no source file
    // and stay.
    PrintImageSlots *printSlots = m_window.capturePage()->printSlots;
    const QString shownFolder = m_recordOpen ? QDir::cleanPath(folder.value()) : QString();
    for (int slot = 1; slot <= PrintImageSlots::count; ++slot) {
        const QString source = printSlots->source(slot);
        // cleanPath drops trailing separators and "." parts before comparing. For example, with
        // the shown folder "D:/img/A/", a box whose source is "D:/img/A/c3.jpg" stays, while one
        // from "D:/img/B" is cleared.
        if (!source.isEmpty() && (shownFolder.isEmpty() || QDir::cleanPath(QFileInfo(source).absolutePath()) != shownFolder))
            printSlots->clear(slot);
    }
    if (m_recordOpen) {
        // The buffer is reloaded before the strip is matched to the print boxes, so the match sees
        // this examination's images.
        m_controller->setImageFolder(folder.value());
        m_buffer->reload(folder.value());
        matchStripToPrintBoxes();
    } else {
        m_controller->setImageFolder(QString());
        // With no folder, the controller gets an empty folder and the buffer is emptied, so the
        // strip shows nothing.
        m_buffer->clear();
    }
    setCaptureEnabled(m_recordOpen);
    showStatusCount();
}

void CaptureWiring::setCaptureRedirect(std::function<bool()> active, std::function<void()> capture)
{
    m_redirectActive = std::move(active);
    m_redirectCapture = std::move(capture);
    // The refresh re-evaluates canCapture, which reads isRedirected().
    m_window.commands().refresh();
}

void CaptureWiring::showCaptureButtonAs(const QString &caption, bool emphasised)
{
    m_window.commands().setCaption(QStringLiteral("TB_CapImage"), caption);
    // The caption is always set. The button's font and colour change only if a widget with this
    // name exists.
    QWidget *button = m_window.findChild<QWidget *>(QStringLiteral("TB_CapImage_Button"));
    if (!button)
        return;
    QFont font = button->font();
    // Emphasis means 14 pt, bold and red, otherwise 12 pt, regular and black.
    font.setPointSize(emphasised ? 14 : 12);
    font.setBold(emphasised);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, emphasised ? Qt::red : Qt::black);
    button->setPalette(palette);
    button->setAccessibleName(caption);
}

bool CaptureWiring::mayCaptureIntoShownRecord()
{
    if (!m_recordOpen) {
        m_station.log().add(captureTitle, QStringLiteral("no examination open; capture ignored"));
        return false;
    }
    // recordEdited is emitted before the lock check, so it is sent even when the capture is then
    // refused because another user holds the record.
    Q_EMIT recordEdited();
    if (m_hooks.recordLockedByOther && m_hooks.recordLockedByOther()) {
        Messages::warning(QStringLiteral("当前病人已被其它用户打开，当前编辑内容不允许被保存!"), captureTitle, &m_window);
        return false;
    }
    return true;
}

void CaptureWiring::captureImage(const QImage &image)
{
    if (mayCaptureIntoShownRecord())
        m_controller->captureImageToBuffer(image);
}

bool CaptureWiring::isCaptureReady() const
{
    // Reports ready when no controller exists.
    return !m_controller || m_controller->isReady();
}

void CaptureWiring::captureReduced()
{
    if (m_controller && mayCaptureIntoShownRecord())
        m_controller->captureToBuffer(CaptureController::Finish::Reduced);
}

void CaptureWiring::TB_CapImageClick()
{
    // An active redirect with a handler replaces the capture entirely. None of the record checks
    // below apply to it.
    if (isRedirected() && m_redirectCapture) {
        m_redirectCapture();
        return;
    }
    if (!mayCaptureIntoShownRecord())
        return;
    if (m_settings.splitMode) {
        captureToSplitTarget();
        return;
    }
    m_controller->captureToBuffer();
}

void CaptureWiring::captureToSplitTarget()
{
    if (m_controller->isBusy()) {
        // The running capture keeps its own target.
        m_station.log().add(QStringLiteral("[多态采集]"), QStringLiteral("ignored: a capture is still running"));
        return;
    }
    Result<CaptureTarget> target =
        m_hooks.readCaptureTarget ? m_hooks.readCaptureTarget()
                                  : Result<CaptureTarget>(makeError(ErrorCode::NoCaptureTarget, QStringLiteral("room marks not available")));
    // A target that was read but is not usable is turned into NoCaptureTarget naming this room.
    if (target.ok() && !target.value().isUsable())
        target = makeError(ErrorCode::NoCaptureTarget, QStringLiteral("no capture target marked in room ") + m_station.roomName());
    if (!target.ok()) {
        // Never into the bare image root: without a target, or with a stored path that
        // leaves the image root, nothing is captured.
        m_station.log().warning(QStringLiteral("[多态采集]"), target.error().logText());
        // UnsafePath shows "图像路径出错". Every other error shows the generic NoCaptureTarget user
        // text.
        Messages::warning(target.error().code == ErrorCode::UnsafePath
                              ? QStringLiteral("图像路径出错")
                              : makeError(ErrorCode::NoCaptureTarget, QString()).userText(),
                          captureTitle, &m_window);
        return;
    }
    const CaptureTarget &marked = target.value();
    m_station.log().add(QStringLiteral("[多态采集]"),
                        QStringLiteral(" name:") + marked.name + QStringLiteral(" accnu:") + marked.csid
                            + QStringLiteral(" path:") + marked.imageFolder);
    const QString shown = m_hooks.shownExaminationNumber ? m_hooks.shownExaminationNumber() : QString();
    // The target is set before the capture starts, so the imageFiled handler can report it with
    // the folder's new count.
    m_pendingTarget = marked;
    // When the target is the shown examination, the picture goes through the buffer so the strip
    // shows it. Otherwise it is filed straight into the target's folder.
    if (shown == marked.csid)
        m_controller->captureToBuffer();
    else
        m_controller->captureToDirectory(marked.imageFolder);
    // When no capture is running after the call, the target is dropped, so a later, unrelated
    // imageFiled does not report it.
    if (!m_controller->isBusy())
        m_pendingTarget = {};
}

void CaptureWiring::setPrintSlot(int slot, const QString &fileName)
{
    PrintImageSlots *printSlots = m_window.capturePage()->printSlots;
    // Numbers outside the slot range are ignored. An empty file name clears the slot.
    if (!PrintImageSlots::isSlot(slot))
        return;
    if (fileName.isEmpty()) {
        printSlots->clear(slot);
        return;
    }
    // A file the slot refuses is only logged, and printSlotFilled is emitted only when the file
    // was accepted.
    if (!printSlots->setFile(slot, fileName)) {
        m_station.log().warning(captureTitle, QStringLiteral("print image box %1: not an image: ").arg(slot) + fileName);
        return;
    }
    Q_EMIT printSlotFilled(slot, fileName);
}

void CaptureWiring::matchStripToPrintBoxes()
{
    if (!m_buffer)
        return;
    const PrintImageSlots *printSlots = m_window.capturePage()->printSlots;
    std::array<QString, PrintImageSlots::count> sources;
    // Slots count from 1 and the array from 0, so slot 1 goes into sources[0].
    for (int slot = 1; slot <= PrintImageSlots::count; ++slot)
        sources[slot - 1] = printSlots->source(slot);
    m_buffer->matchPrintSlots(sources);
}

void CaptureWiring::connectPrintBoxes()
{
    CapturePage *page = m_window.capturePage();
    // Any change to a box's source rematches the strip's print marks.
    connect(page->printSlots, &PrintImageSlots::changed, this, [this] { matchStripToPrintBoxes(); });
    for (PrintImageBox *box : page->printImages) {
        connect(box, &PrintImageBox::pictureDropped, this, [this](int slot, int fromSlot, const QString &fileName) {
            // A captured image of the strip shows its box in its caption.
            if (fromSlot == 0 && m_buffer) {
                // Every buffer entry with the dropped file name is sent to the slot, not just the
                // first one.
                for (int index = 0; index < m_buffer->count(); ++index) {
                    if (m_buffer->at(index).fileName == fileName)
                        m_buffer->sendToPrintSlot(index, slot);
                }
            }
                    // Every drop is an edit of the shown record, whether it came from the strip or
                    // from another box.
                    Q_EMIT recordEdited();
        });
        connect(box, &PrintImageBox::clicked, this, [this, page](int slot) {
            // Only the clicked box stays marked, and the captured-images tab is brought forward.
            for (PrintImageBox *other : page->printImages)
                other->setMarked(other->slot() == slot);
            m_window.rightPanel()->select(RightPanel::CapturedImages);
        });
        connect(box, &PrintImageBox::cleared, this, [this] {
                    // Clearing a box also counts as an edit of the shown record.
                    Q_EMIT recordEdited();
        });
    }
}

ThumbnailStrip *CaptureWiring::strip() const
{
    return m_strip;
}

VideoPreviewWidget *CaptureWiring::preview() const
{
    return m_preview;
}

QMenu *CaptureWiring::videoMenu() const
{
    return m_videoMenu;
}

QString CaptureWiring::printSlotFile(int slot) const
{
    return m_window.capturePage()->printSlots->source(slot);
}

void CaptureWiring::showStatusCount()
{
    // Shows 0 until setUp() has created the buffer.
    m_window.statusPanes()->setImageCount(m_buffer ? m_buffer->count() : 0);
}

} // namespace sd
