/*
 * Builds and runs the station's main window. The constructor lays out the regions (menus, toolbar,
 * a splitter of main pages, an optional quick panel and the right panel, status panes, timers) and
 * wires the window's own commands. create() then applies the start-up settings and may fail;
 * showMainWindow() shows the window, sizes the splitter and arms the first-record timer. Features
 * join through window phases (CreationCapture, ShowLivePicture, Destroying) and the command
 * registry. Ending goes through TB_ExitClick, which runs the exit sequence and then closes;
 * closeEvent refuses any other close while the shown examination is unsaved.
 */
#include "window/Tmainform.h"

#include "app/AuxiliaryPrograms.h"
#include "app/Messages.h"
#include "app/ScreenLayout.h"
#include "app/ShutdownSequence.h"
#include "app/Station.h"
#include "app/ToolbarRules.h"
#include "app/VideoWindowRule.h"
#include "window/CapturePage.h"
#include "window/CommandRegistry.h"
#include "window/ReportControls.h"
#include "capture/PrintImageBox.h"
#include "window/LogViewer.h"
#include "window/MainMenus.h"
#include "window/MainStatusBar.h"
#include "window/MainTimers.h"
#include "window/MainToolBar.h"
#include "window/RightPanel.h"
#include "window/TAboutForm.h"
#include "app/WidgetNames.h"
#include "core/SoftAssert.h"
#include "platform/DesktopOpener.h"
#include "platform/HelperSupervisor.h"
#include "platform/IpcHub.h"
#include "platform/IpcMessage.h"
#include "platform/MemoryTrim.h"
#include "platform/ShareMounter.h"
#include "records/CurrentExamination.h"
#include "app/StationKeys.h"
#include "capture/CaptureKeys.h"
#include "output/PrintKeys.h"
#include "records/RecordKeys.h"
#include "report/EditorKeys.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include <algorithm>

namespace sd {

Tmainform::Tmainform(Station &station, MainformServices services, QWidget *parent)
    : QMainWindow(parent)
    , m_station(station)
    , m_services(std::move(services))
{
    setObjectName(QStringLiteral("Tmainform"));
    setWindowTitle(QStringLiteral("超声工作站"));
    // Only "退出" ends the station: the title bar offers no close button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    // A starting size only; showMainWindow later fills the screen.
    resize(1280, 800);
    // Regions first: connectCommands uses the registry and the timers made here.
    buildRegions();
    connectCommands();
}

Tmainform::~Tmainform()
{
    // Features that live in the window's widgets (the capture source) end first.
    m_services.phases.run(WindowStep::Destroying, *this);
}

void Tmainform::buildRegions()
{
    // The registry is a child of the window and is destroyed with it; menus and toolbar are built
    // on it.
    m_commands = new CommandRegistry(this);
    m_menus = new MainMenus(menuBar(), *m_commands);
    m_tools = new MainToolBar(this, *m_commands);

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("Splitter1"));
    // No pane can be dragged down to zero width.
    m_splitter->setChildrenCollapsible(false);

    m_mainPages = new QTabWidget(m_splitter);
    nameWidget(m_mainPages, QStringLiteral("MainPageControl"), QStringLiteral("主页面"));
    m_capturePage = new CapturePage;
    m_mainPages->addTab(m_capturePage, QStringLiteral("新病人"));
    m_reportPage = new QWidget;
    nameWidget(m_reportPage, QStringLiteral("ts_WriteReport"), QStringLiteral("填写报告"));
    m_mainPages->addTab(m_reportPage, QStringLiteral("填写报告"));
    // The two pages are switched by commands, never by tabs.
    m_mainPages->tabBar()->hide();

    m_quickPanel = new QTabWidget(m_splitter);
    nameWidget(m_quickPanel, QStringLiteral("PageControl_Quick"), QStringLiteral("快捷面板"));
    // Hidden until the first page arrives through addQuickPage.
    m_quickPanel->hide();
    m_rightPanel = new RightPanel(m_splitter);
    // addWidget on a widget already in the splitter moves it, which fixes the order main pages 0,
    // quick panel 1, right panel 2; addQuickPage and showMainWindow index sizes by this order.
    m_splitter->addWidget(m_mainPages);
    m_splitter->addWidget(m_quickPanel);
    m_splitter->addWidget(m_rightPanel);
    // Only the main pages take extra width when the window grows.
    m_splitter->setStretchFactor(0, 1);
    setCentralWidget(m_splitter);

