/*
 * Holds a spreadsheet-like grid of formatted cells with row heights, column widths, a grid font
 * and merged ranges, and turns it into CSV, XML or a rendered image. Cells live row by row in one
 * list of rows × columns entries. Merges are QRects in column (x) and row (y) coordinates that may
 * not overlap, and a merge's top-left cell carries the text and format for its whole area. toXml
 * writes only what differs from the defaults, and fromXml rebuilds a grid through the same setters
 * and merge(), checking every number against the declared size. load and save wrap both with file
 * checks and a whole-file write.
 */
#include "report/MeasurementGrid.h"

#include "app/SettingDeclarations.h"
#include "core/StoredPath.h"

#include <QFile>
#include <QPainter>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace sd {

namespace {

const QString rootName = QStringLiteral("measurementGrid");
// A default cell, returned by cell() outside the grid and used by toXml to skip cells with nothing
// to save.
const GridCell emptyCell;

// Bijective base-26 letters as spreadsheets use: 0 gives A, 25 gives Z, 26 gives AA. For 27, n =
// 28 yields 'B', then n = 1 yields 'A', giving "AB".
QString columnHeading(int column)
{
    QString heading;
    for (int n = column + 1; n > 0; n = (n - 1) / 26)
        heading.prepend(QChar(u'A' + (n - 1) % 26));
    return heading;
}

// A field holding a comma, quote or line break is wrapped in quotes with inner quotes doubled: 5"a
// becomes "5""a"; anything else is written as is.
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

Error malformed(const QXmlStreamReader &reader, const QString &what)
{
    // Adds the reader's current line so a broken file points to the place of the problem.
    return makeError(ErrorCode::GridFileMalformed,
                     QStringLiteral("%1 (line %2)").arg(what).arg(reader.lineNumber()));
}

// An attribute as an integer in [low, high]; nullopt when missing or out of range.
std::optional<int> intAttribute(const QXmlStreamAttributes &attributes, const QString &name, int low, int high)
{
    bool ok = false;
    const int value = attributes.value(name).toInt(&ok);
    if (!ok || value < low || value > high)
        return std::nullopt;
    return value;
}

} // namespace

MeasurementGrid::MeasurementGrid(int rows, int columns)
{
    resize(rows, columns);
}

// Sizes are clamped to 0..max. The cells of the overlapping top-left area are copied into a fresh
// list, and every other cell is default.
void MeasurementGrid::resize(int rows, int columns)
{
    rows = std::clamp(rows, 0, maxRows);
    columns = std::clamp(columns, 0, maxColumns);
    QList<GridCell> cells(qsizetype(rows) * columns);
    for (int row = 0; row < std::min(rows, m_rows); ++row) {
        for (int column = 0; column < std::min(columns, m_columns); ++column)
            cells[row * columns + column] = m_cells.at(index(row, column));
    }
    m_cells = cells;
    // Surviving rows and columns keep their sizes; new ones get the defaults.
    m_rowHeights.resize(rows, defaultRowHeight);
    m_columnWidths.resize(columns, defaultColumnWidth);
    // A merge reaching past the new size is dropped whole rather than cut, so its cells become
    // separate again.
    m_merges.removeIf([rows, columns](const QRect &range) { return range.bottom() >= rows || range.right() >= columns; });
    // m_rows and m_columns change only here, after the old cells were read through index() with
    // the old size.
    m_rows = rows;
    m_columns = columns;
}

int MeasurementGrid::rowHeight(int row) const
{
    return row >= 0 && row < m_rows ? m_rowHeights.at(row) : 0;
}

int MeasurementGrid::columnWidth(int column) const
{
    return column >= 0 && column < m_columns ? m_columnWidths.at(column) : 0;
}

void MeasurementGrid::setRowHeight(int row, int pixels)
{
    // Out-of-range indexes are ignored and sizes are held to 0..2000 pixels, the same range
    // fromXml accepts.
    if (row >= 0 && row < m_rows)
        m_rowHeights[row] = std::clamp(pixels, 0, 2000);
}

void MeasurementGrid::setColumnWidth(int column, int pixels)
{
    if (column >= 0 && column < m_columns)
        m_columnWidths[column] = std::clamp(pixels, 0, 2000);
}

const GridCell &MeasurementGrid::cell(int row, int column) const
{
    // Reading outside the grid gives the shared empty cell instead of failing; cellAt returns
    // nullptr instead, for writers.
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return emptyCell;
    return m_cells.at(index(row, column));
}

