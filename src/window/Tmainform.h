#pragma once

#include "app/CompanyInfo.h"
#include "app/ShutdownSequence.h"
#include "app/StartupSettings.h"
#include "window/MainformServices.h"
#include "core/Result.h"

#include <QMainWindow>
#include <QPixmap>
#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QSplitter;
class QTabWidget;

namespace sd {

class CapturePage;
class CommandRegistry;
class CurrentExamination;
class MainMenus;
class MainStatusBar;
class MainTimers;
class MainToolBar;
class ReportControls;
class RightPanel;
class Station;
struct IpcMessage;

// The station's main window: menus and tool bars, the capture page "新病人" and the
// report page "填写报告" (tabs hidden) left of the splitter, the panel "右侧面版" on
// the right, the status bar and the timers. It runs the creation steps (create()), the
// steps after login (showMainWindow()) and the "退出" command. Features reach it only
// through signals and the hooks of MainformServices.
class Tmainform : public QMainWindow
{
    Q_OBJECT

public:
    // Builds the regions; nothing is read yet. station must be open.
    Tmainform(Station &station, MainformServices services, QWidget *parent = nullptr);
    ~Tmainform() override;

    // The creation steps, in their order. Fails only when a start-up setting cannot be
    // read (an integer that is not a number); the caller shows it and ends.
    Status create();
    // The steps after a successful login. createFirstRecord (may be empty) is run by
    // Timer_FirstCreateNew three seconds later.
    void showMainWindow(const QString &userName, std::function<void()> createFirstRecord = {});

    const StartupSettings &startupSettings() const { return m_settings; }
    const Company_Info &identity() const { return m_identity; }
    // The identity copy that offers the capture-card menu items.
    const Company_Info &cardIdentity() const { return m_cardIdentity; }
    int layoutTag() const { return m_layoutTag; }
    QSize videoWindowSize() const;

    // The shown examination (not owned; set by the record feature): its unsaved mark is
    // the one the title-bar close and the exit steps read.
    void setExamination(CurrentExamination *examination);
    bool nothingUnsaved() const;
    void markRecordCreated() { m_recordCreatedSinceStart = true; }

    // What the exit steps need of the window (room, unsaved state, timers, programs).
    ShutdownSequence::Context exitContext();
    // The station ends without "退出" (watchdog, session end): closing is no longer refused.
    void allowClose() { m_exiting = true; }

    // The window's commands by id: tool bars and menus are built from them.
    CommandRegistry &commands() const { return *m_commands; }
    // The controls the print lock closes; features add theirs.
    ReportControls &reportControls() const { return *m_reportControls; }
    CapturePage *capturePage() const { return m_capturePage; }
    // The page "填写报告" (ts_WriteReport), which the report layout fills.
    QWidget *reportPage() const { return m_reportPage; }
    RightPanel *rightPanel() const { return m_rightPanel; }
    // The quick panel beside the report ("快捷面板"): a page control whose pages come
    // from features (symbols, measurements ...). Hidden while it has no page.
    QTabWidget *quickPanel() const { return m_quickPanel; }
    // Adds a page to the quick panel and shows the panel, taking its width from the
    // main pages.
    void addQuickPage(QWidget *page, const QString &caption);
    MainStatusBar *statusPanes() const { return m_statusPanes; }
    MainMenus *menus() const { return m_menus; }
    MainToolBar *tools() const { return m_tools; }
    MainTimers *timers() const { return m_timers; }
    QSplitter *splitter() const { return m_splitter; }
    QTabWidget *mainPages() const { return m_mainPages; }

public Q_SLOTS:
    void TB_ExitClick();
    void N_ViewLogClick();
    void N_AboutClick();
    void N_HomePageClick();

Q_SIGNALS:
    // Messages of outside programs through the local IPC hub; their handlers come with
    // the HIS, calling and fee-check features.
    void hisPortMessage();
    void jiaoHaoMessage(const QString &registrationId);
    void textMessage(const QString &text);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildRegions();
    void connectCommands();
    void applyToolbarSettings();
    void applyTabSettings();
    void chooseLayoutTag();
    void setUpVideoArea();
    void publishMessageHub();
    void connectServerShare();
    void startProgram(const QString &program);
    void onIpcMessage(const IpcMessage &message);
    void FreeMemoryTimeTimer();
    void Timer_WorkRoomTimer();
    void Timer_ResizeTimer();

    Station &m_station;
    MainformServices m_services;
    StartupSettings m_settings;
    Company_Info m_identity;
    Company_Info m_cardIdentity; // second copy, for the capture-card menu
    std::array<QPixmap, 4> m_statusPictures; // 红采, 灰采, 红写, 灰写
    int m_layoutTag = 0;
    int m_captureSlots = 40;
    bool m_recordCreatedSinceStart = false;
    bool m_exiting = false;
    bool m_trimMemory = false;

    CommandRegistry *m_commands = nullptr;
    ReportControls *m_reportControls = nullptr;
    QPointer<CurrentExamination> m_examination;
    MainMenus *m_menus = nullptr;
    MainToolBar *m_tools = nullptr;
    QSplitter *m_splitter = nullptr;
    QTabWidget *m_mainPages = nullptr;
    CapturePage *m_capturePage = nullptr;
    QWidget *m_reportPage = nullptr;
    RightPanel *m_rightPanel = nullptr;
    QTabWidget *m_quickPanel = nullptr;
    MainStatusBar *m_statusPanes = nullptr;
    MainTimers *m_timers = nullptr;
};

} // namespace sd
