#include "capture/V4l2Device.h"
#include "capture/cards/GstSoundPlayer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

// The V4L2 calls on nodes that are not capture devices, and the sound player on a
// machine that may have no audio output: both must answer "nothing there" and never
// fail the caller.
class tst_CaptureDevices : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nodesThatAreNotCaptureDevices_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("not a capture device") << QStringLiteral("/dev/null");
        QTest::newRow("missing node") << QStringLiteral("/dev/video-missing");
        QTest::newRow("outside /dev refused") << QStringLiteral("/etc/passwd");
        QTest::newRow("empty") << QString();
    }
    void nodesThatAreNotCaptureDevices()
    {
        QFETCH(QString, path);
        QVERIFY(V4l2Device::inputs(path).isEmpty());
        QVERIFY(V4l2Device::standards(path).isEmpty());
        QVERIFY(V4l2Device::selectInput(path, 1).ok());
        QVERIFY(V4l2Device::selectStandard(path, 0).ok());
        V4l2VideoControls controls(path);
        for (const VideoControls::Row &row : VideoControls::rows()) {
            const VideoControlState state = controls.query(row.property);
            QVERIFY(!state.supported);
            QCOMPARE(state.minimum, 0);
            QCOMPARE(state.maximum, 1);
            QCOMPARE(state.value, 1);
            QVERIFY(!controls.set(row.property, false, 5, false).ok());
        }
    }

    void soundWithoutOutputDegradesToOneLogLine()
    {
        QStringList warnings;
        GstSoundPlayer player([&warnings](const QString &line) { warnings.append(line); });
        for (int round = 0; round < 3; ++round) {
            player.playTone(2080, 100);
            QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
        }
        // Either the tone played three times or the output is missing and said so once.
        QVERIFY(warnings.size() <= 1);
        QCOMPARE(warnings.isEmpty(), player.hasOutput());
    }

    void missingOrUnreadableWavPlaysNothing()
    {
        QTemporaryDir dir;
        const QString junk = dir.filePath(QStringLiteral("beep.wav"));
        QFile file(junk);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not a wave file");
        file.close();
        QStringList warnings;
        GstSoundPlayer player([&warnings](const QString &line) { warnings.append(line); });
        player.playTone(2080, 50);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
        const bool output = player.hasOutput();
        warnings.clear();
        player.playFile(dir.filePath(QStringLiteral("missing.wav")), 1250);
        QVERIFY(!player.isPlaying());
        player.playFile(junk, 300);
        QTRY_VERIFY_WITH_TIMEOUT(!player.isPlaying(), 5000);
        // A file that does not decode is no reason to silence the station.
        QCOMPARE(player.hasOutput(), output);
        QVERIFY(warnings.isEmpty());
        player.stop();
        player.stop(); // idempotent
        QVERIFY(!player.isPlaying());
    }
};

QTEST_MAIN(tst_CaptureDevices)
#include "tst_CaptureDevices.moc"
