#pragma once

#include "app/TLoginQX.h"
#include "app/UserAccounts.h"

#include <QObject>

#include <QPointer>

class QAction;

namespace sd {

class RecordLifecycle;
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
    UserCommands(Tmainform &window, Station &station, UserRepository &repository);

    // The record lifecycle (may be null): the switch window asks whether the shown
    // record's report is out and who saved it.
    void setRecordLifecycle(RecordLifecycle *lifecycle) { m_lifecycle = lifecycle; }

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
    // A switch went through (the station's user is already the new one): first this,
    // for the shown record's hand-over ...
    void userChanged(const sd::TLoginQX &previous);
    // ... then this, with the new user's name.
    void userSwitched(const QString &name);
    // "系统设置" passed the rights guard: the settings window opens.
    void systemSettingsRequested();

private:
    Tmainform &m_window;
    Station &m_station;
    UserRepository &m_repository;
    QPointer<RecordLifecycle> m_lifecycle;
    QAction *m_authorise = nullptr;
    QAction *m_userManagement = nullptr;
};

} // namespace sd
