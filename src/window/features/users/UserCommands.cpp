/*
 * Declares four user commands on the window's registry and handles them: the user switch,
 * elevation to edit rights, the user management dialog and the rights guard before system
 * settings. Each handler reads or writes the station's current user, m_station.user(). A switch
 * replaces that user, shows the new name on the status bar and applies rights again before it
 * emits userChanged and then userSwitched.
 */
#include "window/features/users/UserCommands.h"

#include "app/AuthoriseEdit.h"
#include "app/RightsGuard.h"
#include "app/Station.h"
#include "app/TSwitchUserForm.h"
#include "app/TUserManagerPage.h"
#include "records/RecordLifecycle.h"
#include "window/CommandRegistry.h"
#include "window/MainMenus.h"
#include "window/MainStatusBar.h"
#include "window/MainToolBar.h"
#include "window/Tmainform.h"
#include "app/WidgetNames.h"

#include <QDialog>
#include <QMenu>
#include <QVBoxLayout>

namespace sd {

UserCommands::UserCommands(Tmainform &window, Station &station, UserRepository &repository)
    : QObject(&window)
    , m_window(window)
    , m_station(station)
    , m_repository(repository)
{
    MainMenus *menus = window.menus();
    CommandRegistry &commands = window.commands();
    // Always enabled, so a switch is possible whatever the rights of the current user.
    commands.declare(QStringLiteral("TB_SwitchUser"), QStringLiteral("切换用户"), Rules::always());
    commands.onTriggered(QStringLiteral("TB_SwitchUser"), this, [this] { TB_SwitchUserClick(); });

    // Declared without a rule; the returned action is placed in the menu and also returned by
    // authoriseAction.
    m_authorise = commands.declare(QStringLiteral("N_GetManagerRight"), QStringLiteral("获取管理权限"));
    menus->operationMenu->addAction(m_authorise);
    commands.onTriggered(QStringLiteral("N_GetManagerRight"), this, [this] { N_GetManagerRightClick(); });

    m_userManagement = commands.declare(QStringLiteral("N_UserManagement"), QStringLiteral("用户管理"));
    menus->settingsMenu->addAction(m_userManagement);
    commands.onTriggered(QStringLiteral("N_UserManagement"), this, [this] { N_UserManagementClick(); });

    // "系统设置" stays disabled until the settings feature declares it.
    commands.onTriggered(QStringLiteral("N_SystemSettings"), this, [this] { N_SystemSettingsClick(); });
    // Runs at construction so the user management command matches the user already logged in.
    applyRights();
}

void UserCommands::applyRights()
{
    // The command is hidden, not just disabled, for users without SysSetup; the handler checks the
    // right again.
    m_window.commands().setVisible(QStringLiteral("N_UserManagement"), RightsGuard::allows(m_station.user(), Right::SysSetup));
}

void UserCommands::TB_SwitchUserClick()
{
    // Without a lifecycle the switch form gets a default ShownRecord.
    UserAccounts::ShownRecord shown;
    if (m_lifecycle) {
        const Result<ReportMark> mark = m_lifecycle->shownReportMark();
        if (mark) {
            shown.reported = mark.value().reported;
            shown.docGH = mark.value().savedByNumber;
        } else {
            // Unknown state: treated as reported by someone else, so the switch is refused
            // rather than a printed record changing hands unchecked.
            m_station.log().error(QStringLiteral("切换用户"), mark.error().logText());
            shown.reported = true;
            shown.docGH = QStringLiteral("?");
        }
    }
    TSwitchUserForm form(m_repository, m_station.user(), shown, &m_window);
    // A cancelled form, or one with no user chosen, changes nothing and emits no signals.
    if (form.exec() != QDialog::Accepted || !form.user())
        return;
    // Copied before the overwrite so userChanged can carry the user who left.
    const TLoginQX previous = m_station.user();
    m_station.user() = *form.user();
    m_window.statusPanes()->setUser(m_station.user().name);
    m_station.log().add(QStringLiteral("切换用户"), m_station.user().number + QLatin1Char(' ') + m_station.user().name);
    // Rights are applied before the signals, so listeners already see the new user's commands.
    applyRights();
    Q_EMIT userChanged(previous);
    Q_EMIT userSwitched(m_station.user().name);
}

void UserCommands::N_GetManagerRightClick()
{
    const bool authorised = AuthoriseEdit(m_repository, m_station.user(), &m_window);
    // Set from the result of every attempt, so a failed attempt also removes a grant given
    // earlier.
    m_station.user().editNow = authorised;
    // Saving is offered exactly while editNow is granted.
    m_window.commands().update([authorised](CommandState &state) { state.saveOffered = authorised; });
}

void UserCommands::N_UserManagementClick()
{
    // A refused guard returns before any dialog is built.
    if (!RightsGuard::require(m_station.user(), Right::SysSetup, &m_window))
        return;
    // Modal and on the stack; the page belongs to the dialog and is destroyed with it when exec
    // returns.
    QDialog dialog(&m_window);
    dialog.setObjectName(QStringLiteral("UserManagementDialog"));
    dialog.setWindowTitle(QStringLiteral("用户管理"));
    auto layout = new QVBoxLayout(&dialog);
    auto page = new TUserManagerPage(m_repository, m_station.user(), &dialog);
    page->setLog(&m_station.log());
    layout->addWidget(page);
    dialog.resize(900, 560);
    dialog.exec();
}

void UserCommands::N_SystemSettingsClick()
{
    if (!RightsGuard::require(m_station.user(), Right::SysSetup, &m_window))
        return;
    Q_EMIT systemSettingsRequested();
}

} // namespace sd
