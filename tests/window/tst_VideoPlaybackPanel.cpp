/*
 * Drives VideoPlaybackPanel through its buttons with QTest clicks and checks the player state, the
 * status texts, the track bar, the messages and the grab signal. PanelFixture builds a
 * CurrentExamination whose video folder lies in a temporary directory, gives the panel a player,
 * and replaces the panel's file chooser with a lambda that logs the start folder and returns a
 * preset path. Most tests record a clip into that folder with test::recordTestClip, open it, click
 * and compare. Those tests skip when the build has no GStreamer or GStreamer cannot start. The
 * last test runs in every build and gives the panel no player at all.
 */
#include "app/Messages.h"
#include "records/CurrentExamination.h"
#include "support/MessageRecorder.h"
#include "window/features/recording/VideoPlaybackPanel.h"

#ifdef SONODESK_HAVE_GST
#include "capture/cards/GstCaptureSource.h"
#include "capture/cards/GstVideoPlayer.h"
#include "support/RecordedClip.h"
#endif

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace sd;

namespace {

// The panel on a real player, and a recorded clip of the examination's recording folder.
struct PanelFixture
{
    QTemporaryDir dir;
    // The folder the examination records video into; openTakesTheChosenFile expects the chooser to
    // start here.
    QString folder = dir.filePath(QStringLiteral("video"));
    QString clip;
    CurrentExamination examination;
    std::unique_ptr<VideoPlaybackPanel> panel;
    // Each start folder the panel passed to the chooser, in call order.
    QStringList chooserFolders;
    // What the chooser returns; it stays default-constructed until a test assigns a path, which
    // the tests treat as nothing chosen.
    QString chosen;

    explicit PanelFixture(std::unique_ptr<VideoPlayer> player)
    {
        // The folder must exist before the panel looks into it or a clip is recorded there.
        QDir().mkpath(folder);
        examination.show(7, QStringLiteral("0007"), QString());
        examination.setFolders(QStringLiteral("img"), dir.filePath(QStringLiteral("img")), QStringLiteral("video"), folder);
        panel = std::make_unique<VideoPlaybackPanel>(std::move(player), examination);
        // The lambda captures this, so it reads chosen at each open click, not at construction; a
        // test may set chosen after building the fixture.
        panel->setFileChooser([this](const QString &start) {
            chooserFolders.append(start);
            return chosen;
        });
    }
};

#ifdef SONODESK_HAVE_GST
std::unique_ptr<VideoPlayer> silentPlayer()
{
    // Every GStreamer test here uses a GstVideoPlayer built with true, the same flag
    // tst_VideoRecorderForm passes to its fresh player.
    return std::make_unique<GstVideoPlayer>(true);
}
#endif

} // namespace

// The playback panel of the recorder window: the buttons as a sonographer uses them,
// on clips recorded from videotestsrc here.
class tst_VideoPlaybackPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    // Runs after each test function, so a responder set during one test does not receive the next
    // test's messages.
    void cleanup() { Messages::setResponder(nullptr); }
    void speedButtons_data();
    void speedButtons();
    void stepsMoveBy25Ms();
    void playWithoutFileAsksForOne();
    void openTakesTheChosenFile();
    void stopThenPlayStartsAgain();
    void fileThatDoesNotPlayIsSaid();
    void fullScreenToggles();
    void grabHandsOverTheShownPicture();
    void anotherRecordForgetsThePlayedFile();
    void withoutPlayerEveryButtonSaysSo();
};

void tst_VideoPlaybackPanel::initTestCase()
{
#ifdef SONODESK_HAVE_GST
    // A QSKIP in initTestCase skips every test of the class, including the one that needs no
    // GStreamer.
    if (!GstCaptureSource::ensureGstreamer().ok())
        QSKIP("GStreamer cannot start here");
#endif
}

void tst_VideoPlaybackPanel::speedButtons_data()
{
    // Presses: '-' slower, '+' faster; then the speed shown and whether it plays.
    QTest::addColumn<QString>("presses");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<QString>("state");
    // Each press moves the rate by 0.25 from 1.00: one '+' gives 1.25, one '-' gives 0.75.
    QTest::newRow("faster") << "+" << "当前播放速度:1.25 X" << " 正在播放 ";
    QTest::newRow("slower") << "-" << "当前播放速度:0.75 X" << " 正在播放 ";
    // Four '-' reach 0.00, which pauses the player instead of playing at rate zero.
    QTest::newRow("down to 0 holds the picture") << "----" << "当前播放速度:0.00 X" << " 已暂停 ";
    // A fifth '-' from 0.00 does not go negative but gives 0.25 and playback resumes; the next row
    // shows a '+' from 0.00 also gives 0.25.
    QTest::newRow("below 0.25 slower gives 0.25") << "-----" << "当前播放速度:0.25 X" << " 正在播放 ";
    QTest::newRow("below 0.25 faster gives 0.25") << "----+" << "当前播放速度:0.25 X" << " 正在播放 ";
    // Three '-' reach 0.25, and '+' then goes up by the usual step to 0.50.
    QTest::newRow("0.25 then up") << "---+" << "当前播放速度:0.50 X" << " 正在播放 ";
}