    m_statusPanes = new MainStatusBar(statusBar());
    m_timers = new MainTimers(this);

    // The window's own report controls: the print-image boxes and the report title.
    m_reportControls = new ReportControls(*m_commands, this);
    // Every print-image box of the capture page and the report title are handed to the report
    // controls.
    for (PrintImageBox *box : m_capturePage->printImages)
        m_reportControls->add(box);
    m_reportControls->add(m_statusPanes->reportTitle);
}

void Tmainform::addQuickPage(QWidget *page, const QString &caption)
{
    m_quickPanel->addTab(page, caption);
    // Only the first quick page resizes the splitter; later pages only add a tab.
    if (!m_quickPanel->isHidden())
        return;
    m_quickPanel->show();
    QList<int> sizes = m_splitter->sizes();
    // The quick panel gets its size hint, at most half of the main pages' width; for main 1000 and
    // hint 300 the sizes become 700, 300 and the right pane unchanged, for main 400 the panel gets
    // 200.
    const int width = std::min(m_quickPanel->sizeHint().width(), sizes.value(0) / 2);
    // An empty size list gives main width 0 and so width 0; the splitter is then left as it is.
    if (sizes.size() == 3 && width > 0) {
        sizes[0] -= width;
        sizes[1] = width;
        m_splitter->setSizes(sizes);
    }
}

void Tmainform::connectCommands()
{
    CommandRegistry &commands = *m_commands;
    // The menu and toolbar exit commands lead to the same exit sequence.
    commands.onTriggered(QStringLiteral("N_Exit"), this, [this] { TB_ExitClick(); });
    commands.onTriggered(QStringLiteral("TB_Exit"), this, [this] { TB_ExitClick(); });
    commands.onTriggered(QStringLiteral("N_ViewLog"), this, [this] { N_ViewLogClick(); });
    commands.onTriggered(QStringLiteral("N_About"), this, [this] { N_AboutClick(); });
    commands.onTriggered(QStringLiteral("N_HomePage"), this, [this] { N_HomePageClick(); });
    // The folder is captured when the commands are wired; the three program paths are derived from
    // it on each click.
    const QString folder = m_station.folder();
    commands.onTriggered(QStringLiteral("TB_LiShi"), this,
                         [this, folder] { startProgram(AuxiliaryPrograms::historyProgram(folder)); });
    commands.onTriggered(QStringLiteral("TB_XinZang"), this,
                         [this, folder] { startProgram(AuxiliaryPrograms::cardiacProgram(folder)); });
    commands.onTriggered(QStringLiteral("TB_CanKe"), this,
                         [this, folder] { startProgram(AuxiliaryPrograms::obstetricProgram(folder)); });
    // These timers only fire once started: the room timer in create, the memory timer when the
    // setting asks for it, the resize timer in showMainWindow.
    connect(m_timers->FreeMemoryTime, &QTimer::timeout, this, &Tmainform::FreeMemoryTimeTimer);
    connect(m_timers->Timer_WorkRoom, &QTimer::timeout, this, &Tmainform::Timer_WorkRoomTimer);
    connect(m_timers->Timer_Resize, &QTimer::timeout, this, &Tmainform::Timer_ResizeTimer);
}

