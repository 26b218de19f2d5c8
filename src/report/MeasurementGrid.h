#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>

class QPainter;

namespace sd {

// The edges of a cell that carry a line.
enum GridBorder { BorderLeft = 1, BorderTop = 2, BorderRight = 4, BorderBottom = 8, BorderAll = 15 };

// One cell of a measurement grid. A locked cell is a label of the template: the user
// fills the other cells, only the design mode changes it.
struct GridCell
{
    QString text;
    QString fontFamily; // empty: the grid's font
    int fontSize = 0;   // points; 0: the grid's font
    bool bold = false;
    bool italic = false;
    int alignment = Qt::AlignLeft | Qt::AlignVCenter;
    int borders = 0;    // GridBorder flags
    QColor fill;        // invalid: no fill
    QColor color;       // text colour; invalid: black
    bool locked = false;

    bool operator==(const GridCell &other) const = default;
};

// A measurement grid: rows and columns with pixel sizes, cells with text and format,
// and merged ranges (a merge is a QRect of cells: x column, y row). Templates and a
// record's grid are stored in the grid's own versioned XML ("*.tab", "CeLiang.xml");
// the record also keeps it as comma-separated text and as a picture for printing.
// Value type without widgets; any thread.
class MeasurementGrid
{
public:
    static constexpr int fileVersion = 1;
    static constexpr int defaultRowHeight = 24;
    static constexpr int defaultColumnWidth = 80;
    // The picture has a band of column headings above the cells, as tall as this; the
    // record's default crop starts below it.
    static constexpr int headerBand = 20;
    // Files larger than these are refused rather than laid out.
    static constexpr int maxRows = 500;
    static constexpr int maxColumns = 100;

    MeasurementGrid() = default;
    MeasurementGrid(int rows, int columns);

    int rowCount() const { return m_rows; }
    int columnCount() const { return m_columns; }
    // Keeps the cells and sizes that still fit; merges reaching outside are dropped.
    void resize(int rows, int columns);

    int rowHeight(int row) const;
    int columnWidth(int column) const;
    void setRowHeight(int row, int pixels);
    void setColumnWidth(int column, int pixels);

    const GridCell &cell(int row, int column) const;
    // Null outside the grid.
    GridCell *cellAt(int row, int column);
    void setText(int row, int column, const QString &text);

    QFont font() const { return m_font; }
    void setFont(const QFont &font) { m_font = font; }
    QFont fontOf(const GridCell &cell) const;

    const QList<QRect> &merges() const { return m_merges; }
    // False (nothing changed) for a range outside the grid, of one cell, or overlapping
    // another merge. The text of the merged range is that of its top-left cell.
    bool merge(const QRect &range);
    // Removes the merge covering the cell, if any.
    void unmerge(int row, int column);
    // The merge covering the cell, or the cell itself.
    QRect spanAt(int row, int column) const;
    // A cell covered by a merge but not its top-left one.
    bool isCovered(int row, int column) const;

    // Every cell's text, format and lock removed, sizes back to the defaults, no merges;
    // the row and column count stay ("清空").
    void clear();
    // True when no cell holds text (a grid that was never loaded, or was cleared).
    bool hasText() const;

    // Rows of comma-separated cell texts, lines ended by CR LF; a text holding a comma,
    // a quote or a line break is quoted with its quotes doubled.
    QString toCsv() const;

    QByteArray toXml() const;
    static Result<MeasurementGrid> fromXml(const QByteArray &xml);
    static Result<MeasurementGrid> load(const QString &path);
    Status save(const QString &path) const;

    // The grid drawn as the printed report shows it: white, the heading band on top,
    // then the cells with their fill, text and borders.
    QImage render() const;
    QSize pixelSize() const;
    // The part of picture inside rect (clipped to the picture); a rect that misses it
    // gives a null image.
    static QImage crop(const QImage &picture, const QRect &rect);
    // Draws one cell (or merged range) into rect: fill, text, borders.
    void paintCell(QPainter &painter, const QRect &rect, const GridCell &cell, bool withFill = true) const;

    bool operator==(const MeasurementGrid &other) const;

private:
    int index(int row, int column) const { return row * m_columns + column; }

    int m_rows = 0;
    int m_columns = 0;
    QList<GridCell> m_cells;
    QList<int> m_rowHeights;
    QList<int> m_columnWidths;
    QList<QRect> m_merges;
    QFont m_font = QFont(QStringLiteral("宋体"), 10);
};

// Whether name can be a grid template's file name: a plain name (no "/", "\" or "..")
// ending in ".tab" whose crop section "/config/" + name is an element name of the
// settings file (a name like "心脏 (成人).tab" would make the file unloadable).
bool isGridTemplateName(const QString &name);

} // namespace sd
