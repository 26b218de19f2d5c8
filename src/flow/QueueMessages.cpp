/*
 * Builds the texts for the calling screen and the door screen. Only doorText has logic: it merges
 * the three waiting lists and fills the door templates.
 */
#include "flow/QueueMessages.h"

namespace sd::QueueMessages {

QString callText(int zdlid, const QString &number, const QString &name, const QString &roomName)
{
    // Example: zdlid 12, number " 5 ", name "X" and room "2" give
    // "ZDHJ^ZDID:12^PDHM:5^NAME:X^ZSNM:2". The room name is not trimmed.
    return QStringLiteral("ZDHJ^ZDID:%1^PDHM:%2^NAME:%3^ZSNM:%4").arg(QString::number(zdlid), number.trimmed(), name.trimmed(), roomName);
}

QString hintText(const QString &text)
{
    return QStringLiteral("HINT") + text;
}

QString testText()
{
    return QStringLiteral("发送消息测试！");
}

QString doorText(const QList<Waiting> &emergency, const QList<Waiting> &appointment, const QList<Waiting> &normal,
                 const DoorMasks &masks, const Waiting *called)
{
    constexpr int perList = 10;
    constexpr int shown = 5;
    QList<Waiting> items;
    for (const QList<Waiting> *list : {&emergency, &appointment, &normal}) {
        for (qsizetype i = 0; i < list->size() && i < perList; ++i)
            items.append({list->at(i).number.trimmed(), list->at(i).name.trimmed()});
    }
    // removeAll compares whole trimmed number-and-name pairs, so an equal entry is dropped from
    // any list before the called one goes to the front.
    if (called) {
        const Waiting first{called->number.trimmed(), called->name.trimmed()};
        items.removeAll(first);
        items.prepend(first);
    }
    QString text;
    int used = 0;
    // An item with both number and name empty still uses one of the five slots but adds nothing.
    // With fewer items, nothing pads the text.
    for (const Waiting &item : std::as_const(items)) {
        if (used == shown)
            break;
        ++used;
        if (item.number.isEmpty() && item.name.isEmpty())
            continue;
        QString part = masks.patientMask;
        part.replace(QStringLiteral("{name}"), item.name).replace(QStringLiteral("{num}"), item.number);
        text += part;
    }
    // Any {name} or {num} still left in the text after the loop becomes "候诊空" or "0000".
    text.replace(QStringLiteral("{name}"), QStringLiteral("候诊空")).replace(QStringLiteral("{num}"), QStringLiteral("0000"));
    QString tips = masks.tipsMask;
    tips.replace(QStringLiteral("{tipinfo}"), masks.hint);
    return text + tips;
}

} // namespace sd::QueueMessages
