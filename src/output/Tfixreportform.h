#pragma once

#include "app/SettingDeclarations.h"

#include <QDateTime>
#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace sd {

class DesktopOpener;
class RunLog;
class TSystemParams;

// "修改报告单格式": the report formats of the station folder and the default format,
// the template commands for users with `B_EditOtherReport`, and the printing switches
// of "/config/Print". Every change is written and saved at once (the character-set
// group on "保存"). The templates are edited in the desktop's editor for their type
// (they are XML); a visual designer is not part of the station.
class Tfixreportform : public QDialog
{
    Q_OBJECT

public:
    struct Context
    {
        TSystemParams *settings = nullptr;
        RunLog *log = nullptr;
        QString stationFolder;
        bool canEditFormats = false; // `B_EditOtherReport`
        DesktopOpener *desktop = nullptr;
        std::function<QDateTime()> clock; // names the backup folder of a restore
    };

    explicit Tfixreportform(Context context, QWidget *parent = nullptr);

    QListWidget *formatList = nullptr;
    QLabel *defaultLabel = nullptr;
    QPushButton *editButton = nullptr;       // "修改报告单"
    QPushButton *setDefaultButton = nullptr; // "设为默认的报告格式"
    QPushButton *restoreButton = nullptr;    // "恢复默认的报告格式"
    QCheckBox *wordPrintCheck = nullptr;     // "启用 Word打印"
    QCheckBox *wysiwygCheck = nullptr;       // "Wysiwyg(所见即所得)"
    QCheckBox *printDialogCheck = nullptr;   // "打印时显示打印对话框"
    QGroupBox *charsetGroup = nullptr;       // "强制使用字符集"
    QComboBox *charsetList = nullptr;
    QComboBox *fontList = nullptr;
    QCheckBox *fontUsedCheck = nullptr;      // "开启强制字符集功能"
    QCheckBox *fontChangeCheck = nullptr;    // "字体随字符集改变"
    QPushButton *saveCharsetButton = nullptr; // "保存"

public Q_SLOTS:
    void Btn_EditReportClick();
    void Btn_SetDefaultClick();
    void Btn_RestoreClick();
    void Btn_SaveCharsetClick();

Q_SIGNALS:
    // The default format changed (the status bar shows it as the choice).
    void defaultFormatChosen(const QString &name);
    // "启用 Word打印" changed (the tool bar swaps "Word打印" and "打印预览").
    void wordPrintChanged(bool on);

private:
    void fillFormats();
    QString selectedName() const;
    void storeSwitch(QCheckBox *box, const BoolSetting &setting);
    void reportFailure(const QString &title, const QString &text, const QString &detail);

    Context m_context;
};

} // namespace sd
