/*
 * Tests three layout rules. The first maps a "width_height" text to one of eight layout tags. The
 * second picks that text either from the measured screen or from a manual setting, and logs the
 * choice into a RunLog. The third places the video window, six print-image boxes and the bottom
 * pages for each tag, and VideoWindowRule sizes the video window from its type and aspect code.
 * lines() turns log entries back into "title>description" for comparison.
 */
#include "app/RunLog.h"
#include "app/ScreenLayout.h"
#include "app/VideoWindowRule.h"

#include <QTest>

using namespace sd;

class tst_ScreenLayout : public QObject
{
    Q_OBJECT

private:
    static QStringList lines(const RunLog &log)
    {
        QStringList result;
        for (const RunLog::Entry &entry : log.entries())
            result.append(entry.title + QLatin1Char('>') + entry.description);
        return result;
    }

private Q_SLOTS:
    void tagForText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("tag");
        // Eight known sizes map to tags 0 to 7.
        QTest::newRow("1024_768") << QStringLiteral("1024_768") << 0;
        QTest::newRow("1280_1024") << QStringLiteral("1280_1024") << 1;
        QTest::newRow("1440_900") << QStringLiteral("1440_900") << 2;
        QTest::newRow("1680_1050") << QStringLiteral("1680_1050") << 3;
        QTest::newRow("1920_1080") << QStringLiteral("1920_1080") << 4;
        QTest::newRow("1280_800") << QStringLiteral("1280_800") << 5;
        QTest::newRow("1366_768") << QStringLiteral("1366_768") << 6;
        QTest::newRow("1600_900") << QStringLiteral("1600_900") << 7;
        // Any text not in the table, including a known size with its sides swapped, falls back to
        // tag 0.
        QTest::newRow("unknown 1000_700") << QStringLiteral("1000_700") << 0;
        QTest::newRow("unknown 2560_1440") << QStringLiteral("2560_1440") << 0;
        QTest::newRow("swapped 900_1440") << QStringLiteral("900_1440") << 0;
    }

    void tagForText()
    {
        QFETCH(QString, text);
        QFETCH(int, tag);
        QCOMPARE(ScreenLayout::tagForText(text), tag);
    }

    void automaticScreenIsMeasuredAndLogged()
    {
        RunLog log;
        // In automatic mode the measured 1366x768 wins over the configured 1440x900, and four log
        // lines record the width, the height, the text and the tag.
        const ScreenLayout::Choice choice = ScreenLayout::choose(true, QSize(1366, 768), 1440, 900, log);
        QCOMPARE(choice.tag, 6);
        QCOMPARE(lines(log), (QStringList{
                                 QStringLiteral("分辨率>取得显示分辨率:宽1366"),
                                 QStringLiteral("分辨率>取得显示分辨率:高768"),
                                 QStringLiteral("分辨率>取得显示分辨率字串:1366_768"),
                                 QStringLiteral("分辨率>自动获取的分辨率:1366_768  ScreenDiaplayTag=6"),
                             }));
    }

    void manualSizeIgnoresTheScreen()
    {
        RunLog log;
        // In manual mode the measured screen is ignored. The unknown 1000_700 keeps its text but
        // gets tag 0, and only one line is logged.
        const ScreenLayout::Choice choice = ScreenLayout::choose(false, QSize(1920, 1080), 1000, 700, log);
        QCOMPARE(choice.tag, 0);
        QCOMPARE(choice.text, QStringLiteral("1000_700"));
        QCOMPARE(lines(log), QStringList{QStringLiteral("分辨率>手工设定的分辨率:1000_700  ScreenDiaplayTag=0")});
    }

    // Every arrangement keeps the video window and the six print-image boxes visible:
    // inside the page, non-empty, apart from each other and from the bottom pages.
    void arrangementsKeepEverythingVisible_data()
    {
        QTest::addColumn<int>("tag");
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("video");
        const QSize pages[] = {{1000, 780}, {1200, 900}, {640, 480}, {320, 240}, {1900, 1000}};
        const QSize videos[] = {{640, 480}, {640, 360}, {1920, 1080}};
        // 8 tags × 5 pages × 3 videos gives 120 rows; the pages range from 320x240 to 1900x1000.
        for (int tag = 0; tag < 8; ++tag) {
            for (const QSize &page : pages) {
                for (const QSize &video : videos)
                    QTest::addRow("tag%d page %dx%d video %dx%d", tag, page.width(), page.height(), video.width(),
                                  video.height())
                        << tag << page << video;
            }
        }
    }

    void arrangementsKeepEverythingVisible()
    {
        QFETCH(int, tag);
        QFETCH(QSize, page);
        QFETCH(QSize, video);
        const ScreenLayout::Arrangement arrangement = ScreenLayout::arrange(tag, page, video);
        const QRect area(QPoint(0, 0), page);
        // Eight parts in all: the video, the bottom pages and the six print-image boxes.
        QList<QRect> parts{arrangement.video, arrangement.bottomPages};
        for (const QRect &box : arrangement.printImages)
            parts.append(box);
        for (int i = 0; i < parts.size(); ++i) {
            QVERIFY2(!parts[i].isEmpty(), qPrintable(QStringLiteral("part %1 empty").arg(i)));
            QVERIFY2(area.contains(parts[i]), qPrintable(QStringLiteral("part %1 outside").arg(i)));
            // Every pair is checked once, since j starts after i.
            for (int j = i + 1; j < parts.size(); ++j)
                QVERIFY2(!parts[i].intersects(parts[j]), qPrintable(QStringLiteral("parts %1 and %2 overlap").arg(i).arg(j)));
        }
        // The video window keeps its shape (within rounding) and is never enlarged.
        QVERIFY(arrangement.video.width() <= video.width());
        const double expected = double(video.width()) / video.height();
        const double actual = double(arrangement.video.width()) / arrangement.video.height();
        // The tolerance is 5% of the original ratio. For 1920x1080 (about 1.778) the allowed error
        // is about 0.089.
        QVERIFY2(qAbs(expected - actual) < 0.05 * expected, qPrintable(QString::number(actual)));
    }

    void tagsDiffer()
    {
        // The tags are eight arrangements, not one.
        QSet<QString> shapes;
        for (int tag = 0; tag < 8; ++tag) {
            // A fixed page and video size, so any difference between tags comes from the tag
            // alone.
            const auto arrangement = ScreenLayout::arrange(tag, QSize(1200, 800), QSize(640, 480));
            shapes.insert(QStringLiteral("%1,%2,%3").arg(arrangement.printImages[1].x()).arg(arrangement.printImages[1].y())
                              .arg(arrangement.bottomPages.height()));
        }
        // The key uses the second print box's position and the bottom pages' height, and at least
        // four distinct keys must appear among the eight tags.
        QVERIFY(shapes.size() >= 4);
    }

    void videoWindowSize_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("aspect");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<QSize>("expected");
        // Type 3 with aspect code 1 takes the height from the width: 640 × 9 / 16 = 360.
        QTest::newRow("DirectShow 16/9") << 3 << 1 << 640 << 480 << QSize(640, 360);
        QTest::newRow("DirectShow 4/3") << 3 << 0 << 640 << 480 << QSize(640, 480);
        // Aspect code 2 gives 640 × 10 / 16 = 400.
        QTest::newRow("DGC133 16/10") << 4 << 2 << 640 << 480 << QSize(640, 400);
        // 700 × 9 / 16 = 393.75, which is truncated, not rounded, to 393.
        QTest::newRow("VT-133 16/9 truncated") << 5 << 1 << 700 << 480 << QSize(700, 393);
        // Aspect code 0 gives 701 × 3 / 4 = 525.75, truncated to 525.
        QTest::newRow("VT-133 4/3 truncated") << 5 << 0 << 701 << 480 << QSize(701, 525);
        // An aspect code outside 0 to 2 is treated like 0 (4/3).
        QTest::newRow("undefined aspect as 4/3") << 3 << 7 << 640 << 480 << QSize(640, 480);
        // Types 0 to 2 ignore the aspect code and keep the configured height.
        QTest::newRow("VT-220 uses configured height") << 0 << 1 << 640 << 500 << QSize(640, 500);
        QTest::newRow("OK card uses configured height") << 1 << 2 << 768 << 576 << QSize(768, 576);
        QTest::newRow("SDK3000 uses configured height") << 2 << 1 << 640 << 480 << QSize(640, 480);
    }

    void videoWindowSize()
    {
        QFETCH(int, type);
        QFETCH(int, aspect);
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(QSize, expected);
        QCOMPARE(VideoWindowRule::size(type, width, height, aspect), expected);
    }
};

QTEST_GUILESS_MAIN(tst_ScreenLayout)
#include "tst_ScreenLayout.moc"
