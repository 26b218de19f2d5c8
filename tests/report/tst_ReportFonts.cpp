#include "report/ReportFonts.h"
#include "report/RtfFormat.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace sd;

namespace {

// Rows and columns of the image that hold ink (non-white pixels).
QRect inkBounds(const QImage &image, int fromX, int toX)
{
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = fromX; x < toX; ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

QImage render(QTextDocument &document)
{
    QImage image(200, 80, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document.drawContents(&painter);
    return image;
}

} // namespace

class tst_ReportFonts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ReportFonts::installSubstitutions(); }
    void songTiMapsToAnInstalledCjkFont();
    void raisedTextKeepsItsSize();
};

void tst_ReportFonts::songTiMapsToAnInstalledCjkFont()
{
    ReportFonts::installSubstitutions(); // a second call changes nothing
    QCOMPARE(QFont::substitutes(QStringLiteral("宋体")).size(), 2);
    const QFontInfo info(QFont(QStringLiteral("宋体"), 14));
    QVERIFY2(info.family().contains(QLatin1String("CJK")), qPrintable(info.family()));
}

void tst_ReportFonts::raisedTextKeepsItsSize()
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QStringLiteral("宋体")});
    format.setFontPointSize(20);
    QTextDocument plain;
    QTextCursor(&plain).insertText("2", format);
    QTextDocument raised;
    QTextCharFormat up = format;
    RtfFormat::setVerticalOffset(up, 6); // 3 points
    QTextCursor(&raised).insertText("2", up);
    const QRect normal = inkBounds(render(plain), 0, 200);
    const QRect shifted = inkBounds(render(raised), 0, 200);
    QVERIFY(!normal.isEmpty());
    QCOMPARE(shifted.height(), normal.height());
    QCOMPARE(shifted.width(), normal.width());
    QVERIFY2(shifted.bottom() < normal.bottom(), qPrintable(QStringLiteral("%1 vs %2").arg(shifted.bottom()).arg(normal.bottom())));
}

QTEST_MAIN(tst_ReportFonts)
#include "tst_ReportFonts.moc"
