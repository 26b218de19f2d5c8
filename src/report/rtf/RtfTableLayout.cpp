/*
 * Places the cells of an RTF table on a grid of columns, first from the cells' right boundaries
 * and, when that grid has no columns or is too large or out of range, with one column per cell
 * position. Both ways fill the same placements list, whose entries point into the table's cells
 * and paragraphs, so the table must outlive the layout. Border and gap are read from the table
 * before either way runs.
 */
#include "report/rtf/RtfTableLayout.h"

#include <algorithm>
#include <vector>

namespace sd {

namespace {

constexpr int DefaultCellTwips = 1440;

// With skipEmpty, paragraphs without runs are left out, so a merged cell's blank paragraphs do not
// pad the cell it joins.
void appendParagraphs(QList<const RtfParagraph *> &into, const RtfCell &cell, bool skipEmpty)
{
    for (const RtfParagraph &paragraph : cell.paragraphs) {
        if (!skipEmpty || !paragraph.runs.isEmpty())
            into.append(&paragraph);
    }
}

} // namespace

RtfTableLayout::RtfTableLayout(const RtfTable &table)
{
    m_rows = int(table.rows.size());
    // The table border is the widest cell border, staying -1 when no cell has a larger one.
    for (const RtfRow &row : table.rows) {
        for (const RtfCell &cell : row.cells)
            m_border = std::max(m_border, cell.borderTwips);
    }
    // The gap comes from the first row only, with a negative value read as zero.
    m_gap = table.rows.isEmpty() ? 0 : std::max(table.rows.first().gapTwips, 0);
    if (m_rows == 0)
        return;
    if (!layOnBoundaries(table))
        layByPosition(table);
}

bool RtfTableLayout::layOnBoundaries(const RtfTable &table)
{
    // Boundaries start at 0, the left edge of each row's first cell. Example: rows with right
    // edges {1000, 2000} and {1500, 2000} give {0, 1000, 1500, 2000}, three columns of 1000, 500
    // and 500 twips.
    std::vector<int> boundaries{0};
    for (const RtfRow &row : table.rows) {
        for (const RtfCell &cell : row.cells)
            boundaries.push_back(cell.right);
    }
    std::sort(boundaries.begin(), boundaries.end());
    boundaries.erase(std::unique(boundaries.begin(), boundaries.end()), boundaries.end());
    const int columnCount = int(boundaries.size()) - 1;
    if (columnCount < 1 || columnCount > MaxColumns || qint64(columnCount) * m_rows > MaxGridCells
        || boundaries.back() > MaxWidthTwips || boundaries.front() < 0)
        return false;
    // Every edge looked up is in the list, so lower_bound finds its exact column index.
    const auto columnOf = [&boundaries](int boundary) {
        return int(std::lower_bound(boundaries.begin(), boundaries.end(), boundary) - boundaries.begin());
    };
    // owner maps each grid slot to the index of the placement covering it, -1 when free; vertical
    // merges read the row above through it.
    std::vector<std::vector<int>> owner(size_t(m_rows), std::vector<int>(size_t(columnCount), -1));
    for (int r = 0; r < m_rows; ++r) {
        const RtfRow &row = table.rows.at(r);
        int left = 0;
        for (qsizetype i = 0; i < row.cells.size(); ++i) {
            const RtfCell &cell = row.cells.at(i);
            // A \clmrg cell joins only a placement made earlier in the same row.
            if (cell.mergeNext && i > 0 && !m_placements.isEmpty() && m_placements.last().row == r) {
                // Joins the cell before it: that cell grows to this one's boundary.
                Placement &previous = m_placements.last();
                const int end = columnOf(cell.right);
                for (int c = previous.column + previous.columnSpan; c < end; ++c)
                    owner[size_t(r)][size_t(c)] = int(m_placements.size()) - 1;
                previous.columnSpan = std::max(previous.columnSpan, end - previous.column);
                appendParagraphs(previous.paragraphs, cell, true);
                left = cell.right;
                continue;
            }
            // In the example's first row the 2000 cell starts at boundary 1000, so it takes column
            // 1 with span 3 - 1 = 2. A right edge at or before the left one still spans one
            // column.
            const int first = columnOf(left);
            const int span = std::max(1, columnOf(cell.right) - first);
            left = cell.right;
            // A cell starting at the last boundary has no column, and it and the rest of its row
            // are dropped.
            if (first >= columnCount)
                break;
            if (cell.mergeDown && r > 0 && owner[size_t(r - 1)][size_t(first)] >= 0) {
                const int index = owner[size_t(r - 1)][size_t(first)];
                Placement &above = m_placements[index];
                // A \clvmrg cell extends the placement above only when it covers the same columns
                // and ends on the row just above; otherwise the cell stands alone.
                if (above.column == first && above.columnSpan == span && above.row + above.rowSpan == r) {
                    ++above.rowSpan;
                    for (int c = first; c < first + span; ++c)
                        owner[size_t(r)][size_t(c)] = index;
                    appendParagraphs(above.paragraphs, cell, true);
                    continue;
                }
            }
            Placement placement;
            placement.row = r;
            placement.column = first;
            // The span is cut to the columns left in the grid.
            placement.columnSpan = std::min(span, columnCount - first);
            placement.cell = &cell;
            appendParagraphs(placement.paragraphs, cell, false);
            for (int c = first; c < first + placement.columnSpan; ++c)
                owner[size_t(r)][size_t(c)] = int(m_placements.size());
            m_placements.append(placement);
        }
    }
    for (int c = 0; c < columnCount; ++c)
        m_widths.append(boundaries[size_t(c) + 1] - boundaries[size_t(c)]);
    return true;
}

void RtfTableLayout::layByPosition(const RtfTable &table)
{
    m_placements.clear();
    qsizetype widest = 1;
    for (const RtfRow &row : table.rows)
        widest = std::max(widest, row.cells.size());
    // One column per cell position of the widest row, limited so rows times columns stay within
    // MaxGridCells and held to 1..MaxColumns: 500 rows allow at most 40 columns.
    const int columnCount = int(std::clamp<qint64>(std::min<qint64>(widest, MaxGridCells / std::max(m_rows, 1)),
                                                   1, MaxColumns));
    for (int r = 0; r < m_rows; ++r) {
        const RtfRow &row = table.rows.at(r);
        for (qsizetype i = 0; i < row.cells.size(); ++i) {
            const RtfCell &cell = row.cells.at(i);
            // Cells past the last column get no column; their non-empty paragraphs join the row's
            // last placement.
            if (i >= columnCount) {
                appendParagraphs(m_placements.last().paragraphs, cell, true);
                continue;
            }
            Placement placement;
            placement.row = r;
            placement.column = int(i);
            placement.cell = &cell;
            appendParagraphs(placement.paragraphs, cell, false);
            m_placements.append(placement);
        }
    }
    // Without boundaries every column gets the same 1440 twips.
    m_widths = QList<int>(columnCount, DefaultCellTwips);
}

} // namespace sd
