/*
 * Plays short clips, written by test::recordTestClip into one temporary folder, through
 * GstVideoPlayer. The tests check that opening leaves the player Paused on its first frame at
 * position 0, that seeks are clamped to the clip, and that a rate change keeps the position. They
 * also check that the end of the stream stops the player and resets it, and that a failed open
 * releases the file shown before. Each test writes its own file, so the tests do not depend on one
 * another's order.
 */
#include "capture/cards/GstCaptureSource.h"
#include "capture/cards/GstVideoPlayer.h"
#include "support/RecordedClip.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

// Playing recordings written in the station's formats, each made from videotestsrc here.
class tst_GstVideoPlayer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void opensTheStationsFormats_data();
    void opensTheStationsFormats();
    void pausedMovesShowTheFrameThere();
    void speedChangeKeepsThePosition();
    void theEndStopsAndTheFileOpensAgain();
    void refusesWhatDoesNotPlay_data();
    void refusesWhatDoesNotPlay();

private:
    // One folder for the whole class, removed with the test object; initTestCase checks it was
    // made.
    QTemporaryDir m_dir;
};

void tst_GstVideoPlayer::initTestCase()
{
    if (!GstCaptureSource::ensureGstreamer().ok())
        QSKIP("GStreamer cannot start here");
    QVERIFY(m_dir.isValid());
}

void tst_GstVideoPlayer::opensTheStationsFormats_data()
{
    QTest::addColumn<QString>("name");
    // Rows differ only in file name, so each container is written and opened the same way.
    QTest::newRow("avi") << "090507.avi";
    QTest::newRow("wmv") << "090507.wmv";
}

void tst_GstVideoPlayer::opensTheStationsFormats()
{
    QFETCH(QString, name);
    const QString file = m_dir.filePath(name);
    QVERIFY(test::recordTestClip(file, 75));
    GstVideoPlayer player(true);
    const Status opened = player.open(file);
    QVERIFY2(opened.ok(), qPrintable(opened ? QString() : opened.error().logText()));
    QCOMPARE(player.state(), VideoPlayer::State::Paused);
    QCOMPARE(player.fileName(), file);
    // The recording is expected to last about 3000 ms, within 100 ms.
    QVERIFY2(qAbs(player.durationMs() - 3000) <= 100, qPrintable(QString::number(player.durationMs())));
    QCOMPARE(player.positionMs(), qint64(0));
    // The first frame is shown before playing.
    QTRY_VERIFY_WITH_TIMEOUT(!player.currentFrame().isNull(), 5000);
    QCOMPARE(player.currentFrame().size(), QSize(320, 240));
}