Status Tmainform::create()
{
    RunLog &log = m_station.log();

    // Status pictures of the capture and writing marks, each only when present.
    const char *pictures[] = {"红采.bmp", "灰采.bmp", "红写.bmp", "灰写.bmp"};
    // Each picture file is loaded only if it exists; a missing one leaves its slot untouched.
    for (int index = 0; index < 4; ++index) {
        const QString file = m_station.filePath(QStringLiteral("resource/") + QString::fromUtf8(pictures[index]));
        if (QFileInfo::exists(file))
            m_statusPictures[index].load(file);
    }
    // The data grids scroll by wheel on their own: no application-wide hook is needed.
    QDir().mkpath(m_station.filePath(QStringLiteral("sql")));

    // An unreadable integer returns here, before timers, commands or tabs are set; StationStartup
    // shows the error with config.xml and ends with code 1.
    Result<StartupSettings> settings = StartupSettings::read(m_station.settings(), m_station.declarations());
    if (!settings)
        return settings.error();
    // All later lookups in the window read this copy, including the room timer's, so changes in
    // the store after creation are not seen here.
    m_settings = settings.value();
    m_timers->configure(m_settings);

    move(0, 0);
    m_capturePage->setExtraMemo(m_settings.value(stationKeys().useExtraMemo), m_settings.value(stationKeys().extraMemoCaption));
    applyToolbarSettings();

    LoadCompanyInfo(m_station.folder(), m_identity);
    m_cardIdentity = m_identity;
    setWindowTitle(m_identity.MainFormCaption);
    QApplication::setApplicationDisplayName(m_identity.AppName);
    // The About command's caption is "关于" followed by the identity's short company name.
    m_commands->setCaption(QStringLiteral("N_About"), QStringLiteral("关于") + m_identity.Company_JianCheng);

    applyTabSettings();
    m_captureSlots = m_settings.value(captureKeys().capacity);

    // Record-editing tabs wait for an open record the user may edit ("病人资料" only for
    // an open one); the feature that owns a tab may declare its own rule.
    const auto tabPlace = [this](RightPanel::Tab tab) {
        return [panel = m_rightPanel, tab](bool enabled) { panel->setTabEnabled(tab, enabled); };
    };
    m_commands->declarePlace(QStringLiteral("Tab_PatientInfo"), tabPlace(RightPanel::PatientInfo), Rules::recordOpen());
    m_commands->declarePlace(QStringLiteral("Tab_TemplateTerms"), tabPlace(RightPanel::TemplateTerms), Rules::recordEditable());
    m_commands->declarePlace(QStringLiteral("Tab_CommonTemplates"), tabPlace(RightPanel::CommonTemplates),
                             Rules::recordEditable());
    m_commands->declarePlace(QStringLiteral("Tab_CapturedImages"), tabPlace(RightPanel::CapturedImages),
                             Rules::recordEditable());
    // Today's list has no rule: it is enabled from the start.
    m_rightPanel->setTabEnabled(RightPanel::TodayList, true);

    log.add(QStringLiteral("Function:FromCreate"), QStringLiteral("var WorkRoomName=") + m_settings.value(stationKeys().workRoomName));
    chooseLayoutTag();
    setUpVideoArea();

    // Exactly one of the two print commands is visible, chosen by the same setting.
    m_commands->setVisible(QStringLiteral("TB_PrintPreview"), !m_settings.value(printKeys().wordPrint));
    m_commands->setVisible(QStringLiteral("TB_WordPrint"), m_settings.value(printKeys().wordPrint));

    publishMessageHub();

    m_statusPanes->setRoom(m_settings.value(stationKeys().workRoomName));
    // The room pane is set now and then refreshed by the timer from the cached settings.
    m_timers->Timer_WorkRoom->start();
    // The call system's reconnect timer starts with the call system; without it the
    // pane says the call system is off.
    m_statusPanes->setCallSystemDisabled(!m_settings.value(queueKeys().useCallSystem));
    m_capturePage->bottomPages->setCurrentIndex(0);

    if (m_settings.value(fileTransferKeys().mountSharePathOnStart))
        connectServerShare();

    m_trimMemory = m_settings.value(stationKeys().autoFreeMemory);
    // The timer starts only when the setting is on; its handler still checks the same flag.
    if (m_settings.value(stationKeys().autoFreeMemory))
        m_timers->FreeMemoryTime->start();
    // An empty Status means success.
    return {};
}