GridCell *MeasurementGrid::cellAt(int row, int column)
{
    if (row < 0 || row >= m_rows || column < 0 || column >= m_columns)
        return nullptr;
    return &m_cells[index(row, column)];
}

void MeasurementGrid::setText(int row, int column, const QString &text)
{
    if (GridCell *target = cellAt(row, column))
        target->text = text;
}

// Starts from the grid font; family and size override it only when set, while bold and italic
// always come from the cell.
QFont MeasurementGrid::fontOf(const GridCell &cell) const
{
    QFont font = m_font;
    if (!cell.fontFamily.isEmpty())
        font.setFamily(cell.fontFamily);
    if (cell.fontSize > 0)
        font.setPointSize(cell.fontSize);
    font.setBold(cell.bold);
    font.setItalic(cell.italic);
    return font;
}

// Refuses a range that is invalid, leaves the grid, covers a single cell or overlaps any existing
// merge; ranges that only touch are allowed. Example in a 5×5 grid: (column 1, row 1, 2×2)
// succeeds, then (column 2, row 2, 2×1) fails because both share cell (2, 2).
bool MeasurementGrid::merge(const QRect &range)
{
    if (!range.isValid() || range.left() < 0 || range.top() < 0 || range.right() >= m_columns || range.bottom() >= m_rows)
        return false;
    if (range.width() * range.height() < 2)
        return false;
    for (const QRect &other : std::as_const(m_merges)) {
        if (other.intersects(range))
            return false;
    }
    m_merges.append(range);
    return true;
}

void MeasurementGrid::unmerge(int row, int column)
{
    // Removes the merge holding the cell, whichever of its cells is named; cell contents stay as
    // they are.
    m_merges.removeIf([row, column](const QRect &range) { return range.contains(column, row); });
}

// A plain cell comes back as a 1×1 rect, so callers can treat merged and plain cells alike.
QRect MeasurementGrid::spanAt(int row, int column) const
{
    for (const QRect &range : m_merges) {
        if (range.contains(column, row))
            return range;
    }
    return QRect(column, row, 1, 1);
}

// True for every cell of a merge except its top-left one. Example: with a 2×2 merge at column 1,
// row 2, cell (row 3, column 2) is covered, while (row 2, column 1) is not.
bool MeasurementGrid::isCovered(int row, int column) const
{
    const QRect span = spanAt(row, column);
    return span.top() != row || span.left() != column;
}

// Swaps in a fresh grid of the same size, so sizes, merges and the font return to their defaults
// along with the cells.
void MeasurementGrid::clear()
{
    const int rows = m_rows;
    const int columns = m_columns;
    *this = MeasurementGrid(rows, columns);
}

bool MeasurementGrid::hasText() const
{
    // Looks at every stored cell, including those hidden under a merge.
    return std::any_of(m_cells.begin(), m_cells.end(), [](const GridCell &cell) { return !cell.text.isEmpty(); });
}

QString MeasurementGrid::toCsv() const
{
    QString csv;
    for (int row = 0; row < m_rows; ++row) {
        QStringList fields;
        for (int column = 0; column < m_columns; ++column)
            fields.append(isCovered(row, column) ? QString() : csvField(cell(row, column).text));
        csv += fields.join(QLatin1Char(',')) + QStringLiteral("\r\n");
    }
    return csv;
}

