/*
 * Unit tests for RtfWriter's text encoding, its line-break layout and its plain-text twin, and for
 * RtfCodec in both directions. The text-encoding rows write a single run and compare only the body
 * between the paragraph-start marker and the final \par, so header content does not affect them.
 * The other tests scan or compare the whole output.
 */
#include "report/rtf/RtfCodec.h"
#include "report/rtf/RtfFormat.h"
#include "report/rtf/RtfWriter.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>

using namespace sd;

namespace {

// 14-point 宋体 run format; bodyOf depends on this size, because it looks for the body right after
// \fs28, which is 14 points in half-points.
QTextCharFormat song()
{
    QTextCharFormat format;
    format.setFontFamilies(QStringList{QStringLiteral("宋体")});
    format.setFontPointSize(14);
    return format;
}

// The body of the RTF after the header, for comparing text encodings.
QByteArray bodyOf(const QString &text)
{
    QTextDocument document;
    QTextCursor(&document).insertText(text, song());
    const QByteArray rtf = RtfWriter::write(document);
    const qsizetype start = rtf.indexOf("\\viewkind4\\uc1\\pard\\fs28");
    return rtf.mid(start + 24, rtf.lastIndexOf("\\par") - start - 24);
}

} // namespace

class tst_RtfWriter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void textEncoding_data();
    void textEncoding();
    void noRawLineBreaksInText();
    void plainTextTwin();
    void codecTakesPlainTextFields();
};

void tst_RtfWriter::textEncoding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("body");
    // The leading space is the delimiter that ends the preceding \fs28 control word.
    QTest::newRow("ascii after a control word") << QStringLiteral("abc") << QByteArray(" abc");
    QTest::newRow("rtf specials") << QStringLiteral("\\{}") << QByteArray("\\\\\\{\\}");
    QTest::newRow("gbk in lower-case hex") << QStringLiteral("宋体") << QByteArray("\\'cb\\'ce\\'cc\\'e5");
    // Both bytes of the character are hex-escaped, even though the second one falls in the ASCII
    // range.
    QTest::newRow("gbk trail byte in ascii range escaped too") << QStringLiteral("丂") << QByteArray("\\'81\\'40");
    QTest::newRow("outside gbk as signed unicode") << QStringLiteral("☃\uFFFD") << QByteArray("\\u9731?\\u-3?");
    // U+1F600 splits into the surrogates 0xD83D and 0xDE00, which are 55357 and 56832, written
    // signed as −10179 and −8704.
    QTest::newRow("astral as surrogate pair") << QStringLiteral("😀") << QByteArray("\\u-10179?\\u-8704?");
    // Without the ? fallback, the digit 1 would run on into the number 9731, so the fallback must
    // stay between them.
    QTest::newRow("digits after unicode keep the fallback")
        << QStringLiteral("☃1") << QByteArray("\\u9731?1");
    QTest::newRow("tab and line break")
        << (QStringLiteral("a\tb") + QChar::LineSeparator + "c") << QByteArray(" a\\tab b\\line c");
    // The first space ends the \tab control word; the second is the space from the text itself.
    QTest::newRow("space after control word doubled") << QStringLiteral("\t x") << QByteArray("\\tab  x");
    QTest::newRow("control characters dropped") << QStringLiteral("a\x01\x1f" "b") << QByteArray(" ab");
}

void tst_RtfWriter::textEncoding()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, body);
    QCOMPARE(bodyOf(text), body);
}

void tst_RtfWriter::noRawLineBreaksInText()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("第一行"), song());
    cursor.insertBlock();
    cursor.insertText(QStringLiteral("line two ") + QChar::LineSeparator + QStringLiteral("three"), song());
    const QByteArray rtf = RtfWriter::write(document);
    // Every line break follows a control word or a group, as the rich-edit control writes.
    for (qsizetype at = rtf.indexOf("\r\n"); at >= 0; at = rtf.indexOf("\r\n", at + 2)) {
        const QByteArray before = rtf.left(at);
        QVERIFY2(before.endsWith('}') || before.endsWith("\\par"), before.right(20).constData());
    }
    // No line may start with a space, because a reader would take it as text.
    QVERIFY(!rtf.contains('\n' + QByteArray(" ")));
    // Every newline must be part of a CRLF pair, so there are no bare LF characters.
    QCOMPARE(rtf.count('\n'), rtf.count("\r\n"));
}

void tst_RtfWriter::plainTextTwin()
{
    QTextDocument document;
    QTextCursor cursor(&document);
    cursor.insertText(QStringLiteral("所见"), song());
    cursor.insertBlock();
    QTextTable *table = cursor.insertTable(2, 3);
    table->cellAt(0, 0).firstCursorPosition().insertText("a");
    table->cellAt(0, 1).firstCursorPosition().insertText("b");
    table->cellAt(0, 2).firstCursorPosition().insertText("c");
    table->cellAt(1, 0).firstCursorPosition().insertText("d");
    table->cellAt(1, 2).firstCursorPosition().insertText("f");
    table->mergeCells(0, 0, 1, 2);
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.insertText(QStringLiteral("提示") + QChar::LineSeparator + "x");
    // Each table row is its own CRLF line with tab-separated cells; the merged first cell reads "a
    // b", and the empty middle cell of the second row gives two adjacent tabs.
    QCOMPARE(RtfWriter::plainText(document),
             QStringLiteral("所见\r\n\r\na b\tc\r\nd\t\tf\r\n提示\r\nx"));
}

void tst_RtfWriter::codecTakesPlainTextFields()
{
    QTextDocument document;
    // Input without an RTF header is taken as plain text, and the CRLF splits it into two
    // paragraphs.
    QVERIFY(RtfCodec::toDocument(QByteArray("\xb8\xce\xd4\xe0\r\nline"), &document).ok());
    QCOMPARE(document.toPlainText(), QStringLiteral("肝脏\nline"));
    // fromDocument returns both the RTF and a plain-text field that uses CRLF line endings.
    const RtfText text = RtfCodec::fromDocument(document);
    QCOMPARE(text.plainText, QStringLiteral("肝脏\r\nline"));
    QVERIFY(text.rtf.startsWith("{\\rtf1"));
    QTextDocument reread;
    QVERIFY(RtfCodec::toDocument(text.rtf, &reread).ok());
    QCOMPARE(reread.toPlainText(), QStringLiteral("肝脏\nline"));
    // UTF-8 plain text is also accepted and decoded as UTF-8.
    QVERIFY(RtfCodec::toDocument(QStringLiteral("肝脏 utf-8").toUtf8(), &reread).ok());
    QCOMPARE(reread.toPlainText(), QStringLiteral("肝脏 utf-8"));
}

QTEST_MAIN(tst_RtfWriter)
#include "tst_RtfWriter.moc"