void tst_VideoPlaybackPanel::speedButtons()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    QFETCH(QString, presses);
    QFETCH(QString, rate);
    QFETCH(QString, state);
    PanelFixture fixture(silentPlayer());
    VideoPlaybackPanel &panel = *fixture.panel;
    const QString clip = QDir(fixture.folder).filePath(QStringLiteral("090507.avi"));
    QVERIFY(test::recordTestClip(clip, 250));
    QVERIFY(panel.openFile(clip));
    // A freshly opened file plays at once at 1.00.
    QCOMPARE(panel.rateText(), QStringLiteral("当前播放速度:1.00 X"));
    QCOMPARE(panel.stateText(), QStringLiteral(" 正在播放 "));
    for (const QChar press : presses)
        QTest::mouseClick(press == QLatin1Char('+') ? panel.fasterButton : panel.slowerButton, Qt::LeftButton);
    QCOMPARE(panel.rateText(), rate);
    QCOMPARE(panel.stateText(), state);
    const bool playing = state == QStringLiteral(" 正在播放 ");
    // The shown state text and the player's real state must agree.
    QCOMPARE(panel.player()->state(), playing ? VideoPlayer::State::Playing : VideoPlayer::State::Paused);
    if (playing)
        QCOMPARE(panel.player()->rate(), panel.rate());
#endif
}

void tst_VideoPlaybackPanel::stepsMoveBy25Ms()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    PanelFixture fixture(silentPlayer());
    VideoPlaybackPanel &panel = *fixture.panel;
    const QString clip = QDir(fixture.folder).filePath(QStringLiteral("090507.avi"));
    QVERIFY(test::recordTestClip(clip, 50));
    QVERIFY(panel.openFile(clip));
    // Back to 0 first: a step back there stays at 0.
    for (int press = 0; press < 8; ++press)
        QTest::mouseClick(panel.stepBackButton, Qt::LeftButton);
    // However far playback had got, eight back steps end at 0, not below, and stepping leaves the
    // player paused.
    QCOMPARE(panel.player()->positionMs(), qint64(0));
    QCOMPARE(panel.stateText(), QStringLiteral(" 已暂停 "));
    for (int press = 0; press < 4; ++press)
        QTest::mouseClick(panel.stepForwardButton, Qt::LeftButton);
    // Four forward steps of 25 ms from 0 give 100 ms; the track bar counts in milliseconds too.
    QCOMPARE(panel.player()->positionMs(), qint64(100));
    QCOMPARE(panel.trackBar->value(), 100);
    // The time text shows position and then duration; only the duration's leading digits are
    // fixed, so the clip length may vary.
    QVERIFY2(panel.timeText().startsWith(QStringLiteral(" 00:00:00.100 /00:00:0")), qPrintable(panel.timeText()));
    QTest::mouseClick(panel.stepBackButton, Qt::LeftButton);
    // One back step from 100 gives 75.
    QCOMPARE(panel.player()->positionMs(), qint64(75));
    // Steps end at the end of the clip.
    QVERIFY(panel.player()->seek(panel.player()->durationMs() - 10).ok());
    QTest::mouseClick(panel.stepForwardButton, Qt::LeftButton);
    // From ten milliseconds before the end, a 25 ms step would overshoot by 15; the position stops
    // exactly at the duration.
    QCOMPARE(panel.player()->positionMs(), panel.player()->durationMs());
#endif
}

void tst_VideoPlaybackPanel::playWithoutFileAsksForOne()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    test::MessageRecorder messages;
    PanelFixture fixture(silentPlayer());
    // With no file opened, play does not open the chooser but shows one message.
    QTest::mouseClick(fixture.panel->playButton, Qt::LeftButton);
    QCOMPARE(messages.requests.size(), qsizetype(1));
    QCOMPARE(messages.requests.first().text, QStringLiteral("请选择播放文件!\r\n"));
    QCOMPARE(messages.requests.first().title, QStringLiteral("提示"));
    QCOMPARE(fixture.panel->player()->state(), VideoPlayer::State::Stopped);
#endif
}

