#pragma once

#include <QList>
#include <QString>

namespace sd {

// The texts the station sends to the calling screen and the room's door screen. They go
// as GBK bytes, one message per write, without terminator (the screens' protocol).
namespace QueueMessages {

// "ZDHJ^ZDID:<id>^PDHM:<number>^NAME:<name>^ZSNM:<room>"; number and name trimmed.
QString callText(int zdlid, const QString &number, const QString &name, const QString &roomName);
// A voice announcement that is not shown: "HINT" + the text, nothing between.
QString hintText(const QString &text);
// The calling screen's test message.
QString testText();

// One waiting patient as the door screen lists it.
struct Waiting
{
    QString number;
    QString name;
    bool operator==(const Waiting &) const = default;
};

// The door screen's templates ("/config/RoomScreen").
struct DoorMasks
{
    QString patientMask = QStringLiteral("#WAITOR::NAME={name}&WINID={num}");
    QString tipsMask = QStringLiteral("#TIP::{tipinfo}#");
    QString hint = QStringLiteral("祝您健康!");
};

// The door-screen text: up to ten patients from each of the emergency, appointment and
// normal lists, in that order (the caller passes the lists as loaded); a directed call
// (called given) puts the called patient first and removes exactly that patient from
// its place (never a patient whose number or name merely contains it). The first five
// fill the patient template; placeholders left over read "候诊空" and "0000"; the tip
// template closes the text.
QString doorText(const QList<Waiting> &emergency, const QList<Waiting> &appointment, const QList<Waiting> &normal,
                 const DoorMasks &masks, const Waiting *called = nullptr);

} // namespace QueueMessages

} // namespace sd
