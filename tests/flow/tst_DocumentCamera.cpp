/*
 * Data-driven test of DocumentCamera::capture against a fake camera program joined to a local IPC
 * hub. CameraPeer decodes each request and records its body. Depending on its Mode it writes a
 * real JPEG, writes a text file, writes nothing, answers ERR, or stays silent. Each row sets the
 * configured title, the peer name actually on the hub and the peer's mode, and expects one
 * CameraOutcome kind. The test also checks the request text sent, that a taken picture passes the
 * JPEG check, and that the callback runs once even after the time-out has passed.
 */
#include "flow/DocumentCamera.h"
#include "flow/PaperFormStore.h"

#include "platform/IpcPeerClient.h"
#include "platform/IpcRequests.h"
#include "platform/LocalIpcHub.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace sd;

namespace {

// The document camera program: answers "CAPTURE <path>" as its mode says.
struct CameraPeer : IpcPeerClient
{
    enum Mode { WritesJpeg, WritesNothing, WritesText, AnswersErr, Silent };

    CameraPeer(const QString &name, Mode mode) : IpcPeerClient(name)
    {
        // Messages that do not decode as a request are ignored and get no reply.
        QObject::connect(this, &IpcPeerClient::messageReceived, this, [this, mode](const IpcMessage &message) {
            QString id;
            QString body;
            if (!IpcRequests::decode(message, id, body))
                return;
            requests.append(body);
            // The path is everything after the prefix: "CAPTURE /t/{A}.jpg" gives "/t/{A}.jpg".
            const QString path = body.mid(QStringLiteral("CAPTURE ").size());
            switch (mode) {
            case WritesJpeg: {
                QImage picture(40, 30, QImage::Format_RGB888);
                picture.fill(Qt::white);
                // A 40×30 white JPEG gives a file that passes PaperFormStore::checkJpeg.
                picture.save(path, "JPG");
                (void)reply(id, QStringLiteral("OK"));
                break;
            }
            case WritesText: {
                QFile file(path);
                if (file.open(QIODevice::WriteOnly))
                    file.write("hello");
                (void)reply(id, QStringLiteral("OK"));
                break;
            }
            case WritesNothing:
                (void)reply(id, QStringLiteral("OK"));
                break;
            case AnswersErr:
                (void)reply(id, QStringLiteral("ERR no paper"));
                break;
            // No reply, so only the camera's time-out can end the capture.
            case Silent:
                break;
            }
        });
    }
    // Bodies of all decoded requests, in arrival order.
    QStringList requests;
};

} // namespace

class tst_DocumentCamera : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void answers_data();
    void answers();
};

void tst_DocumentCamera::answers_data()
{
    QTest::addColumn<QString>("title");     // the configured program
    QTest::addColumn<QString>("peer");      // the program on the hub ("" none)
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("outcome");
    const QString camera = QStringLiteral("高拍仪");
    QTest::newRow("picture taken") << camera << camera << int(CameraPeer::WritesJpeg) << int(CameraOutcome::Taken);
    // A title of only blanks counts as not configured, even with a matching peer running.
    QTest::newRow("blank title") << QStringLiteral(" ") << camera << int(CameraPeer::WritesJpeg)
                                 << int(CameraOutcome::NotConfigured);
    QTest::newRow("program not running") << camera << QString() << int(CameraPeer::WritesJpeg) << int(CameraOutcome::NotRunning);
    // A peer under another name is not the configured program, so the outcome is NotRunning.
    QTest::newRow("another program's name") << camera << QStringLiteral("扫描程序") << int(CameraPeer::WritesJpeg)
                                            << int(CameraOutcome::NotRunning);
    QTest::newRow("ERR") << camera << camera << int(CameraPeer::AnswersErr) << int(CameraOutcome::Failed);
    QTest::newRow("no answer in time") << camera << camera << int(CameraPeer::Silent) << int(CameraOutcome::Failed);
    // "OK" without a picture at the path is no picture.
    QTest::newRow("OK without a file") << camera << camera << int(CameraPeer::WritesNothing) << int(CameraOutcome::Failed);
    QTest::newRow("OK with a file that is no JPEG") << camera << camera << int(CameraPeer::WritesText)
                                                    << int(CameraOutcome::Failed);
}

void tst_DocumentCamera::answers()
{
    QFETCH(QString, title);
    QFETCH(QString, peer);
    QFETCH(int, mode);
    QFETCH(int, outcome);
    QTemporaryDir runtime;
    LocalIpcHub hub(runtime.path());
    QVERIFY(hub.start().ok());
    std::unique_ptr<CameraPeer> program;
    if (!peer.isEmpty()) {
        // Created only when the row names a peer; otherwise no program joins the hub.
        program = std::make_unique<CameraPeer>(peer, CameraPeer::Mode(mode));
        QSignalSpy joined(&hub, &IpcHub::peerJoined);
        QVERIFY(program->connectTo(hub.socketName()).ok());
        // Waiting for peerJoined makes sure the hub knows the peer before capture looks for it.
        QVERIFY(joined.wait(3000));
    }
    DocumentCamera camera(hub);
    // A 300 ms time-out keeps the Silent row short, well inside the 5 s wait below.
    camera.setTimeout(300);
    const QString path = QDir(runtime.path()).filePath(QStringLiteral("{A}.jpg"));
    std::optional<CameraOutcome> result;
    int calls = 0;
    camera.capture(title, path, [&result, &calls](const CameraOutcome &done) {
        result = done;
        ++calls;
    });
    QTRY_VERIFY_WITH_TIMEOUT(result.has_value(), 5000);
    QCOMPARE(int(result->kind), outcome);
    if (outcome == CameraOutcome::Taken)
        QVERIFY(PaperFormStore::checkJpeg(path).ok());
    // Requests are checked only when the peer's name equals the trimmed title, the rows in which a
    // request should reach it.
    if (program && peer == title.trimmed())
        QCOMPARE(program->requests, QStringList{DocumentCamera::requestText(path)});
    // 400 ms is past the 300 ms time-out, so a second call from a late reply or from the timer
    // would show here.
    QTest::qWait(400); // a late answer or the time-out does not call again
    QCOMPARE(calls, 1);
}

QTEST_GUILESS_MAIN(tst_DocumentCamera)
#include "tst_DocumentCamera.moc"