void tst_VideoPlaybackPanel::openTakesTheChosenFile()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    test::MessageRecorder messages;
    PanelFixture fixture(silentPlayer());
    VideoPlaybackPanel &panel = *fixture.panel;
    // Nothing chosen.
    QTest::mouseClick(panel.openButton, Qt::LeftButton);
    // The chooser opens once, in the examination's video folder.
    QCOMPARE(fixture.chooserFolders, QStringList{fixture.folder});
    // Nothing chosen yields one message and leaves the player stopped.
    QCOMPARE(messages.texts, QStringList{QStringLiteral("请选择要播放的文件！")});
    QCOMPARE(panel.player()->state(), VideoPlayer::State::Stopped);

    fixture.chosen = QDir(fixture.folder).filePath(QStringLiteral("090507.wmv"));
    QVERIFY(test::recordTestClip(fixture.chosen, 50));
    QTest::mouseClick(panel.openButton, Qt::LeftButton);
    // A chosen file starts playing straight away.
    QCOMPARE(panel.player()->state(), VideoPlayer::State::Playing);
    QCOMPARE(panel.player()->fileName(), fixture.chosen);
    QCOMPARE(panel.stateText(), QStringLiteral(" 正在播放 "));
    // The track bar's range is the clip duration in milliseconds.
    QCOMPARE(panel.trackBar->maximum(), int(panel.player()->durationMs()));
    // Frames reach the view asynchronously, so its image is polled for up to 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(!panel.view->image().isNull(), 5000);
    // The count is still the one message from the empty choice: a good open adds none.
    QCOMPARE(messages.texts.size(), qsizetype(1));
#endif
}

void tst_VideoPlaybackPanel::stopThenPlayStartsAgain()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    PanelFixture fixture(silentPlayer());
    VideoPlaybackPanel &panel = *fixture.panel;
    const QString clip = QDir(fixture.folder).filePath(QStringLiteral("090507.avi"));
    QVERIFY(test::recordTestClip(clip, 100));
    QVERIFY(panel.openFile(clip));
    QTest::mouseClick(panel.pauseButton, Qt::LeftButton);
    QCOMPARE(panel.stateText(), QStringLiteral(" 已暂停 "));
    // Moving to 2000 ms while paused gives stop a position it must throw away.
    QVERIFY(panel.player()->seek(2000).ok());
    QTest::mouseClick(panel.stopButton, Qt::LeftButton);
    QCOMPARE(panel.stateText(), QStringLiteral(" 已停止 "));
    // Stop returns the track bar to 0.
    QCOMPARE(panel.trackBar->value(), 0);
    QCOMPARE(panel.player()->state(), VideoPlayer::State::Stopped);

    // Play after stop plays the same file again without asking for one.
    QTest::mouseClick(panel.playButton, Qt::LeftButton);
    QCOMPARE(panel.player()->state(), VideoPlayer::State::Playing);
    QCOMPARE(panel.stateText(), QStringLiteral(" 正在播放 "));
    // Pausing freezes the position so the check below reads a still value.
    QTest::mouseClick(panel.pauseButton, Qt::LeftButton);
    // From the start again, not from where it stood before the stop.
    QVERIFY2(panel.player()->positionMs() < 2000, qPrintable(QString::number(panel.player()->positionMs())));
#endif
}

void tst_VideoPlaybackPanel::fileThatDoesNotPlayIsSaid()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    test::MessageRecorder messages;
    PanelFixture fixture(silentPlayer());
    fixture.chosen = QDir(fixture.folder).filePath(QStringLiteral("broken.avi"));
    QFile broken(fixture.chosen);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    // Bytes that are no video, under an .avi name, so only the content is wrong.
    broken.write("not a video");
    broken.close();
    QTest::mouseClick(fixture.panel->openButton, Qt::LeftButton);
    // A failed open shows one message request and leaves both panel and player stopped.
    QCOMPARE(messages.requests.size(), qsizetype(1));
    QVERIFY(messages.requests.first().text.startsWith(QStringLiteral("无法播放录像文件")));
    QCOMPARE(fixture.panel->stateText(), QStringLiteral(" 已停止 "));
    QCOMPARE(fixture.panel->player()->state(), VideoPlayer::State::Stopped);
#endif
}

void tst_VideoPlaybackPanel::fullScreenToggles()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    PanelFixture fixture(silentPlayer());
    VideoPlaybackPanel &panel = *fixture.panel;
    // The panel is shown first; the double-click below goes to its view.
    panel.show();
    QTest::mouseDClick(panel.view, Qt::LeftButton);
    QVERIFY(panel.isFullScreen());
    QWidget *full = nullptr;
    // The full-screen window is found among the top-level widgets by its object name, and only
    // while visible.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("PlaybackFullScreen") && widget->isVisible())
            full = widget;
    }
    QVERIFY(full);
    QVERIFY(full->windowState() & Qt::WindowFullScreen);
    QTest::keyClick(full, Qt::Key_Escape);
    // Leaving full screen is polled, as it may not have finished when the key click returns.
    QTRY_VERIFY(!panel.isFullScreen());
