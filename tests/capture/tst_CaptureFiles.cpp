/*
 * Exercises the still-capture pipeline through plain functions and objects. It covers image names
 * built from a time and a random draw, the crop rectangle read from settings, and the padded copy
 * taken from a frame. It also covers JPEG encoding with scaled decoding, filing a still without
 * overwriting an earlier one, the thumbnail grid, and the capture buffer that lists images, marks
 * them and links them to print boxes. Several tests write real files into a QTemporaryDir and
 * reload them through CaptureBuffer, so encoding, filing and listing are checked together. Two
 * tests read the shipped station configuration from the directory named by SONODESK_SOURCE_DIR.
 */
#include "app/TSystemParams.h"
#include "capture/CaptureBuffer.h"
#include "capture/CaptureSettings.h"
#include "capture/ImageCut.h"
#include "capture/JpegCodec.h"
#include "capture/MakeImageName.h"
#include "capture/StillImageWriter.h"
#include "capture/SyntheticCaptureSource.h"
#include "capture/ThumbnailLayout.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

class tst_CaptureFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void imageName_data();
    void imageName();
    void cropTable_data();
    void cropTable();
    void shippedSettingsFileWholeFrames_data();
    void shippedSettingsFileWholeFrames();
    void jpegRoundTrip_data();
    void jpegRoundTrip();
    void jpegRejectsDamagedData();
    void nameClashDrawsAgain();
    void layout_data();
    void layout();
    void reloadListsOnlyCaptures();
    void bufferMarksAndPrintSlots();
    void deletionMarkShowsAndCounts_data();
    void deletionMarkShowsAndCounts();
    void imageInTwoBoxesShowsTheLastSent();
    void shippedSettingsHaveNoTestSource();
};

void tst_CaptureFiles::imageName_data()
{
    QTest::addColumn<QTime>("time");
    QTest::addColumn<int>("random");
    QTest::addColumn<QString>("expected");
    // The name is the time as HHMMSS followed by the random number in decimal, so 15:30:12 and
    // 4711 give 153012 then 4711.
    QTest::newRow("afternoon") << QTime(15, 30, 12) << 4711 << QStringLiteral("1530124711");
    QTest::newRow("morning keeps leading zero of hour") << QTime(9, 5, 7) << 12 << QStringLiteral("09050712");
    // A zero draw adds a single digit, so this name has seven characters rather than ten.
    QTest::newRow("random without leading zeros") << QTime(0, 0, 0) << 0 << QStringLiteral("0000000");
    QTest::newRow("largest random") << QTime(23, 59, 59) << 9998 << QStringLiteral("2359599998");
}

void tst_CaptureFiles::imageName()
{
    QFETCH(QTime, time);
    QFETCH(int, random);
    QFETCH(QString, expected);
    QCOMPARE(MakeImageName(time, random), expected);
}

void tst_CaptureFiles::cropTable_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QSize>("frame");
    QTest::addColumn<QRect>("expectedRect");

    const QString head = QStringLiteral("<config>");
    const QString tail = QStringLiteral("</config>");
    // A stored rectangle is kept as stored even when it reaches past the frame; the copy below
    // pads the part outside the frame with black.
    QTest::newRow("stored rectangle larger than the frame")
        << head + QStringLiteral("<ImageCut top=\"10\" left=\"20\" width=\"700\" height=\"500\"/>") + tail
        << QSize(640, 480) << QRect(20, 10, 700, 500);
    // With no ImageCut element at all the whole frame is used, unlike the later rows where an
    // element without a width takes 768.
    QTest::newRow("no keys keep the whole frame") << head + tail << QSize(1920, 1080) << QRect(0, 0, 1920, 1080);
    QTest::newRow("stored default height 0 runs to the bottom")
        << head + QStringLiteral("<ImageCut top=\"0\" left=\"0\" width=\"768\" height=\"0\"/>") + tail
        << QSize(1920, 1080) << QRect(0, 0, 768, 1080);
    // A zero width means the frame width less the left offset: 640 - 40 = 600.
    QTest::newRow("zero width runs to the right edge")
        << head + QStringLiteral("<ImageCut top=\"5\" left=\"40\" width=\"0\" height=\"100\"/>") + tail
        << QSize(640, 480) << QRect(40, 5, 600, 100);
    // Here 640 - 700 and 480 - 500 would be negative, so the frame's own size is used instead.
    QTest::newRow("zero size with the offset past the frame keeps frame size")
        << head + QStringLiteral("<ImageCut top=\"500\" left=\"700\" width=\"0\" height=\"0\"/>") + tail
        << QSize(640, 480) << QRect(700, 500, 640, 480);
    QTest::newRow("negative offsets")
        << head + QStringLiteral("<ImageCut top=\"-10\" left=\"-20\" width=\"100\" height=\"50\"/>") + tail
        << QSize(640, 480) << QRect(-20, -10, 100, 50);
    // Missing attributes take their defaults: left 0, width 768, and height 0, which runs to the
    // bottom, giving 768 - 8 = 760.
    QTest::newRow("only top stored takes the other defaults")
        << head + QStringLiteral("<ImageCut top=\"8\"/>") + tail << QSize(1024, 768) << QRect(0, 8, 768, 760);
    QTest::newRow("non-numeric width falls back to its default")
        << head + QStringLiteral("<ImageCut top=\"0\" left=\"0\" width=\"abc\" height=\"100\"/>") + tail
        << QSize(1024, 768) << QRect(0, 0, 768, 100);
}

