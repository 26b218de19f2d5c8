#pragma once

#include <QColor>
#include <QImage>
#include <QList>
#include <QString>
#include <QTextFormat>

#include <variant>

namespace sd {

// What the RTF parser reads, before it goes into a QTextDocument.
struct RtfRun
{
    QString text;             // empty for a picture
    QTextCharFormat format;   // a QTextImageFormat for a picture
    QImage image;             // the decoded picture
};

struct RtfParagraph
{
    QTextBlockFormat block;
    QTextCharFormat blockChar;
    QTextListFormat::Style listStyle = QTextListFormat::ListStyleUndefined;
    QList<RtfRun> runs;
};

struct RtfCell
{
    QList<RtfParagraph> paragraphs;
    int right = 0;                  // \cellx, twips from the row's left edge
    bool mergeNext = false;         // \clmrg: joins the cell before it
    bool mergeDown = false;         // \clvmrg: joins the cell above it
    int borderTwips = -1;           // -1: no border
    QColor background;
};

struct RtfRow
{
    QList<RtfCell> cells;
    int gapTwips = -1;              // \trgaph
};

struct RtfTable
{
    QList<RtfRow> rows;
};

using RtfBlock = std::variant<RtfParagraph, RtfTable>;

} // namespace sd
