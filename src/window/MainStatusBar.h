#pragma once

#include <QObject>
#include <QString>

class QComboBox;
class QLabel;
class QStatusBar;

namespace sd {

// The status bar, left to right: general message, image count "共 n幅", record lock
// pane (hidden until a record is shown; red while another station holds the record,
// green while this station does), user "〖用户〗: name",
// room label, call-system pane, file-transfer pane, foot-switch indicator "脚踏开关:",
// and the pickers "报告格式" / "报告标题".
class MainStatusBar : public QObject
{
    Q_OBJECT

public:
    explicit MainStatusBar(QStatusBar *bar);

    void setMessage(const QString &text);
    void setImageCount(int count);
    void setLockedByOther(bool locked);
    void setUser(const QString &name);
    void setRoom(const QString &room);
    void setCallSystemDisabled(bool disabled);
    // The foot switch's lamp (`ComLed1`): the pedal's line on (green), off (grey), or no
    // lamp while the port is closed.
    enum class FootSwitchLamp { None, Off, On };
    void setFootSwitchLamp(FootSwitchLamp lamp);

    QLabel *message = nullptr;
    QLabel *imageCount = nullptr;
    QLabel *lockNotice = nullptr;
    QLabel *user = nullptr;
    QLabel *room = nullptr;
    QLabel *callSystem = nullptr;
    QLabel *fileTransfer = nullptr;
    QLabel *footSwitch = nullptr;
    QComboBox *reportFormat = nullptr;
    QComboBox *reportTitle = nullptr;
};

} // namespace sd
