/*
 * Qt Test cases check RtfReader against fixture files under tests/report/data and against RTF
 * strings built in the tests. Many cases also check that RtfWriter output reads back and writes
 * again to the same bytes. Helpers read a fixture, list block texts, take the character format at
 * an offset into found text, find the first top-level table and collect image formats. A second
 * group builds little-endian Windows metafile bytes that wrap a DIB, so picture decoding is tested
 * without a fixture file. The cases cover character formats, lists, merged table cells, pictures,
 * code pages and Unicode escapes, refusal of non-RTF or oversized input, and malformed input that
 * must still read, write and read again.
 */
#include "report/rtf/RtfFormat.h"
#include "report/rtf/RtfReader.h"
#include "report/rtf/RtfWriter.h"
#include "support/TestData.h"

#include <QFile>
#include <QImage>
#include <QUrl>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

using namespace sd;

namespace {

QByteArray fixture(const QString &name)
{
    // Fixture paths are built from test::sourceDir, and a file that cannot be opened gives an
    // empty array.
    QFile file(test::sourceDir() + QStringLiteral("/tests/report/data/") + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList blockTexts(const QTextDocument &document)
{
    QStringList texts;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
        texts.append(block.text());
    return texts;
}

// The format of the character at index of the first occurrence of text.
QTextCharFormat formatOf(const QTextDocument &document, const QString &text, int index = 0)
{
    // find searches from the start of the document with default options, so only the first
    // occurrence counts, and a miss gives a default format.
    const QTextCursor found = document.find(text);
    if (found.isNull())
        return {};
    // The document is not changed; const_cast is needed only because the QTextCursor constructor
    // takes a non-const pointer.
    QTextCursor at(const_cast<QTextDocument *>(&document));
    // charFormat at a position gives the format of the character before it, hence the +1: index 2
    // into "cm2" reads the "2".
    at.setPosition(found.selectionStart() + index + 1);
    return at.charFormat();
}

QTextTable *firstTable(const QTextDocument &document)
{
    // Only frames directly under the root frame are visited, so a table nested inside a cell is
    // never returned.
    for (auto it = document.rootFrame()->begin(); !it.atEnd(); ++it) {
        if (auto *table = qobject_cast<QTextTable *>(it.currentFrame()))
            return table;
    }
    return nullptr;
}

QList<QTextImageFormat> images(const QTextDocument &document)
{
    QList<QTextImageFormat> found;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            // Images are inline characters with an image format, and each fragment holding one is
            // collected once, in document order.
            if (it.fragment().charFormat().isImageFormat())
                found.append(it.fragment().charFormat().toImageFormat());
        }
    }
    return found;
}

} // namespace

class tst_RtfReader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void richEditReport();
    void wordDocument();
    void tableWithMerges();
    void pictures();
    void metafileBitmapShown_data();
    void metafileBitmapShown();
    void wordProcessorOutput();
    void codePages_data();
    void codePages();
    void refusesWhatIsNotRtf();
    void malformedInputEndsCleanly_data();
    void malformedInputEndsCleanly();
    void textHighlightIsNotCellBackground();
};

