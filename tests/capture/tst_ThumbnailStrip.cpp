/*
 * Tests the thumbnail strip, which lays out one label per capture held in a CaptureBuffer, and the
 * video preview widget. After each buffer reload the strip places fixed-size thumbnails in as many
 * whole columns as the viewport holds. Its popup menu acts on the thumbnail the mouse last
 * entered: choosing a print slot, marking for deletion or restoring. The magnifier and editor
 * actions stay disabled until the strip is told those features exist. The preview tests feed it
 * frames from a synthetic source and check its test-signal and status labels.
 */
#include "capture/CaptureBuffer.h"
#include "capture/JpegCodec.h"
#include "capture/ThumbnailStrip.h"
#include "capture/VideoPreviewWidget.h"
#include "capture/SyntheticCaptureSource.h"

#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class tst_ThumbnailStrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutAndMenu();
    void previewPaintsFrames();
    void columnsFitTheStrip_data();
    void columnsFitTheStrip();
    void deletionIsShownAndTakenBack();
    void magnifierAndEditorWaitForTheirFeatures();
    void previewMarksTestSignalAndStatus();
};

void tst_ThumbnailStrip::layoutAndMenu()
{
    QTemporaryDir dir;
    QImage picture(160, 120, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    for (int i = 0; i < 9; ++i) {
        // Names c100000 to c100008 sort in capture order; each file holds the same blue JPEG.
        QFile file(dir.filePath(QStringLiteral("c10000%1.jpg").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(JpegCodec::encode(picture).value());
    }
    CaptureBuffer buffer(40);
    ThumbnailStrip strip(&buffer);
    // Frame and scroll bar widths are added so that the viewport itself is exactly 600 wide; the
    // bar is forced on so its width is always taken.
    strip.resize(600 + strip.frameWidth() * 2 + strip.verticalScrollBar()->sizeHint().width(), 300);
    strip.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    strip.show();
    // The strip builds its labels when the buffer reloads, so the strip must exist before this
    // call.
    buffer.reload(dir.path());
    QCOMPARE(strip.viewport()->width(), 600);

    QLabel *eighth = strip.findChild<QLabel *>(QStringLiteral("Tmyimage8"));
    QVERIFY(eighth);
    // 600 pixels hold 4 whole thumbnails (a fifth column would be cut by 8 pixels).
    QCOMPARE(eighth->geometry(), QRect(366, 92, 120, 90));
    QCOMPARE(eighth->toolTip(), QStringLiteral("第 8 幅,未打印"));

    // The thumbnail under the mouse is the one the menu acts on.
    QEvent enter(QEvent::Enter);
    // Entering a label selects it; labels are named from 1, while selectedIndex counts from 0.
    QApplication::sendEvent(eighth, &enter);
    QCOMPARE(strip.selectedIndex(), 7);
    QSignalSpy slotChosen(&strip, &ThumbnailStrip::printSlotChosen);
    strip.menu()->findChild<QAction *>(QStringLiteral("N31"))->trigger();
    QCOMPARE(slotChosen.count(), 1);
    // Choosing N31 reports print slot 3, and the thumbnail's tooltip then names that slot.
    QCOMPARE(slotChosen.at(0).at(0).toInt(), 3);
    QCOMPARE(strip.findChild<QLabel *>(QStringLiteral("Tmyimage8"))->toolTip(), QStringLiteral("第 8 幅,打印[3]"));

    // N8 marks the selected capture for deletion and N13 undoes the mark; the buffer keeps the
    // marks.
    strip.menu()->findChild<QAction *>(QStringLiteral("N8"))->trigger();
    QCOMPARE(buffer.markedForDeletion().size(), 1);
    strip.menu()->findChild<QAction *>(QStringLiteral("N13"))->trigger();
    QVERIFY(buffer.markedForDeletion().isEmpty());

    // A strip too narrow for one thumbnail still lays out (one column).
    strip.resize(20, 300);
    // At 20 pixels no whole column fits, yet the second thumbnail still goes below the first, at x
    // 0.
    QCOMPARE(strip.findChild<QLabel *>(QStringLiteral("Tmyimage2"))->geometry().topLeft(), QPoint(0, 92));
}

void tst_ThumbnailStrip::previewPaintsFrames()
{
    SyntheticCaptureSource source(QSize(320, 240), 10);
    VideoPreviewWidget preview;
    QCOMPARE(preview.objectName(), QStringLiteral("VideoGB"));
    preview.setBackend(&source);
    preview.resize(200, 150);
    preview.show();
    QVERIFY(source.initialise().ok());
    // Frames arrive through the event loop, so qWaitFor keeps it running until three have been
    // shown.
    QVERIFY(QTest::qWaitFor([&] { return preview.framesShown() >= 3; }));
    source.stop();
    const quint64 shown = preview.framesShown();
    QTest::qWait(50);
    // No frame is counted once the source is stopped.
    QCOMPARE(preview.framesShown(), shown);
    const QImage grabbed = preview.grab().toImage();
    QVERIFY(!grabbed.isNull());
}

namespace {

// A strip over a buffer of count blue captures in dir.
void writeCaptures(const QTemporaryDir &dir, int count)
{
    QImage picture(160, 120, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    for (int i = 0; i < count; ++i) {
        QFile file(dir.filePath(QStringLiteral("c10000%1.jpg").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(JpegCodec::encode(picture).value());
    }
}

} // namespace

void tst_ThumbnailStrip::columnsFitTheStrip_data()
{
    QTest::addColumn<int>("viewportWidth");
    // Common widths of the right-hand panel; the former rounding cut the last column.
    for (int width : {250, 300, 350, 420, 480, 540, 600, 727})
        QTest::newRow(qPrintable(QStringLiteral("%1 wide").arg(width))) << width;
}

void tst_ThumbnailStrip::columnsFitTheStrip()
{
    QFETCH(int, viewportWidth);
    QTemporaryDir dir;
    // Twelve captures fill more than one row at every width in the table, at most five columns at
    // 727.
    writeCaptures(dir, 12);
    CaptureBuffer buffer(40);
    ThumbnailStrip strip(&buffer);
    strip.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    strip.resize(viewportWidth + strip.frameWidth() * 2 + strip.verticalScrollBar()->sizeHint().width(), 300);
    strip.show();
    buffer.reload(dir.path());
    // Confirms that the resize produced exactly the width under test.
    QCOMPARE(strip.viewport()->width(), viewportWidth);
    int right = 0;
    int perRow = 0;
    for (int i = 1; i <= 12; ++i) {
        QLabel *label = strip.findChild<QLabel *>(QStringLiteral("Tmyimage%1").arg(i));
        QVERIFY(label);
        // right ends as one past the rightmost pixel any thumbnail covers.
        right = qMax(right, label->geometry().right() + 1);
        // Labels on the top row give the column count.
        perRow += label->geometry().top() == 0 ? 1 : 0;
    }
    QVERIFY2(right <= viewportWidth, qPrintable(QStringLiteral("thumbnails reach %1").arg(right)));
    // And no room for one more is left unused.
    QVERIFY(right + 122 > viewportWidth);
    // Even the narrowest width must keep at least one column.
    QVERIFY(perRow >= 1);
}

void tst_ThumbnailStrip::deletionIsShownAndTakenBack()
{
    QTemporaryDir dir;
    writeCaptures(dir, 2);
    CaptureBuffer buffer(40);
    ThumbnailStrip strip(&buffer);
    strip.resize(400, 300);
    strip.show();
    buffer.reload(dir.path());
    QLabel *second = strip.findChild<QLabel *>(QStringLiteral("Tmyimage2"));
    QVERIFY(second);
    QEvent enter(QEvent::Enter);
    // Selects the second thumbnail for the menu actions below.
    QApplication::sendEvent(second, &enter);
    // No picture of the station's for deleted images: the strip's own marker shows.
    strip.menu()->findChild<QAction *>(QStringLiteral("N8"))->trigger();
    // Looked up again after the action rather than reusing the earlier pointer.
    second = strip.findChild<QLabel *>(QStringLiteral("Tmyimage2"));
    QVERIFY(second->toolTip().contains(QStringLiteral("已删除")));
    QVERIFY(second->accessibleName().contains(QStringLiteral("已删除")));
    const QImage marked = second->pixmap().toImage();
    // On the red cross, where the thumbnail was blue.
    const QColor onCross = marked.pixelColor(20, 15);
    // The colour name is printed on failure to show what was drawn.
    QVERIFY2(onCross.red() > 180 && onCross.blue() < 100, qPrintable(onCross.name()));
    QCOMPARE(buffer.markedForDeletion().size(), 1);
    // The first thumbnail is untouched.
    QVERIFY(!strip.findChild<QLabel *>(QStringLiteral("Tmyimage1"))->toolTip().contains(QStringLiteral("已删除")));

    // "还原图片" takes it back: picture, hint and the file at the next save.
    strip.menu()->findChild<QAction *>(QStringLiteral("N13"))->trigger();
    second = strip.findChild<QLabel *>(QStringLiteral("Tmyimage2"));
    QCOMPARE(second->toolTip(), QStringLiteral("第 2 幅,未打印"));
    const QColor restored = second->pixmap().toImage().pixelColor(20, 15);
    // The same pixel is blue again, so the original thumbnail is back.
    QVERIFY2(restored.blue() > 180 && restored.red() < 100, qPrintable(restored.name()));
    QVERIFY(buffer.markedForDeletion().isEmpty());
}

void tst_ThumbnailStrip::magnifierAndEditorWaitForTheirFeatures()
{
    QTemporaryDir dir;
    writeCaptures(dir, 1);
    CaptureBuffer buffer(40);
    ThumbnailStrip strip(&buffer);
    strip.resize(400, 300);
    strip.show();
    buffer.reload(dir.path());
    QSignalSpy magnify(&strip, &ThumbnailStrip::magnifyRequested);
    QSignalSpy edit(&strip, &ThumbnailStrip::editRequested);
    // They did nothing when chosen: now they say so by being disabled.
    QVERIFY(!strip.menu()->findChild<QAction *>(QStringLiteral("N19"))->isEnabled());
    QVERIFY(!strip.menu()->findChild<QAction *>(QStringLiteral("pop_AfterCapedCutX"))->isEnabled());
    QLabel *first = strip.findChild<QLabel *>(QStringLiteral("Tmyimage1"));
    QTest::mouseDClick(first, Qt::LeftButton);
    QTest::mouseClick(first, Qt::MiddleButton);
    // Neither the double click nor the middle click emits magnifyRequested while the feature is
    // unavailable.
    QCOMPARE(magnify.count(), 0);
    // Once the features are there, the same gestures reach them.
    strip.setMagnifierAvailable(true);
    strip.setEditorAvailable(true);
    QVERIFY(strip.menu()->findChild<QAction *>(QStringLiteral("N19"))->isEnabled());
    QVERIFY(strip.menu()->findChild<QAction *>(QStringLiteral("pop_AfterCapedCutX"))->isEnabled());
    // Looked up again after the feature change rather than reusing the earlier pointer.
    first = strip.findChild<QLabel *>(QStringLiteral("Tmyimage1"));
    QTest::mouseClick(first, Qt::MiddleButton);
    QCOMPARE(magnify.count(), 1);
    // A middle click now magnifies and does not start the editor.
    QCOMPARE(edit.count(), 0);
}

void tst_ThumbnailStrip::previewMarksTestSignalAndStatus()
{
    VideoPreviewWidget preview;
    preview.resize(320, 240);
    preview.show();
    QLabel *mark = preview.findChild<QLabel *>(QStringLiteral("LblTestSignal"));
    QVERIFY(mark);
    QCOMPARE(mark->text(), QStringLiteral("测试信号"));
    // The mark stays hidden until setTestSignal(true).
    QVERIFY(!mark->isVisible());
    preview.setTestSignal(true);
    QVERIFY(mark->isVisible());
    QVERIFY(preview.showsTestSignal());
    preview.setStatusText(QStringLiteral("视频信号中断，正在重新连接…"));
    QCOMPARE(preview.statusText(), QStringLiteral("视频信号中断，正在重新连接…"));
    // A non-empty status shows the status label; an empty one clears the text.
    QVERIFY(preview.findChild<QLabel *>(QStringLiteral("LblVideoStatus"))->isVisible());
    preview.setStatusText(QString());
    QVERIFY(preview.statusText().isEmpty());
    preview.setTestSignal(false);
    QVERIFY(!mark->isVisible());
}

QTEST_MAIN(tst_ThumbnailStrip)
#include "tst_ThumbnailStrip.moc"
