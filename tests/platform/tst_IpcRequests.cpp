/*
 * Tests IpcRequests, which sends a request to a named peer through a LocalIpcHub and later hands
 * the answer, or a failure, to a callback. Each test starts a hub in a temporary runtime folder.
 * Where a peer is needed, the test connects an AnsweringPeer and waits for peerJoined before
 * sending, since a request to an unknown peer fails at once. The callback runs once per accepted
 * request, on the reply or on the timeout, and never when the send itself failed. frames checks
 * the wire form of requests and replies: an id, a newline, then the body.
 */
#include "platform/IpcPeerClient.h"
#include "platform/IpcRequests.h"
#include "platform/LocalIpcHub.h"

#include <QSignalSpy>
#include <QTimer>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace sd;

// Lets IpcMessage travel through QVariant, so QSignalSpy can record messageReceived.
Q_DECLARE_METATYPE(sd::IpcMessage)

namespace {

// A camera-like peer: answers each request with "picture of " + the body, after delayMs.
struct AnsweringPeer : IpcPeerClient
{
    // Registers under the peer name that the tests address their requests to.
    explicit AnsweringPeer(int delayMs = 0) : IpcPeerClient(QStringLiteral("高拍仪"))
    {
        QObject::connect(this, &IpcPeerClient::messageReceived, this, [this, delayMs](const IpcMessage &message) {
            QString id;
            QString body;
            // Anything decode rejects, such as a Text frame, is ignored.
            if (!IpcRequests::decode(message, id, body))
                return;
            // Replying from a timer delays the answer by delayMs. The id and body are captured by
            // value because the timer lambda runs after this handler has returned.
            QTimer::singleShot(delayMs, this, [this, id, body] { (void)reply(id, QStringLiteral("picture of ") + body); });
        });
    }
};

} // namespace

class tst_IpcRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answerComesBack();
    void missingPeerFailsAtOnce();
    void noAnswerTimesOutAndALateOneIsDropped();
    void peerJoinedIsAnnounced();
    void frames_data();
    void frames();
};

void tst_IpcRequests::answerComesBack()
{
    QTemporaryDir runtime;
    LocalIpcHub hub(runtime.path());
    QVERIFY(hub.start().ok());
    AnsweringPeer peer;
    QVERIFY(peer.connectTo(hub.socketName()).ok());
    QSignalSpy joined(&hub, &IpcHub::peerJoined);
    // Waiting for the join ensures the hub knows the peer before the request is made.
    QVERIFY(joined.wait(3000));
    IpcRequests requests(hub);
    // Stays empty until the callback runs; QTRY_VERIFY spins the event loop until it is filled.
    std::optional<Result<QString>> answer;
    QVERIFY(requests.request(QStringLiteral("高拍仪"), QStringLiteral("采集#1"), 3000,
                             [&answer](const Result<QString> &result) { answer = result; })
                .ok());
    QTRY_VERIFY(answer.has_value());
    QVERIFY(answer->ok());
    QCOMPARE(answer->value(), QStringLiteral("picture of 采集#1"));
    // The answered request no longer counts as pending.
    QCOMPARE(requests.pending(), 0);
}

void tst_IpcRequests::missingPeerFailsAtOnce()
{
    QTemporaryDir runtime;
    LocalIpcHub hub(runtime.path());
    QVERIFY(hub.start().ok());
    IpcRequests requests(hub);
    bool called = false;
    // No peer of this name has connected, so request itself fails with IpcFailed.
    const Result<QString> sent = requests.request(QStringLiteral("防漏费系统接口"), QStringLiteral("x"), 3000,
                                                  [&called](const Result<QString> &) { called = true; });
    QVERIFY(!sent.ok());
    QCOMPARE(sent.error().code, ErrorCode::IpcFailed);
    // Gives any stray callback time to run; none may come.
    QTest::qWait(50);
    QVERIFY(!called);
}

