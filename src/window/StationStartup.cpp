/*
 * Runs start-up steps 1 to 8 in order, logging each under one title, and returns either the shown
 * main window or an exit code. A step whose hook no feature filled is skipped with a warning
 * instead of failing. A failed station open, window creation or database connection shows a
 * message and gives code 1; a cancelled login gives code 0 with no message. The window is created
 * in step 3 and handed back only after step 8, so on any early return it is destroyed here.
 */
#include "window/StationStartup.h"

#include "app/AuxiliaryPrograms.h"
#include "app/Messages.h"
#include "app/Station.h"
#include "window/Tmainform.h"
#include "platform/HelperSupervisor.h"

#include <QApplication>

namespace sd {

namespace {

const QString startTitle = QStringLiteral("启动");

} // namespace

StationStartup::StationStartup(Station &station, MainformServices services, StartupSteps steps)
    : m_station(station)
    , m_services(std::move(services))
    , m_steps(std::move(steps))
{
}

void StationStartup::step(int number, const QString &what)
{
    // For example step(5, "连接数据库") logs "步骤5:连接数据库" under "启动".
    m_station.log().add(startTitle, QStringLiteral("步骤%1:").arg(number) + what);
}

void StationStartup::skipped(const QString &what)
{
    m_station.log().warning(startTitle, QStringLiteral("功能未接入,未执行: ") + what);
}

StationStartup::Outcome StationStartup::run(const QString &stationFolder)
{
    Outcome outcome;
    // Entries before the log opens are kept in memory and written when it opens.
    step(1, QStringLiteral("初始化应用程序"));
    QApplication::setApplicationDisplayName(QStringLiteral("超声工作站"));

    step(2, QStringLiteral("终止遗留的后台进程"));
    // Without a supervisor, leftovers are not ended and no count is logged.
    if (m_services.supervisor) {
        const int ended = m_services.supervisor->endLeftovers(AuxiliaryPrograms::leftovers(stationFolder));
        m_station.log().add(QStringLiteral("终止后台进程"), QStringLiteral("已终止 %1 个后台进程").arg(ended));
    }

    step(3, QStringLiteral("创建主窗口"));
    const Status opened = m_station.open(stationFolder);
    // The log is attached to Messages right after open, so the failure message just below is
    // logged as well as shown.
    Messages::setLog(&m_station.log());
    m_station.log().add(QStringLiteral("MainFrom"), QStringLiteral("超声工作站启动！"));
    if (!opened) {
        // The open failure also goes to standard error, beside the message box.
        qCritical("sonodesk: %s", qUtf8Printable(opened.error().detail));
        Messages::critical(opened.error().detail, QStringLiteral("sonodesk"));
        outcome.exitCode = 1;
        return outcome;
    }
    auto window = std::make_unique<Tmainform>(m_station, m_services);
    // create() reads the start-up settings; an unreadable setting ends the run here, before the
    // login window exists.
    const Status created = window->create();
    if (!created) {
        // A setting that is not a number is named, never replaced by its default.
        Messages::critical(created.error().userText() + QStringLiteral(": ") + created.error().detail,
                           QStringLiteral("config.xml"));
        outcome.exitCode = 1;
        return outcome;
    }

    step(4, QStringLiteral("创建登录窗口"));
    if (m_steps.createLoginWindow)
        m_steps.createLoginWindow();
    else
        skipped(QStringLiteral("登录窗口"));

    step(5, QStringLiteral("连接数据库"));
    if (m_steps.openDatabase) {
        const Status connected = m_steps.openDatabase();
        if (!connected) {
            m_station.log().error(QStringLiteral("数据连接"), connected.error().logText());
            Messages::critical(QStringLiteral("数据连接失败!"), QStringLiteral("提示"));
            outcome.exitCode = 1;
            return outcome;
        }
    } else {
        skipped(QStringLiteral("数据模块"));
    }

    step(6, QStringLiteral("创建常驻窗口"));
    if (m_steps.createLongLivedWindows)
        m_steps.createLongLivedWindows();
    else
        skipped(QStringLiteral("常驻窗口"));

    step(7, QStringLiteral("用户登录"));
    QString userName;
    if (m_steps.login) {
        Result<QString> user = m_steps.login();
        if (!user) {
            m_station.log().add(QStringLiteral("登录"), user.error().logText());
            // A cancelled login is an ordinary end: logged, no message box, exit code 0.
            outcome.exitCode = 0;
            return outcome;
        }
        userName = user.value();
    } else {
        skipped(QStringLiteral("用户登录"));
    }

    step(8, QStringLiteral("显示主窗口"));
    // An empty createFirstRecord is passed as is; the window only arms its first-record timer when
    // it is set.
    window->showMainWindow(userName, m_steps.createFirstRecord);
    if (!m_steps.createFirstRecord)
        skipped(QStringLiteral("启动后新建病例"));
    outcome.window = std::move(window);
    return outcome;
}

} // namespace sd
