#pragma once

#include "report/rtf/RtfDocumentModel.h"
#include "report/rtf/RtfPicture.h"
#include "report/rtf/RtfTokenizer.h"

#include <QHash>
#include <QList>

#include <string_view>
#include <vector>

namespace sd {

// Reads RTF into blocks of paragraphs and tables. Bounded on any input: group depth,
// paragraph count and table size have limits past which content is flattened, not
// dropped; a document that ends early is taken as it stands.
class RtfParser
{
public:
    struct Limits
    {
        int maxGroupDepth = 256;
        int maxParagraphs = 20000;
        int maxColumns = 63;
        int maxTableCells = 20000;
    };

    explicit RtfParser(const QByteArray &rtf);
    RtfParser(const QByteArray &rtf, Limits limits);
    QList<RtfBlock> parse();

private:
    enum class Destination { Body, FontTable, ColorTable, Skip, Picture, ListText, BulletProperties };

    struct CharState
    {
        int font = -1; // -1: the document's default font
        int halfPoints = 24;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool strike = false;
        int color = 0;
        int highlight = 0;
        int offset = 0;   // \up (+) / \dn (-), half-points
        int script = 0;   // 1 \super, 2 \sub
        bool hidden = false; // \v: text kept for programs, never shown or printed
        // Associated properties for East Asian characters (\dbch with \af \afs \ab
        // \ai), as word processors write them; -1 where unset.
        int associated = 0; // 0 \loch, 1 \hich, 2 \dbch, 3 \rtlch
        int eastAsianFont = -1;
        int eastAsianHalfPoints = -1;
        int eastAsianBold = -1;
        int eastAsianItalic = -1;
        bool operator==(const CharState &) const = default;
    };

    struct ParaState
    {
        int align = 0; // 0 left, 1 centre, 2 right, 3 justified
        int leftIndent = 0;
        int rightIndent = 0;
        int firstIndent = 0;
        int spaceBefore = 0;
        int spaceAfter = 0;
        int lineSpacing = 0;
        bool lineMultiple = false;
        bool inTable = false;
        int nesting = 0;
        QTextListFormat::Style list = QTextListFormat::ListStyleUndefined;
        int wordList = 0; // \lsN
    };

    struct Group
    {
        CharState chars;
        ParaState para;
        Destination destination = Destination::Body;
        int unicodeSkip = 1;
        qsizetype start = 0;
        qint64 contentMark = 0; // m_content when the group opened
    };

    struct Font
    {
        QString name;
        int codePage = 0;
    };

    struct CellDefinition
    {
        int right = 0;
        bool mergeNext = false;
        bool mergeDown = false;
        bool bordered = false;
        int borderWidth = 0; // twips
        int background = 0;
    };

    enum class BorderTarget { None, Cell, Row };

    void openGroup(qsizetype offset);
    void closeGroup(qsizetype offset);
    void controlWord(std::string_view word, bool hasParameter, int parameter);
    bool destinationWord(std::string_view word);
    void characterWord(std::string_view word, bool hasParameter, int parameter);
    bool paragraphWord(std::string_view word, bool hasParameter, int parameter);
    bool tableWord(std::string_view word, bool hasParameter, int parameter);
    void pictureWord(std::string_view word, bool hasParameter, int parameter);
    void controlSymbol(char symbol);
    void textBytes(std::string_view bytes);
    void hexByte(char byte);

    void appendByte(char byte);
    void appendText(const QString &text);
    void flushText();
    void finishParagraph();
    void finishCell();
    void finishRow();
    void finishPicture();
    void finishFontEntry();
    void closeTable();

    int currentCodePage() const;
    int fontEntryCodePage() const;
    QColor colorAt(int index) const;
    QTextCharFormat charFormat(const CharState &state, bool eastAsian = false) const;
    void appendRun(const QString &text, const QTextCharFormat &format);
    QTextBlockFormat blockFormat(const ParaState &state) const;
    Group &top() { return m_groups.back(); }

    RtfTokenizer m_tokenizer;
    Limits m_limits;
    std::vector<Group> m_groups;
    int m_skippedDepth = 0;       // groups opened past the depth limit
    bool m_ignorableNext = false; // after \*
    int m_unicodeSkipLeft = 0;
    bool m_finished = false;
    qint64 m_content = 0; // counts what went into the document (text, paragraphs, cells)

    int m_documentCodePage = 1252;
    int m_defaultFont = 0;
    QHash<int, Font> m_fonts;
    int m_fontEntry = -1;
    int m_fontCharset = -1;
    int m_fontCodePage = 0;
    QByteArray m_fontName;     // bytes of the name not decoded yet
    QString m_fontNameText;    // the part of the name decoded so far
    QList<QColor> m_colors;
    int m_red = -1, m_green = -1, m_blue = -1;

    QByteArray m_pendingBytes;
    int m_pendingCodePage = 0;
    QString m_pendingText;
    RtfParagraph m_paragraph;
    bool m_listTextHasDigit = false;
    int m_paragraphCount = 0;

    QList<CellDefinition> m_rowDefinition;
    CellDefinition m_cellDefinition;
    BorderTarget m_borderTarget = BorderTarget::None;
    int m_rowGap = -1;
    RtfCell m_cell;
    QList<RtfCell> m_rowCells;
    bool m_tableOpen = false;
    int m_tableCells = 0;

    RtfPicture m_picture;
    int m_pictureDepth = -1;
    int m_pictureNibble = -1;
    int m_pictureCount = 0;

    QList<RtfBlock> m_blocks;
};

} // namespace sd