void tst_CaptureFiles::cropTable()
{
    QFETCH(QString, xml);
    QFETCH(QSize, frame);
    QFETCH(QRect, expectedRect);

    TSystemParams settings;
    QVERIFY(settings.LoadFromText(xml).ok());
    const QRect rect = ImageCut::read(settings).rectFor(frame);
    QCOMPARE(rect, expectedRect);

    // The copy is exactly the rectangle: frame pixels where it covers the frame, black
    // elsewhere. The frame is white so both show.
    QImage source(frame, QImage::Format_RGB888);
    source.fill(Qt::white);
    const QImage copy = copyRectPadded(source, rect);
    QCOMPARE(copy.size(), rect.size());
    // Probes the top-left, bottom-right and centre of the copy, shifted by the rectangle's origin
    // into frame coordinates. In the first row the bottom-right probe lands at 719,509, outside
    // the 640x480 frame, so it must be black, while the other two are white.
    for (QPoint probe : {QPoint(0, 0), QPoint(copy.width() - 1, copy.height() - 1),
                         QPoint(copy.width() / 2, copy.height() / 2)}) {
        const bool inside = source.rect().contains(probe + rect.topLeft());
        QCOMPARE(copy.pixelColor(probe), inside ? QColor(Qt::white) : QColor(Qt::black));
    }
}

void tst_CaptureFiles::shippedSettingsFileWholeFrames_data()
{
    QTest::addColumn<QSize>("frame");
    // The shipped capture area (768 wide, height 0) cut HD sources on the right and
    // padded small ones with black.
    QTest::newRow("HD 1280x720 was cut to 768 wide") << QSize(1280, 720);
    QTest::newRow("full HD 1920x1080") << QSize(1920, 1080);
    QTest::newRow("PAL 768x576") << QSize(768, 576);
    QTest::newRow("VGA 640x480 was padded with black") << QSize(640, 480);
    QTest::newRow("small 320x240 was padded with black") << QSize(320, 240);
}

// Whatever the source size, the shipped settings must yield the whole frame as the crop, and the
// filed JPEG must keep that size.
void tst_CaptureFiles::shippedSettingsFileWholeFrames()
{
    QFETCH(QSize, frame);
    const QString sourceDir = qEnvironmentVariable("SONODESK_SOURCE_DIR");
    QVERIFY2(!sourceDir.isEmpty(), "SONODESK_SOURCE_DIR not set");
    TSystemParams settings;
    QVERIFY(settings.LoadFromFile(sourceDir + QStringLiteral("/station/config.xml")).ok());
    const ImageCut cut = ImageCut::read(settings);
    QCOMPARE(cut.rectFor(frame), QRect(QPoint(0, 0), frame));

    // Filed as a whole frame, with no black border.
    QTemporaryDir dir;
    QImage source(frame, QImage::Format_RGB888);
    source.fill(Qt::white);
    // The random draw always returns 1, which is enough because the temporary directory starts
    // empty.
    const Result<FiledImage> filed = writeStillImage(source, cut.rectFor(frame), dir.path(), QTime(10, 0, 0), [] { return 1; });
    QVERIFY(filed.ok());
    const Result<QImage> written = JpegCodec::decodeFile(filed.value().fileName);
    QVERIFY(written.ok());
    QCOMPARE(written.value().size(), frame);
    // A pixel near the bottom-right corner must still be bright; a black padding border there
    // would fail this check.
    QVERIFY(written.value().pixelColor(frame.width() - 2, frame.height() - 2).value() > 200);
}

