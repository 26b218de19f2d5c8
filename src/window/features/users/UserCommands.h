#pragma once

#include "app/TLoginQX.h"
#include "app/UserAccounts.h"

#include <QObject>

#include <functional>

class QAction;

namespace sd {

class Station;
class Tmainform;
class UserRepository;

// The user commands of the main window: "切换用户" on the right tool bar, "获取管理权限"
// in the operation menu, "用户管理" in the settings menu (for users with B_SysSetup, until
// the settings window hosts the page) and the rights guard in front of "系统设置".
// Attached once after start-up; lives as a child of the window.
class UserCommands : public QObject
{
    Q_OBJECT

public:
    // What other features tell or are told; each may be empty.
    struct Hooks
    {
        // The shown record (record lifecycle): reported and who saved it last.
        std::function<UserAccounts::ShownRecord()> shownRecord;
        // After a switch: the record lifecycle gives the shown record to the new user,
        // the HIS registers the department and user, the input method is re-applied.
        std::function<void(const TLoginQX &previous, const TLoginQX &user)> userSwitched;
        // The settings window, opened after the rights guard allowed "系统设置".
        std::function<void()> openSystemSettings;
    };

    UserCommands(Tmainform &window, Station &station, UserRepository &repository, Hooks hooks = {});

    QAction *authoriseAction() const { return m_authorise; }
    QAction *userManagementAction() const { return m_userManagement; }

    // The commands, also for tests.
    void TB_SwitchUserClick();
    void N_GetManagerRightClick();
    void N_UserManagementClick();
    void N_SystemSettingsClick();

    // Applies the logged-in user's rights to the commands (after login and a switch).
    void applyRights();

Q_SIGNALS:
    void userSwitched(const QString &name);

private:
    Tmainform &m_window;
    Station &m_station;
    UserRepository &m_repository;
    Hooks m_hooks;
    QAction *m_authorise = nullptr;
    QAction *m_userManagement = nullptr;
};

} // namespace sd
