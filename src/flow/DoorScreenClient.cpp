/*
 * Wraps a ScreenLink to the door screen. The constructor turns each link signal into a log line
 * under the file's title, start records the enabled flag and reconnects to the given peer, and
 * send writes one text. Until start runs with enabled true, every send is refused.
 */
#include "flow/DoorScreenClient.h"

#include "app/RunLog.h"
#include "flow/ScreenLink.h"

namespace sd {

namespace {
const QString title = QStringLiteral("诊室小屏");
} // namespace

DoorScreenClient::DoorScreenClient(RunLog &log, QObject *parent) : QObject(parent), m_log(log), m_link(new ScreenLink(this))
{
    connect(m_link, &ScreenLink::connecting, this, [this] { m_log.add(title, QStringLiteral("诊室门前小屏tcp:正在连接")); });
    connect(m_link, &ScreenLink::connected, this, [this] { m_log.add(title, QStringLiteral("诊室门前小屏tcp:已连接")); });
    connect(m_link, &ScreenLink::disconnected, this, [this] { m_log.add(title, QStringLiteral("诊室门前小屏tcp:断开连接")); });
    connect(m_link, &ScreenLink::connectFailed, this, [this](const QString &detail) {
        m_log.error(title, QStringLiteral("连接到诊室门口小屏失败! ") + detail);
    });
}

void DoorScreenClient::start(bool enabled, const QString &host, int port)
{
    // The flag is stored before the early return, so a disabled start makes every later send
    // refuse.
    m_enabled = enabled;
    if (!enabled)
        return;
    // Closing first lets a later start move to a new host and port.
    m_link->close();
    m_link->setPeer(host, quint16(port));
    m_link->open();
}

bool DoorScreenClient::send(const QString &text)
{
    if (!m_enabled) {
        m_log.add(title, QStringLiteral("系统设置中已关闭小屏！放弃消息发送!"));
        return false;
    }
    if (text.trimmed().isEmpty()) {
        m_log.add(title, QStringLiteral("诊室小屏:发送内容为空，抛弃！"));
        return false;
    }
    m_log.add(title, QStringLiteral("发送消息到诊室门前小屏tcp:") + text);
    const bool sent = m_link->write(text);
    if (!sent)
        m_log.warning(title, QStringLiteral("发迸消到小屏tcp发送数据出错，请检查通讯参数!"));
    // Open is asked for after every send, so a dropped link gets another try here. The text that
    // just failed is not written again.
    m_link->open();
    return sent;
}

} // namespace sd