void tst_CaptureFiles::jpegRoundTrip_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("scale");
    QTest::addColumn<QSize>("decoded");
    QTest::newRow("full") << QSize(768, 576) << 1 << QSize(768, 576);
    QTest::newRow("half") << QSize(768, 576) << 2 << QSize(384, 288);
    QTest::newRow("quarter") << QSize(1920, 1080) << 4 << QSize(480, 270);
    // Decoded sizes round up: 1921 / 8 = 240.125 gives 241, and 1081 / 8 = 135.125 gives 136.
    QTest::newRow("eighth rounds up") << QSize(1921, 1081) << 8 << QSize(241, 136);
    // A scale of 3 decodes as a quarter: 800 / 4 = 200 and 600 / 4 = 150.
    QTest::newRow("odd scale taken as next") << QSize(800, 600) << 3 << QSize(200, 150);
}

void tst_CaptureFiles::jpegRoundTrip()
{
    QFETCH(QSize, size);
    QFETCH(int, scale);
    QFETCH(QSize, decoded);

    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor(200, 40, 40));
    // Left half blue, to check the picture is not mirrored or shifted.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width() / 2; ++x)
            image.setPixelColor(x, y, QColor(30, 60, 220));
    const Result<QByteArray> encoded = JpegCodec::encode(image);
    QVERIFY2(encoded.ok(), qPrintable(encoded.ok() ? QString() : encoded.error().logText()));
    // FF D8 is the JPEG start-of-image marker.
    QVERIFY(encoded.value().startsWith("\xFF\xD8"));
    const Result<QImage> back = JpegCodec::decode(encoded.value(), scale);
    QVERIFY(back.ok());
    QCOMPARE(back.value().size(), decoded);
    // Sampling at a quarter and at three quarters of the width tells the blue half from the red
    // one after scaling; the tolerance of 12 allows for JPEG loss.
    const QColor left = back.value().pixelColor(back.value().width() / 4, back.value().height() / 2);
    const QColor right = back.value().pixelColor(back.value().width() * 3 / 4, back.value().height() / 2);
    QVERIFY2(qAbs(left.blue() - 220) < 12 && qAbs(left.red() - 30) < 12, qPrintable(left.name()));
    QVERIFY2(qAbs(right.red() - 200) < 12 && qAbs(right.blue() - 40) < 12, qPrintable(right.name()));
}

void tst_CaptureFiles::jpegRejectsDamagedData()
{
    // Garbage and empty input must come back as errors, as must encoding a null image.
    QVERIFY(!JpegCodec::decode(QByteArray("not a jpeg at all")).ok());
    QVERIFY(!JpegCodec::decode(QByteArray()).ok());
    QVERIFY(!JpegCodec::encode(QImage()).ok());
    QImage image(64, 64, QImage::Format_RGB888);
    image.fill(Qt::gray);
    const QByteArray whole = JpegCodec::encode(image).value();
    // A truncated file is either rejected or decoded with the missing part filled in;
    // it must never crash or hang.
    const Result<QImage> truncated = JpegCodec::decode(whole.left(whole.size() / 2));
    if (truncated.ok())
        QCOMPARE(truncated.value().size(), QSize(64, 64));
    // The first twenty bytes alone must be rejected, whatever the half-file above did.
    QCOMPARE(JpegCodec::decode(whole.left(20)).ok(), false);
}