void Tmainform::applyToolbarSettings()
{
    const QString folder = m_station.folder();
    // Besides the settings, each program button depends on its program file existing in the
    // station folder.
    const ToolbarRules rules = ToolbarRules::decide(
        m_settings, QFileInfo::exists(AuxiliaryPrograms::historyProgram(folder)),
        QFileInfo::exists(AuxiliaryPrograms::cardiacProgram(folder)),
        QFileInfo::exists(AuxiliaryPrograms::obstetricProgram(folder)));
    m_commands->setVisible(QStringLiteral("TB_LiShi"), rules.history);
    m_commands->setVisible(QStringLiteral("TB_XinZang"), rules.cardiac);
    m_commands->setVisible(QStringLiteral("TB_CanKe"), rules.obstetric);
    m_commands->setVisible(QStringLiteral("TB_CeLiang"), rules.measurement);
    m_commands->setVisible(QStringLiteral("TB_Exit"), rules.exit);
    // The direct-print button follows its own setting, not the toolbar rules.
    m_commands->setVisible(QStringLiteral("TB_DirectPrint"), m_settings.value(printKeys().showDirectPrintButton));
}

void Tmainform::applyTabSettings()
{
    m_rightPanel->setTabShown(RightPanel::CommonPhrases, m_settings.value(stationKeys().useTabCommonPhrases));
    m_rightPanel->setTabShown(RightPanel::Symbols, m_settings.value(stationKeys().useTabSymbols));
    m_rightPanel->setTabShown(RightPanel::Registration, m_settings.value(stationKeys().useTabRegistration));
}

void Tmainform::chooseLayoutTag()
{
    // Falls back to the primary screen, and to an empty size when there is no screen at all;
    // ScreenLayout::choose then receives that empty size.
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = screen ? screen->size() : QSize();
    const ScreenLayout::Choice choice = ScreenLayout::choose(m_settings.value(stationKeys().screenTagAuto), screenSize,
                                                             m_settings.value(stationKeys().screenSelfWidth), m_settings.value(stationKeys().screenSelfHeight),
                                                             m_station.log());
    m_layoutTag = choice.tag;
    m_capturePage->setLayoutTag(m_layoutTag);
}

QSize Tmainform::videoWindowSize() const
{
    // The size follows the capture card type, the configured width and height and the panel aspect
    // setting.
    return VideoWindowRule::size(m_settings.value(captureKeys().cardType), m_settings.value(stationKeys().videoWindowWidth), m_settings.value(stationKeys().videoWindowHeight),
                                 m_settings.value(stationKeys().videoPanelAspect));
}

void Tmainform::setUpVideoArea()
{
    m_capturePage->setVideoSize(videoWindowSize());
    // Demonstration mode shows a still picture instead of live video; the capture source
    // of the card type is created here and its preview started when the window shows.
    m_capturePage->setDemonstration(m_settings.value(stationKeys().demo));
    // Runs last, so the capture feature finds the video size and demonstration mode already set on
    // the page.
    m_services.phases.run(WindowStep::CreationCapture, *this);
}

void Tmainform::publishMessageHub()
{
    IpcHub *hub = m_services.ipcHub;
    const QString title = QStringLiteral("窗口消息");
    // Without a hub the window runs without inter-process messages; only a warning is logged.
    if (!hub) {
        m_station.log().warning(title, QStringLiteral("本机消息端口不可用"));
        return;
    }
    // UniqueConnection keeps a second call from delivering each message twice.
    connect(hub, &IpcHub::messageReceived, this, &Tmainform::onIpcMessage, Qt::UniqueConnection);
    connect(hub, &IpcHub::peerRefused, this, [this, title](qint64 uid) {
        m_station.log().warning(title, QStringLiteral("拒绝其它用户的连接 uid=%1").arg(uid));
    });
    // A failed start is logged and the window runs on without the hub.
    Status started = hub->start();
    if (!started) {
        m_station.log().error(title, started.error().logText());
        return;
    }
    m_station.log().add(title, QStringLiteral("RevFromHandle=%1 RevHisPortMsg=1125 RevJiaoHaoMsg=1126")
                                   .arg(hub->socketName()));
}

