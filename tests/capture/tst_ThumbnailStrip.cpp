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
};

void tst_ThumbnailStrip::layoutAndMenu()
{
    QTemporaryDir dir;
    QImage picture(160, 120, QImage::Format_RGB888);
    picture.fill(Qt::blue);
    for (int i = 0; i < 9; ++i) {
        QFile file(dir.filePath(QStringLiteral("c10000%1.jpg").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(JpegCodec::encode(picture).value());
    }
    CaptureBuffer buffer(40);
    ThumbnailStrip strip(&buffer);
    strip.resize(600 + strip.frameWidth() * 2 + strip.verticalScrollBar()->sizeHint().width(), 300);
    strip.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    strip.show();
    buffer.reload(dir.path());
    QCOMPARE(strip.viewport()->width(), 600);

    QLabel *eighth = strip.findChild<QLabel *>(QStringLiteral("Tmyimage8"));
    QVERIFY(eighth);
    QCOMPARE(eighth->geometry(), QRect(244, 92, 120, 90));
    QCOMPARE(eighth->toolTip(), QStringLiteral("第 8 幅,未打印"));

    // The thumbnail under the mouse is the one the menu acts on.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(eighth, &enter);
    QCOMPARE(strip.selectedIndex(), 7);
    QSignalSpy slotChosen(&strip, &ThumbnailStrip::printSlotChosen);
    strip.menu()->findChild<QAction *>(QStringLiteral("N31"))->trigger();
    QCOMPARE(slotChosen.count(), 1);
    QCOMPARE(slotChosen.at(0).at(0).toInt(), 3);
    QCOMPARE(strip.findChild<QLabel *>(QStringLiteral("Tmyimage8"))->toolTip(), QStringLiteral("第 8 幅,打印[3]"));

    strip.menu()->findChild<QAction *>(QStringLiteral("N8"))->trigger();
    QCOMPARE(buffer.markedForDeletion().size(), 1);
    strip.menu()->findChild<QAction *>(QStringLiteral("N13"))->trigger();
    QVERIFY(buffer.markedForDeletion().isEmpty());

    // A strip too narrow for one thumbnail still lays out (one column).
    strip.resize(20, 300);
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
    QVERIFY(QTest::qWaitFor([&] { return preview.framesShown() >= 3; }));
    source.stop();
    const quint64 shown = preview.framesShown();
    QTest::qWait(50);
    QCOMPARE(preview.framesShown(), shown);
    const QImage grabbed = preview.grab().toImage();
    QVERIFY(!grabbed.isNull());
}

QTEST_MAIN(tst_ThumbnailStrip)
#include "tst_ThumbnailStrip.moc"
