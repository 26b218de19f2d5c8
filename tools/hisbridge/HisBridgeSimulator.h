#pragma once

#include "core/Result.h"
#include "platform/IpcPeerClient.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace sd {

// The HIS bridge for tests and demonstrations: it speaks HisBridgeProtocol like a real
// bridge, but answers from fixture files instead of a hospital system. A look-up of
// "Z123" answers with the fixture "Z123.ini" (written to the station folder as
// "HisPatient.ini" under a temporary name and renamed, then 1125 with the look-up's id);
// a number without a fixture gets no answer, as the HIS library gives none. The card
// reader answers with the first line of "card.txt" (empty without one). Every call is
// journalled. GUI thread.
class HisBridgeSimulator : public QObject
{
    Q_OBJECT

public:
    explicit HisBridgeSimulator(QString fixtureFolder, QObject *parent = nullptr);

    Status connectTo(const QString &socketName);
    // Answers look-ups only after this many ms (a slow HIS).
    void setAnswerDelay(int milliseconds) { m_delayMs = milliseconds; }
    // "HisInit <path>", "Zhis_setDeptAndDoctor <code> <name> <staff> <user>",
    // "GetMzinfo <id> <number>", "ReadYBCard", "HisFree", "answered <id>", "no patient <number>",
    // "refused <why>".
    const QStringList &journal() const { return m_journal; }
    IpcPeerClient &peer() { return m_peer; }

Q_SIGNALS:
    void called(const QString &entry);
    // "HisFree" arrived.
    void released();
    void disconnected();

private:
    void onMessage(const IpcMessage &message);
    void answer(const QString &requestId, const QString &number);
    void note(const QString &entry);

    QString m_fixtures;
    QString m_stationFolder;
    IpcPeerClient m_peer;
    QStringList m_journal;
    int m_delayMs = 0;
};

} // namespace sd
