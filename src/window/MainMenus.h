#pragma once

#include <QObject>

class QAction;
class QCheckBox;
class QMenu;
class QMenuBar;
class QToolBar;

namespace sd {

// The main menu bar and, at its right, the small tool bar with "工作列表", "切换用户"
// and the check box "启用后台采集". Commands whose features are not in the build are
// present with their captions and disabled.
class MainMenus : public QObject
{
    Q_OBJECT

public:
    explicit MainMenus(QMenuBar *menuBar);

    QMenu *fileMenu = nullptr;
    QMenu *operationMenu = nullptr;
    QMenu *settingsMenu = nullptr;
    QMenu *termsMenu = nullptr;
    QMenu *auxiliaryMenu = nullptr;
    QMenu *helpMenu = nullptr;
    QMenu *aboutMenu = nullptr;
    QMenu *debugMenu = nullptr; // hidden; Ctrl+Shift+F12 shows it

    QAction *exitAction = nullptr;          // "退出"
    QAction *systemSettingsAction = nullptr; // "系统设置"
    QAction *homePageAction = nullptr;       // "公司主页"
    QAction *aboutAction = nullptr;          // "关于" + short name
    QAction *viewLogAction = nullptr;        // "查看日志"

    QToolBar *rightToolBar = nullptr;
    QAction *workListAction = nullptr;   // "工作列表"
    QAction *switchUserAction = nullptr; // "切换用户"
    QCheckBox *backgroundCaptureCheck = nullptr; // "启用后台采集"
    QAction *backgroundCaptureCheckAction = nullptr; // shows or hides the check box
};

} // namespace sd
