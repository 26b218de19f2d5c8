/*
 * Checks that RTF written from a QTextDocument reads back through RtfReader and writes again to
 * identical bytes. The data rows cover text encodings, character and paragraph formats, lists,
 * tables and images. Each row supplies a lambda that fills a cursor. secondSaveIsIdentical writes
 * the document, rereads the output into a fresh document, writes that again, and compares both the
 * bytes and the plain text. acceptanceReport builds a typical report, checks particular header and
 * control words in the output, and then inspects the reloaded formats directly.
 */
#include "report/rtf/RtfFormat.h"
#include "report/rtf/RtfReader.h"
#include "report/rtf/RtfWriter.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <functional>

using namespace sd;

namespace {

using DocumentMaker = std::function<void(QTextCursor &)>;

// Shared run format in the 宋体 family, 14 points by default, so every row writes the same font
// table entry unless it overrides the family.
QTextCharFormat font(qreal points = 14)
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QStringLiteral("宋体")});
    format.setFontPointSize(points);
    return format;
}

// Reads rtf into the caller's document and writes it again; if the read fails it returns the error
// text instead, so the caller's byte comparison fails and shows the reason.
QByteArray reread(const QByteArray &rtf, QTextDocument *into)
{
    const Result<void> read = RtfReader::read(rtf, into);
    if (!read.ok())
        return "read failed: " + read.error().logText().toUtf8();
    return RtfWriter::write(*into);
}

} // namespace

class tst_RtfRoundTrip : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondSaveIsIdentical_data();
    void secondSaveIsIdentical();
    void acceptanceReport();
};

