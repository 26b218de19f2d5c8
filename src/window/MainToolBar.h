#pragma once

#include <QObject>

class QMainWindow;
class QMenu;
class QToolBar;
class QToolButton;

namespace sd {

// The main tool bar. Buttons of features not in the build keep their captions and are
// disabled; the examination programs of "辅助功能" and "退出" work.
class CommandRegistry;

// The main tool bar, built from the window's commands. Every button the station has is
// declared here with its caption; a command whose feature is not in the build stays
// disabled (its rule is Rules::never() until a feature declares it again). The
// examination programs of "辅助功能" and "退出" are the window's own.
class MainToolBar : public QObject
{
    Q_OBJECT

public:
    MainToolBar(QMainWindow *window, CommandRegistry &commands);

    QToolBar *toolBar = nullptr;
    QMenu *newRecordMenu = nullptr; // under "新病例"
    QMenu *auxiliaryMenu = nullptr; // under "辅助功能"
    QMenu *pacsMenu = nullptr;      // under "PACS"
};

} // namespace sd
