/*
 * Tests ReportEditorSettings, which turns an EditorFont and the editor colours into text stored in
 * TSystemParams and back, and also tests ReportEditor::selectionFont. Style sets are written as a
 * bracketed list in a fixed order, and they are read by looking for each style word anywhere in
 * the text. Colours are read from names, from "$" hex in blue-green-red byte order, or from two
 * palette roles, with a fallback for anything else. The settings tests start from an empty config
 * loaded from text, write through writeDefaultFont, check the raw strings under /config/Font and
 * read the font back with defaultFont.
 */
#include "app/TSystemParams.h"
#include "report/ReportEditor.h"
#include "report/ReportEditorSettings.h"

#include <QGuiApplication>
#include <QTest>
#include <QTextCursor>

using namespace sd;
using ReportEditorSettings::EditorFont;

// Registering the type lets EditorFont be used as a QTest data column.
Q_DECLARE_METATYPE(sd::ReportEditorSettings::EditorFont)

namespace {

EditorFont styled(bool bold, bool italic, bool underline, bool strikeOut)
{
    EditorFont font;
    font.bold = bold;
    font.italic = italic;
    font.underline = underline;
    font.strikeOut = strikeOut;
    return font;
}

TSystemParams emptySettings()
{
    TSystemParams settings;
    (void)settings.LoadFromText(QStringLiteral("<?xml version=\"1.0\"?><config/>"));
    return settings;
}

} // namespace

class tst_ReportEditorSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void styleTextWritten_data();
    void styleTextWritten();
    void styleTextRead_data();
    void styleTextRead();
    void colourTexts_data();
    void colourTexts();
    void defaultsWhenNothingStored();
    void fontWrittenAndReadBack();
    void selectionFontOfEditor();
};

void tst_ReportEditorSettings::styleTextWritten_data()
{
    QTest::addColumn<EditorFont>("font");
    QTest::addColumn<QString>("text");
    QTest::newRow("bold and underline") << styled(true, false, true, false) << QStringLiteral("[fsBold,fsUnderline]");
    QTest::newRow("none") << styled(false, false, false, false) << QStringLiteral("[]");
    // Words always come out in the order bold, italic, underline, strike-out, whatever the order
    // in which they were set.
    QTest::newRow("all in order") << styled(true, true, true, true)
                                  << QStringLiteral("[fsBold,fsItalic,fsUnderline,fsStrikeOut]");
    QTest::newRow("italic only") << styled(false, true, false, false) << QStringLiteral("[fsItalic]");
}

void tst_ReportEditorSettings::styleTextWritten()
{
    QFETCH(EditorFont, font);
    QFETCH(QString, text);
    QCOMPARE(ReportEditorSettings::styleText(font), text);
}

void tst_ReportEditorSettings::styleTextRead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<EditorFont>("font");
    QTest::newRow("italic only") << QStringLiteral("[fsItalic]") << styled(false, true, false, false);
    QTest::newRow("empty set") << QStringLiteral("[]") << styled(false, false, false, false);
    QTest::newRow("any order, any place") << QStringLiteral("[fsStrikeOut, fsBold]") << styled(true, false, false, true);
    // The match is a plain substring search, so "fsUnderline" inside other letters counts, while
    // "bold" matches none of the words.
    QTest::newRow("word anywhere counts") << QStringLiteral("xfsUnderliney") << styled(false, false, true, false);
    QTest::newRow("not a set") << QStringLiteral("bold") << styled(false, false, false, false);
}

void tst_ReportEditorSettings::styleTextRead()
{
    QFETCH(QString, text);
    QFETCH(EditorFont, font);
    // Starting with every style set shows that readStyleText clears each style it does not find,
    // and does not only add styles.
    EditorFont read = styled(true, true, true, true); // every style is decided by the text
    ReportEditorSettings::readStyleText(text, &read);
    QCOMPARE(read.bold, font.bold);
    QCOMPARE(read.italic, font.italic);
    QCOMPARE(read.underline, font.underline);
    QCOMPARE(read.strikeOut, font.strikeOut);
}

void tst_ReportEditorSettings::colourTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("windowRole");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("writtenBack");
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(250, 250, 250));
    palette.setColor(QPalette::Text, QColor(10, 10, 10));
    // clWindow and clWindowText read as the palette's Base and Text colours; windowRole picks
    // which role a colour is compared with when it is written back.
    QTest::newRow("clWindow") << QStringLiteral("clWindow") << true << QColor(250, 250, 250) << QStringLiteral("clWindow");
    QTest::newRow("clWindowText") << QStringLiteral("clWindowText") << false << QColor(10, 10, 10)
                                  << QStringLiteral("clWindowText");
    QTest::newRow("named colour") << QStringLiteral("clRed") << true << QColor(255, 0, 0) << QStringLiteral("clRed");
    // The bytes after "$" are 00, C0, FF and EE, read as blue C0, green FF and red EE, which gives
    // (EE, FF, C0).
    QTest::newRow("hex BGR") << QStringLiteral("$00C0FFEE") << true << QColor(0xEE, 0xFF, 0xC0)
                             << QStringLiteral("$00C0FFEE");
    // The fallback (1, 2, 3) is written back as $00030201: blue 03, green 02, red 01.
    QTest::newRow("bad text gives fallback") << QStringLiteral("purple-ish") << true << QColor(1, 2, 3)
                                             << QStringLiteral("$00030201");
    QTest::newRow("other system colour gives fallback") << QStringLiteral("clBtnFace") << true << QColor(1, 2, 3)
                                                        << QStringLiteral("$00030201");
}