void tst_RtfRoundTrip::secondSaveIsIdentical_data()
{
    // Each row carries a builder that fills an empty document through a cursor; the test body owns
    // the document and calls the builder once.
    QTest::addColumn<DocumentMaker>("make");

    QTest::newRow("ascii") << DocumentMaker([](QTextCursor &c) { c.insertText("Liver normal size.", font()); });
    QTest::newRow("chinese and ascii") << DocumentMaker([](QTextCursor &c) {
        c.insertText(QStringLiteral("肝脏大小正常，形态规则 CDFI: 未见异常。"), font());
    });
    QTest::newRow("rtf specials escaped") << DocumentMaker([](QTextCursor &c) {
        // Backslash, braces and semicolon are syntax in RTF, so they must be escaped when written
        // and read back as plain text.
        c.insertText(QStringLiteral("a\\b {c} d;e"), font());
    });
    QTest::newRow("characters outside gbk") << DocumentMaker([](QTextCursor &c) {
        // Characters that GBK cannot encode, including one outside the BMP that needs a surrogate
        // pair.
        c.insertText(QStringLiteral("µ ☃ 😀 é ß"), font());
    });
    QTest::newRow("tab line break nbsp") << DocumentMaker([](QTextCursor &c) {
        // Tab, the Unicode line separator and the non-breaking space each have to survive as their
        // own construct rather than as ordinary text.
        c.insertText(QStringLiteral("a\tb") + QChar::LineSeparator + QStringLiteral("c") + QChar::Nbsp + "d", font());
    });
    QTest::newRow("character styles") << DocumentMaker([](QTextCursor &c) {
        QTextCharFormat f = font();
        f.setFontWeight(QFont::Bold);
        c.insertText("bold ", f);
        f.setFontItalic(true);
        c.insertText("bold italic ", f);
        f = font(10.5);
        f.setFontUnderline(true);
        f.setFontStrikeOut(true);
        c.insertText("under strike ", f);
        f = font();
        f.setForeground(QColor(255, 0, 0));
        f.setBackground(QColor(255, 255, 147));
        c.insertText(QStringLiteral("红色"), f);
        f = font();
        f.setFontFamilies(QStringList{QStringLiteral("黑体")});
        c.insertText(QStringLiteral("黑体"), f);
        f.setFontFamilies(QStringList{QStringLiteral("Arial")});
        c.insertText("Arial", f);
    });
    QTest::newRow("raised lowered super sub") << DocumentMaker([](QTextCursor &c) {
        c.insertText("cm", font());
        QTextCharFormat f = font();
        // Raises and then lowers the text by a custom offset at the same font size, unlike the
        // superscript and subscript alignment runs that follow.
        RtfFormat::setVerticalOffset(f, 6);
        c.insertText("2", f);
        RtfFormat::setVerticalOffset(f, -6);
        c.insertText("x", f);
        f = font();
        f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
        c.insertText("sup", f);
        f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
        c.insertText("sub", f);
    });
    QTest::newRow("paragraph formats") << DocumentMaker([](QTextCursor &c) {
        QTextBlockFormat b;
        b.setAlignment(Qt::AlignHCenter);
        c.setBlockFormat(b);
        c.insertText("centred", font());
        b.setAlignment(Qt::AlignRight);
        b.setLeftMargin(20);
        b.setRightMargin(10);
        b.setTextIndent(-8);
        b.setTopMargin(4);
        b.setBottomMargin(6);
        c.insertBlock(b);
        c.insertText("right", font());
        b = QTextBlockFormat();
        b.setAlignment(Qt::AlignJustify);
        b.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
        c.insertBlock(b);
        c.insertText("justified 1.5", font());
        b.setLineHeight(1 / 15.0, QTextBlockFormat::MinimumHeight);
        c.insertBlock(b);
        c.insertText("at least", font());
        b.setLineHeight(20, QTextBlockFormat::FixedHeight);
        c.insertBlock(b);
        c.insertText("exactly", font());
    });
    // Two empty paragraphs carry a 20-point format, so the reread must keep the formats of blocks
    // that hold no text.
    QTest::newRow("empty paragraphs") << DocumentMaker([](QTextCursor &c) {
        c.insertText("a", font());
        c.insertBlock(QTextBlockFormat(), font(20));
        c.insertBlock(QTextBlockFormat(), font(20));
        c.insertText("b", font());
        c.insertBlock(QTextBlockFormat(), font());
    });
    QTest::newRow("bullets and numbers") << DocumentMaker([](QTextCursor &c) {
        c.insertText(QStringLiteral("结论："), font());
        QTextListFormat bullets;
        bullets.setStyle(QTextListFormat::ListDisc);
        c.insertBlock();
        c.insertList(bullets);
        c.insertText(QStringLiteral("胆囊结石"), font());
        c.insertBlock();
        c.insertText(QStringLiteral("脂肪肝"), font());
        // A plain block format ends the bullet list before "after"; the numbered list that follows
        // is a separate list.
        c.insertBlock(QTextBlockFormat());
        c.insertText("after", font());
        QTextListFormat numbers;
        numbers.setStyle(QTextListFormat::ListDecimal);
        c.insertBlock();
        c.insertList(numbers);
        c.insertText("one", font());
        c.insertBlock();
        c.insertText("two", font());
    });
    QTest::newRow("table") << DocumentMaker([](QTextCursor &c) {
        c.insertText("before", font());
        QTextTableFormat tf;
        tf.setBorder(1);
        tf.setCellPadding(4);
        tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100),
                                      QTextLength(QTextLength::FixedLength, 120),
                                      QTextLength(QTextLength::FixedLength, 80)});
        QTextTable *t = c.insertTable(3, 3, tf);
        for (int r = 0; r < 3; ++r)
            for (int col = 0; col < 3; ++col)
                t->cellAt(r, col).firstCursorPosition().insertText(QStringLiteral("格%1%2").arg(r).arg(col), font());
        // Row 0 gets a horizontal span and column 2 a vertical span; further down, one cell gets
        // shading and another gets a second paragraph.
        t->mergeCells(0, 0, 1, 2);
        t->mergeCells(1, 2, 2, 1);
        QTextTableCellFormat cf = t->cellAt(2, 0).format().toTableCellFormat();
        cf.setBackground(QColor(200, 220, 255));
        t->cellAt(2, 0).setFormat(cf);
        QTextCursor inCell = t->cellAt(2, 1).lastCursorPosition();
        inCell.insertBlock();
        inCell.insertText("second paragraph", font());
    });
    QTest::newRow("table without borders or widths") << DocumentMaker([](QTextCursor &c) {
        QTextTableFormat tf;
        tf.setBorder(0);
        QTextTable *t = c.insertTable(2, 2, tf);
        t->cellAt(1, 1).firstCursorPosition().insertText("x", font());
    });
    QTest::newRow("text in a font named Symbol beside bullets") << DocumentMaker([](QTextCursor &c) {
        QTextCharFormat f = font();
        f.setFontFamilies(QStringList{"Symbol"});
        c.insertText(QStringLiteral("符号"), f);
        QTextListFormat bullets;
        bullets.setStyle(QTextListFormat::ListDisc);
        c.insertBlock();
        c.createList(bullets);
        c.insertText("item", font());
    });
    QTest::newRow("picture") << DocumentMaker([](QTextCursor &c) {
        QImage image(12, 8, QImage::Format_RGB32);
        image.fill(QColor(10, 200, 30));
        // The image exists only as a document resource under the name pasted:1, and the image
        // format refers to it by that name, with a display size of 24 by 16, twice its 12 by 8
        // pixels.
        c.document()->addResource(QTextDocument::ImageResource, QUrl("pasted:1"), image);
        c.insertText("image: ", font());
        QTextImageFormat f;
        f.setName("pasted:1");
        f.setWidth(24);
        f.setHeight(16);
        c.insertImage(f);
        c.insertText(" end", font());
    });
}