void tst_RtfReader::richEditReport()
{
    QTextDocument document;
    QVERIFY(RtfReader::read(fixture("richedit_report.rtf"), &document).ok());
    QCOMPARE(blockTexts(document),
             QStringList({QStringLiteral("肝脏：形态正常,回声增强 3.0cm2"), QStringLiteral("无回声"),
                          QStringLiteral("胆囊结石"), QStringLiteral("脂肪肝"), QStringLiteral("Arial été {x}")}));
    const QTextCharFormat bold = formatOf(document, QStringLiteral("形态"));
    QCOMPARE(bold.fontWeight(), int(QFont::Bold));
    QCOMPARE(bold.fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
    QCOMPARE(bold.fontPointSize(), 14.0);
    const QTextCharFormat red = formatOf(document, QStringLiteral("回声增强"));
    QCOMPARE(red.foreground().color(), QColor(255, 0, 0));
    QVERIFY(red.fontUnderline());
    QCOMPARE(red.fontWeight(), int(QFont::Normal));
    // Index 2 checks the "2" of "cm2": raised by 6 half-points, still 14 points, and with a
    // positive baseline offset so it draws higher.
    const QTextCharFormat raised = formatOf(document, QStringLiteral("cm2"), 2);
    QCOMPARE(RtfFormat::verticalOffset(raised), 6);
    QCOMPARE(raised.fontPointSize(), 14.0);
    QVERIFY(raised.baselineOffset() > 0);
    const QTextCharFormat choice = formatOf(document, QStringLiteral("无回声"));
    QCOMPARE(choice.foreground().color(), QColor(0, 128, 0));
    QCOMPARE(choice.background().color(), QColor(255, 255, 147));
    // The second block is centred, the third and fourth share one disc-bulleted list, and the
    // fifth is outside any list.
    QTextBlock block = document.begin().next();
    QCOMPARE(block.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    block = block.next();
    QVERIFY(block.textList());
    QCOMPARE(block.textList()->format().style(), QTextListFormat::ListDisc);
    QCOMPARE(block.textList(), block.next().textList());
    QVERIFY(!block.next().next().textList());
    const QTextCharFormat arial = formatOf(document, QStringLiteral("Arial"));
    QCOMPARE(arial.fontFamilies().toStringList(), QStringList{QStringLiteral("Arial")});
    QCOMPARE(arial.fontPointSize(), 10.0);
}

void tst_RtfReader::wordDocument()
{
    QTextDocument document;
    QVERIFY(RtfReader::read(fixture("word_unicode.rtf"), &document).ok());
    // Stylesheet, list table, info, generator, field instructions, the Unicode twin of
    // \upr and footnotes are not text; \u with its \uc fallback gives one character.
    QCOMPARE(blockTexts(document),
             QStringList({QStringLiteral("Café 肝脏€ 超 end"), QStringLiteral("first item"),
                          QStringLiteral("second link"), QStringLiteral("numbered"), QStringLiteral("日本"),
                          QStringLiteral("中文"), QStringLiteral("after")}));
    QCOMPARE(formatOf(document, "Caf").fontWeight(), int(QFont::Bold));
    QCOMPARE(formatOf(document, "Caf").fontFamilies().toStringList(), QStringList{"Times New Roman"});
    QCOMPARE(formatOf(document, QStringLiteral("肝脏")).fontFamilies().toStringList(),
             QStringList{QStringLiteral("宋体")});
    const QTextCharFormat link = formatOf(document, "link");
    QCOMPARE(link.foreground().color(), QColor(0, 0, 255));
    QVERIFY(link.fontUnderline());
    // Blocks 1 and 2 share one bulleted list, while block 3 belongs to a separate decimal list.
    const QTextBlock first = document.findBlockByNumber(1);
    QVERIFY(first.textList());
    QCOMPARE(first.textList()->format().style(), QTextListFormat::ListDisc);
    QCOMPARE(first.next().textList(), first.textList());
    const QTextBlock numbered = document.findBlockByNumber(3);
    QVERIFY(numbered.textList());
    QCOMPARE(numbered.textList()->format().style(), QTextListFormat::ListDecimal);
}

void tst_RtfReader::tableWithMerges()
{
    QTextDocument document;
    QVERIFY(RtfReader::read(fixture("table_merge.rtf"), &document).ok());
    QTextTable *table = firstTable(document);
    QVERIFY(table);
    QCOMPARE(table->rows(), 4);
    QCOMPARE(table->columns(), 3);
    // \clmgf/\clmrg: A1 spans the first two columns.
    QCOMPARE(table->cellAt(0, 0).columnSpan(), 2);
    QCOMPARE(table->cellAt(0, 2).format().background().color(), QColor(220, 220, 220));
    // \clvmgf/\clvmrg: A2 spans two rows; B3 spans two columns by its wide \cellx.
    QCOMPARE(table->cellAt(1, 0).rowSpan(), 2);
    QCOMPARE(table->cellAt(2, 1).columnSpan(), 2);
    // Border widths are stored as twips over 15, the twips per pixel at 96 dpi, so a 10-twip
    // border becomes 10 / 15.
    QCOMPARE(table->format().border(), 10 / 15.0);
    const QList<QTextLength> widths = table->format().columnWidthConstraints();
    QCOMPARE(widths.size(), 3);
    // The first column constraint times 15 gives back its 2000-twip RTF width.
    QCOMPARE(widths.at(0).rawValue() * 15, 2000.0);
    QCOMPARE(formatOf(document, "C2").foreground().color(), QColor(255, 0, 0));
    // The nested table is flattened into its outer cell, which goes on with the
    // (empty) paragraph after it.
    QCOMPARE(RtfWriter::plainText(document),
             QStringLiteral("Table:\r\nA1\tC1\r\nA2\tB2\tC2\r\n\tB3 wide\r\nouter\r\nn1\r\nn2\r\n\tlast\r\nafter"));
    // Writing, reading back and writing again must give identical bytes, so the written RTF is a
    // fixed point of the round trip.
    const QByteArray written = RtfWriter::write(document);
    QTextDocument again;
    QVERIFY(RtfReader::read(written, &again).ok());
    QCOMPARE(RtfWriter::write(again), written);
}

void tst_RtfReader::pictures()
{
    QTextDocument document;
    const QByteArray rtf = fixture("picture.rtf");
    QVERIFY(RtfReader::read(rtf, &document).ok());
    const QList<QTextImageFormat> found = images(document);
    // Four pictures in document order: two decoded into images, one kept as "raw" and one marked
    // as "png" in the PictureKind property.
    QCOMPARE(found.size(), 4);
    // Decoded images are stored as document resources under the name held in each image format.
    const QImage png = document.resource(QTextDocument::ImageResource, QUrl(found.at(0).name())).value<QImage>();
    QCOMPARE(png.size(), QSize(4, 3));
    QCOMPARE(png.pixelColor(1, 1), QColor(255, 0, 0));
    // Display width is \picwgoal in twips over 15: 120 / 15 = 8.
    QCOMPARE(found.at(0).width(), 8.0); // \picwgoal120 twips
    const QImage dib = document.resource(QTextDocument::ImageResource, QUrl(found.at(1).name())).value<QImage>();
    QCOMPARE(dib.size(), QSize(2, 2));
    QCOMPARE(dib.pixelColor(0, 0), QColor(0, 0, 255));
    QCOMPARE(found.at(2).stringProperty(RtfFormat::PictureKind), QStringLiteral("raw"));
    QCOMPARE(found.at(3).stringProperty(RtfFormat::PictureKind), QStringLiteral("png"));
    const QByteArray written = RtfWriter::write(document);
    // A metafile is written back as it came; the others keep their bytes.
    QVERIFY(written.contains("{\\pict\\wmetafile8\\picw100\\pich100\\picwgoal600\\pichgoal450 0100090000034e0000000000}"));
    QVERIFY(written.contains("\\dibitmap0"));
    // No nonshppict group appears in the output, even after a full read and write.
    QVERIFY(!written.contains("nonshppict"));
    QTextDocument again;
    QVERIFY(RtfReader::read(written, &again).ok());
    QCOMPARE(RtfWriter::write(again), written);
}

namespace {

void appendWord(QByteArray &out, quint16 value)
{
    // Little-endian, low byte first, as both the DIB and the metafile structures store their
    // words.
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void appendDword(QByteArray &out, quint32 value)
{
    appendWord(out, quint16(value & 0xFFFF));
    appendWord(out, quint16(value >> 16));
}

// A 24-bit bottom-up DIB (BITMAPINFOHEADER and bits) of width x 2 pixels: the top row
// red, the bottom row blue.
QByteArray dib(int width)
{
    QByteArray out;
    // BITMAPINFOHEADER fields: size 40, width, height 2, one plane, 24 bits per pixel, then six
    // zero dwords for compression, image size, resolutions and palette counts.
    appendDword(out, 40);
    appendDword(out, quint32(width));
    appendDword(out, 2);
    appendWord(out, 1);
    appendWord(out, 24);
    for (int i = 0; i < 6; ++i)
        appendDword(out, 0);
    // Rows are padded to a multiple of 4 bytes: width 3 gives 9 pixel bytes and a stride of 12.
    const int stride = (width * 3 + 3) / 4 * 4;
    // A positive height means bottom-up rows, so blue is written first and red, written last, is
    // the top row of the image.
    for (const QColor colour : {QColor(0, 0, 255), QColor(255, 0, 0)}) { // bottom row first
        QByteArray row;
        for (int x = 0; x < width; ++x)
            row.append(char(colour.blue())).append(char(colour.green())).append(char(colour.red()));
        row.append(QByteArray(stride - row.size(), '\0'));
        out.append(row);
    }
    return out;
}

// A metafile as pasted screenshots carry it: header, a window extent record, the bitmap
// in a StretchDIB, DIBStretchBlt or DIBBitBlt record, and the end record.
QByteArray metafile(quint16 function, int width, bool placeable)
{
    QByteArray records;
    // SetWindowExt (0x020C): two words.
    appendDword(records, 5);
    appendWord(records, 0x020C);
    appendWord(records, 2);
    appendWord(records, quint16(width));
    QByteArray parameters;
    appendDword(parameters, 0x00CC0020); // SRCCOPY
    const int shorts = function == 0x0F43 ? 9 : function == 0x0B41 ? 8 : 6; // usage counts as one
    for (int i = 0; i < shorts; ++i)
        appendWord(parameters, quint16(i == 0 && function == 0x0F43 ? 0 : 2));
    parameters.append(dib(width));
    // Record sizes are counted in words, so an odd byte count gets one pad byte.
    if (parameters.size() % 2)
        parameters.append('\0');
    // Record size in words: 3 for the size and function fields plus half the parameter bytes.
    appendDword(records, quint32(3 + parameters.size() / 2));
    appendWord(records, function);
    records.append(parameters);
    appendDword(records, 3); // end of file
    appendWord(records, 0);

    QByteArray out;
    // The placeable form puts a marker dword and 18 more bytes before the standard header, so the
    // reader has to accept both layouts.
    if (placeable) {
        appendDword(out, 0x9AC6CDD7u);
        out.append(QByteArray(18, '\0'));
    }
    appendWord(out, 1);  // in memory
    appendWord(out, 9);  // header words
    appendWord(out, 0x0300);
    // File size in words: the 18-byte header plus all records, halved.
    appendDword(out, quint32((18 + records.size()) / 2));
    appendWord(out, 0);
    appendDword(out, 0);
    appendWord(out, 0);
    return out + records;
}

} // namespace

void tst_RtfReader::metafileBitmapShown_data()
{
    QTest::addColumn<quint16>("function");
    QTest::addColumn<bool>("placeable");
    // Pasted pictures in a metafile showed and printed as grey boxes.
    QTest::newRow("grey box: StretchDIB") << quint16(0x0F43) << false;
    QTest::newRow("grey box: DIBStretchBlt") << quint16(0x0B41) << false;
    QTest::newRow("grey box: DIBBitBlt, placeable header") << quint16(0x0940) << true;
}

void tst_RtfReader::metafileBitmapShown()
{
    QFETCH(quint16, function);
    QFETCH(bool, placeable);
    const QByteArray wmf = metafile(function, 3, placeable);
    // The metafile bytes go in as hex, and this exact group string is searched for in the written
    // output to show it is kept unchanged.
    const QByteArray group = "{\\pict\\wmetafile8\\picw79\\pich53\\picwgoal450\\pichgoal300 " + wmf.toHex() + "}";
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 a" + group + "b\\par}";
    QTextDocument document;
    QVERIFY(RtfReader::read(rtf, &document).ok());
    const QList<QTextImageFormat> found = images(document);
    QCOMPARE(found.size(), 1);
    const QImage shown = document.resource(QTextDocument::ImageResource, QUrl(found.first().name())).value<QImage>();
    // The wrapped bitmap is shown as a 3 by 2 image, red on top and blue below, matching the
    // bottom-up rows dib wrote.
    QCOMPARE(shown.size(), QSize(3, 2));
    QCOMPARE(shown.pixelColor(0, 0), QColor(255, 0, 0));
    QCOMPARE(shown.pixelColor(2, 1), QColor(0, 0, 255));
    // 450 twips / 15 = 30.
    QCOMPARE(found.first().width(), 30.0); // the picture keeps its size on the page: 450 twips
    // Saved, the metafile's bytes are kept as they were.
    QVERIFY(RtfWriter::write(document).contains(group));
}

// RTF written by LibreOffice Writer: East Asian text in \dbch runs with associated
// fonts and sizes, \uc2 fallbacks, a font name in Shift-JIS, padded bordered tables.
void tst_RtfReader::wordProcessorOutput()
{
    QTextDocument report;
    QVERIFY(RtfReader::read(fixture("libreoffice_report.rtf"), &report).ok());
    // The runs, cells and paragraphs of the fixture flatten to this text, with cells split by
    // tabs; row 3 has two entries because its first cell spans two columns.
    QCOMPARE(RtfWriter::plainText(report),
             QStringLiteral("肝脏大小正常，包膜光滑 Red Arial\r\n居中蓝色\r\n面积 3.2 cm2\r\n胆囊结石\r\n脂肪肝\r\n"
                            "部位\t大小\t回声\r\n肝\t12.5 cm\t均匀\r\n合并\t右\r\nafter table"));
    const QTextCharFormat song = formatOf(report, QStringLiteral("肝脏"));
    QCOMPARE(song.fontFamilies().toStringList(), QStringList{QStringLiteral("宋体")});
    QCOMPARE(song.fontPointSize(), 14.0);
    QCOMPARE(formatOf(report, QStringLiteral("包膜")).fontWeight(), int(QFont::Bold));
    const QTextCharFormat arial = formatOf(report, "Red Arial");
    QCOMPARE(arial.fontFamilies().toStringList(), QStringList{"Arial"});
    QCOMPARE(arial.foreground().color(), QColor(255, 0, 0));
    QCOMPARE(arial.fontPointSize(), 10.0);
    const QTextCharFormat blue = formatOf(report, QStringLiteral("居中"));
    QCOMPARE(blue.foreground().color(), QColor(0, 0, 255));
    QVERIFY(blue.fontUnderline());
    QCOMPARE(blue.fontPointSize(), 16.0);
    QVERIFY(RtfFormat::verticalOffset(formatOf(report, "cm2", 2)) > 0);
    QCOMPARE(formatOf(report, "cm2", 2).fontPointSize(), 12.0);
    QVERIFY(report.findBlockByNumber(3).textList());
    QTextTable *table = firstTable(report);
    QVERIFY(table);
    QCOMPARE(table->rows(), 3);
    QCOMPARE(table->columns(), 3);
    QVERIFY(table->format().border() > 0);
    QCOMPARE(table->cellAt(1, 2).format().background().color(), QColor(255, 255, 0));
    QCOMPARE(table->cellAt(2, 0).columnSpan(), 2);

    QTextDocument tables;
    QVERIFY(RtfReader::read(fixture("libreoffice_table.rtf"), &tables).ok());
    QCOMPARE(blockTexts(tables).first(), QStringLiteral("Italic café struck 黑体绿色"));
    QVERIFY(formatOf(tables, "Italic").fontItalic());
    QCOMPARE(formatOf(tables, "Italic").fontFamilies().toStringList(), QStringList{"Times New Roman"});
    QVERIFY(formatOf(tables, "struck").fontStrikeOut());
    const QTextCharFormat hei = formatOf(tables, QStringLiteral("黑体绿色"));
    QCOMPARE(hei.fontFamilies().toStringList(), QStringList{QStringLiteral("黑体")});
    QCOMPARE(hei.foreground().color(), QColor(0, 128, 0));
    QCOMPARE(hei.fontPointSize(), 18.0);
    const QTextBlock first = tables.findBlockByNumber(1);
    QVERIFY(first.textList());
    QCOMPARE(first.textList()->format().style(), QTextListFormat::ListDecimal);
    QCOMPARE(first.textList()->count(), 2);
    table = firstTable(tables);
    QVERIFY(table);
    QCOMPARE(table->cellAt(0, 0).rowSpan(), 2);
    QCOMPARE(table->cellAt(2, 1).columnSpan(), 2);
    QCOMPARE(table->cellAt(0, 2).format().background().color(), QColor(192, 192, 192));
    QCOMPARE(formatOf(tables, "C2").fontWeight(), int(QFont::Bold));

    // Both documents must round-trip to identical RTF and unchanged plain text.
    for (QTextDocument *document : {&report, &tables}) {
        const QByteArray written = RtfWriter::write(*document);
        QTextDocument again;
        QVERIFY(RtfReader::read(written, &again).ok());
        QCOMPARE(RtfWriter::write(again), written);
        QCOMPARE(RtfWriter::plainText(again), RtfWriter::plainText(*document));
    }
}

void tst_RtfReader::codePages_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("text");
    // With no font table, the document code page 936 decodes each pair of escaped bytes as GBK.
    QTest::newRow("gbk from ansicpg936 default font")
        << QByteArray("{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0\\'ce\\'c4}") << QStringLiteral("中文");
    // The trail byte of a GBK pair may be a plain ASCII character such as @, so an escaped lead
    // byte has to pair with the next unescaped byte.
    QTest::newRow("gbk trail byte as literal") << QByteArray("{\\rtf1\\ansi\\ansicpg936 \\'81@}") << QStringLiteral("丂");
    // A font with \fcharset0 decodes its bytes as code page 1252 even though the document default
    // is 936.
    QTest::newRow("cp1252 from fcharset0")
        << QByteArray("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset0 Arial;}}\\f0 \\'80\\'e9}")
        << QStringLiteral("€é");
    QTest::newRow("cp1251 from fcharset204")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f1\\fcharset204 Arial;}}\\f1 \\'cf\\'f0}") << QStringLiteral("Пр");
    QTest::newRow("big5 from fcharset136")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f2\\fcharset136 MingLiU;}}\\f2 \\'a4\\'a4}") << QStringLiteral("中");
    // A \cpg in the font entry takes priority over its \fcharset.
    QTest::newRow("cpg overrides charset")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f2\\fcharset0\\cpg936 X;}}\\f2 \\'d6\\'d0}") << QStringLiteral("中");
    // The code page follows each font change, so the \f1 byte between the two GBK pairs is decoded
    // on its own as 1252.
    QTest::newRow("code page switches with the font")
        << QByteArray("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 A;}{\\f1\\fcharset0 B;}}"
                      "\\f0\\'d6\\'d0\\f1\\'e9\\f0\\'ce\\'c4}")
        << QStringLiteral("中é文");
    QTest::newRow("unicode with fallback skipped")
        << QByteArray("{\\rtf1\\ansi\\uc1\\u20013?\\u-10179?\\u-8704?}") << QStringLiteral("中😀");
    QTest::newRow("uc2 skips two escaped bytes")
        << QByteArray("{\\rtf1\\ansi\\uc2\\u20013\\'d6\\'d0x}") << QStringLiteral("中x");
    QTest::newRow("uc0 skips nothing") << QByteArray("{\\rtf1\\ansi\\uc0\\u20013 x}") << QStringLiteral("中x");
    // Skipping stops at the closing brace of the group, so "a" and "b" after it are kept.
    QTest::newRow("skip ends at a group") << QByteArray("{\\rtf1\\ansi\\uc3{\\u20013}ab}") << QStringLiteral("中ab");
    // Escaped backslash and braces are literal, \~ is a non-breaking space, and \emdash, \lquote
    // and \rquote give their Unicode characters.
    QTest::newRow("escaped specials and symbols")
        << QByteArray("{\\rtf1 a\\\\b\\{c\\}\\~d\\emdash\\lquote x\\rquote}")
        << QStringLiteral("a\\b{c}\u00A0d\u2014\u2018x\u2019");
    // Only field results count as text; the instruction is dropped with or without the \* marker.
    QTest::newRow("field result kept, instruction dropped")
        << QByteArray("{\\rtf1 {\\field{\\*\\fldinst PAGE}{\\fldrslt 7}}{\\field{\\fldinst X}{\\fldrslt y}}}")
        << QStringLiteral("7y");
    // A \* group with an unknown control word is skipped with all its nested groups, and an empty
    // \* group yields nothing.
    QTest::newRow("unknown ignorable destination skipped")
        << QByteArray("{\\rtf1 a{\\*\\madeup b{c}}d{\\*}e}") << QStringLiteral("ade");
    // Symbol-font bytes were read as code page 1252 (m for μ, \'b1 for ±...).
    QTest::newRow("cp1252: symbol font letters")
        << QByteArray("{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}{\\f1\\fcharset2 Symbol;}}"
                      "\\f0 5\\f1 m\\f0 m \\f1\\'b1\\f0 2\\f1\\'b0\\f0 C\\f1 abgDW\\'a3\\'b3\\'b4}")
        << QStringLiteral("5μm ±2°Cαβγ\u0394\u03A9≤≥×");
    // The symbol mapping also applies to a \fnil\fcharset2 font selected inside a group, and ends
    // with that group.
    QTest::newRow("cp1252: symbol font in its own group")
        << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}{\\f3\\fnil\\fcharset2 Symbol;}}"
                      "\\f0 x{\\f3\\'d6}y}")
        << QStringLiteral("x\u221Ay");
    // Hidden text was shown.
    QTest::newRow("shown: hidden text") << QByteArray("{\\rtf1 a{\\v hidden}b\\v c\\v0 d}") << QStringLiteral("abd");
    // Hidden text consumes its escaped bytes and Unicode escapes without adding anything.
    QTest::newRow("shown: hidden text with escapes")
        << QByteArray("{\\rtf1\\ansi\\ansicpg936 \\'d6\\'d0{\\v\\'ce\\'c4\\u20013?}x}") << QStringLiteral("中x");
}