void tst_GstVideoPlayer::pausedMovesShowTheFrameThere()
{
    const QString file = m_dir.filePath(QStringLiteral("ball.avi"));
    QVERIFY(test::recordTestClip(file, 50, "ball"));
    GstVideoPlayer player(true);
    QVERIFY(player.open(file).ok());
    // Seeking to 0 first gives a settled frame to compare against after seeking back.
    QVERIFY(player.seek(0).ok());
    const QImage first = player.currentFrame();
    QVERIFY(!first.isNull());

    QVERIFY(player.seek(1000).ok());
    QCOMPARE(player.positionMs(), qint64(1000));
    // The ball moves, so the frame at 1000 ms differs from the first, and returning to 0 gives the
    // same image again.
    QVERIFY(player.currentFrame() != first);
    QVERIFY(player.seek(0).ok());
    QCOMPARE(player.positionMs(), qint64(0));
    QCOMPARE(player.currentFrame(), first);

    // Limited to the clip.
    QVERIFY(player.seek(60'000).ok());
    // A seek past the end lands on the duration, and a negative one lands on 0; both count as
    // success.
    QCOMPARE(player.positionMs(), player.durationMs());
    QVERIFY(player.seek(-40).ok());
    QCOMPARE(player.positionMs(), qint64(0));
}

void tst_GstVideoPlayer::speedChangeKeepsThePosition()
{
    const QString file = m_dir.filePath(QStringLiteral("speed.avi"));
    QVERIFY(test::recordTestClip(file, 100));
    GstVideoPlayer player(true);
    QVERIFY(player.open(file).ok());
    QVERIFY(player.seek(1500).ok());
    // A rate change while paused keeps both the position and the Paused state.
    QVERIFY(player.setRate(2.0).ok());
    QCOMPARE(player.rate(), 2.0);
    QCOMPARE(player.positionMs(), qint64(1500));
    QCOMPARE(player.state(), VideoPlayer::State::Paused);
    player.play();
    QCOMPARE(player.state(), VideoPlayer::State::Playing);
    QTRY_VERIFY_WITH_TIMEOUT(player.positionMs() > 1500, 5000);
    // A zero rate is refused and the previous rate of 2.0 stays.
    QVERIFY(!player.setRate(0).ok());
    QCOMPARE(player.rate(), 2.0);
}

void tst_GstVideoPlayer::theEndStopsAndTheFileOpensAgain()
{
    const QString file = m_dir.filePath(QStringLiteral("short.avi"));
    QVERIFY(test::recordTestClip(file, 10));
    GstVideoPlayer player(true);
    QVERIFY(player.open(file).ok());
    QSignalSpy ended(&player, &VideoPlayer::endOfStream);
    QSignalSpy failed(&player, &VideoPlayer::failed);
    player.play();
    // Up to 10 s for exactly one endOfStream from a short clip.
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 10000);
    QCOMPARE(player.state(), VideoPlayer::State::Stopped);
    // Reaching the end stops the player and resets the position to 0, without a failed signal.
    QCOMPARE(player.positionMs(), qint64(0));
    QVERIFY(failed.isEmpty());
    // Stopped, nothing moves; the file is kept for the next start.
    player.play();
    // Once stopped, play does nothing and seek is refused until the file is opened again.
    QCOMPARE(player.state(), VideoPlayer::State::Stopped);
    QVERIFY(!player.seek(100).ok());
    QCOMPARE(player.fileName(), file);
    QVERIFY(player.open(player.fileName()).ok());
    QCOMPARE(player.state(), VideoPlayer::State::Paused);
}

void tst_GstVideoPlayer::refusesWhatDoesNotPlay_data()
{
    // An empty content means no file is written, which gives FileNotFound.
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<int>("code");
    QTest::newRow("missing") << QByteArray() << int(ErrorCode::FileNotFound);
    // An AVI-like header with no playable stream gives FileReadFailed; the explicit length keeps
    // the embedded zero bytes that a plain C string would cut off.
    QTest::newRow("not a video") << QByteArray("RIFF\x10\0\0\0AVI LIST garbage that is no video at all", 45)
                                 << int(ErrorCode::FileReadFailed);
}

void tst_GstVideoPlayer::refusesWhatDoesNotPlay()
{
    QFETCH(QByteArray, content);
    QFETCH(int, code);
    // The data tag in the name keeps each row's file apart.
    const QString file = m_dir.filePath(QStringLiteral("broken_%1.avi").arg(QTest::currentDataTag()));
    if (!content.isEmpty()) {
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
    }
    const QString good = m_dir.filePath(QStringLiteral("good.avi"));
    QVERIFY(test::recordTestClip(good, 10));
    GstVideoPlayer player(true);
    // A good file is open first, so the failed open below must drop it and leave the player
    // Stopped.
    QVERIFY(player.open(good).ok());
    const Status opened = player.open(file);
    QVERIFY(!opened.ok());
    QCOMPARE(int(opened.error().code), code);
    // The file shown before is released; nothing plays.
    QCOMPARE(player.state(), VideoPlayer::State::Stopped);
    player.play();
    QCOMPARE(player.state(), VideoPlayer::State::Stopped);
}

QTEST_MAIN(tst_GstVideoPlayer)
#include "tst_GstVideoPlayer.moc"
