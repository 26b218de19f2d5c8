#pragma once

#include "core/Result.h"

#include <QDateTime>
#include <QString>

namespace sd {

class DbConnection;

// The triage desk's side of the queue, for a department without its own queue server
// and for demonstrations: rooms bound to workstation sites, and new waiting entries.
// Each function is one transaction; missing queue, priority and public room rows are
// made on the way, so that a fresh database can queue patients at once.
namespace QueueDesk {

// The standard priorities, made when the table is empty: 普通 (0), 急诊 (9), 预约 (0), 憋尿 (1).
// The queue queueName and the public room "公共诊室" are made when missing.

// The queue room roomName of queue queueName (made when missing), bound to the
// workstation site of the same name (`workroom`). Returns the room id.
Result<int> addRoom(DbConnection &connection, const QString &roomName, const QString &queueName);

struct Entry
{
    QString name;
    QString number; // empty: the queue's highest number + 1
    QString sex;
    QString age;
    QString ageUnit = QStringLiteral("岁");
    QString checkPart;
    QString items; // separated by "|"
    QString outpatientNumber;
    QString inpatientNumber;
    QString queueName = QStringLiteral("超声队列");
    QString priority = QStringLiteral("普通");
    QString roomName; // assigned room; empty: the public room
    bool appointment = false;
    QDateTime time;   // registration or appointment time; invalid: now
};

struct Added
{
    int zdlid = -1;
    QString number;
};

// Adds a waiting entry ("排队中", call state 0, held by no room).
Result<Added> addEntry(DbConnection &connection, const Entry &entry);

} // namespace QueueDesk

} // namespace sd
