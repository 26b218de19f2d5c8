/*
 * Sends requests to named hub peers and matches their replies. request picks an id, sends a
 * Request frame, and parks the callback with a single-shot timer in m_pending under that id.
 * Whichever comes first, the Reply with that id (through onMessage) or the timer, calls finish.
 * finish removes the entry, so the callback runs once and the later path finds nothing.
 */
#include "platform/IpcRequests.h"

#include "platform/IpcHub.h"

#include <QDateTime>
#include <QTimer>

namespace sd {

IpcRequests::IpcRequests(IpcHub &hub, QObject *parent)
    : QObject(parent)
    , m_hub(&hub)
{
    connect(&hub, &IpcHub::messageReceived, this, &IpcRequests::onMessage);
}

// The keys are copied before the loop because finish erases from m_pending.
IpcRequests::~IpcRequests()
{
    // Whoever waits is told once, even at the end.
    const QStringList ids = m_pending.keys();
    for (const QString &id : ids)
        finish(id, makeError(ErrorCode::IpcFailed, QStringLiteral("request %1 abandoned").arg(id)));
}

IpcMessage IpcRequests::encode(IpcMessage::Kind kind, const QString &id, const QString &body)
{
    return IpcMessage::fromText(kind, id + QLatin1Char('\n') + body);
}

bool IpcRequests::decode(const IpcMessage &message, QString &id, QString &body)
{
    if (message.kind != IpcMessage::Request && message.kind != IpcMessage::Reply)
        return false;
    const QString text = message.text();
    const qsizetype cut = text.indexOf(QLatin1Char('\n'));
    // cut <= 0 rejects both a missing newline (-1) and an empty id (newline first). Example:
    // "\nabc" is refused, while "7\nabc" gives id "7" and body "abc".
    if (cut <= 0)
        return false;
    id = text.left(cut);
    body = text.mid(cut + 1);
    return true;
}

Result<QString> IpcRequests::request(const QString &peer, const QString &body, int timeoutMs, Done done)
{
    if (!m_hub)
        return makeError(ErrorCode::IpcFailed, QStringLiteral("no message hub"));
    // The id is unique in this run and not guessable from a previous run's ids.
    const QString id = QStringLiteral("%1-%2").arg(QDateTime::currentMSecsSinceEpoch(), 0, 36).arg(m_next++);
    // The id is the millisecond clock in base 36 and the running counter joined by a dash. The
    // frame goes out before anything is registered, so a failed send keeps nothing and never calls
    // done.
    if (const Status sent = m_hub->sendTo(peer, encode(IpcMessage::Request, id, body)); !sent)
        return sent.error();
    Pending pending;
    pending.done = std::move(done);
    pending.timer = new QTimer(this);
    pending.timer->setSingleShot(true);
    // The lambda holds the id by value; if a reply has already finished the request, finish finds
    // no entry and does nothing.
    connect(pending.timer, &QTimer::timeout, this, [this, id, peer, timeoutMs] {
        finish(id, makeError(ErrorCode::IpcFailed, QStringLiteral("%1: no answer within %2 ms").arg(peer).arg(timeoutMs)));
    });
    pending.timer->start(timeoutMs);
    m_pending.insert(id, std::move(pending));
    return id;
}

void IpcRequests::onMessage(const IpcMessage &message)
{
    if (message.kind != IpcMessage::Reply)
        return;
    QString id;
    QString body;
    if (!decode(message, id, body) || !m_pending.contains(id))
        return;
    finish(id, body);
}

void IpcRequests::finish(const QString &id, const Result<QString> &answer)
{
    auto found = m_pending.find(id);
    if (found == m_pending.end())
        return;
    // The entry is moved out and erased before done runs, so a callback that starts another
    // request or causes another finish sees a table without it.
    Pending pending = std::move(found.value());
    m_pending.erase(found);
    if (pending.timer)
        pending.timer->deleteLater();
    if (pending.done)
        pending.done(answer);
}

} // namespace sd
