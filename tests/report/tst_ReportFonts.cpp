/*
 * Qt Test cases check how report fonts resolve and draw, with initTestCase installing the font
 * substitutions once before any test runs. One case checks that the family name 宋体 resolves to an
 * installed family. Another prints a line to a PDF with QPdfWriter and reads its text layer back
 * through test::pdfText, skipping when that returns null. The last draws one character with and
 * without a vertical offset into a 200 by 80 image and compares the dark pixel rectangles of the
 * two.
 */
#include "report/rtf/ReportFonts.h"
#include "report/rtf/RtfFormat.h"
#include "support/PdfText.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

using namespace sd;

namespace {

// Rows and columns of the image that hold ink (non-white pixels).
QRect inkBounds(const QImage &image, int fromX, int toX)
{
    // Starts as a null QRect, and uniting each dark 1x1 pixel grows it, so a column range with no
    // dark pixel returns an empty rectangle.
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = fromX; x < toX; ++x) {
            // A grey level below 128 counts as ink, so light anti-aliased edge pixels are left out
            // of the bounds.
            if (qGray(image.pixel(x, y)) < 128)
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

QImage render(QTextDocument &document)
{
    // Filled white before drawing because a Format_RGB32 image starts with uninitialised pixels,
    // which could otherwise be counted as ink.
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
    void pdfTextLayerIsExact_data();
    void pdfTextLayerIsExact();
    void raisedTextKeepsItsSize();
};

void tst_ReportFonts::songTiMapsToAnInstalledCjkFont()
{
    // Called again after initTestCase, so the count check below also shows that a repeated call
    // adds no duplicate substitutes.
    ReportFonts::installSubstitutions(); // a second call changes nothing
    // Exactly three substitutes are expected, and a duplicate from the second call would raise the
    // count.
    QCOMPARE(QFont::substitutes(QStringLiteral("宋体")).size(), 3);
    const QFontInfo info(QFont(QStringLiteral("宋体"), 14));
    // QFontInfo reports the family actually resolved, which must match, ignoring case, the family
    // drawingFamily picks for the same name.
    QCOMPARE(info.family().toLower(), ReportFonts::drawingFamily(QStringLiteral("宋体")).toLower());
    QVERIFY2(QFontDatabase::hasFamily(info.family()), qPrintable(info.family()));
}

void tst_ReportFonts::pdfTextLayerIsExact_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<bool>("bold");
    // The text layer lost the digits and gave radicals for 示, 女, 大 ...
    QTest::newRow("radicals and no digits: 宋体") << QStringLiteral("宋体") << false;
    QTest::newRow("radicals and no digits: 宋体 bold") << QStringLiteral("宋体") << true;
    QTest::newRow("radicals and no digits: 黑体") << QStringLiteral("黑体") << false;
}

void tst_ReportFonts::pdfTextLayerIsExact()
{
    QFETCH(QString, family);
    QFETCH(bool, bold);
    // Mixes CJK characters, an id with digits and dashes, Latin letters, all ten digits and
    // symbols, so one run checks each kind of glyph in the text layer.
    const QString printed = QStringLiteral("超声号:cs-20240305-0012 示女大小日生用见门页 民马 ABC xyz 0123456789 ±°μ");
    QTemporaryDir folder;
    const QString pdf = folder.filePath(QStringLiteral("text.pdf"));
    {
        // The writer and painter live in their own block so the PDF is finished when they are
        // destroyed, before pdfText reads the file.
        QPdfWriter writer(pdf);
        QPainter painter(&writer);
        QFont font(ReportFonts::drawingFamily(family));
        font.setPointSize(12);
        font.setBold(bold);
        font.setHintingPreference(QFont::PreferNoHinting);
        painter.setFont(font);
        painter.drawText(QPointF(200, 400), printed);
    }
    const QString text = test::pdfText(pdf);
    // A null string means the extraction could not run; an empty but non-null result still fails
    // the comparison below.
    if (text.isNull())
        QSKIP("pdftotext is not installed");
    // Trimmed so the whitespace the extractor adds around the text, such as line and page ends,
    // does not count.
    QCOMPARE(text.trimmed(), printed);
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
    // An offset of 6 half-points raises the text by 3 points without moving it to a smaller
    // superscript size.
    RtfFormat::setVerticalOffset(up, 6); // 3 points
    QTextCursor(&raised).insertText("2", up);
    const QRect normal = inkBounds(render(plain), 0, 200);
    const QRect shifted = inkBounds(render(raised), 0, 200);
    QVERIFY(!normal.isEmpty());
    // Equal height and width show that the raised glyph kept its 20-point size and only its
    // position changed.
    QCOMPARE(shifted.height(), normal.height());
    QCOMPARE(shifted.width(), normal.width());
    // Raised text sits higher in the image, so its lowest ink row has a smaller y than the plain
    // one.
    QVERIFY2(shifted.bottom() < normal.bottom(), qPrintable(QStringLiteral("%1 vs %2").arg(shifted.bottom()).arg(normal.bottom())));
}

QTEST_MAIN(tst_ReportFonts)
#include "tst_ReportFonts.moc"