#endif
}

void tst_VideoPlaybackPanel::grabHandsOverTheShownPicture()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    PanelFixture fixture(silentPlayer());
    VideoPlaybackPanel &panel = *fixture.panel;
    QSignalSpy grabs(&panel, &VideoPlaybackPanel::grabRequested);
    // No file: nothing to take (the capture then says it failed).
    QTest::mouseClick(panel.grabButton, Qt::LeftButton);
    QCOMPARE(grabs.size(), 1);
    // The one signal carries a null image when no file is open.
    QVERIFY(grabs.takeFirst().first().value<QImage>().isNull());

    const QString clip = QDir(fixture.folder).filePath(QStringLiteral("090507.avi"));
    QVERIFY(test::recordTestClip(clip, 50, "ball"));
    QVERIFY(panel.openFile(clip));
    // One step forward leaves the player paused on a frame, so the grab can be compared with the
    // frame the player holds.
    QTest::mouseClick(panel.stepForwardButton, Qt::LeftButton);
    QTest::mouseClick(panel.grabButton, Qt::LeftButton);
    QCOMPARE(grabs.size(), 1);
    const QImage grabbed = grabs.first().first().value<QImage>();
    QCOMPARE(grabbed.size(), QSize(320, 240));
    // The grab equals the player's current frame pixel for pixel.
    QCOMPARE(grabbed, panel.player()->currentFrame());
#endif
}

// A still of the next patient never comes from the last patient's video.
void tst_VideoPlaybackPanel::anotherRecordForgetsThePlayedFile()
{
#ifndef SONODESK_HAVE_GST
    QSKIP("no GStreamer in this build");
#else
    test::MessageRecorder messages;
    PanelFixture fixture(silentPlayer());
    VideoPlaybackPanel &panel = *fixture.panel;
    const QString clip = QDir(fixture.folder).filePath(QStringLiteral("090507.avi"));
    QVERIFY(test::recordTestClip(clip, 50));
    QVERIFY(panel.openFile(clip));
    // Wait for a frame on screen so forgetting has something to clear.
    QTRY_VERIFY_WITH_TIMEOUT(!panel.view->image().isNull(), 5000);
    // forgetFile stops the player and clears the view.
    panel.forgetFile();
    QCOMPARE(panel.player()->state(), VideoPlayer::State::Stopped);
    QVERIFY(panel.view->image().isNull());
    QSignalSpy grabs(&panel, &VideoPlaybackPanel::grabRequested);
    QTest::mouseClick(panel.grabButton, Qt::LeftButton);
    QCOMPARE(grabs.size(), 1);
    // A grab after forgetting hands over a null image, not the last frame shown.
    QVERIFY(grabs.first().first().value<QImage>().isNull());
    QTest::mouseClick(panel.playButton, Qt::LeftButton);
    // Play then asks for a file again, so the old file name was dropped too.
    QCOMPARE(messages.texts, QStringList{QStringLiteral("请选择播放文件!\r\n")});
    QCOMPARE(panel.player()->state(), VideoPlayer::State::Stopped);
#endif
}

void tst_VideoPlaybackPanel::withoutPlayerEveryButtonSaysSo()
{
    test::MessageRecorder messages;
    // A null player: the panel must still build and answer every button.
    PanelFixture fixture(nullptr);
    VideoPlaybackPanel &panel = *fixture.panel;
    QSignalSpy grabs(&panel, &VideoPlaybackPanel::grabRequested);
    QTest::mouseClick(panel.openButton, Qt::LeftButton);
    QTest::mouseClick(panel.playButton, Qt::LeftButton);
    QTest::mouseClick(panel.grabButton, Qt::LeftButton);
    // Open, play and grab each show the same message, one per click.
    QCOMPARE(messages.texts, QStringList(3, QStringLiteral("本工作站不能播放录像")));
    // The chooser is never called and no grab is signalled.
    QVERIFY(fixture.chooserFolders.isEmpty());
    QVERIFY(grabs.isEmpty());
    // The others do nothing.
    QTest::mouseClick(panel.stepForwardButton, Qt::LeftButton);
    QTest::mouseClick(panel.fasterButton, Qt::LeftButton);
    // The rate label still moves from 1.00 to 1.25 without a player.
    QCOMPARE(panel.rateText(), QStringLiteral("当前播放速度:1.25 X"));
}

QTEST_MAIN(tst_VideoPlaybackPanel)
#include "tst_VideoPlaybackPanel.moc"
