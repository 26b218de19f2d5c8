#pragma once

#include "core/Result.h"
#include "flow/QueueMessages.h"
#include "flow/QueueRepository.h"

#include <QObject>
#include <QString>

#include <array>

class QTimer;

namespace sd {

class CallScreenClient;
class DoorScreenClient;
class RunLog;

// The work list's choices that its option boxes hold.
struct QueueOptions
{
    QString queueName;          // the queue box ("不限" or a queue's name)
    bool notLimited = false;    // "不限"
    bool onlyThisRoom = false;  // "仅显示  本诊室  的排队病人"
    int appointmentFilter = 0;  // "预约检索条件"
    bool udp = true;            // "使用UDP通讯"
    bool noScreen = false;      // "不发送到屏幕"
    bool lockAfterCall = false; // "B_Lock_AfterHJ"
    int lockSeconds = 30;       // "lockTime"
};

// The work list's logic without its window: the room the site is bound to, the four
// lists, the current entry, the calls and their messages to the calling screen and the
// door screen, the state changes and the lock of the call buttons. Decides and reports:
// messages go through Messages. GUI thread.
class QueueController : public QObject
{
    Q_OBJECT

public:
    QueueController(QueueRepository &repository, CallScreenClient &callScreen, DoorScreenClient &doorScreen, RunLog &log,
                    QObject *parent = nullptr);

    void setDoorMasks(const QueueMessages::DoorMasks &masks) { m_masks = masks; }
    QueueOptions &options() { return m_options; }

    // Window creation: the public room and the room of siteName.
    Status bindRoom(const QString &siteName);
    const TQeueRoom &room() const { return m_room; }
    QueueRepository &repository() { return m_repository; }
    // The queue names for the queue box and the name of the room's own queue (failures
    // are reported; the box then stays empty).
    QStringList queueNames();
    QString roomQueueName();
    // The room's status ("忙碌" / "空闲").
    QString roomStatus();
    int publicRoomId() const { return m_publicRoomId; }

    // "刷新": the four lists; left as they were when the room has no queue and none is
    // chosen. Returns false when they were not loaded.
    bool refresh();
    bool reloadWaiting();
    const QueueTable &table(QueueList which) const { return m_tables.at(std::size_t(which)); }

    void setCurrent(int zdlid) { m_current = zdlid; }
    int current() const { return m_current; }

    // "顺呼", "呼叫指定病人", "重复呼叫", "test", the voice message.
    void sequentialCall();
    void directedCall();
    void repeatCall();
    void testMessage();
    // True when sent.
    bool voiceMessage(const QString &text);
    // "受理", "暂停", "删除", "排队"; the entry is the current one unless given.
    void changeState(const QString &action, int zdlid = -1);
    void setRemark(const QString &remark);
    // The priority change ("憋尿").
    void changePriority(const QString &name);
    // "重新排队" of an accepted entry.
    void requeue(int zdlid);
    // Busy ("忙碌") or idle ("空闲"): true when done.
    bool setRoomStatus(const QString &status);

    const QString &lastCallMessage() const { return m_lastCall; }
    const QString &lastDoorText() const { return m_lastDoor; }
    const QString &lastCallLabel() const { return m_lastLabel; }
    bool callsLocked() const { return m_locked; }

    // Sends text to the calling screen as the options say; reports an empty text and a
    // failed send. True when sent.
    bool sendToCallScreen(const QString &text);

Q_SIGNALS:
    void listsChanged();
    void lastCallLabelChanged(const QString &text);
    // The call buttons: "顺呼", "呼叫指定病人", "重复呼叫" (locked: all three off).
    void callsLockChanged(bool locked);
    // "重复呼叫" locks only "呼叫指定病人" and "重复呼叫".
    void repeatLockChanged(bool locked);

private:
    QueueListFilter filter() const;
    // The hold, the call and the door text; directed puts the called patient first.
    void call(int zdlid, bool directed);
    QList<QueueMessages::Waiting> waiting(QueueList which) const;
    void lock(bool repeatOnly);
    void report(const Error &error, const QString &what);

    QueueRepository &m_repository;
    CallScreenClient &m_callScreen;
    DoorScreenClient &m_doorScreen;
    RunLog &m_log;
    QueueMessages::DoorMasks m_masks;
    QueueOptions m_options;
    TQeueRoom m_room;
    int m_publicRoomId = -1;
    std::array<QueueTable, 4> m_tables;
    int m_current = -1;
    QString m_lastCall;
    QString m_lastDoor;
    QString m_lastLabel;
    bool m_locked = false;
    QTimer *m_lockTimer;
};

} // namespace sd
