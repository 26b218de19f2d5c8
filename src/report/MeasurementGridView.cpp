/*
 * Backs the table view with a model over a MeasurementGrid and keeps the view's row heights,
 * column widths and spans in step with that grid. Text edits reach the grid one cell at a time
 * through setData, which emits dataChanged. Whole-grid changes go through setGrid or change, which
 * reset the model and emit layoutReplaced, and the view answers by reapplying sizes and merges in
 * applyLayout. In design mode, header drags are written back into the grid through change, and
 * m_applying keeps applyLayout's own resizing from being written back again. A delegate draws the
 * grid's borders on top of the standard item painting.
 */
#include "report/MeasurementGridView.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace sd {

namespace {

// Draws the grid's own borders over the standard cell painting.
class BorderDelegate : public QStyledItemDelegate
{
public:
    BorderDelegate(const MeasurementGridModel &model, QObject *parent) : QStyledItemDelegate(parent), m_model(model) {}

    // The standard painting already draws text, font, fill and alignment from data(). A copy of
    // the cell with its text emptied and its fill made invalid then goes to paintCell with
    // withFill false, so only the borders are drawn over it. save and restore keep any painter
    // state that paintCell sets from reaching the next item.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::paint(painter, option, index);
        GridCell lines = m_model.grid().cell(index.row(), index.column());
        lines.text.clear();
        lines.fill = QColor();
        painter->save();
        m_model.grid().paintCell(*painter, option.rect, lines, false);
        painter->restore();
    }

private:
    // A reference, so the model must outlive the delegate; in the view both are owned by the same
    // view.
    const MeasurementGridModel &m_model;
};

} // namespace

MeasurementGridModel::MeasurementGridModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// The reset wraps the assignment because the row and column counts may change. layoutReplaced
// comes after endResetModel so views already have the new rows when they lay out sizes and spans.
void MeasurementGridModel::setGrid(const MeasurementGrid &grid)
{
    beginResetModel();
    m_grid = grid;
    m_changes = 0;
    endResetModel();
    Q_EMIT layoutReplaced();
}

// f may change sizes, merges or counts, so the whole model is reset instead of naming cells. Each
// call counts as one change whatever f did, and cellEdited(-1, -1) reports a change tied to no
// single cell.
void MeasurementGridModel::change(const std::function<void(MeasurementGrid &)> &f)
{
    beginResetModel();
    f(m_grid);
    ++m_changes;
    endResetModel();
    Q_EMIT layoutReplaced();
    Q_EMIT cellEdited(-1, -1);
}

void MeasurementGridModel::setDesignMode(bool design)
{
    m_design = design;
}

// A flat table: any valid parent has no children.
int MeasurementGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid.rowCount();
}

int MeasurementGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_grid.columnCount();
}

QVariant MeasurementGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const GridCell &cell = m_grid.cell(index.row(), index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return cell.text;
    case Qt::FontRole:
        return m_grid.fontOf(cell);
    case Qt::TextAlignmentRole:
        return cell.alignment;
    case Qt::BackgroundRole:
        // An invalid colour gives an empty QVariant, so the view uses its default background; the
        // same holds for the text colour below.
        return cell.fill.isValid() ? QVariant(cell.fill) : QVariant();
    case Qt::ForegroundRole:
        return cell.color.isValid() ? QVariant(cell.color) : QVariant();
    default:
        return {};
    }
}

bool MeasurementGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    // The flags are checked again here, so a call that bypasses the edit triggers still cannot
    // change a read-only, covered or locked cell. Only EditRole is accepted.
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const QString text = value.toString();
    GridCell *cell = m_grid.cellAt(index.row(), index.column());
    // Text that did not change returns false without counting, so closing an editor unchanged
    // neither raises changeCount nor emits cellEdited.
    if (!cell || cell->text == text)
        return false;
    cell->text = text;
    ++m_changes;
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    Q_EMIT cellEdited(index.row(), index.column());
    return true;
}

Qt::ItemFlags MeasurementGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Read-only outranks design mode. A covered cell never edits, because the merged range shows
    // its top-left cell's text.
    if (m_readOnly || m_grid.isCovered(index.row(), index.column()))
        return flags;
    if (m_design || !m_grid.cell(index.row(), index.column()).locked)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant MeasurementGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (orientation == Qt::Vertical)
        return section + 1;
    QString heading;
    // Letters in base 26 without a zero digit: section 0 gives n = 1 and "A", section 25 gives
    // "Z", and section 26 gives n = 27, so 'A' is added, then n = 1 adds another 'A', giving "AA".
    for (int n = section + 1; n > 0; n = (n - 1) / 26)
        heading.prepend(QChar(u'A' + (n - 1) % 26));
    return heading;
}

MeasurementGridView::MeasurementGridView(QWidget *parent)
    : QTableView(parent)
    , m_model(new MeasurementGridModel(this))
{
    setObjectName(QStringLiteral("Myce"));
    setAccessibleName(QStringLiteral("测量表格"));
    setModel(m_model);
    setItemDelegate(new BorderDelegate(*m_model, this));
    setShowGrid(true);
    setWordWrap(true);
    // With a minimum of 0, a stored row or column smaller than the header's default minimum is
    // shown at its own size and not enlarged.
    horizontalHeader()->setMinimumSectionSize(0);
    verticalHeader()->setMinimumSectionSize(0);
    // The heading band of the view is as tall as the one render() draws, so the screen matches the
    // picture.
    horizontalHeader()->setFixedHeight(MeasurementGrid::headerBand);
    connect(m_model, &MeasurementGridModel::layoutReplaced, this, &MeasurementGridView::applyLayout);
    // The design mode resizes rows and columns with the mouse; the sizes go to the grid.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        // Outside design mode, sizes are never written back. The check on m_applying and on an
        // unchanged size stops a loop: change emits layoutReplaced, applyLayout calls
        // setColumnWidth, and that would emit sectionResized again.
        if (!m_applying && m_model->designMode() && m_model->grid().columnWidth(column) != size)
            m_model->change([column, size](MeasurementGrid &grid) { grid.setColumnWidth(column, size); });
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this, [this](int row, int, int size) {
        if (!m_applying && m_model->designMode() && m_model->grid().rowHeight(row) != size)
            m_model->change([row, size](MeasurementGrid &grid) { grid.setRowHeight(row, size); });
    });
}

void MeasurementGridView::setReadOnly(bool readOnly)
{
    // An edit already under way on the current cell is closed before the lock is set.
    if (readOnly && state() == QAbstractItemView::EditingState)
        closePersistentEditor(currentIndex());
    m_model->setReadOnly(readOnly);
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                   | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
}

void MeasurementGridView::applyLayout()
{
    const MeasurementGrid &grid = m_model->grid();
    m_applying = true;
    // The old spans go first, so merges no longer in the grid vanish. A merge's x is its column
    // and its y is its row, which is why top() is passed as the row to setSpan.
    clearSpans();
    for (int column = 0; column < grid.columnCount(); ++column)
        setColumnWidth(column, grid.columnWidth(column));
    for (int row = 0; row < grid.rowCount(); ++row)
        setRowHeight(row, grid.rowHeight(row));
    for (const QRect &range : grid.merges())
        setSpan(range.top(), range.left(), range.height(), range.width());
    m_applying = false;
}

} // namespace sd
