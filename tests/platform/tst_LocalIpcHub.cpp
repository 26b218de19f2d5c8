/*
 * Tests the local-socket hub that carries framed messages between the station and helper programs,
 * together with the frame reader and the runtime-folder check. frameReader feeds encoded frames to
 * IpcFrameReader in chunks and expects each complete frame back once, however the bytes are split.
 * An oversized length makes the reader fail and stay failed. The hub tests start a LocalIpcHub in
 * an owner-only temporary folder. They check socket permissions, the discovery file, delivery of
 * posted frames, sending to a peer that named itself, refusal by uid, and startup against a live
 * or a stale socket. Results are read from QSignalSpy after the event loop has run.
 */
#include "platform/IpcDiscovery.h"
#include "platform/IpcMessage.h"
#include "platform/LocalIpcHub.h"
#include "platform/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

using namespace sd;

// Lets IpcMessage travel through QVariant, so spies can record it.
Q_DECLARE_METATYPE(sd::IpcMessage)

class tst_LocalIpcHub : public QObject
{
    Q_OBJECT

private:
    // A private folder like the runtime folder (0700, ours).
    QString privateFolder(QTemporaryDir &dir)
    {
        // Sets exactly owner read, write and search, clearing every other bit. The path is
        // returned so it can be passed straight to the hub's constructor.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return dir.path();
    }

    // Connects as an ordinary client, writes raw bytes and disconnects. A failing QVERIFY only
    // returns from post, so the calling test records the failure and goes on.
    static void post(const QString &socketName, const QByteArray &bytes)
    {
        QLocalSocket socket;
        socket.connectToServer(socketName);
        QVERIFY(socket.waitForConnected(3000));
        socket.write(bytes);
        QVERIFY(socket.waitForBytesWritten(3000));
        socket.disconnectFromServer();
    }

private Q_SLOTS:
    // Registered once, before any test, so signals and spies can carry IpcMessage.
    void initTestCase() { qRegisterMetaType<sd::IpcMessage>(); }

    void frameReader_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("fails");

