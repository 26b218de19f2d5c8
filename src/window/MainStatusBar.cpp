/*
 * Builds the main window's status bar as a row of permanent panes followed by two report pickers,
 * and provides setters that change a pane's text. The order of the pane calls in the constructor
 * is the left-to-right order on screen. Most setters go through setPaneText, which keeps a label's
 * accessible name equal to its shown text.
 */
#include "window/MainStatusBar.h"

#include "app/WidgetNames.h"

#include <QComboBox>
#include <QLabel>
#include <QStatusBar>

namespace sd {

namespace {

// Creates a sunken framed label, names it and appends it as a permanent widget. Stretch 1 lets a
// pane take the bar's spare width; 0 keeps it at its size hint.
QLabel *pane(QStatusBar *bar, const QString &objectName, const QString &text, int stretch = 0)
{
    auto label = new QLabel(text, bar);
    nameWidget(label, objectName, text);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    bar->addPermanentWidget(label, stretch);
    return label;
}

void setPaneText(QLabel *label, const QString &text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

} // namespace

MainStatusBar::MainStatusBar(QStatusBar *bar)
    : QObject(bar)
{
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(false);
    // The message pane is the only one with stretch, so it absorbs the spare width and the other
    // panes stay packed to the right.
    message = pane(bar, QStringLiteral("StatusMessage"), QString(), 1);
    imageCount = pane(bar, QStringLiteral("StatusImageCount"), QString());
    // Fills the pane at once, so it shows "共 0幅" rather than an empty label.
    setImageCount(0);
    lockNotice = pane(bar, QStringLiteral("StatusLock"), QStringLiteral("当前病例被其它用户打开，本机无修改权限!"));
    lockNotice->setStyleSheet(QStringLiteral("color: red"));
    lockNotice->hide();
    user = pane(bar, QStringLiteral("StatusUser"), QString());
    // An empty name still shows the prefix, "〖用户〗: ".
    setUser(QString());
    room = pane(bar, QStringLiteral("WorkRoomLabel"), QString());
    callSystem = pane(bar, QStringLiteral("StatusCallSystem"), QString());
    fileTransfer = pane(bar, QStringLiteral("StatusFileTransfer"), QString());
    footSwitch = pane(bar, QStringLiteral("FootSwitchIndicator"), QStringLiteral("脚踏开关:"));

    auto formatLabel = pane(bar, QStringLiteral("ReportFormatLabel"), QStringLiteral("报告格式"));
    // The caption labels lose their frame so they read as captions of the pickers to their right,
    // not as panes.
    formatLabel->setFrameShape(QFrame::NoFrame);
    reportFormat = new QComboBox(bar);
    nameWidget(reportFormat, QStringLiteral("ReportFormatPicker"), QStringLiteral("报告格式"));
    // Keeps the picker wide enough for ten characters even while it is empty.
    reportFormat->setMinimumContentsLength(10);
    bar->addPermanentWidget(reportFormat);
    auto titleLabel = pane(bar, QStringLiteral("ReportTitleLabel"), QStringLiteral("报告标题"));
    titleLabel->setFrameShape(QFrame::NoFrame);
    reportTitle = new QComboBox(bar);
    nameWidget(reportTitle, QStringLiteral("ReportTitlePicker"), QStringLiteral("报告标题"));
    reportTitle->setMinimumContentsLength(10);
    bar->addPermanentWidget(reportTitle);
}

void MainStatusBar::setMessage(const QString &text)
{
    setPaneText(message, text);
}

void MainStatusBar::setImageCount(int count)
{
    setPaneText(imageCount, QStringLiteral("共 %1幅").arg(count));
}

void MainStatusBar::setLockedByOther(bool locked)
{
    lockNotice->setStyleSheet(locked ? QStringLiteral("color: red") : QStringLiteral("color: green"));
    // Once this is called the notice stays visible, and only its colour tells which station holds
    // the record.
    lockNotice->setVisible(true);
}

void MainStatusBar::setUser(const QString &name)
{
    setPaneText(user, QStringLiteral("〖用户〗: ") + name);
}

void MainStatusBar::setRoom(const QString &roomName)
{
    setPaneText(room, roomName);
}

void MainStatusBar::setCallSystemDisabled(bool disabled)
{
    setPaneText(callSystem, disabled ? QStringLiteral("禁用叫号系统") : QString());
}

// Writes the lamp as rich text after the fixed caption: None shows the caption alone, On adds a
// green dot and Off a grey one.
void MainStatusBar::setFootSwitchLamp(FootSwitchLamp lamp)
{
    if (lamp == FootSwitchLamp::None) {
        footSwitch->setText(QStringLiteral("脚踏开关:"));
        return;
    }
    const QString colour = lamp == FootSwitchLamp::On ? QStringLiteral("#00a000") : QStringLiteral("#909090");
    footSwitch->setText(QStringLiteral("脚踏开关:<span style=\"color:%1\">●</span>").arg(colour));
}

} // namespace sd
