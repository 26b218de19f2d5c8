/*
 * Builds the main menu bar's menus and the small tool bar in its top-right corner. Each command is
 * declared through the command registry, and the action it returns is placed in a menu or tool
 * bar. The menus are public members that features fill later, and addFileCommand inserts before
 * the exit action so 退出 stays last. The debug menu starts hidden, and a window-wide shortcut
 * reveals it.
 */
#include "window/MainMenus.h"

#include "window/CommandRegistry.h"
#include "app/WidgetNames.h"

#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>

namespace sd {

namespace {

// Adds a menu captioned caption and names both the menu and its menu-bar action, the action with
// the suffix "_Action" (e.g. "TBSubmenuItem_File_Action"), so each can be found by name.
QMenu *addMenu(QMenuBar *bar, const QString &objectName, const QString &caption)
{
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(objectName);
    menu->menuAction()->setObjectName(objectName + QStringLiteral("_Action"));
    menu->setAccessibleName(caption);
    return menu;
}

} // namespace

MainMenus::MainMenus(QMenuBar *menuBar, CommandRegistry &commands)
    : QObject(menuBar)
{
    menuBar->setObjectName(QStringLiteral("MainMenuBar"));
    fileMenu = addMenu(menuBar, QStringLiteral("TBSubmenuItem_File"), QStringLiteral("文件 &F"));
    operationMenu = addMenu(menuBar, QStringLiteral("TBSubmenuItem_Operation"), QStringLiteral("操作 "));
    settingsMenu = addMenu(menuBar, QStringLiteral("TBSubmenuItem_Settings"), QStringLiteral("设置 "));
    termsMenu = addMenu(menuBar, QStringLiteral("TBSubmenuItem_Terms"), QStringLiteral("术语编辑 "));
    auxiliaryMenu = addMenu(menuBar, QStringLiteral("TBSubmenuItem_Auxiliary"), QStringLiteral("辅助功能 "));
    helpMenu = addMenu(menuBar, QStringLiteral("TBSubmenuItem_Help"), QStringLiteral("帮助 "));
    aboutMenu = addMenu(menuBar, QStringLiteral("TBSubmenuItem_About"), QStringLiteral("关于 "));
    debugMenu = addMenu(menuBar, QStringLiteral("TBSubmenuItem_Debug"), QStringLiteral("调试"));
    // Hiding the menu's action removes its title from the bar, while the menu and its items still
    // exist.
    debugMenu->menuAction()->setVisible(false);

    m_exit = commands.declare(QStringLiteral("N_Exit"), QStringLiteral("退出"));
    fileMenu->addAction(m_exit);
    // The settings window comes with its own feature.
    settingsMenu->addAction(commands.declare(QStringLiteral("N_SystemSettings"), QStringLiteral("系统设置"), Rules::never()));
    helpMenu->addAction(commands.declare(QStringLiteral("N_HomePage"), QStringLiteral("公司主页")));
    aboutMenu->addAction(commands.declare(QStringLiteral("N_About"), QStringLiteral("关于")));
    debugMenu->addAction(commands.declare(QStringLiteral("N_ViewLog"), QStringLiteral("查看日志")));
    // The shortcut belongs to the top-level window, so it fires anywhere in it. It only ever shows
    // the debug menu; nothing here hides it again.
    auto showDebug = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F12")), menuBar->window());
    connect(showDebug, &QShortcut::activated, this, [this] { debugMenu->menuAction()->setVisible(true); });

    rightToolBar = new QToolBar(menuBar);
    rightToolBar->setObjectName(QStringLiteral("ToolBarRight"));
    rightToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    rightToolBar->addAction(commands.declare(QStringLiteral("TB_WorkList"), QStringLiteral("工作列表"), Rules::never()));
    rightToolBar->addAction(commands.declare(QStringLiteral("TB_SwitchUser"), QStringLiteral("切换用户"), Rules::never()));
    backgroundCaptureCheck = new QCheckBox(QStringLiteral("启用后台采集"), rightToolBar);
    nameWidget(backgroundCaptureCheck, QStringLiteral("CheckBox_HouTaiCap"), QStringLiteral("启用后台采集"));
    backgroundCaptureCheck->setEnabled(false);
    // The action that addWidget returns is kept because a widget placed in a tool bar is shown or
    // hidden through its action. setBackgroundCaptureCheckShown uses it.
    m_backgroundCaptureCheckAction = rightToolBar->addWidget(backgroundCaptureCheck);
    menuBar->setCornerWidget(rightToolBar, Qt::TopRightCorner);
}

void MainMenus::setBackgroundCaptureCheckShown(bool shown)
{
    m_backgroundCaptureCheckAction->setVisible(shown);
}

void MainMenus::addFileCommand(QAction *action)
{
    // Inserting before the exit action keeps 退出 as the last item, however many commands features
    // add.
    fileMenu->insertAction(m_exit, action);
}

} // namespace sd