void tst_ReportEditorSettings::colourTexts()
{
    QFETCH(QString, text);
    QFETCH(bool, windowRole);
    QFETCH(QColor, colour);
    QFETCH(QString, writtenBack);
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(250, 250, 250));
    palette.setColor(QPalette::Text, QColor(10, 10, 10));
    // (1, 2, 3) is the fallback given for any text that cannot be read.
    const QColor read = ReportEditorSettings::readColour(text, QColor(1, 2, 3), palette);
    QCOMPARE(read.rgb(), colour.rgb());
    QCOMPARE(ReportEditorSettings::colourText(read, windowRole, palette), writtenBack);
}

void tst_ReportEditorSettings::defaultsWhenNothingStored()
{
    TSystemParams settings = emptySettings();
    QPalette palette;
    palette.setColor(QPalette::Base, QColor(250, 250, 250));
    palette.setColor(QPalette::Text, QColor(10, 10, 10));
    // With nothing stored, the font is 宋体 at 14 points in the palette's Text colour with no
    // styles, and both editor colours are the palette's Base.
    const EditorFont font = ReportEditorSettings::defaultFont(settings, palette);
    QCOMPARE(font.name, QStringLiteral("宋体"));
    QCOMPARE(font.size, 14);
    QCOMPARE(font.color.rgb(), QColor(10, 10, 10).rgb());
    QVERIFY(!font.bold && !font.italic && !font.underline && !font.strikeOut);
    const ReportEditorSettings::EditorColours colours = ReportEditorSettings::editorColours(settings, palette);
    QCOMPARE(colours.findings.rgb(), QColor(250, 250, 250).rgb());
    QCOMPARE(colours.impression.rgb(), QColor(250, 250, 250).rgb());
}

void tst_ReportEditorSettings::fontWrittenAndReadBack()
{
    TSystemParams settings = emptySettings();
    EditorFont font = styled(true, false, true, false);
    font.name = QStringLiteral("黑体");
    font.size = 16;
    font.color = QColor(0, 0, 255);
    // Pure blue is stored under its name clBlue and not as hex, and the size is stored as decimal
    // text.
    ReportEditorSettings::writeDefaultFont(settings, font);
    const QString font_ = QStringLiteral("/config/Font");
    QCOMPARE(settings.ReadString(font_, QStringLiteral("name"), {}), QStringLiteral("黑体"));
    QCOMPARE(settings.ReadString(font_, QStringLiteral("Size"), {}), QStringLiteral("16"));
    QCOMPARE(settings.ReadString(font_, QStringLiteral("color"), {}), QStringLiteral("clBlue"));
    QCOMPARE(settings.ReadString(font_, QStringLiteral("style"), {}), QStringLiteral("[fsBold,fsUnderline]"));
    // Read back through the overload that takes no palette.
    const EditorFont back = ReportEditorSettings::defaultFont(settings);
    QCOMPARE(back.name, font.name);
    QCOMPARE(back.size, 16);
    QCOMPARE(back.color.rgb(), font.color.rgb());
    QVERIFY(back.bold && back.underline && !back.italic && !back.strikeOut);

    // A size that is not a number keeps the default size.
    settings.WriteString(font_, QStringLiteral("Size"), QStringLiteral("big"));
    QCOMPARE(ReportEditorSettings::defaultFont(settings).size, 14);
}

void tst_ReportEditorSettings::selectionFontOfEditor()
{
    ReportEditor editor(ReportEditor::Role::Findings);
    QTextCursor cursor(editor.document());
    QTextCharFormat plain;
    cursor.insertText(QStringLiteral("肝脏"), plain);
    QTextCharFormat marked;
    marked.setFontFamilies(QStringList{QStringLiteral("黑体")});
    marked.setFontPointSize(18);
    marked.setFontWeight(QFont::Bold);
    marked.setFontUnderline(true);
    marked.setForeground(QColor(255, 0, 0));
    cursor.insertText(QStringLiteral("回声"), marked);
    // Positions 2–4 cover exactly the marked run, so every property comes from its format.
    cursor.setPosition(2);
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    const EditorFont font = editor.selectionFont();
    QCOMPARE(font.name, QStringLiteral("黑体"));
    QCOMPARE(font.size, 18);
    QCOMPARE(font.color.rgb(), QColor(255, 0, 0).rgb());
    QVERIFY(font.bold && font.underline && !font.italic && !font.strikeOut);
    // The font read from the selection writes the same style text as one built by hand.
    QCOMPARE(ReportEditorSettings::styleText(font), QStringLiteral("[fsBold,fsUnderline]"));

    // Plain text: the editor's defaults (宋体 14, not bold).
    cursor.setPosition(0);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    editor.setTextCursor(cursor);
    const EditorFont defaults = editor.selectionFont();
    // The unmarked run has no size or weight of its own, so the editor's defaults fill them in.
    QCOMPARE(defaults.size, 14);
    QVERIFY(!defaults.bold && !defaults.underline);
}

QTEST_MAIN(tst_ReportEditorSettings)
#include "tst_ReportEditorSettings.moc"