void Tmainform::onIpcMessage(const IpcMessage &message)
{
    m_station.log().add(QStringLiteral("窗口消息"), QStringLiteral("收到消息 %1").arg(message.kind));
    // Kinds other than these three are logged above and otherwise ignored.
    switch (message.kind) {
    case IpcMessage::HisPort:
        Q_EMIT hisPortMessage();
        break;
    case IpcMessage::JiaoHao:
        Q_EMIT jiaoHaoMessage(message.text());
        break;
    case IpcMessage::Text:
        Q_EMIT textMessage(message.text());
        break;
    default:
        break;
    }
}

void Tmainform::connectServerShare()
{
    const QString title = QStringLiteral("服务器共享");
    // Without a mounter the share is left to the system, and only a warning naming the path is
    // logged.
    if (!m_services.shareMounter) {
        m_station.log().warning(title, QStringLiteral("服务器共享目录须由系统挂载: ") + m_settings.value(fileTransferKeys().serverSharePath));
        return;
    }
    ShareMounter::Request request{m_settings.value(fileTransferKeys().serverSharePath), m_settings.value(fileTransferKeys().serverUser), m_settings.value(fileTransferKeys().serverPassword)};
    // The mount callback may come after the window is gone; the QPointer then makes it return at
    // once.
    QPointer<Tmainform> self(this);
    RunLog *log = &m_station.log();
    // The share path is captured by value, so the callback does not read the window's settings.
    m_services.shareMounter->mount(request, [self, log, title, share = m_settings.value(fileTransferKeys().serverSharePath)](Status status) {
        if (!self)
            return;
        if (status)
            log->add(title, QStringLiteral("已连接 ") + share);
        else
            log->error(title, status.error().logText() + QStringLiteral(" (服务器共享目录须由系统挂载)"));
    });
}

void Tmainform::showMainWindow(const QString &userName, std::function<void()> createFirstRecord)
{
    // The file-transfer reconnect timer starts with the file-transfer feature.
    m_mainPages->setCurrentWidget(m_capturePage);
    m_rightPanel->selectFirst();
    m_statusPanes->setUser(userName);
    m_rightPanel->setTabShown(RightPanel::CommonTemplates, m_settings.value(templateKeys().useCommonTemplates));
    // Without a window manager (kiosk sessions) maximising alone does not resize.
    if (const QScreen *screen = this->screen())
        setGeometry(screen->availableGeometry());
    showMaximized();
    // The live picture starts only after the window is shown.
    m_services.phases.run(WindowStep::ShowLivePicture, *this);
    m_timers->Timer_Resize->start();
    // Sizes come from the saved splitter position: for position 900, width 1280 and no quick panel
    // they are 900, 0, 380; with a 250 quick panel 650, 250, 380; a width below 901 is raised to
    // 901, leaving the right pane 1.
    const int total = std::max(m_splitter->width(), m_settings.value(stationKeys().mainSplitter) + 1);
    const int quick = m_quickPanel->isHidden() ? 0 : m_quickPanel->sizeHint().width();
    m_splitter->setSizes({m_settings.value(stationKeys().mainSplitter) - quick, quick,
                          total - m_settings.value(stationKeys().mainSplitter)});
    m_rightPanel->selectFirst();
    if (createFirstRecord) {
        // The first record is created when this timer fires; its interval comes from the timers'
        // configuration.
        connect(m_timers->Timer_FirstCreateNew, &QTimer::timeout, this, std::move(createFirstRecord));
        m_timers->Timer_FirstCreateNew->start();
    }
}

void Tmainform::setExamination(CurrentExamination *examination)
{
    m_examination = examination;
}

bool Tmainform::nothingUnsaved() const
{
    // With no examination attached, nothing counts as unsaved.
    return !m_examination || !m_examination->unsaved();
}

