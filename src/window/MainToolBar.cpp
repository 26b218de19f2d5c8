/*
 * Builds the main tool bar from commands declared in the registry: plain buttons, three drop-down
 * buttons whose menus features fill, and an enlarged capture button after a separator. The order
 * of the calls is the order of the buttons. Most commands get Rules::never(). 保存 and 视频录像 take
 * their own rules, and the auxiliary programs, 辅助功能 and 退出 are declared without an explicit rule.
 */
#include "window/MainToolBar.h"

#include "window/CommandRegistry.h"

#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace sd {

namespace {

// Adds the action and names the tool button created for it after the action's object name plus
// "_Button" (e.g. "TB_Exit_Button"). Returns null when the bar made no widget for the action, so
// callers test the result.
QWidget *addButton(QToolBar *bar, QAction *action)
{
    bar->addAction(action);
    QWidget *button = bar->widgetForAction(action);
    if (button) {
        button->setObjectName(action->objectName() + QStringLiteral("_Button"));
        button->setAccessibleName(action->text());
    }
    return button;
}

void addDropDown(QToolBar *bar, QAction *action, QMenu *menu)
{
    // The menu is set before the button is created so the button is built with its drop-down.
    action->setMenu(menu);
    // InstantPopup makes any click open the menu instead of triggering the action.
    if (auto button = qobject_cast<QToolButton *>(addButton(bar, action)))
        button->setPopupMode(QToolButton::InstantPopup);
}

QMenu *namedMenu(QWidget *parent, const QString &objectName)
{
    auto menu = new QMenu(parent);
    menu->setObjectName(objectName);
    return menu;
}

} // namespace

MainToolBar::MainToolBar(QMainWindow *window, CommandRegistry &commands)
    : QObject(window)
{
    toolBar = new QToolBar(QStringLiteral("工具栏"), window);
    toolBar->setObjectName(QStringLiteral("MainToolBar"));
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    window->addToolBar(Qt::TopToolBarArea, toolBar);

    // One rule value, shared by every command whose feature is absent.
    const EnableRule absent = Rules::never();
    newRecordMenu = namedMenu(window, QStringLiteral("NewRecordMenu"));
    newRecordMenu->addAction(commands.declare(QStringLiteral("N_NewRecordFull"), QStringLiteral("新病例(采集+写报告)"), absent));
    addDropDown(toolBar, commands.declare(QStringLiteral("TB_New"), QStringLiteral("新病例"), absent), newRecordMenu);

    const QList<QPair<QString, QString>> buttons = {
        {QStringLiteral("TB_BingAn"), QStringLiteral("病案管理")},
        {QStringLiteral("TB_DirectPrint"), QStringLiteral("直接打印")}, {QStringLiteral("TB_PrintPreview"), QStringLiteral("打印预览")},
        {QStringLiteral("TB_WordPrint"), QStringLiteral("Word打印")}, {QStringLiteral("TB_HuanChong"), QStringLiteral("缓冲区图像")}};
    // 保存 is added inside the loop right after 病案管理, which gives the order 病案管理, 保存, 直接打印, 打印预览,
    // Word打印, 缓冲区图像.
    for (const auto &[id, caption] : buttons) {
        addButton(toolBar, commands.declare(id, caption, absent));
        // "保存" follows the examination's state, whichever feature saves.
        if (id == QLatin1String("TB_BingAn"))
            addButton(toolBar, commands.declare(QStringLiteral("TB_Save"), QStringLiteral("保存"), Rules::saveOffered()));
    }

    // The examination programs (the window starts them); "测量" comes with its feature.
    auxiliaryMenu = namedMenu(window, QStringLiteral("AuxiliaryMenu"));
    auxiliaryMenu->addAction(commands.declare(QStringLiteral("TB_LiShi"), QStringLiteral("历史病例")));
    auxiliaryMenu->addAction(commands.declare(QStringLiteral("TB_XinZang"), QStringLiteral("心脏超声")));
    auxiliaryMenu->addAction(commands.declare(QStringLiteral("TB_CanKe"), QStringLiteral("产科超声")));
    auxiliaryMenu->addAction(commands.declare(QStringLiteral("TB_CeLiang"), QStringLiteral("测量"), absent));
    // 辅助功能 keeps the registry's default rule, so its menu of examination programs can open even
    // though 测量 inside it is declared absent.
    addDropDown(toolBar, commands.declare(QStringLiteral("TB_FuZhu"), QStringLiteral("辅助功能")), auxiliaryMenu);

    addButton(toolBar, commands.declare(QStringLiteral("TB_ReportPage"), QStringLiteral("报告页面"), absent));
    // "视频录像" is offered while a record is shown; its handler comes with recording.
    addButton(toolBar, commands.declare(QStringLiteral("TB_Record"), QStringLiteral("视频录像"), Rules::recordOpen()));

    pacsMenu = namedMenu(window, QStringLiteral("PacsMenu"));
    addDropDown(toolBar, commands.declare(QStringLiteral("TB_Pacs"), QStringLiteral("PACS"), absent), pacsMenu);

    addButton(toolBar, commands.declare(QStringLiteral("TB_Exit"), QStringLiteral("退出")));

    toolBar->addSeparator();
    // The capture button is the only enlarged one: four points larger, bold and at least 120 by 40
    // pixels. All of this is skipped if no widget was created.
    if (QWidget *button = addButton(toolBar, commands.declare(QStringLiteral("TB_CapImage"), QStringLiteral("前台采集"), absent))) {
        QFont font = button->font();
        font.setPointSize(font.pointSize() + 4);
        font.setBold(true);
        button->setFont(font);
        button->setMinimumSize(120, 40);
    }
}

} // namespace sd
