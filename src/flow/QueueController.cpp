/*
 * Drives the room's call queue. bindRoom must run first, because m_room and m_publicRoomId feed
 * every filter, hold and state change. refresh reloads the cached tables from the repository. call
 * and sequentialCall read those tables, send the call text to the call screen and the waiting list
 * to the door screen, and keep both texts for repeatCall. lock starts one single-shot timer that
 * later unlocks calls and repeats, then refreshes. Repository errors are logged and shown through
 * report.
 */
#include "flow/QueueController.h"

#include "app/DbProcedures.h"
#include "app/Messages.h"
#include "app/RunLog.h"
#include "flow/CallScreenClient.h"
#include "flow/DoorScreenClient.h"

#include <QTimer>

namespace sd {

namespace {
const QString title = QStringLiteral("工作列表");
} // namespace

QueueController::QueueController(QueueRepository &repository, CallScreenClient &callScreen, DoorScreenClient &doorScreen,
                                 RunLog &log, QObject *parent)
    : QObject(parent)
    , m_repository(repository)
    , m_callScreen(callScreen)
    , m_doorScreen(doorScreen)
    , m_log(log)
    , m_lockTimer(new QTimer(this))
{
    m_lockTimer->setSingleShot(true);
    // Both lock signals are cleared on timeout, whichever kind of lock started the timer, and the
    // lists are reloaded so the screen is current again.
    connect(m_lockTimer, &QTimer::timeout, this, [this] {
        m_locked = false;
        Q_EMIT callsLockChanged(false);
        Q_EMIT repeatLockChanged(false);
        refresh();
    });
}

void QueueController::report(const Error &error, const QString &what)
{
    m_log.error(title, what + QLatin1Char(' ') + error.logText());
    Messages::critical(error.userText() + QLatin1Char('\n') + error.detail);
}

// The public room id is read first. If loadRoom then fails, m_publicRoomId is already updated
// while m_room keeps its earlier value.
Status QueueController::bindRoom(const QString &siteName)
{
    Result<int> publicRoom = m_repository.publicRoomId();
    if (!publicRoom)
        return publicRoom.error();
    m_publicRoomId = publicRoom.value();
    Result<TQeueRoom> room = m_repository.loadRoom(siteName);
    if (!room)
        return room.error();
    m_room = room.value();
    return {};
}

QStringList QueueController::queueNames()
{
    Result<QStringList> names = m_repository.queueNames();
    if (!names) {
        report(names.error(), QStringLiteral("队列"));
        return {};
    }
    return names.value();
}

QString QueueController::roomQueueName()
{
    // A negative id means the room has no queue. Repository errors are turned into empty text here
    // without any message.
    if (m_room.dlid < 0)
        return {};
    return m_repository.queueNameById(m_room.dlid).valueOr({});
}

QString QueueController::roomStatus()
{
    if (m_room.roomid < 0)
        return {};
    return m_repository.roomStatus(m_room.roomid).valueOr({});
}

QueueListFilter QueueController::filter() const
{
    QueueListFilter filter;
    filter.notLimited = m_options.notLimited;
    filter.onlyThisRoom = m_options.onlyThisRoom;
    filter.roomId = m_room.roomid;
    filter.publicRoomId = m_publicRoomId;
    filter.appointmentFilter = m_options.appointmentFilter;
    // The time is taken on each call, so every filter built carries the moment it was made.
    filter.now = QDateTime::currentDateTime();
    return filter;
}

bool QueueController::reloadWaiting()
{
    QueueListFilter chosen = filter();
    // With notLimited the name is never looked up. The value -1 then falls back to the room's own
    // queue, and so does a negative id returned for the chosen name.
    Result<int> queue = m_options.notLimited ? Result<int>(-1) : m_repository.queueIdByName(m_options.queueName);
    if (!queue) {
        report(queue.error(), QStringLiteral("队列"));
        return false;
    }
    chosen.queueId = queue.value() >= 0 ? queue.value() : m_room.dlid;
    // A room without a queue and no queue chosen: the lists stay as they were.
    if (chosen.queueId < 0)
        return false;
    Result<std::optional<int>> level = m_repository.emergencyLevel();
    if (!level) {
        report(level.error(), QStringLiteral("优先级"));
        return false;
    }
    chosen.emergencyLevel = level.value();
    // The tables are replaced one at a time. A failure part way leaves the earlier tables new and
    // the later ones as they were.
    for (QueueList which : {QueueList::Normal, QueueList::Emergency, QueueList::Appointment}) {
        Result<QueueTable> table = m_repository.list(which, chosen);
        if (!table) {
            report(table.error(), QStringLiteral("排队列表"));
            return false;
        }
        m_tables[std::size_t(which)] = table.value();
    }
    return true;
}

bool QueueController::refresh()
{
    const bool loaded = reloadWaiting();
    // The accepted list is reloaded even when the waiting lists failed. listsChanged is emitted
    // either way, and the return value reflects only the waiting lists.
    Result<QueueTable> accepted = m_repository.list(QueueList::Accepted, filter());
    if (accepted)
        m_tables[std::size_t(QueueList::Accepted)] = accepted.value();
    else
        report(accepted.error(), QStringLiteral("已叫号列表"));
    Q_EMIT listsChanged();
    return loaded;
}

QList<QueueMessages::Waiting> QueueController::waiting(QueueList which) const
{
    QList<QueueMessages::Waiting> list;
    const QueueTable &rows = table(which);
    for (int i = 0; i < rows.rows.size(); ++i)
        list.append({rows.text(i, QStringLiteral("排队号")), rows.text(i, QStringLiteral("病人姓名"))});
    return list;
}

bool QueueController::sendToCallScreen(const QString &text)
{
    // Only Sent gives true. NotConnected and NoHost return false without any message to the user.
    switch (m_callScreen.send(text, m_options.udp)) {
    case CallScreenClient::SendResult::Sent:
        return true;
    case CallScreenClient::SendResult::Empty:
        Messages::warning(CallScreenClient::emptyMessage());
        return false;
    case CallScreenClient::SendResult::Failed:
        Messages::critical(CallScreenClient::failedMessage());
        return false;
    case CallScreenClient::SendResult::NotConnected:
    case CallScreenClient::SendResult::NoHost:
        return false;
    }
    return false;
}

void QueueController::call(int zdlid, bool directed)
{
    Result<QueueHold> held = m_repository.hold(zdlid, m_room.roomid);
    if (!held) {
        report(held.error(), QStringLiteral("呼叫"));
        return;
    }
    // An empty holderRoom means the entry has left the queue. Otherwise another room holds it, and
    // that room's name is shown.
    if (!held.value().held) {
        Messages::warning(held.value().holderRoom.isEmpty()
                              ? QStringLiteral("当前记录已不在排队中，请刷新后重新选择!")
                              : QStringLiteral("当前记录已被诊室:") + held.value().holderRoom + QStringLiteral("呼叫!"));
        return;
    }
    // Set before callEntry is read, so a later failure still leaves this entry current for
    // directedCall and changeState.
    m_current = zdlid;
    Result<QueueCallEntry> entry = m_repository.callEntry(zdlid);
    if (!entry) {
        report(entry.error(), QStringLiteral("呼叫"));
        return;
    }
    const QueueCallEntry &called = entry.value();
    m_lastCall = QueueMessages::callText(zdlid, called.number, called.name, m_room.roomName);
    m_lastLabel = QStringLiteral("排队号: %1 姓名: %2 诊室: %3 优先级: %4  预约: %5")
                      .arg(called.number, called.name, m_room.roomName, called.priority,
                           called.appointment ? QStringLiteral("是") : QStringLiteral("否"));
    Q_EMIT lastCallLabelChanged(m_lastLabel);
    if (!m_options.noScreen)
        sendToCallScreen(m_lastCall);
    const QueueMessages::Waiting first{called.number, called.name};
    // The door text is built from the cached tables, without reloading them. A directed call
    // passes the called patient as its first entry.
    m_lastDoor = QueueMessages::doorText(waiting(QueueList::Emergency), waiting(QueueList::Appointment),
                                         waiting(QueueList::Normal), m_masks, directed ? &first : nullptr);
    // The door screen is sent to even when noScreen is set; noScreen affects only the call screen.
    m_doorScreen.send(m_lastDoor);
    if (m_options.lockAfterCall)
        lock(false);
}

void QueueController::sequentialCall()
{
    if (reloadWaiting()) {
        int picked = -1;
        // Emergency goes first, then Appointment, then Normal. The first row of the first
        // non-empty table is called. When all three are empty, nothing is called but the lists
        // still refresh.
        for (QueueList which : {QueueList::Emergency, QueueList::Appointment, QueueList::Normal}) {
            if (!table(which).rows.isEmpty()) {
                picked = table(which).value(0, QStringLiteral("zdlid")).toInt();
                break;
            }
        }
        if (picked >= 0)
            call(picked, false);
    }
    refresh();
}

void QueueController::directedCall()
{
    if (m_current <= 0) {
        Messages::warning(QStringLiteral("请重新选择病人记录"));
        return;
    }
    // m_current comes from the previous call or a selection. The same entry is held and called
    // again through call.
    call(m_current, true);
    refresh();
}

void QueueController::repeatCall()
{
    if (!m_options.noScreen)
        sendToCallScreen(m_lastCall);
    m_doorScreen.send(m_lastDoor);
    // Only repeats are locked here, so m_locked stays false and calls remain open.
    lock(true);
}

void QueueController::testMessage()
{
    sendToCallScreen(QueueMessages::testText());
}

bool QueueController::voiceMessage(const QString &text)
{
    if (text.trimmed().isEmpty()) {
        Messages::warning(CallScreenClient::emptyMessage());
        return false;
    }
    if (!sendToCallScreen(QueueMessages::hintText(text)))
        return false;
    Messages::information(QStringLiteral("语音信息发送成功"));
    return true;
}

void QueueController::lock(bool repeatOnly)
{
    // At least one second: a lockSeconds of 0 gives 1000 ms. Starting again restarts the single
    // timer.
    m_lockTimer->start(qMax(1, m_options.lockSeconds) * 1000);
    if (repeatOnly) {
        Q_EMIT repeatLockChanged(true);
        return;
    }
    m_locked = true;
    Q_EMIT callsLockChanged(true);
}

void QueueController::changeState(const QString &action, int zdlid)
{
    const int entry = zdlid > 0 ? zdlid : m_current;
    if (entry <= 0) {
        Messages::warning(QStringLiteral("请重新选择病人记录"));
        return;
    }
    QString state = action;
    int hjstate = 0;
    int room = m_room.roomid;
    // 受理 keeps this room with hjstate 2. 删除 sets room 0 with hjstate 2. Both queue spellings
    // become 排队中 with room -1. Any other action is passed as given, with hjstate 0 and this room.
    if (action == QStringLiteral("受理")) {
        hjstate = 2;
    } else if (action == QStringLiteral("删除")) {
        hjstate = 2;
        room = 0;
    } else if (action == QStringLiteral("排队") || action == QStringLiteral("排队中")) {
        state = QStringLiteral("排队中");
        room = -1;
    }
    if (Status changed = m_repository.changeState(entry, state, hjstate, room); !changed)
        report(changed.error(), QStringLiteral("排队状态"));
    refresh();
}

void QueueController::setRemark(const QString &remark)
{
    if (remark.isEmpty())
        return;
    if (m_current <= 0) {
        Messages::warning(QStringLiteral("请重新选择病人记录"));
        return;
    }
    if (Status stored = m_repository.setRemark(m_current, remark); !stored)
        report(stored.error(), QStringLiteral("备注"));
    refresh();
}

void QueueController::changePriority(const QString &name)
{
    if (m_current <= 0) {
        Messages::warning(QStringLiteral("请重新选择病人记录"));
        return;
    }
    const qsizetype dash = name.indexOf(QLatin1Char('-'));
    // Only the part after the first dash is checked: "1-急诊" checks "急诊". The procedure still
    // receives the full name.
    Result<bool> known = m_repository.priorityExists(dash < 0 ? name : name.mid(dash + 1));
    if (!known) {
        report(known.error(), QStringLiteral("优先级"));
        return;
    }
    if (!known.value()) {
        Messages::warning(QStringLiteral("优先级名不存在"));
        return;
    }
    if (Result<int> changed = DbProcedures::sp_queue_ChangYouXianJI(m_repository.connection(), name, m_current); !changed)
        report(changed.error(), QStringLiteral("优先级"));
    refresh();
}

void QueueController::requeue(int zdlid)
{
    // A non-positive id is ignored without a message or a refresh.
    if (zdlid <= 0)
        return;
    if (Result<int> back = DbProcedures::sp_RePaiDui(m_repository.connection(), zdlid); !back)
        report(back.error(), QStringLiteral("重新排队"));
    refresh();
}

bool QueueController::setRoomStatus(const QString &status)
{
    Result<int> changed = m_repository.setRoomStatus(m_room.roomid, status);
    if (!changed) {
        report(changed.error(), QStringLiteral("诊室状态"));
        return false;
    }
    // Zero changed rows is reported as the station having no queue room.
    if (changed.value() == 0) {
        Messages::warning(QStringLiteral("本工作站没有对应的排队诊室，无法更改状态"));
        return false;
    }
    Messages::information(QStringLiteral("更改装态为: ") + status + QStringLiteral(" 成功!"));
    return true;
}

} // namespace sd