void tst_IpcRequests::noAnswerTimesOutAndALateOneIsDropped()
{
    QTemporaryDir runtime;
    LocalIpcHub hub(runtime.path());
    QVERIFY(hub.start().ok());
    // The peer answers after 400 ms, while the request below allows only 100 ms.
    AnsweringPeer peer(400);
    QVERIFY(peer.connectTo(hub.socketName()).ok());
    QSignalSpy joined(&hub, &IpcHub::peerJoined);
    QVERIFY(joined.wait(3000));
    IpcRequests requests(hub);
    int calls = 0;
    std::optional<Result<QString>> answer;
    QVERIFY(requests.request(QStringLiteral("高拍仪"), QStringLiteral("slow"), 100, [&](const Result<QString> &result) {
                    ++calls;
                    answer = result;
                }).ok());
    QTRY_VERIFY(answer.has_value());
    QVERIFY(!answer->ok());
    // The timeout failure names the limit, for example "100 ms" for a 100 ms request.
    QVERIFY(answer->error().detail.contains(QStringLiteral("100 ms")));
    QTest::qWait(600); // the late answer arrives and is dropped
    // Only the timeout called back; the reply arriving near 400 ms found no pending request.
    QCOMPARE(calls, 1);
}

void tst_IpcRequests::peerJoinedIsAnnounced()
{
    QTemporaryDir runtime;
    LocalIpcHub hub(runtime.path());
    QVERIFY(hub.start().ok());
    QSignalSpy joined(&hub, &IpcHub::peerJoined);
    // A plain client with no answering logic; only its announced name is checked.
    IpcPeerClient peer(QStringLiteral("sonodesk-hisbridge"));
    QVERIFY(peer.connectTo(hub.socketName()).ok());
    QVERIFY(joined.wait(3000));
    QCOMPARE(joined.first().first().toString(), QStringLiteral("sonodesk-hisbridge"));
    // The hub addresses the peer by the name that peerJoined reported.
    QVERIFY(hub.sendTo(QStringLiteral("sonodesk-hisbridge"), IpcMessage::fromText(IpcMessage::Text, QStringLiteral("HisFree"))).ok());
    // The spy is created after sendTo, and it still sees the frame because delivery happens while
    // wait() runs the event loop.
    QSignalSpy received(&peer, &IpcPeerClient::messageReceived);
    QVERIFY(received.wait(3000));
    QCOMPARE(received.first().first().value<IpcMessage>().text(), QStringLiteral("HisFree"));
}

void tst_IpcRequests::frames_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("body");
    QTest::newRow("request") << int(IpcMessage::Request) << QStringLiteral("a1\nReadYBCard") << true << QStringLiteral("a1")
                             << QStringLiteral("ReadYBCard");
    // A trailing newline with nothing after it decodes to an empty body.
    QTest::newRow("reply with an empty answer") << int(IpcMessage::Reply) << QStringLiteral("a1\n") << true
                                                << QStringLiteral("a1") << QString();
    // Only the first newline separates the id. "a1\nx\ny" gives id a1 and body "x\ny".
    QTest::newRow("answer with line breaks") << int(IpcMessage::Reply) << QStringLiteral("a1\nx\ny") << true
                                             << QStringLiteral("a1") << QStringLiteral("x\ny");
    // An empty id before the newline is rejected.
    QTest::newRow("no id") << int(IpcMessage::Reply) << QStringLiteral("\nx") << false << QString() << QString();
    // A Text frame is rejected even when its payload has the id form.
    QTest::newRow("text is no reply") << int(IpcMessage::Text) << QStringLiteral("a1\nx") << false << QString() << QString();
}

void tst_IpcRequests::frames()
{
    QFETCH(int, kind);
    QFETCH(QString, payload);
    QFETCH(bool, ok);
    QFETCH(QString, id);
    QFETCH(QString, body);
    QString readId;
    QString readBody;
    // kind is kept as an int in the table and cast back to the 32-bit kind that fromText takes.
    QCOMPARE(IpcRequests::decode(IpcMessage::fromText(std::uint32_t(kind), payload), readId, readBody), ok);
    if (ok) {
        QCOMPARE(readId, id);
        QCOMPARE(readBody, body);
    }
}

QTEST_GUILESS_MAIN(tst_IpcRequests)
#include "tst_IpcRequests.moc"
