/*
 * Tests the main window's construction, captions, layout, timers, exit paths and start-up sequence
 * against a temporary station folder whose config.xml each test writes. StationFixture owns the
 * folder, the station, the capture back-end registry and recording helpers for IPC, helper
 * supervision, desktop launching and share mounting. Its createWindow opens the station, points
 * Messages' log at the station log, joins capture and builds the window. tst_Tmainform's init
 * installs a responder that records every message-box request and answers with m_answer, so no
 * test blocks on a dialog. The StationStartup tests drive the full start sequence through supplied
 * steps instead of calling createWindow.
 */
#include "app/Messages.h"
#include "app/Station.h"
#include "window/features/capture/CaptureWiring.h"
#include "window/CommandRegistry.h"
#include "records/CurrentExamination.h"
#include "window/CapturePage.h"
#include "window/MainMenus.h"
#include "window/MainStatusBar.h"
#include "window/MainTimers.h"
#include "window/MainToolBar.h"
#include "window/RightPanel.h"
#include "window/StationStartup.h"
#include "window/StationFeature.h"
#include "window/FeatureList.h"
#include "window/Tmainform.h"
#include "capture/CaptureBackendRegistry.h"
#include "capture/PrintImageBox.h"
#include "capture/cards/CaptureCards.h"
#include "capture/SyntheticCaptureSource.h"
#include "platform/IpcMessage.h"
#include "support/FakePlatform.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace sd;

namespace {

// A station folder whose config.xml holds the given sections.
struct StationFixture
{
    // Declaration order matters: backends is initialised from station.declarations(), so station
    // must be declared and constructed before it.
    QTemporaryDir dir;
    Station station;
    test::FakeIpcHub hub;
    test::FakeHelperSupervisor supervisor;
    test::FakeDesktopOpener desktop;
    test::FakeShareMounter mounter;
    // The build's back ends, as the capture feature registers them.
    CaptureBackendRegistry backends{&station.declarations()};

    // createWindow points Messages' log at this station's log, which is destroyed with the
    // fixture, so the pointer is cleared first.
    ~StationFixture() { Messages::setLog(nullptr); }

    // Settings are declared and capture cards registered before the station is opened in
    // createWindow. The given sections are spliced between the config tags, so the default empty
    // string yields an empty config element.
    explicit StationFixture(const QString &sections = {})
    {
        // The features' settings, declared as the station's assembly declares them.
        declareFeatureSettings(station.declarations());
        registerCaptureCards(backends);
        QFile config(dir.filePath(QStringLiteral("config.xml")));
        if (config.open(QIODevice::WriteOnly))
            config.write((QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<config>") + sections
                          + QStringLiteral("</config>\n"))
                             .toUtf8());
    }

    // The window's capture, joined to its steps as the capture feature does.
    std::unique_ptr<CaptureWiring> capture;

    // Builds a new services set on each call, pointing at the fixture's helpers. Tests that need a
    // hook, such as exitCommand, can therefore fill one in before building their own window.
    // Capture uses a 320x240 synthetic source rather than a device.
    MainformServices services()
    {
        MainformServices result;
        result.ipcHub = &hub;
        result.supervisor = &supervisor;
        result.desktop = &desktop;
        result.shareMounter = &mounter;
        // The window's own behaviour, without a video device or the card-type notice.
        result.capture.createBackend = [] {
            return std::unique_ptr<CaptureBackend>(std::make_unique<SyntheticCaptureSource>(QSize(320, 240), 40));
        };
        return result;
    }

    // Returns null when the station folder cannot be opened or create() fails, so a single
    // QVERIFY(window) in the tests catches both failures.
    std::unique_ptr<Tmainform> createWindow()
    {
        if (!station.open(dir.path()))
            return {};
        // The log is set before the window is built, so messages raised during creation land in
        // the station log that logHas searches.
        Messages::setLog(&station.log());
        MainformServices joined = services();
        CaptureWiring::joinWindow(joined.phases, station, backends, joined.capture, &desktop, capture);
        auto window = std::make_unique<Tmainform>(station, joined);
        if (!window->create())
            return {};
        return window;
    }

