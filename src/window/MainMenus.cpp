#include "window/MainMenus.h"

#include "window/WidgetNames.h"

#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>
#include <QToolBar>

namespace sd {

namespace {

QMenu *addMenu(QMenuBar *bar, const QString &objectName, const QString &caption)
{
    QMenu *menu = bar->addMenu(caption);
    menu->setObjectName(objectName);
    menu->menuAction()->setObjectName(objectName + QStringLiteral("_Action"));
    menu->setAccessibleName(caption);
    return menu;
}

} // namespace

MainMenus::MainMenus(QMenuBar *menuBar)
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
    debugMenu->menuAction()->setVisible(false);

    exitAction = namedAction(this, QStringLiteral("N_Exit"), QStringLiteral("退出"));
    fileMenu->addAction(exitAction);

    // The settings window comes with its own feature.
    systemSettingsAction = namedAction(this, QStringLiteral("N_SystemSettings"), QStringLiteral("系统设置"), false);
    settingsMenu->addAction(systemSettingsAction);

    homePageAction = namedAction(this, QStringLiteral("N_HomePage"), QStringLiteral("公司主页"));
    helpMenu->addAction(homePageAction);

    aboutAction = namedAction(this, QStringLiteral("N_About"), QStringLiteral("关于"));
    aboutMenu->addAction(aboutAction);

    viewLogAction = namedAction(this, QStringLiteral("N_ViewLog"), QStringLiteral("查看日志"));
    debugMenu->addAction(viewLogAction);
    auto showDebug = new QShortcut(QKeySequence(QStringLiteral("Ctrl+Shift+F12")), menuBar->window());
    connect(showDebug, &QShortcut::activated, this, [this] { debugMenu->menuAction()->setVisible(true); });

    rightToolBar = new QToolBar(menuBar);
    rightToolBar->setObjectName(QStringLiteral("ToolBarRight"));
    rightToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    workListAction = namedAction(this, QStringLiteral("TB_WorkList"), QStringLiteral("工作列表"), false);
    switchUserAction = namedAction(this, QStringLiteral("TB_SwitchUser"), QStringLiteral("切换用户"), false);
    rightToolBar->addAction(workListAction);
    rightToolBar->addAction(switchUserAction);
    backgroundCaptureCheck = new QCheckBox(QStringLiteral("启用后台采集"), rightToolBar);
    nameWidget(backgroundCaptureCheck, QStringLiteral("CheckBox_HouTaiCap"), QStringLiteral("启用后台采集"));
    backgroundCaptureCheck->setEnabled(false);
    backgroundCaptureCheckAction = rightToolBar->addWidget(backgroundCaptureCheck);
    menuBar->setCornerWidget(rightToolBar, Qt::TopRightCorner);
}

} // namespace sd