void tst_RtfReader::codePages()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, text);
    QTextDocument document;
    QVERIFY(RtfReader::read(rtf, &document).ok());
    // Blocks are joined with \n so output with several paragraphs compares as one string.
    QCOMPARE(blockTexts(document).join(QLatin1Char('\n')), text);
}

void tst_RtfReader::refusesWhatIsNotRtf()
{
    QTextDocument document;
    document.setPlainText("kept");
    // Input without an RTF header is rejected with RtfNotRtf, and the document keeps its earlier
    // content.
    const Result<void> plain = RtfReader::read("plain text", &document);
    QVERIFY(!plain.ok());
    QCOMPARE(plain.error().code, ErrorCode::RtfNotRtf);
    QCOMPARE(document.toPlainText(), QStringLiteral("kept"));
    // MaxInputBytes letters plus the header and closing brace exceed the limit by those 8 bytes,
    // so the input is refused with RtfTooLarge.
    const QByteArray huge = "{\\rtf1 " + QByteArray(RtfReader::MaxInputBytes, 'a') + "}";
    const Result<void> tooLarge = RtfReader::read(huge, &document);
    QVERIFY(!tooLarge.ok());
    QCOMPARE(tooLarge.error().code, ErrorCode::RtfTooLarge);
}

void tst_RtfReader::malformedInputEndsCleanly_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expectedStart"); // text the document starts with
    QTest::addColumn<bool>("stable");          // false past the parser's limits

    // Groups left open end with the input, and text read inside the nested groups is kept.
    QTest::newRow("unclosed groups") << QByteArray("{\\rtf1 {\\b bold {\\i x") << QStringLiteral("bold x") << true;
    QTest::newRow("extra closing braces") << QByteArray("{\\rtf1 a}}}} b") << QStringLiteral("a") << true;
    QTest::newRow("stray closing brace inside") << QByteArray("{\\rtf1 {a}}b}") << QStringLiteral("a") << true;
    QTest::newRow("truncated hex escape") << QByteArray("{\\rtf1 a\\'4") << QStringLiteral("a") << true;
    QTest::newRow("hex escape without digits") << QByteArray("{\\rtf1 a\\'") << QStringLiteral("a") << true;
    // Non-hex characters after \' do not form an escape, and "zz" is read as text.
    QTest::newRow("bad hex digits") << QByteArray("{\\rtf1 a\\'zzb}") << QStringLiteral("azzb") << true;
    QTest::newRow("lone backslash at end") << QByteArray("{\\rtf1 a\\") << QStringLiteral("a") << true;
    QTest::newRow("gbk lead byte at end") << QByteArray("{\\rtf1\\ansicpg936 a\\'d6}") << QStringLiteral("a") << true;
    QTest::newRow("unicode at end") << QByteArray("{\\rtf1 a\\u") << QStringLiteral("a") << true;
    // Unicode values far outside the 16-bit range still read, and no starting text is required.
    QTest::newRow("unicode out of range") << QByteArray("{\\rtf1 \\u99999999999 \\u-99999999 x}") << QString() << true;
    QTest::newRow("huge parameters")
        << QByteArray("{\\rtf1 \\fs999999999999\\fi-99999999999\\sl99999999\\up9999999\\cf999999\\f999999 x}")
        << QStringLiteral("x") << true;
    QTest::newRow("huge bin in picture")
        << QByteArray("{\\rtf1 a{\\pict\\pngblip\\bin999999999999 abc}}") << QStringLiteral("a") << true;
    QTest::newRow("negative bin") << QByteArray("{\\rtf1 a{\\pict\\bin-5 }b}") << QStringLiteral("a") << true;
    QTest::newRow("bin outside picture") << QByteArray("{\\rtf1 a\\bin3 {{{b}") << QStringLiteral("ab") << true;
    QTest::newRow("picture garbage")
        << QByteArray("{\\rtf1 {\\pict\\pngblip\\picw-5\\pich999999999 0g1z2}{\\pict\\dibitmap0 2800ff}x}")
        << QString() << true;
    QTest::newRow("dib with lying header")
        << QByteArray("{\\rtf1 {\\pict\\dibitmap0 ffffff7f0010000000100000010020000000000000000000}x}") << QString() << true;
    // 200000 nested groups: "x" inside them is dropped, and reading resumes with "y" after they
    // close.
    QTest::newRow("depth bomb closed")
        << QByteArray("{\\rtf1 " + QByteArray(200000, '{') + "x" + QByteArray(200000, '}') + "y}")
        << QStringLiteral("y") << true;
    // A million unclosed braces after "a" still give a document starting with "a".
    QTest::newRow("depth bomb open") << QByteArray("{\\rtf1 a" + QByteArray(1000000, '{')) << QStringLiteral("a") << true;
    QTest::newRow("cell without row") << QByteArray("{\\rtf1 \\intbl a\\cell b\\cell") << QString() << true;
    QTest::newRow("row without cells") << QByteArray("{\\rtf1 \\trowd\\cellx100\\row\\row x\\par}")
                                       << QStringLiteral("x") << true;
    QTest::newRow("cellx going backwards")
        << QByteArray("{\\rtf1 \\trowd\\cellx5000\\cellx100\\cellx-300\\intbl a\\cell b\\cell c\\cell d\\cell\\row}")
        << QString() << true;
    QTest::newRow("merge flags without a cell to join")
        << QByteArray("{\\rtf1 \\trowd\\clmrg\\clvmrg\\cellx100\\intbl a\\cell\\row}") << QString() << true;
    // 3000 cell boundaries and 20 rows of 3000 cells; the row is marked unstable, so the second
    // write need not match the first.
    QByteArray cellBomb = "{\\rtf1 \\trowd";
    for (int i = 0; i < 3000; ++i)
        cellBomb += "\\cellx" + QByteArray::number(i * 10 + 10);
    for (int row = 0; row < 20; ++row) {
        for (int i = 0; i < 3000; ++i)
            cellBomb += "\\intbl c\\cell";
        cellBomb += "\\row";
    }
    QTest::newRow("cell bomb") << QByteArray(cellBomb + "}") << QString() << false;
    // 5000 rows whose first \cellx differs each time, from 20 to 5019 twips, while the second
    // stays at 9000.
    QByteArray gridBomb = "{\\rtf1 ";
    for (int row = 0; row < 5000; ++row)
        gridBomb += "\\trowd\\cellx" + QByteArray::number(row + 20) + "\\cellx9000\\intbl a\\cell b\\cell\\row";
    QTest::newRow("grid bomb") << QByteArray(gridBomb + "}") << QString() << true;
    // 100000 paragraph breaks, also marked unstable.
    QTest::newRow("paragraph bomb") << QByteArray("{\\rtf1 " + QByteArray("\\par ").repeated(100000) + "}")
                                    << QString() << false;
    // Unicode escapes for structure characters and surrogate halves still read, and only the
    // leading "a" is checked.
    QTest::newRow("structure characters as unicode")
        << QByteArray("{\\rtf1 a\\u8233?b\\u-560?\\u-559?\\u-4?c\\u0?}") << QStringLiteral("a") << true;
    QTest::newRow("font table without end") << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset134 \\'cb") << QString() << true;
    QTest::newRow("colour table junk") << QByteArray("{\\rtf1{\\colortbl\\red999;;\\blue-3}\\cf1 x\\cf2 y}")
                                       << QStringLiteral("xy") << true;
    QTest::newRow("ignorable marker at end") << QByteArray("{\\rtf1 x\\*") << QStringLiteral("x") << true;
    // Faults found by fuzzing: each must read, and write back what reads the same.
    QTest::newRow("cellx at int max then a cell without definition")
        << QByteArray("{\\rtf1 \\trowd\\cellx2147483647\\intbl a\\cell b\\cell\\row}") << QString() << true;
    // \pict outside a group does not start a picture, so the text after it stays.
    QTest::newRow("stray pict does not swallow the text")
        << QByteArray("{\\rtf1 ab\\pict1 cd\\par}") << QStringLiteral("abcd") << true;
    // \pict after text in a group is not read as a picture, so its hex digits stay in the text.
    QTest::newRow("pict after text read in a nested group")
        << QByteArray("{\\rtf1 {x{a}\\pict 00}b\\par}") << QStringLiteral("xa00b") << true;
    QTest::newRow("pict inside the font table")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\pict ff;}}x\\par}") << QStringLiteral("x") << true;
    QTest::newRow("unicode in a font name")
        << QByteArray("{\\rtf1{\\fonttbl{\\f1\\fcharset134 \\u181?A;}}\\f1 x\\par}") << QStringLiteral("x")
        << true;
    QTest::newRow("control character in a font name")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}{\\f1\\fcharset134 \\'01 \\'cb\\'ce"
                      "\\'cc\\'e5;}}\\f1 x\\par}")
        << QStringLiteral("x") << true;
    QTest::newRow("cell ending with an empty paragraph")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\intbl a\\par\\cell\\row}") << QString() << true;
    QTest::newRow("row boundaries a few twips apart")
        << QByteArray("{\\rtf1 \\trowd\\cellx1000\\cellx2000\\intbl a\\cell b\\cell\\row"
                      "\\trowd\\cellx1005\\cellx2000\\intbl c\\cell d\\cell\\row}")
        << QString() << true;
    QTest::newRow("highlight before an empty cell")
        << QByteArray("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}\\trowd\\cellx1000\\cellx2000\\intbl"
                      "\\highlight1 a\\cell\\cell\\row\\pard x\\par}")
        << QString() << true;
    QTest::newRow("pn outside a group") << QByteArray("{\\rtf1 \\pn\\pnlvlblt x\\par}") << QString() << true;
}

