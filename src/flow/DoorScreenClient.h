#pragma once

#include <QObject>
#include <QString>

namespace sd {

class RunLog;
class ScreenLink;

// The small screen at the room's door: TCP to "S_RoomScreenIp":"I_RoomScreenPort",
// opened once at start and reopened by the next send. Nothing here is ever shown to the
// user; every step is logged under "诊室小屏". Texts while unconnected are dropped.
// GUI thread.
class DoorScreenClient : public QObject
{
    Q_OBJECT

public:
    DoorScreenClient(RunLog &log, QObject *parent = nullptr);

    // enabled: "B_useRoomScreen"; opens the connection when enabled.
    void start(bool enabled, const QString &host, int port);
    bool isEnabled() const { return m_enabled; }
    // True when the text was written.
    bool send(const QString &text);

private:
    RunLog &m_log;
    ScreenLink *m_link;
    bool m_enabled = false;
};

} // namespace sd