ShutdownSequence::Context Tmainform::exitContext()
{
    ShutdownSequence::Context context;
    context.roomName = m_settings.value(stationKeys().workRoomName);
    context.siteName = m_settings.value(stationKeys().workRoomClass);
    context.unsaved = !nothingUnsaved();
    context.recordCreatedSinceStart = m_recordCreatedSinceStart;
    context.deleteEmptyRecords = m_settings.value(recordKeys().deleteEmptyRecords);
    context.auxiliaryPrograms = AuxiliaryPrograms::leftovers(m_station.folder());
    // Both stops capture this, so the context is only usable while the window lives.
    context.stopRoomLabelTimer = [this] { m_timers->Timer_WorkRoom->stop(); };
    context.stopFileTransferTimer = [this] { m_timers->Timer_FileTran->stop(); };
    return context;
}

void Tmainform::TB_ExitClick()
{
    // Without a supervisor the exit command does nothing.
    SD_ASSERT(m_services.supervisor, return);
    ShutdownSequence sequence(m_station.log(), *m_services.supervisor, m_services.shutdown);
    // When the sequence returns false the window stays open and the station keeps running.
    if (!sequence.run(exitContext()))
        return;
    // Lets closeEvent skip the unsaved check for this close.
    m_exiting = true;
    // The last window closing ends the event loop.
    close();
}

void Tmainform::closeEvent(QCloseEvent *event)
{
    // Any close that did not come from the exit command is refused while the shown examination is
    // unsaved.
    if (!m_exiting && !nothingUnsaved()) {
        Messages::Request request;
        request.text = QStringLiteral("请保存病例后，点工具栏的\"退出\"按钮退出！");
        request.title = QStringLiteral("病例保存");
        request.icon = Messages::Icon::Warning;
        Messages::show(request, this);
        event->ignore();
        return;
    }
    // Runs on each accepted close, including the one after the exit sequence.
    if (m_services.shutdown.markLoggedOut)
        m_services.shutdown.markLoggedOut();
    m_timers->Timer_WorkRoom->stop();
    if (m_services.ipcHub)
        m_services.ipcHub->stop();
    event->accept();
}

void Tmainform::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // The capture page is laid out again on every resize, and again by the resize timer.
    m_capturePage->relayout();
}

void Tmainform::N_ViewLogClick()
{
    LogViewer viewer(m_station.log(), this);
    viewer.exec();
}

void Tmainform::N_AboutClick()
{
    Company_Info identity;
    // The identity is read again on each opening, so the About window shows the file's current
    // content.
    LoadCompanyInfo(m_station.folder(), identity);
    TAboutForm about(identity, m_station.folder(), m_settings.value(stationKeys().hospitalName), this);
    about.exec();
}

void Tmainform::N_HomePageClick()
{
    if (!m_services.desktop)
        return;
    // companyHomePage gives an empty address for anything but http or https; the warning is logged
    // only when a web address was actually configured.
    const QUrl address = companyHomePage(m_identity);
    if (address.isEmpty()) {
        if (!m_identity.Comany_WebUrl.trimmed().isEmpty())
            m_station.log().warning(QStringLiteral("公司主页"),
                                    QStringLiteral("not an http or https address, not opened: ") + m_identity.Comany_WebUrl);
        return;
    }
    Status opened = m_services.desktop->openUrl(address);
    if (!opened)
        m_station.log().error(QStringLiteral("公司主页"), opened.error().logText());
}

void Tmainform::startProgram(const QString &program)
{
    if (!m_services.desktop)
        return;
    // The program starts with no arguments, in the station folder; a failure is shown to the user,
    // not only logged.
    Status started = m_services.desktop->startProgram(program, {}, m_station.folder());
    if (!started)
        Messages::warning(started.error().userText() + QStringLiteral("\r\n") + started.error().detail,
                          QStringLiteral("提示"), this);
}

void Tmainform::FreeMemoryTimeTimer()
{
    if (m_trimMemory)
        trimMemory();
    // Events are processed on each tick, even when trimming is off.
    QCoreApplication::processEvents();
}

void Tmainform::Timer_WorkRoomTimer()
{
    // Re-reads the room name from the cached settings, not from the store.
    m_statusPanes->setRoom(m_settings.value(stationKeys().workRoomName));
}

void Tmainform::Timer_ResizeTimer()
{
    m_capturePage->relayout();
}

} // namespace sd