QByteArray MeasurementGrid::toXml() const
{
    QByteArray xml;
    QXmlStreamWriter writer(&xml);
    writer.setAutoFormatting(true);
    writer.writeStartDocument();
    writer.writeStartElement(rootName);
    writer.writeAttribute(QStringLiteral("version"), QString::number(fileVersion));
    writer.writeAttribute(QStringLiteral("rows"), QString::number(m_rows));
    writer.writeAttribute(QStringLiteral("columns"), QString::number(m_columns));
    writer.writeStartElement(QStringLiteral("font"));
    writer.writeAttribute(QStringLiteral("family"), m_font.family());
    writer.writeAttribute(QStringLiteral("size"), QString::number(m_font.pointSize()));
    writer.writeEndElement();
    for (int column = 0; column < m_columns; ++column) {
        // Widths and heights equal to the default are left out; fromXml's freshly built grid
        // supplies them.
        if (m_columnWidths.at(column) == defaultColumnWidth)
            continue;
        writer.writeStartElement(QStringLiteral("column"));
        writer.writeAttribute(QStringLiteral("index"), QString::number(column));
        writer.writeAttribute(QStringLiteral("width"), QString::number(m_columnWidths.at(column)));
        writer.writeEndElement();
    }
    for (int row = 0; row < m_rows; ++row) {
        if (m_rowHeights.at(row) == defaultRowHeight)
            continue;
        writer.writeStartElement(QStringLiteral("row"));
        writer.writeAttribute(QStringLiteral("index"), QString::number(row));
        writer.writeAttribute(QStringLiteral("height"), QString::number(m_rowHeights.at(row)));
        writer.writeEndElement();
    }
    for (const QRect &range : m_merges) {
        writer.writeStartElement(QStringLiteral("merge"));
        writer.writeAttribute(QStringLiteral("row"), QString::number(range.top()));
        writer.writeAttribute(QStringLiteral("column"), QString::number(range.left()));
        writer.writeAttribute(QStringLiteral("rows"), QString::number(range.height()));
        writer.writeAttribute(QStringLiteral("columns"), QString::number(range.width()));
        writer.writeEndElement();
    }
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            const GridCell &c = cell(row, column);
            if (c == emptyCell)
                continue;
            writer.writeStartElement(QStringLiteral("cell"));
            writer.writeAttribute(QStringLiteral("row"), QString::number(row));
            writer.writeAttribute(QStringLiteral("column"), QString::number(column));
            if (!c.fontFamily.isEmpty())
                writer.writeAttribute(QStringLiteral("family"), c.fontFamily);
            if (c.fontSize > 0)
                writer.writeAttribute(QStringLiteral("size"), QString::number(c.fontSize));
            if (c.bold)
                writer.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
            if (c.italic)
                writer.writeAttribute(QStringLiteral("italic"), QStringLiteral("1"));
            // Written for every saved cell; fromXml keeps the cell's default alignment when the
            // attribute is missing.
            writer.writeAttribute(QStringLiteral("align"), QString::number(c.alignment));
            if (c.borders)
                writer.writeAttribute(QStringLiteral("borders"), QString::number(c.borders));
            if (c.fill.isValid())
                writer.writeAttribute(QStringLiteral("fill"), c.fill.name());
            if (c.color.isValid())
                writer.writeAttribute(QStringLiteral("color"), c.color.name());
            if (c.locked)
                writer.writeAttribute(QStringLiteral("locked"), QStringLiteral("1"));
            // The text goes in as element content, which the writer escapes.
            writer.writeCharacters(c.text);
            writer.writeEndElement();
        }
    }
    writer.writeEndElement();
    writer.writeEndDocument();
    return xml;
}