    // Scans the station log linearly and needs an exact match on both title and description. The
    // const_cast is there because log() is called through the non-const station.
    bool logHas(const QString &title, const QString &description) const
    {
        for (const RunLog::Entry &entry : const_cast<Station &>(station).log().entries()) {
            if (entry.title == title && entry.description == description)
                return true;
        }
        return false;
    }
};

} // namespace

// Test functions each build a fresh fixture. The shared state is only the recorded message
// requests and the answer given to them.
class tst_Tmainform : public QObject
{
    Q_OBJECT

private:
    // Every message-box request seen during the current test, in the order raised.
    QList<Messages::Request> m_asked;
    // The button the responder returns for every request. Tests set it before the action that
    // asks.
    Messages::Button m_answer = Messages::No;

private Q_SLOTS:
    // Runs before each test function. The answer is reset to No, so a test that does not set
    // m_answer always gets the refusing reply.
    void init()
    {
        m_asked.clear();
        m_answer = Messages::No;
        Messages::setResponder([this](const Messages::Request &request) {
            m_asked.append(request);
            return m_answer;
        });
    }
    // Removes the responder and the log pointer so nothing refers to a destroyed test fixture
    // between tests.
    void cleanup()
    {
        Messages::setResponder(nullptr);
        Messages::setLog(nullptr);
    }

