/*
 * Shared helpers fill the queue tables for the flow tests. addRooms inserts the fixed rooms, work
 * rooms, queues and priorities listed below, and addEntry inserts one queue row from an Entry.
 * Each insert runs through a named SqlStatement and sends the error's log text to qWarning on
 * failure, so a failed QVERIFY has a cause in the output. Tests call addRooms before adding
 * entries, whose dlid, yxid and room ids refer to those rows.
 */
#pragma once

#include "app/DbConnection.h"
#include "app/SqlStatement.h"

#include <QString>
#include <QTest>

// The queue rows the flow tests share: rooms 1 "公共诊室", 2 "超声一室" (site 超声一室),
// 3 "超声二室" (site 超声二室), all of queue 1 "超声队列"; queue 2 "妇科队列"; priorities
// 1 普通 (0), 2 急诊 (9), 3 憋尿 (1).
namespace queuefixture {

// Returns whether the statement ran.
inline bool run(sd::DbConnection &db, const QString &sql)
{
    sd::SqlStatement statement(db, QStringLiteral("fixture"), sql);
    const sd::Status ran = statement.exec();
    if (!ran)
        qWarning("%s", qPrintable(ran.error().logText()));
    return ran.ok();
}

inline bool addRooms(sd::DbConnection &db)
{
    // The && chain stops at the first failing insert, so later tables stay empty.
    return run(db, QStringLiteral("INSERT INTO Queue_Room (roomid, roomName, dlid, status) VALUES (1, '公共诊室', 1, '空闲'), "
                                  "(2, '超声一室', 1, '空闲'), (3, '超声二室', 1, '空闲')"))
        && run(db, QStringLiteral("INSERT INTO WorkRoom (WorkRoomName, roomid) VALUES ('超声一室', 2), ('超声二室', 3)"))
        && run(db, QStringLiteral("INSERT INTO Queue_DuiLie (dlid, dlname, Defaultyxj) VALUES (1, '超声队列', 1), (2, '妇科队列', 3)"))
        && run(db, QStringLiteral("INSERT INTO Queue_YouXianJi (yxid, yxjName, youxianji) VALUES (1, '普通', 0), (2, '急诊', 9), "
                                  "(3, '憋尿', 1)"));
}

// One Queue_ZiDuiLie row, built with aggregate braces, so arguments fill fields in declared order.
// For example, Entry{8, "8", "孙八", 1, 0, "排队中", 3} sets lastRoom to 3. The defaults give yxid 1,
// isPred 0, queue 1 and no assigned room.
struct Entry
{
    int id;
    QString number;
    QString name;
    int yxid = 1;
    int isPred = 0;
    QString state = QStringLiteral("排队中");
    // -1 matches none of the room ids that addRooms inserts.
    int lastRoom = -1;
    int dlid = 1;
    int room = 0; // assigned room; 0: none (NULL)
};

inline bool addEntry(sd::DbConnection &db, const Entry &e)
{
    // hjstate is always written as 0, and statTime is a fixed text, so no row depends on the
    // clock.
    sd::SqlStatement insert(db, QStringLiteral("fixture entry"),
                            QStringLiteral("INSERT INTO Queue_ZiDuiLie (ZDLID, PaiDuiHao, PatientName, yxid, IsPred, PDStatite, "
                                           "hjstate, lastRoomId, dlid, roomid, statTime) VALUES (:id, :number, :name, :yxid, "
                                           ":pred, :state, 0, :last, :dlid, :room, :time)"));
    insert.bind(QStringLiteral("id"), e.id)
        .bindText(QStringLiteral("number"), e.number)
        .bindText(QStringLiteral("name"), e.name)
        .bind(QStringLiteral("yxid"), e.yxid)
        .bind(QStringLiteral("pred"), e.isPred)
        .bindText(QStringLiteral("state"), e.state)
        .bind(QStringLiteral("last"), e.lastRoom)
        .bind(QStringLiteral("dlid"), e.dlid)
        .bind(QStringLiteral("room"), e.room > 0 ? QVariant(e.room) : QVariant(QMetaType(QMetaType::Int)))
        .bindText(QStringLiteral("time"), QStringLiteral("2024-05-07 09:00:00"));
    const sd::Status ran = insert.exec();
    if (!ran)
        qWarning("%s", qPrintable(ran.error().logText()));
    return ran.ok();
}

} // namespace queuefixture

// Registers Entry with the meta-type system so that QList<Entry> can be a QTest data column.
Q_DECLARE_METATYPE(queuefixture::Entry)