Result<MeasurementGrid> MeasurementGrid::fromXml(const QByteArray &xml)
{
    QXmlStreamReader reader(xml);
    // The first element must be the grid root; anything else is refused before any attribute is
    // read.
    if (!reader.readNextStartElement() || reader.name() != rootName)
        return malformed(reader, QStringLiteral("not a measurement grid"));
    const QXmlStreamAttributes root = reader.attributes();
    const std::optional<int> version = intAttribute(root, QStringLiteral("version"), 1, 1000000);
    if (!version)
        return malformed(reader, QStringLiteral("no file version"));
    // Files of a newer format are refused with their own error code; equal or older versions are
    // read.
    if (*version > fileVersion)
        return makeError(ErrorCode::GridFileTooNew, QStringLiteral("version %1, this program reads %2").arg(*version).arg(fileVersion));
    const std::optional<int> rows = intAttribute(root, QStringLiteral("rows"), 0, maxRows);
    const std::optional<int> columns = intAttribute(root, QStringLiteral("columns"), 0, maxColumns);
    if (!rows || !columns)
        return malformed(reader, QStringLiteral("row or column count missing or too large"));
    // The grid is built at the declared size first, so every later index is checked against these
    // counts.
    MeasurementGrid grid(*rows, *columns);
    while (reader.readNextStartElement()) {
        const QXmlStreamAttributes a = reader.attributes();
        const QStringView name = reader.name();
        if (name == QLatin1String("font")) {
            QFont font = grid.m_font;
            if (a.hasAttribute(QStringLiteral("family")))
                font.setFamily(a.value(QStringLiteral("family")).toString());
            if (const std::optional<int> size = intAttribute(a, QStringLiteral("size"), 1, 200))
                font.setPointSize(*size);
            grid.m_font = font;
            reader.skipCurrentElement();
        } else if (name == QLatin1String("column")) {
            // With columns equal to 0 the range 0..-1 accepts nothing, so any column element in
            // such a file is malformed; the row check below behaves the same way.
            const std::optional<int> at = intAttribute(a, QStringLiteral("index"), 0, *columns - 1);
            const std::optional<int> width = intAttribute(a, QStringLiteral("width"), 0, 2000);
            if (!at || !width)
                return malformed(reader, QStringLiteral("bad column"));
            grid.setColumnWidth(*at, *width);
            reader.skipCurrentElement();
        } else if (name == QLatin1String("row")) {
            const std::optional<int> at = intAttribute(a, QStringLiteral("index"), 0, *rows - 1);
            const std::optional<int> height = intAttribute(a, QStringLiteral("height"), 0, 2000);
            if (!at || !height)
                return malformed(reader, QStringLiteral("bad row"));
            grid.setRowHeight(*at, *height);
            reader.skipCurrentElement();
        } else if (name == QLatin1String("merge")) {
            const std::optional<int> row = intAttribute(a, QStringLiteral("row"), 0, maxRows);
            const std::optional<int> column = intAttribute(a, QStringLiteral("column"), 0, maxColumns);
            const std::optional<int> height = intAttribute(a, QStringLiteral("rows"), 1, maxRows);
            const std::optional<int> width = intAttribute(a, QStringLiteral("columns"), 1, maxColumns);
            // merge() applies the grid's own checks, so an overlapping or out-of-grid merge fails
            // the whole load.
            if (!row || !column || !height || !width || !grid.merge(QRect(*column, *row, *width, *height)))
                return malformed(reader, QStringLiteral("bad merge"));
            reader.skipCurrentElement();
        } else if (name == QLatin1String("cell")) {
            const std::optional<int> row = intAttribute(a, QStringLiteral("row"), 0, *rows - 1);
            const std::optional<int> column = intAttribute(a, QStringLiteral("column"), 0, *columns - 1);
            if (!row || !column)
                return malformed(reader, QStringLiteral("cell outside the grid"));
            // Row and column were checked against the declared size just above, so cellAt returns
            // a cell here.
            GridCell &c = *grid.cellAt(*row, *column);
            c.fontFamily = a.value(QStringLiteral("family")).toString();
            // Absent attributes reset the values: empty family, size 0, flags false, borders 0,
            // while fill and color are set only when present.
            c.fontSize = intAttribute(a, QStringLiteral("size"), 1, 200).value_or(0);
            c.bold = a.value(QStringLiteral("bold")) == QLatin1String("1");
            c.italic = a.value(QStringLiteral("italic")) == QLatin1String("1");
            c.alignment = intAttribute(a, QStringLiteral("align"), 0, 0xffff).value_or(c.alignment);
            c.borders = intAttribute(a, QStringLiteral("borders"), 0, BorderAll).value_or(0);
            if (a.hasAttribute(QStringLiteral("fill")))
                c.fill = QColor::fromString(a.value(QStringLiteral("fill")));
            if (a.hasAttribute(QStringLiteral("color")))
                c.color = QColor::fromString(a.value(QStringLiteral("color")));
            c.locked = a.value(QStringLiteral("locked")) == QLatin1String("1");
            // Reads the text and leaves the reader on the cell's end tag, so no skipCurrentElement
            // follows; a child element inside a cell sets a reader error.
            c.text = reader.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        } else {
            // Elements of a later minor addition are passed over.
            reader.skipCurrentElement();
        }
    }
    // readNextStartElement also returns false on bad nesting or truncated input, so the error is
    // checked here rather than assumed from the loop's end.
    if (reader.hasError())
        return malformed(reader, reader.errorString());
    return grid;
}

Result<MeasurementGrid> MeasurementGrid::load(const QString &path)
{
    QFile file(path);
    if (!file.exists())
        return makeError(ErrorCode::FileNotFound, path);
    // A grid of the largest size with every cell formatted stays far below this.
    if (file.size() > 16 * 1024 * 1024)
        return makeError(ErrorCode::GridFileMalformed, path + QStringLiteral(": file too large"));
    if (!file.open(QIODevice::ReadOnly))
        return makeError(ErrorCode::FileReadFailed, path + QStringLiteral(": ") + file.errorString());
    Result<MeasurementGrid> grid = fromXml(file.readAll());
    if (!grid)
        return makeError(grid.error().code, path + QStringLiteral(": ") + grid.error().detail);
    return grid;
}

Status MeasurementGrid::save(const QString &path) const
{
    QSaveFile file(path);
    // QSaveFile replaces the target only when commit succeeds, so a failed write leaves the
    // existing file unchanged.
    if (!file.open(QIODevice::WriteOnly) || file.write(toXml()) < 0 || !file.commit())
        return makeError(ErrorCode::FileWriteFailed, path + QStringLiteral(": ") + file.errorString());
    return {};
}

