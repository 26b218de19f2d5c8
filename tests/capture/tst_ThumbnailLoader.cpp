/*
 * Tests ThumbnailLoader, which turns a list of picture files into thumbnails asynchronously,
 * reports each one with its index in the list, then signals finished once. One test checks that
 * every file, readable or not, gets exactly one report. The other starts a second load before the
 * first ends and checks that only the second list is reported.
 */
#include "capture/JpegCodec.h"
#include "capture/SyntheticCaptureSource.h"
#include "capture/ThumbnailLoader.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace sd;

namespace {

// Encodes one synthetic frame once and writes the same JPEG bytes to count files named stem plus
// index. A path is listed even if its file could not be opened, so the list always has count
// entries.
QStringList writePictures(const QString &folder, const QString &stem, int count)
{
    const QByteArray jpeg = JpegCodec::encode(SyntheticCaptureSource::makeFrame(QSize(640, 480), 1)).value();
    QStringList files;
    for (int i = 0; i < count; ++i) {
        const QString path = QDir(folder).filePath(QStringLiteral("%1%2.jpg").arg(stem).arg(i));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(jpeg);
        files.append(path);
    }
    return files;
}

} // namespace

class tst_ThumbnailLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void deliversEveryThumbnailByIndex()
    {
        QTemporaryDir dir;
        QStringList files = writePictures(dir.path(), QStringLiteral("c"), 20);
        QFile broken(dir.filePath(QStringLiteral("broken.jpg")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        // Inserted at index 5, so the list has 21 entries and the files after it move up by one.
        files.insert(5, broken.fileName());

        ThumbnailLoader loader;
        QSignalSpy ready(&loader, &ThumbnailLoader::thumbnailReady);
        QSignalSpy finished(&loader, &ThumbnailLoader::finished);
        loader.load(files);
        // Loading runs asynchronously; QTRY_COMPARE keeps the event loop turning until finished
        // arrives.
        QTRY_COMPARE(finished.count(), 1);
        QCOMPARE(ready.count(), files.size());
        QSet<int> indexes;
        for (const QList<QVariant> &signal : ready) {
            const int index = signal.at(0).toInt();
            const QImage thumbnail = signal.at(1).value<QImage>();
            indexes.insert(index);
            // The broken file keeps its place with an empty thumbnail.
            QCOMPARE(thumbnail.isNull(), index == 5);
            if (!thumbnail.isNull())
                QVERIFY(thumbnail.width() <= 160 && thumbnail.height() <= 120);
        }
        // As many distinct indexes as files means no index was reported twice or skipped.
        QCOMPARE(indexes.size(), files.size());
        QVERIFY(!loader.isLoading());
    }

    // A folder opened while the previous one still loads: only the new folder's
    // thumbnails arrive, at the new folder's indexes.
    void newLoadDropsThePrevious()
    {
        QTemporaryDir dir;
        // 200 files keep the first load busy when the second starts.
        const QStringList first = writePictures(dir.path(), QStringLiteral("a"), 200);
        const QStringList second = writePictures(dir.path(), QStringLiteral("b"), 3);
        ThumbnailLoader loader;
        QList<int> delivered;
        connect(&loader, &ThumbnailLoader::thumbnailReady, this, [&](int index, const QImage &) {
            // Checked at each delivery: a thumbnail arriving while files() still returned the
            // first list fails here.
            QCOMPARE(loader.files(), second);
            delivered.append(index);
        });
        QSignalSpy finished(&loader, &ThumbnailLoader::finished);
        loader.load(first);
        loader.load(second);
        QTRY_COMPARE(finished.count(), 1);
        std::sort(delivered.begin(), delivered.end());
        QCOMPARE(delivered, (QList<int>{0, 1, 2}));
        // Nothing of the first load comes late.
        QTest::qWait(200);
        QCOMPARE(delivered.size(), 3);
        QCOMPARE(finished.count(), 1);
    }
};

QTEST_MAIN(tst_ThumbnailLoader)
#include "tst_ThumbnailLoader.moc"