void tst_CaptureFiles::nameClashDrawsAgain()
{
    QTemporaryDir dir;
    // An earlier still already holds the name the first draw will produce: c, then 153012, then
    // 4711.
    QFile existing(dir.filePath(QStringLiteral("c1530124711.jpg")));
    QVERIFY(existing.open(QIODevice::WriteOnly));
    existing.write("earlier image");
    existing.close();

    int draws = 0;
    // The first draw returns 4711 and clashes; every later draw returns 4712, so the writer must
    // draw again rather than overwrite.
    const auto random = [&draws] { return draws++ == 0 ? 4711 : 4712; };
    const QImage frame = SyntheticCaptureSource::makeFrame(QSize(320, 240), 7);
    const Result<FiledImage> filed = writeStillImage(frame, frame.rect(), dir.path(), QTime(15, 30, 12), random);
    QVERIFY(filed.ok());
    QCOMPARE(QFileInfo(filed.value().fileName).fileName(), QStringLiteral("c1530124712.jpg"));
    QVERIFY(existing.open(QIODevice::ReadOnly));
    QCOMPARE(existing.readAll(), QByteArray("earlier image"));
    // The 320x240 frame gives a 120x90 thumbnail.
    QCOMPARE(filed.value().thumbnail.size(), QSize(120, 90));
}

void tst_CaptureFiles::layout_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QPoint>("position");
    // Every column fits: the last thumbnail of a row ends inside the strip.
    QTest::newRow("600 wide: 4 whole columns (5 cut the last by 8)") << 600 << 7 << 4 << QPoint(366, 92);
    // Five columns end at 4 x 122 + 120 = 608, exactly the width.
    QTest::newRow("608 wide: 5 columns end exactly at the edge") << 608 << 4 << 5 << QPoint(488, 0);
    QTest::newRow("300 wide: 2 columns") << 300 << 2 << 2 << QPoint(0, 92);
    QTest::newRow("350 wide: 2 (3 were rounded up and cut in half)") << 350 << 2 << 2 << QPoint(0, 92);
    QTest::newRow("420 wide: 3 (4 were rounded up and cut)") << 420 << 3 << 3 << QPoint(0, 92);
    // A zero width still gives one column, so index 3 is row 3 at 3 x 92 = 276.
    QTest::newRow("zero width: one column, no division by zero") << 0 << 3 << 1 << QPoint(0, 276);
    QTest::newRow("59 wide: one column") << 59 << 1 << 1 << QPoint(0, 92);
}

void tst_CaptureFiles::layout()
{
    QFETCH(int, width);
    QFETCH(int, index);
    QFETCH(int, columns);
    QFETCH(QPoint, position);
    QCOMPARE(ThumbnailLayout::columns(width), columns);
    QCOMPARE(ThumbnailLayout::position(index, width), position);
    // Only strips at least one thumbnail wide can hold a whole column, so narrower ones skip the
    // fit check.
    if (width >= 120) {
        const int lastLeft = (ThumbnailLayout::columns(width) - 1) * 122;
        QVERIFY2(lastLeft + 120 <= width, qPrintable(QString::number(lastLeft)));
    }
}

void tst_CaptureFiles::reloadListsOnlyCaptures()
{
    QTemporaryDir dir;
    QImage image(640, 480, QImage::Format_RGB888);
    image.fill(Qt::darkGreen);
    const QByteArray jpeg = JpegCodec::encode(image).value();
    auto write = [&](const QString &name, const QByteArray &data) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(data);
    };
    // Forty-five capture names: c10, then the index in four digits, then the index again, so each
    // name is distinct.
    for (int i = 0; i < 45; ++i)
        write(QStringLiteral("c10%1%2.jpg").arg(i, 4, 10, QLatin1Char('0')).arg(i), jpeg);
    // These four entries must all be left out of the listing: a file not starting with c, a
    // mixed-case name, a non-JPEG starting with c, and a directory named like a capture.
    write(QStringLiteral("rpt1.jpg"), jpeg);
    write(QStringLiteral("CeLiang.jpg"), jpeg);
    write(QStringLiteral("c_notes.txt"), "x");
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("c0folder.jpg")));

    // Built for 40 images; the reload below finds 45, and the capacity grows to match.
    CaptureBuffer buffer(40);
    QSignalSpy resets(&buffer, &CaptureBuffer::reset);
    buffer.reload(dir.path());
    QCOMPARE(buffer.count(), 45);
    QCOMPARE(buffer.capacity(), 45);
    // One reload emits reset exactly once, not once per file.
    QCOMPARE(resets.count(), 1);
    QCOMPARE(buffer.countText(), QStringLiteral("共 45 幅"));
    for (int i = 0; i < buffer.count(); ++i) {
        QVERIFY(QFileInfo(buffer.at(i).fileName).fileName().startsWith(QLatin1Char('c')));
        QCOMPARE(buffer.at(i).thumbnail.size(), QSize(120, 90));
    }
    QVERIFY(buffer.isFull());
    // A full buffer refuses a further image with -1.
    QCOMPARE(buffer.append(dir.filePath(QStringLiteral("c999.jpg")), QImage()), -1);

    // Reloading from a directory that does not exist leaves the buffer empty.
    buffer.reload(dir.filePath(QStringLiteral("missing")));
    QCOMPARE(buffer.count(), 0);
}

