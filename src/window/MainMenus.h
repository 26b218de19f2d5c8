#pragma once

#include <QObject>

class QAction;
class QCheckBox;
class QMenu;
class QMenuBar;
class QToolBar;

namespace sd {

class CommandRegistry;

// The main menu bar and, at its right, the small tool bar with "工作列表", "切换用户"
// and the check box "启用后台采集", built from the window's commands. Commands whose
// features are not in the build are present with their captions and disabled.
// Features place their own menu items into the menus below.
class MainMenus : public QObject
{
    Q_OBJECT

public:
    MainMenus(QMenuBar *menuBar, CommandRegistry &commands);

    QMenu *fileMenu = nullptr;
    QMenu *operationMenu = nullptr;
    QMenu *settingsMenu = nullptr;
    QMenu *termsMenu = nullptr;
    QMenu *auxiliaryMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QMenu *aboutMenu = nullptr;
    QMenu *debugMenu = nullptr; // hidden; Ctrl+Shift+F12 shows it

    QToolBar *rightToolBar = nullptr;
    QCheckBox *backgroundCaptureCheck = nullptr; // "启用后台采集"
    // Shows or hides the check box (a setting of the site).
    void setBackgroundCaptureCheckShown(bool shown);

    // Puts action into the file menu above "退出".
    void addFileCommand(QAction *action);

private:
    QAction *m_backgroundCaptureCheckAction = nullptr;
    QAction *m_exit = nullptr;
};

} // namespace sd