        // Encoded frames that the rows below use whole, joined or split.
        const QByteArray one = IpcMessage::fromText(IpcMessage::Text, QStringLiteral("tietu张三")).encode();
        const QByteArray two = IpcMessage::fromText(IpcMessage::JiaoHao, QStringLiteral("42")).encode();
        const QByteArray empty = IpcMessage{IpcMessage::HisPort, {}}.encode();
        // Each expected string is the kind as a number, a colon, then the decoded text.
        QTest::newRow("one frame") << QList<QByteArray>{one} << QStringList{QStringLiteral("74:tietu张三")} << false;
        QTest::newRow("two frames in one read")
            << QList<QByteArray>{one + two}
            << QStringList{QStringLiteral("74:tietu张三"), QStringLiteral("1126:42")} << false;
        // The header is cut after three bytes, so nothing may come out until the rest arrives.
        QTest::newRow("header split") << QList<QByteArray>{two.left(3), two.mid(3)}
                                      << QStringList{QStringLiteral("1126:42")} << false;
        // With an 8-byte header, byte 14 is the sixth payload byte, just after "tietu". The cut
        // falls inside the first double-byte character, so the text must only be decoded once the
        // payload is complete.
        QTest::newRow("payload split byte by byte in the GBK text")
            << QList<QByteArray>{one.left(14), one.mid(14, 1), one.mid(15)}
            << QStringList{QStringLiteral("74:tietu张三")} << false;
        // A frame with no payload still yields a message with empty text.
        QTest::newRow("empty payload") << QList<QByteArray>{empty} << QStringList{QStringLiteral("1125:")} << false;
        // Eight zero bytes make a header. Byte 3 gives kind 74, the same kind the Text frames
        // above show, and byte 4 is the top byte of the big-endian length.
        QByteArray oversized(8, '\0');
        oversized[3] = char(74);
        oversized[4] = char(0x7f); // length 0x7f000000: far past the limit
        // The reader must refuse from the header alone, without waiting for that many bytes.
        QTest::newRow("oversized frame refused") << QList<QByteArray>{oversized} << QStringList{} << true;
    }

    void frameReader()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, texts);
        QFETCH(bool, fails);
        IpcFrameReader reader;
        QStringList got;
        bool failed = false;
        for (const QByteArray &chunk : chunks) {
            Result<QList<IpcMessage>> messages = reader.feed(chunk);
            // A failed feed ends the loop, so later chunks are never fed.
            if (!messages) {
                failed = true;
                break;
            }
            for (const IpcMessage &message : messages.value())
                got.append(QStringLiteral("%1:%2").arg(message.kind).arg(message.text()));
        }
        QCOMPARE(got, texts);
        QCOMPARE(failed, fails);
        // The reader keeps reporting the failure after the feed that caused it.
        QCOMPARE(reader.failed(), fails);
    }

    void messageFromSameUserArrives()
    {
        QTemporaryDir dir;
        LocalIpcHub hub(privateFolder(dir));
        QVERIFY(hub.start().ok());
        QSignalSpy received(&hub, &IpcHub::messageReceived);

        // The socket is owner-only and the discovery file names it.
        struct stat info = {};
        // Checks the socket node itself: no group or other permission bits may be set.
        QCOMPARE(::stat(QFile::encodeName(hub.socketName()).constData(), &info), 0);
        QCOMPARE(info.st_mode & 077, 0u);
        Result<IpcDiscovery> discovery = IpcDiscovery::read(hub.discoveryFileName());
        QVERIFY(discovery.ok());
        QCOMPARE(discovery.value().socketName, hub.socketName());
        // These numbers match the kinds that the HisPort and JiaoHao frames show in frameReader.
        QCOMPARE(discovery.value().hisPortMessage, 1125);
        QCOMPARE(discovery.value().jiaoHaoMessage, 1126);

        // Two frames in one write must arrive as two messages, in the order they were written.
        post(hub.socketName(), IpcMessage::fromText(IpcMessage::JiaoHao, QStringLiteral("1234")).encode()
                                   + IpcMessage::fromText(IpcMessage::Text, QStringLiteral("tistr超声所见")).encode());
        QTRY_COMPARE(received.count(), 2);
        const auto first = received.at(0).at(0).value<IpcMessage>();
        const auto second = received.at(1).at(0).value<IpcMessage>();
        QCOMPARE(first.kind, quint32(IpcMessage::JiaoHao));
        QCOMPARE(first.text(), QStringLiteral("1234"));
        QCOMPARE(second.kind, quint32(IpcMessage::Text));
        QCOMPARE(second.text(), QStringLiteral("tistr超声所见"));

        // Stopping removes the discovery file.
        hub.stop();
        QVERIFY(!QFile::exists(hub.discoveryFileName()));
        hub.stop(); // twice is harmless
    }

    // The fee request had no channel: the hub could only receive.
    void namedPeerReceivesMessages()
    {
        QTemporaryDir dir;
        LocalIpcHub hub(privateFolder(dir));
        QVERIFY(hub.start().ok());
        QSignalSpy received(&hub, &IpcHub::messageReceived);
        const IpcMessage request = IpcMessage::fromText(IpcMessage::Text, QStringLiteral("YZP#xm_王五#xb_男#nl_40#kdys_李"));
        const QString feeProgram = QStringLiteral("防漏费系统接口");

        // No peer of that name yet: the send fails.
        Status sent = hub.sendTo(feeProgram, request);
        QVERIFY(!sent.ok());
        QCOMPARE(sent.error().code, ErrorCode::IpcFailed);

        QLocalSocket peer;
        peer.connectToServer(hub.socketName());
        QVERIFY(peer.waitForConnected(3000));
        // The PeerName frame registers this connection under that name.
        peer.write(IpcMessage::fromText(IpcMessage::PeerName, feeProgram).encode());
        QVERIFY(peer.waitForBytesWritten(3000));
        // Sent once the hub has read the name; another peer's name does not reach it.
        bool sentOnce = false;
        // Retries until the hub has read the name frame. sentOnce stops further sends once one has
        // succeeded, so exactly one frame is queued for the peer.
        QTRY_VERIFY(sentOnce || (sentOnce = hub.sendTo(feeProgram, request).ok()));
        QVERIFY(!hub.sendTo(QStringLiteral("其它程序"), request).ok());
        QCOMPARE(received.count(), 0); // naming itself is not a message for the station

        // The frame may already be buffered, because QTRY ran the event loop.
        QVERIFY(peer.bytesAvailable() > 0 || peer.waitForReadyRead(3000));
        IpcFrameReader reader;
        // The peer decodes with the same reader, and the whole read must hold just the one
        // request.
        const Result<QList<IpcMessage>> got = reader.feed(peer.readAll());
        QVERIFY(got.ok());
        QCOMPARE(got.value().size(), 1);
        QCOMPARE(got.value().first().kind, quint32(IpcMessage::Text));
        QCOMPARE(got.value().first().text(), request.text());

        // The answer comes back on the same connection as any text message.
        peer.write(IpcMessage::fromText(IpcMessage::Text, QStringLiteral("YYZ#TRUE")).encode());
        QTRY_COMPARE(received.count(), 1);
        QCOMPARE(received.at(0).at(0).value<IpcMessage>().text(), QStringLiteral("YYZ#TRUE"));

        // Gone again: the send fails as before.
        peer.disconnectFromServer();
        // Retries until the hub notices the disconnect and forgets the name.
        QTRY_VERIFY(!hub.sendTo(feeProgram, request).ok());
    }

    void peerOfAnotherUserIsRefused()
    {
        QTemporaryDir dir;
        LocalIpcHub hub(privateFolder(dir));
        QList<uid_t> asked;
        // The hub reads the peer's real uid; the check decides. A check that accepts only
        // some other uid stands for a peer running as another user.
        hub.setPeerCheck([&asked](uid_t uid) {
            asked.append(uid);
            // Only getuid() + 1 is accepted, so this process's own uid is refused.
            return uid == ::getuid() + 1;
        });
        QVERIFY(hub.start().ok());
        QSignalSpy received(&hub, &IpcHub::messageReceived);
        QSignalSpy refused(&hub, &IpcHub::peerRefused);
        post(hub.socketName(), IpcMessage::fromText(IpcMessage::HisPort, QString()).encode());
        // The refusal signal carries the refused uid as its argument.
        QTRY_COMPARE(refused.count(), 1);
        QCOMPARE(refused.at(0).at(0).toLongLong(), qint64(::getuid()));
        // The check ran once, with the uid of this process as the connecting peer.
        QCOMPARE(asked, QList<uid_t>{::getuid()});
        // Leaves time for a frame to get through before checking that none did.
        QTest::qWait(100);
        QCOMPARE(received.count(), 0);
    }

    void realOtherUserCannotPost()
    {
        // Switching the child to another uid needs root, so the test is skipped otherwise.
        if (::getuid() != 0)
            QSKIP("needs root to run a child as another user");
        QTemporaryDir dir;
        LocalIpcHub hub(privateFolder(dir));
        QVERIFY(hub.start().ok());
        QSignalSpy received(&hub, &IpcHub::messageReceived);
        const QByteArray path = QFile::encodeName(hub.socketName());
        const QByteArray frame = IpcMessage::fromText(IpcMessage::HisPort, QString()).encode();

        // The child connects with raw system calls as another user. Its exit code tells the parent
        // how far it got.
        const pid_t child = ::fork();
        if (child == 0) {
            // Only async-signal-safe calls here.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            // Exit 3 from a failed user switch would not match the expected code, so a broken
            // setup fails the test.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address = {};
            address.sun_family = AF_UNIX;
            // Copies at most the path field size minus one, which keeps the zeroed terminator.
            std::memcpy(address.sun_path, path.constData(), std::min<size_t>(path.size(), sizeof(address.sun_path) - 1));
            // Connect fails for another user because the socket node grants nothing beyond its
            // owner, as messageFromSameUserArrives checks.
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0)
                ::_exit(1); // refused before a byte was sent
            (void)!::write(fd, frame.constData(), frame.size());
            ::_exit(0);
        }
        QVERIFY(child > 0);
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        // Only exit code 1, a refused connect, passes; 0 would mean the write went through.
        QCOMPARE(WEXITSTATUS(status), 1);
        QTest::qWait(100);
        QCOMPARE(received.count(), 0);
    }

    void liveStationIsNotTakenOver()
    {
        QTemporaryDir dir;
        LocalIpcHub first(privateFolder(dir));
        QVERIFY(first.start().ok());
        // The same folder, and so the same socket path, while the first hub is still serving.
        LocalIpcHub second(dir.path());
        Status started = second.start();
        QVERIFY(!started.ok());
        // The second start must fail with IpcFailed.
        QCOMPARE(started.error().code, ErrorCode::IpcFailed);
    }

    void staleSocketIsReplaced()
    {
        QTemporaryDir dir;
        const QString folder = privateFolder(dir);
        // A plain file sits at the hub's socket path with nothing listening, and start must still
        // succeed over it.
        QFile stale(QDir(folder).filePath(QStringLiteral("sonodesk-station.sock")));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        LocalIpcHub hub(folder);
        QVERIFY(hub.start().ok());
    }

    void runtimeFolderRefusesOpenFolders()
    {
        QTemporaryDir dir;
        // Owner gets full access, and others get read and search as well: an open folder.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                              | QFileDevice::ReadOther | QFileDevice::ExeOther);
        QVERIFY(!RuntimeFolder::checkPrivate(dir.path()).ok());
        // Once privateFolder narrows the mode, the same folder passes.
        QVERIFY(RuntimeFolder::checkPrivate(privateFolder(dir)).ok());
        const QString link = dir.path() + QStringLiteral("-link");
        // A symbolic link to a folder that passes is still refused.
        QVERIFY(QFile::link(dir.path(), link));
        QVERIFY(!RuntimeFolder::checkPrivate(link).ok());
        QFile::remove(link);
    }
};

QTEST_GUILESS_MAIN(tst_LocalIpcHub)
#include "tst_LocalIpcHub.moc"