void tst_CaptureFiles::bufferMarksAndPrintSlots()
{
    QTemporaryDir dir;
    QImage image(160, 120, QImage::Format_RGB888);
    image.fill(Qt::red);
    for (int i = 0; i < 3; ++i) {
        QFile file(dir.filePath(QStringLiteral("c%1.jpg").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(JpegCodec::encode(image).value());
    }
    CaptureBuffer buffer(40);
    buffer.reload(dir.path());
    // Hints number images from 1, so index 1 is image 2, and it starts unprinted.
    QCOMPARE(buffer.hint(1), QStringLiteral("第 2 幅,未打印"));

    QVERIFY(buffer.sendToPrintSlot(0, 3));
    QCOMPARE(buffer.printCaption(0), QStringLiteral("打印[3]"));
    // Sending image 2 to the same box 3 takes the box away from image 0.
    QVERIFY(buffer.sendToPrintSlot(2, 3));
    QCOMPARE(buffer.printCaption(0), QStringLiteral("未打印"));
    QCOMPARE(buffer.hint(2), QStringLiteral("第 3 幅,打印[3]"));
    // Box 7 and image 5 are out of range, with six boxes and three images, so both are refused.
    QVERIFY(!buffer.sendToPrintSlot(1, 7));
    QVERIFY(!buffer.sendToPrintSlot(5, 1));
    // The boxes changed elsewhere (moved, cleared, dropped): the captions follow them.
    std::array<QString, 6> sources;
    // Entry i of sources is the file shown in box i + 1. Image 1 goes to box 1, and box 3 is now
    // empty, so image 2 loses its caption. The path in box 5 matches no buffered image and is
    // ignored.
    sources[0] = buffer.at(1).fileName;
    sources[4] = dir.filePath(QStringLiteral("elsewhere/c0.jpg"));
    buffer.matchPrintSlots(sources);
    QCOMPARE(buffer.printCaption(1), QStringLiteral("打印[1]"));
    QCOMPARE(buffer.printCaption(2), QStringLiteral("未打印"));
    QCOMPARE(buffer.printCaption(0), QStringLiteral("未打印"));

    // Marking keeps the image in the buffer and lists its file for removal.
    buffer.markDeleted(1);
    QCOMPARE(buffer.markedForDeletion(), QStringList{buffer.at(1).fileName});
    // Restoring keeps the file at the next save.
    buffer.restore(1);
    QVERIFY(buffer.markedForDeletion().isEmpty());
    // The restored image still has its thumbnail.
    QCOMPARE(buffer.at(1).thumbnail.size(), QSize(120, 90));
}

void tst_CaptureFiles::deletionMarkShowsAndCounts_data()
{
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<int>("kept");
    QTest::newRow("none marked") << QList<int>{} << 4;
    // The saved count included the pictures the same save removes.
    QTest::newRow("one marked") << QList<int>{2} << 3;
    QTest::newRow("all marked") << QList<int>{0, 1, 2, 3} << 0;
}

// Four images are filed and reloaded, then the row's indexes are marked. keptCount leaves marked
// images out, and each marked image's hint ends with the deletion suffix.
void tst_CaptureFiles::deletionMarkShowsAndCounts()
{
    QFETCH(QList<int>, marked);
    QFETCH(int, kept);
    QTemporaryDir dir;
    QImage image(160, 120, QImage::Format_RGB888);
    image.fill(Qt::red);
    for (int i = 0; i < 4; ++i) {
        QFile file(dir.filePath(QStringLiteral("c%1.jpg").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(JpegCodec::encode(image).value());
    }
    CaptureBuffer buffer(40);
    buffer.reload(dir.path());
    for (int index : marked)
        buffer.markDeleted(index);
    QCOMPARE(buffer.keptCount(), kept);
    QCOMPARE(buffer.markedForDeletion().size(), marked.size());
    for (int index = 0; index < buffer.count(); ++index) {
        QCOMPARE(buffer.isMarkedDeleted(index), marked.contains(index));
        QCOMPARE(buffer.hint(index).endsWith(QStringLiteral(",已删除(保存时删除)")), marked.contains(index));
    }
    // "还原图片" takes the mark back: the image is counted and kept again.
    for (int index : marked)
        buffer.restore(index);
    // Once every mark is restored, all four images count again and image 1's hint is back to the
    // plain unprinted form.
    QCOMPARE(buffer.keptCount(), 4);
    QCOMPARE(buffer.hint(0), QStringLiteral("第 1 幅,未打印"));
}

void tst_CaptureFiles::imageInTwoBoxesShowsTheLastSent()
{
    QTemporaryDir dir;
    QImage image(160, 120, QImage::Format_RGB888);
    image.fill(Qt::red);
    for (int i = 0; i < 2; ++i) {
        QFile file(dir.filePath(QStringLiteral("c%1.jpg").arg(i)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(JpegCodec::encode(image).value());
    }
    CaptureBuffer buffer(40);
    buffer.reload(dir.path());
    // Filled into box 1 automatically, then sent to box 2 by the menu: both boxes show it.
    std::array<QString, 6> sources;
    // Box 1 is filled by matching sources alone, without sendToPrintSlot.
    sources[0] = buffer.at(0).fileName;
    buffer.matchPrintSlots(sources);
    QCOMPARE(buffer.printCaption(0), QStringLiteral("打印[1]"));
    QVERIFY(buffer.sendToPrintSlot(0, 2));
    sources[1] = buffer.at(0).fileName;
    buffer.matchPrintSlots(sources);
    // With the image in boxes 1 and 2, the caption names box 2, the one it was last sent to.
    QCOMPARE(buffer.printCaption(0), QStringLiteral("打印[2]"));
    // Box 2 cleared: box 1 still shows it.
    sources[1].clear();
    buffer.matchPrintSlots(sources);
    QCOMPARE(buffer.printCaption(0), QStringLiteral("打印[1]"));
}

void tst_CaptureFiles::shippedSettingsHaveNoTestSource()
{
    // A new station uses the chosen device; only the demonstration station is given the
    // test pattern.
    const QString sourceDir = qEnvironmentVariable("SONODESK_SOURCE_DIR");
    QVERIFY(!sourceDir.isEmpty());
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("config.xml"));
    // Works on a copy so the shipped file is never rewritten; the permission change lets
    // useDemoTestSource write the copy back.
    QVERIFY(QFile::copy(sourceDir + QStringLiteral("/station/config.xml"), config));
    QFile::setPermissions(config, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    TSystemParams settings;
    QVERIFY(settings.LoadFromFile(config).ok());
    const QString grabber = QStringLiteral("/config/VideoGrabber");
    // The shipped file must hold no S_GstSource value under VideoGrabber.
    QCOMPARE(settings.ReadString(grabber, QStringLiteral("S_GstSource"), QString()), QString());

    QVERIFY(useDemoTestSource(settings).ok());
    TSystemParams reread;
    // Reading the file again shows the test source was saved to disk, not only set in memory.
    QVERIFY(reread.LoadFromFile(config).ok());
    QCOMPARE(reread.ReadString(grabber, QStringLiteral("S_GstSource"), QString()), demoTestSource());
    // A source the site set is kept.
    reread.WriteString(grabber, QStringLiteral("S_GstSource"), QStringLiteral("filesrc location=x.mp4 ! decodebin"));
    // Here the value is set in memory only, and useDemoTestSource must leave it unchanged.
    QVERIFY(useDemoTestSource(reread).ok());
    QCOMPARE(reread.ReadString(grabber, QStringLiteral("S_GstSource"), QString()), QStringLiteral("filesrc location=x.mp4 ! decodebin"));
}

QTEST_GUILESS_MAIN(tst_CaptureFiles)
#include "tst_CaptureFiles.moc"
