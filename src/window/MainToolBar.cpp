#include "window/MainToolBar.h"

#include "window/WidgetNames.h"

#include <QMainWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

namespace sd {

namespace {

QAction *addDropDown(QToolBar *bar, QAction *action, QMenu *menu)
{
    action->setMenu(menu);
    bar->addAction(action);
    if (auto button = qobject_cast<QToolButton *>(bar->widgetForAction(action))) {
        button->setPopupMode(QToolButton::InstantPopup);
        button->setObjectName(action->objectName() + QStringLiteral("_Button"));
        button->setAccessibleName(action->text());
    }
    return action;
}

void addButton(QToolBar *bar, QAction *action)
{
    bar->addAction(action);
    if (QWidget *button = bar->widgetForAction(action)) {
        button->setObjectName(action->objectName() + QStringLiteral("_Button"));
        button->setAccessibleName(action->text());
    }
}

} // namespace

MainToolBar::MainToolBar(QMainWindow *window)
    : QObject(window)
{
    toolBar = new QToolBar(QStringLiteral("工具栏"), window);
    toolBar->setObjectName(QStringLiteral("MainToolBar"));
    toolBar->setMovable(false);
    toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    window->addToolBar(Qt::TopToolBarArea, toolBar);

    newRecordMenu = new QMenu(window);
    newRecordMenu->setObjectName(QStringLiteral("NewRecordMenu"));
    newRecordFull = namedAction(this, QStringLiteral("N_NewRecordFull"), QStringLiteral("新病例(采集+写报告)"), false);
    newRecordMenu->addAction(newRecordFull);
    newRecord = addDropDown(toolBar, namedAction(this, QStringLiteral("TB_New"), QStringLiteral("新病例"), false),
                            newRecordMenu);

    recordManagement = namedAction(this, QStringLiteral("TB_BingAn"), QStringLiteral("病案管理"), false);
    save = namedAction(this, QStringLiteral("TB_Save"), QStringLiteral("保存"), false);
    directPrint = namedAction(this, QStringLiteral("TB_DirectPrint"), QStringLiteral("直接打印"), false);
    printPreview = namedAction(this, QStringLiteral("TB_PrintPreview"), QStringLiteral("打印预览"), false);
    wordPrint = namedAction(this, QStringLiteral("TB_WordPrint"), QStringLiteral("Word打印"), false);
    bufferImages = namedAction(this, QStringLiteral("TB_HuanChong"), QStringLiteral("缓冲区图像"), false);
    for (QAction *action : {recordManagement, save, directPrint, printPreview, wordPrint, bufferImages})
        addButton(toolBar, action);

    auxiliaryMenu = new QMenu(window);
    auxiliaryMenu->setObjectName(QStringLiteral("AuxiliaryMenu"));
    history = namedAction(this, QStringLiteral("TB_LiShi"), QStringLiteral("历史病例"));
    cardiac = namedAction(this, QStringLiteral("TB_XinZang"), QStringLiteral("心脏超声"));
    obstetric = namedAction(this, QStringLiteral("TB_CanKe"), QStringLiteral("产科超声"));
    measurement = namedAction(this, QStringLiteral("TB_CeLiang"), QStringLiteral("测量"), false);
    auxiliaryMenu->addActions({history, cardiac, obstetric, measurement});
    auxiliary = addDropDown(toolBar, namedAction(this, QStringLiteral("TB_FuZhu"), QStringLiteral("辅助功能")),
                            auxiliaryMenu);

    reportPage = namedAction(this, QStringLiteral("TB_ReportPage"), QStringLiteral("报告页面"), false);
    videoRecording = namedAction(this, QStringLiteral("TB_Record"), QStringLiteral("视频录像"), false);
    addButton(toolBar, reportPage);
    addButton(toolBar, videoRecording);

    pacsMenu = new QMenu(window);
    pacsMenu->setObjectName(QStringLiteral("PacsMenu"));
    pacs = addDropDown(toolBar, namedAction(this, QStringLiteral("TB_Pacs"), QStringLiteral("PACS"), false), pacsMenu);

    exit = namedAction(this, QStringLiteral("TB_Exit"), QStringLiteral("退出"));
    addButton(toolBar, exit);

    toolBar->addSeparator();
    capture = namedAction(this, QStringLiteral("TB_CapImage"), QStringLiteral("前台采集"), false);
    addButton(toolBar, capture);
    if (QWidget *button = toolBar->widgetForAction(capture)) {
        QFont font = button->font();
        font.setPointSize(font.pointSize() + 4);
        font.setBold(true);
        button->setFont(font);
        button->setMinimumSize(120, 40);
    }
}

} // namespace sd
