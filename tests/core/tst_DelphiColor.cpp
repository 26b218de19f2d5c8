/*
 * Data-driven tests for DelphiColor, which converts QColor to and from text and integers whose low
 * byte is red, whose next byte is green and whose next byte is blue. fromText accepts hex after a
 * $ with up to eight digits, unsigned decimal, and cl names matched without regard to case. It
 * ignores the high byte of a number and reports ErrorCode::BadColor for anything else, system
 * colour names included. toText prefers a name and otherwise writes eight upper-case hex digits,
 * and every text it writes must parse back to the same RGB. systemColorIndex recognises system
 * colours on its own, from their names or from values with 0x80 or 0xFF in the high byte.
 */
#include "core/DelphiColor.h"

#include <QTest>

using namespace sd;

class tst_DelphiColor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fromText_data();
    void fromText();
    void badText_data();
    void badText();
    void toText_data();
    void toText();
    void tcolor_data();
    void tcolor();
    void negativeTColor();
    void systemColors_data();
    void systemColors();
};

// In "$00123456" the low byte 0x56 is red, 0x34 is green and 0x12 is blue. "$F" gives red 15.
// "33554687" is 0x020000FF, so dropping the high byte leaves red 255. "$80000005" parses here as
// red 5, although systemColorIndex treats the same text as system index 5.
void tst_DelphiColor::fromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("color");
    QTest::newRow("hex red") << "$000000FF" << QColor(255, 0, 0);
    QTest::newRow("hex blue") << "$00FF0000" << QColor(0, 0, 255);
    QTest::newRow("hex bgr order") << "$00123456" << QColor(0x56, 0x34, 0x12);
    QTest::newRow("hex lower case") << "$00abcdef" << QColor(0xef, 0xcd, 0xab);
    QTest::newRow("hex without 00") << "$123456" << QColor(0x56, 0x34, 0x12);
    QTest::newRow("hex one digit") << "$F" << QColor(15, 0, 0);
    QTest::newRow("hex high byte ignored") << "$02FF0000" << QColor(0, 0, 255);
    QTest::newRow("hex system-looking high byte") << "$80000005" << QColor(5, 0, 0);
    QTest::newRow("decimal red") << "255" << QColor(255, 0, 0);
    QTest::newRow("decimal blue") << "16711680" << QColor(0, 0, 255);
    QTest::newRow("decimal zero") << "0" << QColor(0, 0, 0);
    QTest::newRow("decimal high byte ignored") << "33554687" << QColor(255, 0, 0);
    QTest::newRow("spaces around") << "  $000000FF " << QColor(255, 0, 0);
    QTest::newRow("name") << "clRed" << QColor(255, 0, 0);
    QTest::newRow("name lower case") << "clgreen" << QColor(0, 128, 0);
    QTest::newRow("name upper case") << "CLNAVY" << QColor(0, 0, 128);
    QTest::newRow("money green") << "clMoneyGreen" << QColor(0xC0, 0xDC, 0xC0);
    QTest::newRow("sky blue") << "clSkyBlue" << QColor(0xA6, 0xCA, 0xF0);
    QTest::newRow("cream") << "clCream" << QColor(0xFF, 0xFB, 0xF0);
    QTest::newRow("med gray") << "clMedGray" << QColor(0xA0, 0xA0, 0xA4);
    QTest::newRow("maroon") << "clMaroon" << QColor(128, 0, 0);
    QTest::newRow("teal") << "clTeal" << QColor(0, 128, 128);
    QTest::newRow("fuchsia") << "clFuchsia" << QColor(255, 0, 255);
    QTest::newRow("aqua") << "clAqua" << QColor(0, 255, 255);
}

void tst_DelphiColor::fromText()
{
    QFETCH(QString, text);
    QFETCH(QColor, color);
    const Result<QColor> parsed = DelphiColor::fromText(text);
    // error() is called only when parsing failed, so a passing row never touches it.
    QVERIFY2(parsed.ok(), qPrintable(parsed.ok() ? QString() : parsed.error().logText()));
    QCOMPARE(parsed.value(), color);
}

// Rejected input: more than eight hex digits, a sign or a 0x inside a $ number, negative decimal,
// system names and clNone, names not in the table, decimal wider than 32 bits, and digits outside
// ASCII. Every case must report BadColor.
void tst_DelphiColor::badText_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("blank") << "   ";
    QTest::newRow("dollar alone") << "$";
    QTest::newRow("nine hex digits") << "$000000000";
    QTest::newRow("bad hex digit") << "$00GG0000";
    QTest::newRow("signed hex") << "$-1";
    QTest::newRow("0x inside dollar") << "$0x12";
    QTest::newRow("negative system colour") << "-16777201";
    QTest::newRow("system colour name") << "clBtnFace";
    QTest::newRow("clNone") << "clNone";
    QTest::newRow("unknown name") << "clPink";
    QTest::newRow("css name") << "red";
    QTest::newRow("decimal overflow") << "99999999999";
    QTest::newRow("fullwidth digits") << "$\uFF11\uFF12";
}

