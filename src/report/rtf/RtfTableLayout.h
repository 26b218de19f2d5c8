#pragma once

#include "report/rtf/RtfDocumentModel.h"

#include <QList>

namespace sd {

// Lays the rows of an RTF table on one grid of columns: the union of the rows' cell
// boundaries gives the columns, a cell spans the columns between its boundaries, and
// \clmrg / \clvmrg cells join the cell before or above them. A table whose grid would
// be too large or too wide falls back to one column of default width per cell position.
class RtfTableLayout
{
public:
    struct Placement
    {
        int row = 0;
        int column = 0;
        int rowSpan = 1;
        int columnSpan = 1;
        const RtfCell *cell = nullptr;
        QList<const RtfParagraph *> paragraphs;
    };

    static constexpr int MaxColumns = 63;
    static constexpr int MaxGridCells = 20000;
    static constexpr int MaxWidthTwips = 10000000;

    explicit RtfTableLayout(const RtfTable &table);

    int rows() const { return m_rows; }
    int columns() const { return int(m_widths.size()); }
    const QList<int> &columnWidths() const { return m_widths; } // twips
    const QList<Placement> &placements() const { return m_placements; }
    int borderTwips() const { return m_border; }                 // -1: none
    int gapTwips() const { return m_gap; }

private:
    bool layOnBoundaries(const RtfTable &table);
    void layByPosition(const RtfTable &table);

    int m_rows = 0;
    QList<int> m_widths;
    QList<Placement> m_placements;
    int m_border = -1;
    int m_gap = 0;
};

} // namespace sd