    void captions_data()
    {
        QTest::addColumn<QString>("objectName");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("enabled");
        // The object name doubles as the row tag, so a failing row names the widget it checked.
        auto row = [](const char *name, const char *caption, bool enabled) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromUtf8(caption) << enabled;
        };
        // Menus
        row("TBSubmenuItem_File", "文件 &F", true);
        row("TBSubmenuItem_Operation", "操作 ", true);
        row("TBSubmenuItem_Settings", "设置 ", true);
        row("TBSubmenuItem_Terms", "术语编辑 ", true);
        row("TBSubmenuItem_Auxiliary", "辅助功能 ", true);
        row("TBSubmenuItem_Help", "帮助 ", true);
        row("TBSubmenuItem_About", "关于 ", true);
        row("TBSubmenuItem_Debug", "调试", true);
        row("N_Exit", "退出", true);
        row("N_SystemSettings", "系统设置", false);
        row("N_HomePage", "公司主页", true);
        row("N_About", "关于医学影像", true);
        row("N_ViewLog", "查看日志", true);
        // Right tool bar
        row("TB_WorkList", "工作列表", false);
        row("TB_SwitchUser", "切换用户", false);
        row("CheckBox_HouTaiCap", "启用后台采集", false);
        // Main tool bar
        row("TB_New", "新病例", false);
        row("N_NewRecordFull", "新病例(采集+写报告)", false);
        row("TB_BingAn", "病案管理", false);
        row("TB_Save", "保存", false);
        row("TB_DirectPrint", "直接打印", false);
        row("TB_PrintPreview", "打印预览", false);
        row("TB_WordPrint", "Word打印", false);
        row("TB_HuanChong", "缓冲区图像", false);
        row("TB_FuZhu", "辅助功能", true);
        row("TB_LiShi", "历史病例", true);
        row("TB_XinZang", "心脏超声", true);
        row("TB_CanKe", "产科超声", true);
        row("TB_CeLiang", "测量", false);
        row("TB_ReportPage", "报告页面", false);
        row("TB_Record", "视频录像", false);
        row("TB_Pacs", "PACS", false);
        row("TB_Exit", "退出", true);
        row("TB_CapImage", "前台采集", false);
        // Pages and panels
        row("ts_NewPatient", "新病人", true);
        row("ts_WriteReport", "填写报告", true);
        row("RightPanel", "右侧面版", true);
        row("img_rpt1", "图片[ 1 ]", true);
        row("img_rpt2", "图片[ 2 ]", true);
        row("img_rpt3", "图片[ 3 ]", true);
        row("img_rpt4", "图片[ 4 ]", true);
        row("img_rpt5", "图片[ 5 ]", true);
        row("img_rpt6", "图片[ 6 ]", true);
        row("VideoPanel", "视频窗口", true);
        // Status bar
        row("StatusImageCount", "共 0幅", true);
        row("StatusLock", "当前病例被其它用户打开，本机无修改权限!", true);
        row("StatusUser", "〖用户〗: ", true);
        row("WorkRoomLabel", "超声一室", true);
        row("StatusCallSystem", "禁用叫号系统", true);
        row("FootSwitchIndicator", "脚踏开关:", true);
        row("ReportFormatLabel", "报告格式", true);
        row("ReportTitleLabel", "报告标题", true);
        row("ReportFormatPicker", "报告格式", true);
        row("ReportTitlePicker", "报告标题", true);
    }

    // Looks the name up first as an action, then as a menu, then as any widget; the first match
    // decides which checks run. Widgets must carry the caption as their accessible name, and
    // labels and buttons must also show it as text.
    void captions()
    {
        QFETCH(QString, objectName);
        QFETCH(QString, caption);
        QFETCH(bool, enabled);
        StationFixture fixture;
        auto window = fixture.createWindow();
        QVERIFY(window);
        if (auto action = window->findChild<QAction *>(objectName)) {
            QCOMPARE(action->text(), caption);
            action->setVisible(true); // a hidden action reports itself disabled
            QCOMPARE(action->isEnabled(), enabled);
            return;
        }
        if (auto menu = window->findChild<QMenu *>(objectName)) {
            QCOMPARE(menu->title(), caption);
            return;
        }
        auto widget = window->findChild<QWidget *>(objectName);
        QVERIFY2(widget, qPrintable(objectName));
        QCOMPARE(widget->accessibleName(), caption);
        if (auto label = qobject_cast<QLabel *>(widget))
            QCOMPARE(label->text(), caption);
        if (auto button = qobject_cast<QAbstractButton *>(widget))
            QCOMPARE(button->text(), caption);
        QCOMPARE(widget->isEnabled(), enabled);
    }

    void tabs()
    {
        // Turning B_UseTab_Celiang on is what makes the measurement tab visible. The other
        // optional tabs checked below keep their default hidden state.
        StationFixture fixture(QStringLiteral("<RightTab B_UseTab_Celiang=\"True\"/>"));
        auto window = fixture.createWindow();
        QVERIFY(window);
        const QStringList expected{"病人资料", "模板术语", "当日列表", "接收影像列表", "常用模板", "已采图像",
                                   "登记信息", "我的模板", "测量", "常用词条", "特殊符号", "后台图像"};
        // The right panel always holds all twelve tabs in this fixed order. Whether a tab shows is
        // governed separately by visibility and by enabled state.
        QTabWidget *right = window->rightPanel()->tabs;
        QCOMPARE(right->count(), expected.size());
        for (int index = 0; index < expected.size(); ++index)
            QCOMPARE(right->tabText(index), expected.at(index));
        QVERIFY(right->isTabVisible(RightPanel::Measurement));
        QVERIFY(!right->isTabVisible(RightPanel::CommonPhrases));
        QVERIFY(!right->isTabVisible(RightPanel::Symbols));
        QVERIFY(!right->isTabVisible(RightPanel::Registration));
        // With no examination open, these record-bound tabs are disabled, while the day's list
        // stays usable.
        for (RightPanel::Tab tab : {RightPanel::PatientInfo, RightPanel::TemplateTerms, RightPanel::CommonTemplates,
                                    RightPanel::CapturedImages})
            QVERIFY(!right->isTabEnabled(tab));
        QVERIFY(right->isTabEnabled(RightPanel::TodayList));

        QTabWidget *main = window->mainPages();
        QCOMPARE(main->count(), 2);
        QCOMPARE(main->tabText(0), QStringLiteral("新病人"));
        QCOMPARE(main->tabText(1), QStringLiteral("填写报告"));
        // The two main pages are switched by the window itself; their tab bar is never shown.
        QVERIFY(main->tabBar()->isHidden());
        QTabWidget *bottom = window->capturePage()->bottomPages;
        QCOMPARE(bottom->count(), 4);
        QCOMPARE((QStringList{bottom->tabText(0), bottom->tabText(1), bottom->tabText(2), bottom->tabText(3)}),
                 (QStringList{"测量", "所见", "提示", "其它"}));
        // The splitter holds, in order, the main pages, the quick panel and the right panel. Tests
        // or features that rely on these indices depend on this order.
        QVERIFY(window->splitter()->widget(0) == main);
        QVERIFY(window->splitter()->widget(1) == window->quickPanel());
        QVERIFY(window->splitter()->widget(2) == window->rightPanel());
        // The quick panel beside the report shows once a feature gives it a page.
        QVERIFY(window->quickPanel()->isHidden());
        window->addQuickPage(new QWidget, QStringLiteral("超声所见"));
        QVERIFY(!window->quickPanel()->isHidden());
        QCOMPARE(window->quickPanel()->tabText(0), QStringLiteral("超声所见"));
    }

    // A title-bar close with unsaved edits is refused after exactly one message, and that message
    // is also logged under a title prefixed with the message-box marker.
    void titleBarCloseRefusedWhileUnsaved()
    {
        StationFixture fixture;
        auto window = fixture.createWindow();
        QVERIFY(window);
        window->show();
        CurrentExamination examination;
        window->setExamination(&examination);
        examination.MarkEdited();
        QVERIFY(!window->close());
        QVERIFY(window->isVisible());
        QCOMPARE(m_asked.size(), 1);
        QCOMPARE(m_asked.first().text, QStringLiteral("请保存病例后，点工具栏的\"退出\"按钮退出！"));
        QCOMPARE(m_asked.first().title, QStringLiteral("病例保存"));
        QVERIFY(fixture.logHas(QStringLiteral("消息框:病例保存"), QStringLiteral("请保存病例后，点工具栏的\"退出\"按钮退出！")));
        // Nothing unsaved: the window may close.
        examination.setUnsaved(false);
        QVERIFY(window->close());
        // The window carries no close-button hint in its flags.
        QVERIFY(!window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    }

    void exitCommand_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("No keeps the station") << int(Messages::No) << false;
        QTest::newRow("Yes ends it") << int(Messages::Yes) << true;
    }

    // Both rows expect the room marks cleared once with the work room name, so clearing happens
    // whichever button is answered. Only Yes hides the window, adds one supervisor journal entry
    // and stops the work-room timer.
    void exitCommand()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        StationFixture fixture;
        QStringList cleared;
        auto window = fixture.createWindow();
        QVERIFY(window);
        // The database feature fills the hook; here it records.
        MainformServices services = fixture.services();
        services.shutdown.clearRoomMarks = [&cleared](const QString &room) {
            cleared.append(room);
            return Status();
        };
        // A second window is built because the hook must be in the services before construction.
        // The fixture's own window from createWindow is left unused.
        Tmainform hooked(fixture.station, services);
        QVERIFY(hooked.create().ok());
        hooked.show();
        CurrentExamination examination;
        hooked.setExamination(&examination);
        examination.MarkEdited(); // the exit command is not refused for unsaved records
        m_answer = Messages::Button(answer);
        hooked.TB_ExitClick();
        QCOMPARE(m_asked.first().text, QStringLiteral("真的要退出吗?"));
        QCOMPARE(cleared, QStringList{QStringLiteral("超声一室")});
        QCOMPARE(hooked.isVisible(), !closes);
        QCOMPARE(fixture.supervisor.journal.size(), closes ? 1 : 0);
        QCOMPARE(hooked.timers()->Timer_WorkRoom->isActive(), !closes);
    }

    // Tags come from the configured size: 1366x768 gives 6, 1920x1080 gives 4, and an unlisted
    // size such as 1000x700 gives 0.
    void manualResolution_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("tag");
        QTest::newRow("1000x700 unknown") << 1000 << 700 << 0;
        QTest::newRow("1366x768") << 1366 << 768 << 6;
        QTest::newRow("1920x1080") << 1920 << 1080 << 4;
    }

    void manualResolution()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, tag);
        StationFixture fixture(QStringLiteral("<Display ScreenDisplayTag_Auto=\"False\" screenSelfWidth=\"%1\" "
                                              "screenselftHeight=\"%2\"/>")
                                   .arg(width)
                                   .arg(height));
        auto window = fixture.createWindow();
        QVERIFY(window);
        // The window and its capture page must agree on the tag, and the choice is logged together
        // with the configured width and height.
        QCOMPARE(window->layoutTag(), tag);
        QCOMPARE(window->capturePage()->layoutTag(), tag);
        QVERIFY(fixture.logHas(QStringLiteral("分辨率"), QStringLiteral("手工设定的分辨率:%1_%2  ScreenDiaplayTag=%3")
                                                          .arg(width)
                                                          .arg(height)
                                                          .arg(tag)));
    }

    void videoWindowForNewerSources()
    {
        // With this card type and Videopanel_W_h set, the configured 640x480 video window is
        // reported as 640x360.
        StationFixture fixture(QStringLiteral("<VideoCard type=\"3\"/><MainForm VideoWindow_width=\"640\" "
                                              "VideoWindow_height=\"480\"/><Display Videopanel_W_h=\"1\"/>"));
        auto window = fixture.createWindow();
        QVERIFY(window);
        QCOMPARE(window->videoWindowSize(), QSize(640, 360));
        window->capturePage()->resize(1400, 1000);
        // Existing comment explains the explicit relayout. After it, the panel keeps 640x360 and
        // none of the print image boxes overlaps it.
        window->capturePage()->relayout(); // a hidden widget gets its resize event only when shown
        QCOMPARE(window->capturePage()->videoPanel->size(), QSize(640, 360));
        for (QLabel *box : window->capturePage()->printImages)
            QVERIFY(!box->geometry().intersects(window->capturePage()->videoPanel->geometry()));
    }

    void demonstrationShowsStillPicture()
    {
        // Demo mode shows the still-picture panel in place of live video. Visibility is checked
        // after show(), since before that no child reports visible.
        StationFixture fixture(QStringLiteral("<Application Demo=\"True\"/>"));
        auto window = fixture.createWindow();
        QVERIFY(window);
        window->show();
        QVERIFY(window->capturePage()->demoPanel->isVisible());
        QVERIFY(!window->capturePage()->videoPanel->isVisible());
    }

    void timers()
    {
        // AutoFreeMemory and the calling-system switch enable timers, and I_JoyTimer sets the
        // joystick interval to 90 ms. The joystick timer is still listed below among those that
        // stay stopped.
        StationFixture fixture(QStringLiteral("<other AutoFreeMemory=\"True\"/><叫号系统 B_useJH=\"True\"/>"
                                              "<Joy B_useJoyControl=\"True\" I_JoyTimer=\"90\"/>"));
        auto window = fixture.createWindow();
        QVERIFY(window);
        MainTimers *timers = window->timers();
        QVERIFY(timers->Timer_WorkRoom->isActive());
        // The work-room timer fires every 3000 ms; memory freeing runs every 300000 ms, that is
        // every five minutes.
        QCOMPARE(timers->Timer_WorkRoom->interval(), 3000);
        QVERIFY(timers->FreeMemoryTime->isActive());
        QCOMPARE(timers->FreeMemoryTime->interval(), 300000);
        QCOMPARE(timers->Timer_Joy->interval(), 90);
        // Features not in this build keep their timers stopped.
        for (QTimer *timer : {timers->Timer1, timers->TimerRecord, timers->autosavetime, timers->NetTimer,
                              timers->TimerJiaoHao, timers->Timer_FileTran, timers->Timer_Joy, timers->Timer_lv})
            QVERIFY2(!timer->isActive(), qPrintable(timer->objectName()));
        QVERIFY(!timers->Timer_Resize->isActive());

        // Showing the main window starts the resize timer and puts the user name in the status
        // bar. Without a callback, the first-new-record timer stays off.
        window->showMainWindow(QStringLiteral("张医生"));
        QVERIFY(timers->Timer_Resize->isActive());
        QVERIFY(!timers->Timer_FirstCreateNew->isActive());
        QCOMPARE(window->statusPanes()->user->text(), QStringLiteral("〖用户〗: 张医生"));

        bool created = false;
        // With a callback, a single-shot 3000 ms timer runs it, so the wait allows up to 5000 ms.
        window->showMainWindow(QStringLiteral("张医生"), [&created] { created = true; });
        QVERIFY(timers->Timer_FirstCreateNew->isActive());
        QCOMPARE(timers->Timer_FirstCreateNew->interval(), 3000);
        QVERIFY(timers->Timer_FirstCreateNew->isSingleShot());
        QTRY_VERIFY_WITH_TIMEOUT(created, 5000);
    }

    void toolbarButtons_data()
    {
        QTest::addColumn<QString>("toolbar");
        QTest::addColumn<QStringList>("programs");
        QTest::addColumn<bool>("history");
        QTest::addColumn<bool>("obstetric");
        QTest::addColumn<bool>("exit");
        // The rows show the rules: the obstetric button hides only when canke is False and the
        // CanKeCS program exists, history needs both lishi True and the HistoryPatient program,
        // and exit shows only with tuichu True.
        QTest::newRow("nothing configured") << QString() << QStringList{} << false << true << false;
        QTest::newRow("obstetric program missing, canke false stays")
            << QStringLiteral("canke=\"False\"") << QStringList{} << false << true << false;
        QTest::newRow("obstetric program present, canke false hides")
            << QStringLiteral("canke=\"False\"") << QStringList{QStringLiteral("CanKeCS")} << false << false << false;
        QTest::newRow("history needs program and lishi")
            << QStringLiteral("lishi=\"True\" tuichu=\"True\"") << QStringList{QStringLiteral("HistoryPatient")} << true
            << true << true;
        QTest::newRow("lishi without program") << QStringLiteral("lishi=\"True\"") << QStringList{} << false << true << false;
    }

    void toolbarButtons()
    {
        QFETCH(QString, toolbar);
        QFETCH(QStringList, programs);
        QFETCH(bool, history);
        QFETCH(bool, obstetric);
        QFETCH(bool, exit);
        // An empty row still yields a toolbar element with no attributes.
        StationFixture fixture(QStringLiteral("<MainForm><toolbar %1/></MainForm>").arg(toolbar));
        // Programs are created as empty files in the station folder; only their existence is
        // tested.
        for (const QString &program : programs) {
            QFile file(fixture.dir.filePath(program));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        auto window = fixture.createWindow();
        QVERIFY(window);
        QCOMPARE(window->commands().action(QStringLiteral("TB_LiShi"))->isVisible(), history);
        QCOMPARE(window->commands().action(QStringLiteral("TB_CanKe"))->isVisible(), obstetric);
        QCOMPARE(window->commands().action(QStringLiteral("TB_Exit"))->isVisible(), exit);
        // Every row triggers the obstetric command, even when it is hidden. The desktop journal
        // must hold one launch of the program path in the station folder, followed by a space.
        window->commands().action(QStringLiteral("TB_CanKe"))->trigger();
        QCOMPARE(fixture.desktop.journal, QStringList{QStringLiteral("program ") + fixture.dir.filePath(QStringLiteral("CanKeCS")) + QLatin1Char(' ')});
    }

    void messagesFromOutsideProgramsBecomeSignals()
    {
        StationFixture fixture;
        auto window = fixture.createWindow();
        QVERIFY(window);
        // Creating the window starts the IPC hub exactly once.
        QCOMPARE(fixture.hub.journal, QStringList{QStringLiteral("start")});
        QSignalSpy his(window.get(), &Tmainform::hisPortMessage);
        QSignalSpy calling(window.get(), &Tmainform::jiaoHaoMessage);
        QSignalSpy text(window.get(), &Tmainform::textMessage);
        // Each message type maps to its own signal. Calling-system and text messages pass their
        // text through unchanged.
        fixture.hub.deliver(IpcMessage{IpcMessage::HisPort, {}});
        fixture.hub.deliver(IpcMessage::fromText(IpcMessage::JiaoHao, QStringLiteral("77")));
        fixture.hub.deliver(IpcMessage::fromText(IpcMessage::Text, QStringLiteral("tistr肝脏")));
        QCOMPARE(his.count(), 1);
        QCOMPARE(calling.count(), 1);
        QCOMPARE(calling.first().first().toString(), QStringLiteral("77"));
        QCOMPARE(text.first().first().toString(), QStringLiteral("tistr肝脏"));
        // Window creation logs the hub's socket and the message numbers it listens for.
        QVERIFY(fixture.logHas(QStringLiteral("窗口消息"),
                               QStringLiteral("RevFromHandle=/fake/sonodesk-station.sock RevHisPortMsg=1125 RevJiaoHaoMsg=1126")));
    }

    void serverShareMountedWithoutWritingThePassword()
    {
        // Mounting the share at start must hand the password to the mounter only. No batch file
        // may be written to the station folder, and no log entry may contain the password.
        StationFixture fixture(QStringLiteral("<ServerStore B_NetuseSharePathOnStart=\"True\" S_ServerSahrePath=\"\\\\srv\\img\" "
                                              "S_serverUser=\"us\" S_ServerPwd=\"Secret-77\"/>"));
        auto window = fixture.createWindow();
        QVERIFY(window);
        QCOMPARE(fixture.mounter.requests.size(), 1);
        QCOMPARE(fixture.mounter.requests.first().password, QStringLiteral("Secret-77"));
        QVERIFY(!QFile::exists(fixture.dir.filePath(QStringLiteral("GetServerPathCompetence.bat"))));
        for (const RunLog::Entry &entry : fixture.station.log().entries())
            QVERIFY(!entry.description.contains(QStringLiteral("Secret-77")));
    }

    void viewLogShowsTheDay()
    {
        StationFixture fixture;
        auto window = fixture.createWindow();
        QVERIFY(window);
        QString title;
        int rows = -1;
        // The poll is started before the click so it can find the viewer while the click is still
        // showing it. It reads the title and the LogTable row count, then rejects the dialog so
        // the click returns.
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            QDialog *dialog = nullptr;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->objectName() == QStringLiteral("LogViewer") && widget->isVisible())
                    dialog = qobject_cast<QDialog *>(widget);
            }
            if (!dialog)
                return;
            poll.stop();
            title = dialog->windowTitle();
            if (auto table = dialog->findChild<QWidget *>(QStringLiteral("LogTable")))
                rows = table->property("rowCount").toInt();
            dialog->reject();
        });
        poll.start(10);
        window->N_ViewLogClick();
        QCOMPARE(title, QStringLiteral("查看日志"));
        QCOMPARE(rows, int(fixture.station.log().entries().size()));
        // The viewer lists every log entry, and window creation has already written some, so an
        // empty table would fail here.
        QVERIFY(rows > 0);
    }

    void startupOrder()
    {
        StationFixture fixture;
        QStringList order;
        // Each step records its name, so the test can check that the login window, database,
        // long-lived windows and login run in that order.
        StartupSteps steps;
        steps.createLoginWindow = [&] { order.append(QStringLiteral("login window")); };
        steps.openDatabase = [&] {
            order.append(QStringLiteral("database"));
            return Status();
        };
        steps.createLongLivedWindows = [&] { order.append(QStringLiteral("windows")); };
        steps.login = [&]() -> Result<QString> {
            order.append(QStringLiteral("login"));
            return QStringLiteral("李医生");
        };
        StationStartup startup(fixture.station, fixture.services(), steps);
        StationStartup::Outcome outcome = startup.run(fixture.dir.path());
        QVERIFY(outcome.window);
        QCOMPARE(order, (QStringList{"login window", "database", "windows", "login"}));
        // A successful start writes one supervisor entry, beginning with "end ", and shows the
        // window with the name login returned.
        QCOMPARE(fixture.supervisor.journal.size(), 1);
        QVERIFY(fixture.supervisor.journal.first().startsWith(QStringLiteral("end ")));
        QVERIFY(outcome.window->isVisible());
        QCOMPARE(outcome.window->statusPanes()->user->text(), QStringLiteral("〖用户〗: 李医生"));

        // The log shows the steps in order, the window's creation lines inside step 3.
        QStringList seen;
        for (const RunLog::Entry &entry : fixture.station.log().entries()) {
            // Taking the text before the first colon reduces each step line to its step label, so
            // only the sequence is compared.
            if (entry.title == QStringLiteral("启动") && entry.description.startsWith(QStringLiteral("步骤")))
                seen.append(entry.description.section(QLatin1Char(':'), 0, 0));
            else if (entry.title == QStringLiteral("MainFrom") || entry.title == QStringLiteral("Function:FromCreate"))
                seen.append(entry.title);
        }
        // The window's two creation entries must fall between step 3 and step 4, inside the step
        // that builds the window.
        QCOMPARE(seen, (QStringList{"步骤1", "步骤2", "步骤3", "MainFrom", "Function:FromCreate", "步骤4", "步骤5",
                                    "步骤6", "步骤7", "步骤8"}));
    }

    void failedDatabaseEndsTheStart()
    {
        StationFixture fixture;
        StartupSteps steps;
        bool loginRan = false;
        // A failing database step ends the start with exit code 1 before login runs, and the last
        // message shown is the connection failure.
        steps.openDatabase = [] { return Status(makeError(ErrorCode::DbConnectFailed, QStringLiteral("no server"))); };
        steps.login = [&]() -> Result<QString> {
            loginRan = true;
            return QString();
        };
        StationStartup startup(fixture.station, fixture.services(), steps);
        StationStartup::Outcome outcome = startup.run(fixture.dir.path());
        QVERIFY(!outcome.window);
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY(!loginRan);
        QCOMPARE(m_asked.last().text, QStringLiteral("数据连接失败!"));
    }

    void integerSettingThatIsNotANumberIsNamed()
    {
        // An integer setting holding "1s" stops the start. The message must name both the element
        // path and the attribute, so the user can find the bad value.
        StationFixture fixture(QStringLiteral("<FootSwich footswitchdelay=\"1s\"/>"));
        // Empty steps: the start fails on the setting before any supplied step would matter.
        StationStartup startup(fixture.station, fixture.services(), {});
        StationStartup::Outcome outcome = startup.run(fixture.dir.path());
        QVERIFY(!outcome.window);
        QCOMPARE(outcome.exitCode, 1);
        QVERIFY(!m_asked.isEmpty());
        QVERIFY2(m_asked.last().text.contains(QStringLiteral("/config/FootSwich")), qPrintable(m_asked.last().text));
        QVERIFY(m_asked.last().text.contains(QStringLiteral("footswitchdelay")));
    }

    void missingConfigEndsWithTheFileName()
    {
        // The folder is empty and no config.xml is written. Only a supervisor is supplied, and the
        // start must end with code 1 and a message naming the missing file's full path.
        QTemporaryDir dir;
        Station station;
        test::FakeHelperSupervisor supervisor;
        MainformServices services;
        services.supervisor = &supervisor;
        StationStartup startup(station, services, {});
        StationStartup::Outcome outcome = startup.run(dir.path());
        QVERIFY(!outcome.window);
        QCOMPARE(outcome.exitCode, 1);
        QCOMPARE(m_asked.last().text, dir.filePath(QStringLiteral("config.xml")) + QStringLiteral(" 文件没有找到,加载xml失败"));
    }
};

// QTEST_MAIN creates a QApplication, which the widget tests above need.
QTEST_MAIN(tst_Tmainform)
#include "tst_Tmainform.moc"