void tst_RtfReader::malformedInputEndsCleanly()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expectedStart);
    QFETCH(bool, stable);
    QTextDocument document;
    QVERIFY(RtfReader::read(rtf, &document).ok());
    QVERIFY2(document.toPlainText().startsWith(expectedStart), qPrintable(document.toPlainText().left(80)));
    // Whatever was read can be written and read again.
    const QByteArray written = RtfWriter::write(document);
    QTextDocument again;
    QVERIFY(RtfReader::read(written, &again).ok());
    // Only stable rows require the second write to match the first byte for byte.
    if (stable)
        QCOMPARE(RtfWriter::write(again), written);
}

void tst_RtfReader::textHighlightIsNotCellBackground()
{
    QTextDocument document;
    // \highlight1 colours the background of the text in the first cell, while \clcbpat2 shades the
    // second cell of the first row.
    QVERIFY(RtfReader::read("{\\rtf1{\\colortbl;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\\trowd\\cellx1000"
                            "\\clcbpat2\\cellx2000\\intbl\\highlight1 a\\cell b\\cell\\row\\trowd\\cellx1000\\cellx2000"
                            "\\intbl\\cell\\cell\\row\\pard x\\par}",
                            &document)
                .ok());
    QTextTable *table = firstTable(document);
    QVERIFY(table);
    // The highlighted cell gets no cell brush, the shaded one is blue, and the second-row cell
    // stays unshaded.
    QCOMPARE(table->cellAt(0, 0).format().background().style(), Qt::NoBrush);
    QCOMPARE(table->cellAt(0, 1).format().background().color(), QColor(0, 0, 255));
    QCOMPARE(table->cellAt(1, 1).format().background().style(), Qt::NoBrush);
    // The highlight stays on the character "a" as a red text background.
    QCOMPARE(formatOf(document, "a").background().color(), QColor(255, 0, 0));
}

QTEST_MAIN(tst_RtfReader)
#include "tst_RtfReader.moc"