// Width is at least 1, so a grid with no columns still gives a drawable image; height always
// includes the heading band.
QSize MeasurementGrid::pixelSize() const
{
    int width = 0;
    for (int w : m_columnWidths)
        width += w;
    int height = headerBand;
    for (int h : m_rowHeights)
        height += h;
    return QSize(std::max(width, 1), height);
}

void MeasurementGrid::paintCell(QPainter &painter, const QRect &rect, const GridCell &cell, bool withFill) const
{
    if (withFill && cell.fill.isValid())
        painter.fillRect(rect, cell.fill);
    if (!cell.text.isEmpty()) {
        painter.setFont(fontOf(cell));
        painter.setPen(cell.color.isValid() ? cell.color : QColor(Qt::black));
        // Text is inset by 2 pixels left and right and 1 pixel top and bottom, and is word-wrapped
        // within the cell or merged span.
        painter.drawText(rect.adjusted(2, 1, -2, -1), cell.alignment | Qt::TextWordWrap, cell.text);
    }
    if (cell.borders) {
        painter.setPen(QPen(Qt::black, 1));
        // Borders are drawn on the rect shrunk by one at the right and bottom, so all four lines
        // fall on the rect's own pixels.
        const QRect r = rect.adjusted(0, 0, -1, -1);
        if (cell.borders & BorderLeft)
            painter.drawLine(r.topLeft(), r.bottomLeft());
        if (cell.borders & BorderTop)
            painter.drawLine(r.topLeft(), r.topRight());
        if (cell.borders & BorderRight)
            painter.drawLine(r.topRight(), r.bottomRight());
        if (cell.borders & BorderBottom)
            painter.drawLine(r.bottomLeft(), r.bottomRight());
    }
}

QImage MeasurementGrid::render() const
{
    QImage image(pixelSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // left and top hold m_columns + 1 and m_rows + 1 edges, the last one past the final cell, so
    // span.right() + 1 and span.bottom() + 1 are always valid indexes. Example: widths 80 and 60
    // give left = {0, 80, 140}, while top starts at headerBand.
    QList<int> left{0};
    for (int column = 0; column < m_columns; ++column)
        left.append(left.last() + m_columnWidths.at(column));
    QList<int> top{headerBand};
    for (int row = 0; row < m_rows; ++row)
        top.append(top.last() + m_rowHeights.at(row));
    // The heading band, as the grid shows its column headings.
    painter.fillRect(QRect(0, 0, image.width(), headerBand), QColor(0xe8, 0xe8, 0xe8));
    painter.setPen(Qt::darkGray);
    QFont headingFont = m_font;
    headingFont.setPointSize(8);
    painter.setFont(headingFont);
    for (int column = 0; column < m_columns; ++column)
        painter.drawText(QRect(left.at(column), 0, m_columnWidths.at(column), headerBand), Qt::AlignCenter, columnHeading(column));
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            // Covered cells are skipped, so a merged area is painted once with the text and format
            // of its top-left cell.
            if (isCovered(row, column))
                continue;
            const QRect span = spanAt(row, column);
            // The rect runs from the span's first edge to one pixel before the edge after its last
            // row and column.
            const QRect rect(QPoint(left.at(span.left()), top.at(span.top())),
                             QPoint(left.at(span.right() + 1) - 1, top.at(span.bottom() + 1) - 1));
            paintCell(painter, rect, cell(row, column));
        }
    }
    return image;
}

QImage MeasurementGrid::crop(const QImage &picture, const QRect &rect)
{
    // Only the part of rect inside the picture is copied; a rect wholly outside gives a null
    // image.
    const QRect inside = rect.intersected(picture.rect());
    if (inside.isEmpty())
        return {};
    return picture.copy(inside);
}

bool MeasurementGrid::operator==(const MeasurementGrid &other) const
{
    // The font is compared by family and point size only, the two values toXml saves.
    return m_rows == other.m_rows && m_columns == other.m_columns && m_cells == other.m_cells
        && m_rowHeights == other.m_rowHeights && m_columnWidths == other.m_columnWidths && m_merges == other.m_merges
        && m_font.family() == other.m_font.family() && m_font.pointSize() == other.m_font.pointSize();
}

bool isGridTemplateName(const QString &name)
{
    // Accepts a plain file name with no "..", longer than the bare ".tab" and ending in ".tab" in
    // any case, which SettingsRegistry::isXmlName must also accept.
    if (!StoredPath::isPlainFileName(name) || name.contains(QStringLiteral("..")) || name.size() <= 4
        || !name.endsWith(QStringLiteral(".tab"), Qt::CaseInsensitive))
        return false;
    return SettingsRegistry::isXmlName(name);
}

} // namespace sd
