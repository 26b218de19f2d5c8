#pragma once

#include <QObject>

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace sd {

// The main tool bar. Buttons of features not in the build keep their captions and are
// disabled; the examination programs of "辅助功能" and "退出" work.
class MainToolBar : public QObject
{
    Q_OBJECT

public:
    explicit MainToolBar(QMainWindow *window);

    QToolBar *toolBar = nullptr;
    QAction *newRecord = nullptr;    // "新病例" drop-down
    QMenu *newRecordMenu = nullptr;
    QAction *newRecordFull = nullptr; // "新病例(采集+写报告)"
    QAction *recordManagement = nullptr; // "病案管理"
    QAction *save = nullptr;          // "保存"
    QAction *directPrint = nullptr;   // "直接打印"
    QAction *printPreview = nullptr;  // "打印预览"
    QAction *wordPrint = nullptr;     // "Word打印"
    QAction *bufferImages = nullptr;  // "缓冲区图像"
    QAction *auxiliary = nullptr;     // "辅助功能" drop-down
    QMenu *auxiliaryMenu = nullptr;
    QAction *history = nullptr;       // "历史病例"
    QAction *cardiac = nullptr;       // "心脏超声"
    QAction *obstetric = nullptr;     // "产科超声"
    QAction *measurement = nullptr;   // "测量"
    QAction *reportPage = nullptr;    // "报告页面"
    QAction *videoRecording = nullptr; // "视频录像"
    QAction *pacs = nullptr;          // "PACS" drop-down
    QMenu *pacsMenu = nullptr;
    QAction *exit = nullptr;          // "退出"
    QAction *capture = nullptr;       // "前台采集" (large button)
};

} // namespace sd
