#pragma once

#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

class QTextBlock;
class QTextCharFormat;
class QTextDocument;
class QTextFrame;
class QTextTable;

namespace sd {

// Writes a QTextDocument as the rich-edit control writes RTF: GBK (code page 936) font
// table with 宋体 first, GBK text as lower-case \'xx escapes, other characters as \uN?,
// \par after every paragraph. Writing what RtfReader read gives the same bytes again.
class RtfWriter
{
public:
    // Properties the text leaves unset are written as the document's default font gives
    // them; text without a colour of its own gets defaultColor when that is valid (the
    // editor's configured text colour), else the reader's automatic colour.
    static QByteArray write(const QTextDocument &document, const QColor &defaultColor = QColor());
    // The plain-text twin kept beside the RTF: paragraphs separated by CR LF, table
    // cells by TAB.
    static QString plainText(const QTextDocument &document);

private:
    struct CharState
    {
        // A reader's state at the start: \deff0, 12 points.
        int font = 0;
        int halfPoints = 24;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
        int color = 0;
        int highlight = 0;
        int offset = 0;
        int script = 0;
    };

    explicit RtfWriter(const QTextDocument &document);
    QByteArray run();

    void writeFrame(const QTextFrame *frame);
    void writeTable(const QTextTable *table);
    void writeBlock(const QTextBlock &block, bool inTable, const char *terminator);
    QByteArray paragraphProperties(const QTextBlock &block, bool inTable);
    void writeBulletText(const QTextBlock &block);
    // ownBackground false: the format's background is not the text's (a table cell's).
    void writeCharFormat(const QTextCharFormat &format, bool ownBackground = true);
    void writeText(const QString &text);
    void writeImage(const QTextCharFormat &format);
    void controlWord(const QByteArray &word);
    static void appendEscaped(QByteArray &out, const QString &text, bool escapeSemicolon);

    int fontIndex(const QString &family);
    int symbolFont();
    int colorIndex(const QColor &color);
    QByteArray header() const;

    const QTextDocument &m_document;
    QByteArray m_body;
    bool m_needSpace = false;
    QByteArray m_paragraph = "\x01"; // properties of the last paragraph written
    CharState m_chars;
    QStringList m_fonts;
    int m_symbolFont = -1;
    QList<QColor> m_colors;
    QColor m_defaultColor;
};

} // namespace sd