void tst_DelphiColor::badText()
{
    QFETCH(QString, text);
    const Result<QColor> parsed = DelphiColor::fromText(text);
    QVERIFY(!parsed.ok());
    QCOMPARE(parsed.error().code, ErrorCode::BadColor);
}

// A colour that matches a table entry is written as its name. Any other colour is written as $00
// followed by blue, green and red, so (0x12, 0x34, 0x56) becomes $00563412. Alpha is not written.
void tst_DelphiColor::toText_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QString>("text");
    QTest::newRow("red is named") << QColor(255, 0, 0) << "clRed";
    QTest::newRow("black is named") << QColor(0, 0, 0) << "clBlack";
    QTest::newRow("money green is named") << QColor(0xC0, 0xDC, 0xC0) << "clMoneyGreen";
    QTest::newRow("other as BGR hex") << QColor(0x12, 0x34, 0x56) << "$00563412";
    QTest::newRow("hex upper case") << QColor(0xab, 0xcd, 0xef) << "$00EFCDAB";
    QTest::newRow("small value padded") << QColor(1, 0, 0) << "$00000001";
    QTest::newRow("alpha not stored") << QColor(255, 0, 0, 10) << "clRed";
}

void tst_DelphiColor::toText()
{
    QFETCH(QColor, color);
    QFETCH(QString, text);
    QCOMPARE(DelphiColor::toText(color), text);
    // What we write must read back as the same colour.
    const Result<QColor> back = DelphiColor::fromText(text);
    QVERIFY(back.ok());
    // rgb() is compared instead of the QColor because the row with alpha 10 reads back opaque.
    QCOMPARE(back.value().rgb(), color.rgb());
}

// The integer 0x00102030 gives red 0x30, green 0x20 and blue 0x10. toTColor must produce the same
// integer again.
void tst_DelphiColor::tcolor_data()
{
    QTest::addColumn<int>("tcolor");
    QTest::addColumn<QColor>("color");
    QTest::newRow("red") << 0x0000FF << QColor(255, 0, 0);
    QTest::newRow("green") << 0x00FF00 << QColor(0, 255, 0);
    QTest::newRow("blue") << 0xFF0000 << QColor(0, 0, 255);
    QTest::newRow("mixed") << 0x00102030 << QColor(0x30, 0x20, 0x10);
}

void tst_DelphiColor::tcolor()
{
    QFETCH(int, tcolor);
    QFETCH(QColor, color);
    const Result<QColor> parsed = DelphiColor::fromTColor(tcolor);
    QVERIFY(parsed.ok());
    QCOMPARE(parsed.value(), color);
    QCOMPARE(DelphiColor::toTColor(color), tcolor);
    // The palette flag in the high byte does not change the colour.
    QCOMPARE(DelphiColor::fromTColor(tcolor | 0x02000000).value(), color);
}

void tst_DelphiColor::negativeTColor()
{
    // Cast to int, 0x8000000F is negative. fromTColor rejects it instead of masking the high byte
    // as fromText does with hex.
    const Result<QColor> parsed = DelphiColor::fromTColor(int(0x8000000F));
    QVERIFY(!parsed.ok());
    QCOMPARE(parsed.error().code, ErrorCode::BadColor);
}

// Index 5 is reached by name, by "$80000005", by "-16777211" (0xFF000005 read as signed 32 bits)
// and by "2147483653" (0x80000005 unsigned). Fixed colours and unknown text give -1.
void tst_DelphiColor::systemColors_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("index");
    QTest::newRow("name") << QStringLiteral("clWindow") << 5;
    QTest::newRow("name in other case") << QStringLiteral("clwindowtext") << 8;
    QTest::newRow("hex with the system byte") << QStringLiteral("$FF00000F") << 15;
    QTest::newRow("older system byte") << QStringLiteral("$80000005") << 5;
    QTest::newRow("negative decimal") << QStringLiteral("-16777211") << 5;
    QTest::newRow("unsigned decimal") << QStringLiteral("2147483653") << 5;
    QTest::newRow("fixed colour name") << QStringLiteral("clRed") << -1;
    QTest::newRow("fixed colour hex") << QStringLiteral("$000000FF") << -1;
    QTest::newRow("fixed colour decimal") << QStringLiteral("255") << -1;
    QTest::newRow("not a colour") << QStringLiteral("window") << -1;
}

void tst_DelphiColor::systemColors()
{
    QFETCH(QString, text);
    QFETCH(int, index);
    QCOMPARE(DelphiColor::systemColorIndex(text), index);
    // For a system colour, the name returned by systemColorName must map back to the same index.
    if (index >= 0)
        QCOMPARE(DelphiColor::systemColorIndex(DelphiColor::systemColorName(index)), index);
}

QTEST_GUILESS_MAIN(tst_DelphiColor)
#include "tst_DelphiColor.moc"