void tst_RtfRoundTrip::secondSaveIsIdentical()
{
    QFETCH(DocumentMaker, make);
    QTextDocument original;
    QTextCursor cursor(&original);
    make(cursor);
    // The second save is made from the reread copy, so anything lost or changed while reading
    // shows up as a byte difference.
    const QByteArray first = RtfWriter::write(original);
    QTextDocument reloaded;
    const QByteArray second = reread(first, &reloaded);
    // On a mismatch both outputs are printed in full, so the whole texts can be compared by eye.
    if (second != first)
        qDebug().noquote() << first << "\n----\n" << second;
    QCOMPARE(second, first);
    // The plain-text twin must also come out the same after the round trip.
    QCOMPARE(RtfWriter::plainText(reloaded), RtfWriter::plainText(original));
    // If the output contains line breaks at all, no line may end in a space just before its CRLF.
    QVERIFY2(!first.contains('\n') || !first.contains(" \r\n"), first.constData());
}

void tst_RtfRoundTrip::acceptanceReport()
{
    QTextDocument document;
    QTextCursor c(&document);
    QTextCharFormat bold = font();
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("检查所见 "), bold);
    QTextCharFormat red = font(16);
    red.setFontUnderline(true);
    red.setForeground(QColor(255, 0, 0));
    c.insertText(QStringLiteral("肿块 3.2x2.1 cm"), red);
    QTextCharFormat raised = font();
    RtfFormat::setVerticalOffset(raised, 6);
    c.insertText("2", raised);
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    c.insertBlock();
    c.createList(bullets);
    c.insertText(QStringLiteral("甲状腺右叶结节"), font());
    c.insertBlock();
    c.insertText("TI-RADS 3", font());

    const QByteArray first = RtfWriter::write(document);
    // The header must declare code page 936 and a first font entry with charset 134, whose family
    // name is written as lower-case hex escapes.
    QVERIFY(first.startsWith("{\\rtf1\\ansi\\ansicpg936\\deff0\\deflang1033\\deflangfe2052{\\fonttbl{\\f0\\fnil"
                             "\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"));
    QVERIFY(first.contains("\\viewkind4\\uc1\\pard"));
    QVERIFY(first.contains("\\up6 2"));
    QVERIFY(first.contains("\\'bc\\'ec\\'b2\\'e9")); // 检查
    // The 16-point run appears as \fs32, because RTF gives sizes in half-points.
    QVERIFY(first.contains("\\fs32"));
    QVERIFY(first.contains("\\pnlvlblt"));
    // Every \' escape must use lower-case hex digits; each search resumes two bytes after the
    // previous match.
    for (qsizetype at = first.indexOf("\\'"); at >= 0; at = first.indexOf("\\'", at + 2))
        QCOMPARE(first.mid(at + 2, 2), first.mid(at + 2, 2).toLower());

    QTextDocument reloaded;
    QCOMPARE(reread(first, &reloaded), first);
    QTextCursor find(&reloaded);
    find = reloaded.find(QStringLiteral("肿块"));
    QVERIFY(!find.isNull());
    const QTextCharFormat redRead = find.charFormat();
    QCOMPARE(redRead.fontPointSize(), 16.0);
    QVERIFY(redRead.fontUnderline());
    QCOMPARE(redRead.foreground().color(), QColor(255, 0, 0));
    find = reloaded.find(QStringLiteral("检查"));
    QCOMPARE(find.charFormat().fontWeight(), int(QFont::Bold));
    find = reloaded.find(QStringLiteral("cm2"));
    QVERIFY(!find.isNull());
    QTextCursor two(&reloaded);
    // The cursor is placed after the "cm2" match, and charFormat reports the character before the
    // position, which is the raised "2".
    two.setPosition(find.selectionEnd());
    const QTextCharFormat raisedRead = two.charFormat();
    QCOMPARE(RtfFormat::verticalOffset(raisedRead), 6);
    QCOMPARE(raisedRead.fontPointSize(), 14.0); // same size, not a smaller superscript font
    QCOMPARE(raisedRead.verticalAlignment(), QTextCharFormat::AlignNormal);
    const QTextBlock item = reloaded.findBlock(reloaded.find(QStringLiteral("甲状腺")).position());
    QVERIFY(item.textList());
    // Both bullet paragraphs must end up in one list after reloading.
    QCOMPARE(item.textList()->count(), 2);
    // The expected text separates paragraphs with CRLF and carries no bullet characters.
    QCOMPARE(RtfWriter::plainText(reloaded),
             QStringLiteral("检查所见 肿块 3.2x2.1 cm2\r\n甲状腺右叶结节\r\nTI-RADS 3"));
}

QTEST_MAIN(tst_RtfRoundTrip)
#include "tst_RtfRoundTrip.moc"
