/*
 * Drives the calling screen, using a ScreenLink for TCP and a QUdpSocket for datagrams. The 5 s
 * timer and connectNow call attempt, which opens the link and records in m_tellFailure whether a
 * failure should be reported. The link's signals stop the timer, write to the log and emit status
 * text. send chooses UDP or TCP on each call. m_tellFailure is shared by attempt, send and the
 * connectFailed handler.
 */
#include "flow/CallScreenClient.h"

#include "app/RunLog.h"
#include "core/GbkCodec.h"
#include "flow/ScreenLink.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QTimer>
#include <QUdpSocket>

namespace sd {

namespace {
const QString tcpTitle = QStringLiteral("ClientSocket1");
const QString udpTitle = QStringLiteral("IdUDPClient1");
} // namespace

CallScreenClient::CallScreenClient(RunLog &log, QObject *parent)
    : QObject(parent), m_log(log), m_link(new ScreenLink(this)), m_udp(new QUdpSocket(this)), m_timer(new QTimer(this))
{
    m_timer->setObjectName(QStringLiteral("TimerJiaoHao"));
    m_timer->setInterval(5000);
    // Every timer tick makes an attempt that reports failure; attempt does nothing while the link
    // is already active.
    connect(m_timer, &QTimer::timeout, this, [this] { attempt(true); });
    connect(m_link, &ScreenLink::connecting, this, [this] {
        // The timer stops as soon as an attempt is under way, so any later reopening is left to
        // connectNow and send.
        m_timer->stop();
        m_log.add(tcpTitle, QStringLiteral("onConnectint:正在连接到叫号屏。。。。"));
        Q_EMIT statusText(QStringLiteral("正在联接到叫号屏.."));
    });
    connect(m_link, &ScreenLink::connected, this, [this] {
        m_timer->stop();
        m_log.add(tcpTitle, QStringLiteral("onConnect:已经连接到叫号屏"));
        Q_EMIT statusText(QStringLiteral("已联接到叫号屏"));
    });
    connect(m_link, &ScreenLink::disconnected, this, [this] {
        m_log.add(tcpTitle, QStringLiteral("Disconnect:已经断开叫号屏"));
        Q_EMIT statusText(QStringLiteral("已断开叫号屏"));
    });
    connect(m_link, &ScreenLink::connectFailed, this, [this](const QString &detail) {
        m_log.error(tcpTitle, QStringLiteral("onError:连接到叫号系统失败! ") + detail);
        // The flag is cleared before the signal is emitted, so one attempt gives at most one
        // connectFailed.
        if (m_tellFailure) {
            m_tellFailure = false;
            Q_EMIT connectFailed();
        }
    });
}

void CallScreenClient::setPeer(const QString &host, int port)
{
    m_link->setPeer(host, quint16(port));
}

QString CallScreenClient::host() const
{
    return m_link->host();
}

int CallScreenClient::port() const
{
    return m_link->port();
}

void CallScreenClient::start(bool enabled)
{
    if (!enabled || host().isEmpty()) {
        Q_EMIT statusText(statusDisabled());
        return;
    }
    m_timer->start();
}

void CallScreenClient::connectNow()
{
    attempt(true);
}

void CallScreenClient::attempt(bool tell)
{
    if (host().isEmpty() || m_link->isActive())
        return;
    m_tellFailure = tell;
    m_link->open();
}

bool CallScreenClient::isConnected() const
{
    return m_link->isConnected();
}

CallScreenClient::SendResult CallScreenClient::send(const QString &text, bool udp)
{
    if (text.trimmed().isEmpty())
        return SendResult::Empty;
    if (host().isEmpty()) {
        m_log.warning(tcpTitle, QStringLiteral("叫号屏地址为空，消息未发送:") + text);
        return SendResult::NoHost;
    }
    if (udp) {
        // A host that is not a numeric address is looked up by name; this blocks, and the first
        // address found is used.
        QHostAddress address(host());
        if (address.isNull()) {
            const QHostInfo info = QHostInfo::fromName(host());
            if (!info.addresses().isEmpty())
                address = info.addresses().constFirst();
        }
        const QByteArray bytes = GbkCodec::encode(text);
        // Datagrams are GBK-encoded and go to port + 1 (screen port 9000 gives 9001). A short
        // write counts as a failure, just like an unresolved host.
        if (address.isNull() || m_udp->writeDatagram(bytes, address, quint16(port() + 1)) != bytes.size()) {
            m_log.error(udpTitle, QStringLiteral("AstatusText:发送失败 ") + m_udp->errorString());
            return SendResult::Failed;
        }
        return SendResult::Sent;
    }
    // The write comes before the reopen, so a message sent while disconnected is dropped, not held
    // for the new connection.
    const bool sent = m_link->write(text);
    // The send reopens a closed connection; its failure is only logged.
    if (!m_link->isActive()) {
        m_tellFailure = false;
        m_link->open();
    }
    if (!sent) {
        m_log.warning(tcpTitle, QStringLiteral("未连接到叫号屏，消息未发送:") + text);
        return SendResult::NotConnected;
    }
    return SendResult::Sent;
}

} // namespace sd
