/*
 * Plays the HIS bridge's side of the hub connection: the peer client delivers messages to
 * onMessage, which answers a card read with a direct reply and turns each decoded call into a
 * journal entry through note. An init call stores the station folder in m_stationFolder, and
 * answer needs it, so look-ups are answered only after an init has arrived. A look-up is answered
 * by copying the matching fixture into the station folder and only then sending a HisPort text
 * that carries the look-up's id. A delayed look-up runs later on the same thread through a
 * single-shot timer.
 */
#include "HisBridgeSimulator.h"

#include "integration/HisBridgeProtocol.h"
#include "integration/HisPatientFile.h"
#include "platform/IpcRequests.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTimer>

namespace sd {

HisBridgeSimulator::HisBridgeSimulator(QString fixtureFolder, QObject *parent)
    : QObject(parent)
    , m_fixtures(std::move(fixtureFolder))
    , m_peer(HisBridgeProtocol::peerName())
{
    // Hub messages go to onMessage; a dropped connection is passed on as the simulator's own
    // disconnected signal.
    connect(&m_peer, &IpcPeerClient::messageReceived, this, &HisBridgeSimulator::onMessage);
    connect(&m_peer, &IpcPeerClient::disconnected, this, &HisBridgeSimulator::disconnected);
}

// The peer's status is returned unchanged, so the caller decides whether to retry.
Status HisBridgeSimulator::connectTo(const QString &socketName)
{
    return m_peer.connectTo(socketName);
}

void HisBridgeSimulator::note(const QString &entry)
{
    // The entry is stored before the signal, so a slot that reads journal() already sees it.
    m_journal.append(entry);
    Q_EMIT called(entry);
}

void HisBridgeSimulator::onMessage(const IpcMessage &message)
{
    // Only a read-card request is served; any other or undecodable request is journalled as
    // "refused request" and gets no reply.
    if (message.kind == IpcMessage::Request) {
        QString id;
        QString body;
        if (!IpcRequests::decode(message, id, body) || body != HisBridgeProtocol::readCard()) {
            note(QStringLiteral("refused request"));
            return;
        }
        note(HisBridgeProtocol::readCard());
        // Without a readable card.txt the number stays empty, and the reply is still sent with it.
        QFile card(QDir(m_fixtures).filePath(QStringLiteral("card.txt")));
        QString number;
        if (card.open(QIODevice::ReadOnly))
            number = QString::fromUtf8(card.readLine()).trimmed();
        (void)m_peer.reply(id, number);
        return;
    }
    // Other message kinds are dropped without a journal entry.
    if (message.kind != IpcMessage::Text)
        return;
    const Result<HisBridgeProtocol::Call> call = HisBridgeProtocol::decode(message.text());
    if (!call) {
        note(QStringLiteral("refused ") + call.error().detail);
        return;
    }
    // The entry is the call's name and its arguments joined by spaces, for example "GetMzinfo 7
    // Z123".
    note((QStringList{call.value().name} + call.value().arguments).join(QLatin1Char(' ')));
    const QString &name = call.value().name;
    if (name == HisBridgeProtocol::init()) {
        // Only the folder that holds the given file is kept, e.g. "/st/app/his.ini" gives
        // "/st/app".
        m_stationFolder = QFileInfo(call.value().arguments.at(0)).absolutePath();
    } else if (name == HisBridgeProtocol::lookUp()) {
        // Copied by value, so the delayed lambda owns its id and number; with this as the timer's
        // context the answer is dropped if the simulator is destroyed first.
        const QString id = call.value().arguments.at(0);
        const QString number = call.value().arguments.at(1);
        if (m_delayMs > 0)
            QTimer::singleShot(m_delayMs, this, [this, id, number] { answer(id, number); });
        else
            answer(id, number);
    } else if (name == HisBridgeProtocol::release()) {
        Q_EMIT released();
    }
}

void HisBridgeSimulator::answer(const QString &requestId, const QString &number)
{
    // The number names a fixture file: only plain names are looked up.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_-]{1,64}$"));
    // E.g. number "Z123" names "<fixtures>/Z123.ini".
    const QString fixture = QDir(m_fixtures).filePath(number + QStringLiteral(".ini"));
    // The pattern admits no dot or slash, so a number such as "../x" cannot reach a file outside
    // the fixture folder; this check runs before the init check, so an unknown number is
    // journalled as "no patient" even before an init.
    if (!plain.match(number).hasMatch() || !QFileInfo(fixture).isFile()) {
        note(QStringLiteral("no patient ") + number);
        return;
    }
    if (m_stationFolder.isEmpty()) {
        note(QStringLiteral("refused GetMzinfo before HisInit"));
        return;
    }
    QFile source(fixture);
    if (!source.open(QIODevice::ReadOnly)) {
        note(QStringLiteral("refused ") + fixture + QStringLiteral(": ") + source.errorString());
        return;
    }
    // Written under a temporary name and renamed: the station never reads half a file.
    QSaveFile target(HisPatientFile::path(m_stationFolder));
    const QByteArray bytes = source.readAll();
    // A failed open, a short write or a failed commit leaves the station's file untouched and
    // sends no answer.
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit()) {
        note(QStringLiteral("refused ") + target.fileName() + QStringLiteral(": ") + target.errorString());
        return;
    }
    (void)m_peer.send(IpcMessage::fromText(IpcMessage::HisPort, requestId));
    note(QStringLiteral("answered ") + requestId);
}

} // namespace sd
