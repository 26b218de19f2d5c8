/*
 * A table model for the search result grid that holds rows read a window at a time from
 * RecordSearchRepository::page(), with the total taken from count(). search() stores the
 * repository and condition, then reads the first page. readPage() appends the next window at
 * offset m_rows.size(). Qt views call canFetchMore() and fetchMore() while scrolling, and
 * loadRows() serves callers that need a given number of rows. sortByColumn() empties the rows and
 * reads them again in a title column's order. RecordSearchSheet shows the same rows to the
 * spreadsheet export without the id column.
 */
#include "search/RecordSearchModel.h"

namespace sd {

RecordSearchModel::RecordSearchModel(QObject *parent) : QAbstractTableModel(parent) {}

QString RecordSearchModel::countText() const
{
    return QStringLiteral("共查询到") + QString::number(m_total) + QStringLiteral("条符合条件的记录! ");
}

void RecordSearchModel::clear()
{
    // The reset tells attached views to drop every index. The null repository makes isSearched()
    // and canFetchMore() false until the next search.
    beginResetModel();
    m_rows.clear();
    m_total = 0;
    m_repository = nullptr;
    m_condition = {};
    endResetModel();
}

Status RecordSearchModel::search(RecordSearchRepository &repository, const RecordSearchCondition &condition,
                                 bool ascending, int pageRows)
{
    // Clearing first means a failed count returns with an empty, unsearched grid.
    clear();
    Result<qlonglong> total = repository.count(condition);
    if (!total)
        return total.error();
    beginResetModel();
    m_repository = &repository;
    m_condition = condition;
    m_ascending = ascending;
    // A page size of zero or less becomes 1, so readPage() never asks for an empty window.
    m_pageRows = qMax(1, pageRows);
    m_total = total.value();
    // A new search comes in the order of its order line; the title marks stay.
    m_sortColumn = -1;
    endResetModel();
    // The first page is read after the reset. If the read fails, clear() undoes the stored
    // repository and condition, so the grid stays empty.
    if (Status read = readPage(); !read) {
        clear();
        return read;
    }
    return {};
}

QString RecordSearchModel::orderField() const
{
    // -1 means no title was clicked, so the rows follow id in the search's own direction
    // (m_ascending).
    if (m_sortColumn < 0)
        return QStringLiteral("id");
    return QString::fromLatin1(searchColumns().at(m_sortColumn).field);
}

Status RecordSearchModel::sortByColumn(int column)
{
    // Clicks before a search, or on a column outside the grid, are ignored and report success.
    if (!m_repository || column < 0 || column >= columnCount())
        return {};
    // For example, two clicks on column 3 sort it ascending first, then descending.
    if (column == m_sortColumn)
        m_sortAscending = !m_sortAscending;
    else {
        m_sortColumn = column;
        m_sortAscending = true;
    }
    // Emptying the rows makes readPage() start again at offset 0 in the new order.
    beginResetModel();
    m_rows.clear();
    endResetModel();
    // Every title is refreshed so the arrow leaves the old column and appears on the new one.
    Q_EMIT headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    return readPage();
}

Status RecordSearchModel::readPage(int limit)
{
    // There is nothing to read before a search, or once all m_total counted rows are loaded.
    if (!m_repository || m_rows.size() >= m_total)
        return {};
    // A title click's direction wins over the search's own direction only while a title column is
    // chosen.
    const bool ascending = m_sortColumn < 0 ? m_ascending : m_sortAscending;
    // The offset is the number of rows already loaded. A positive limit replaces the page size, as
    // loadRows() uses it.
    Result<QList<QVector<QVariant>>> page =
        m_repository->page(m_condition, orderField(), ascending, int(m_rows.size()), limit > 0 ? limit : m_pageRows);
    if (!page)
        return page.error();
    if (page.value().isEmpty()) {
        // Rows went away since the count: the grid ends here.
        m_total = m_rows.size();
        return {};
    }
    const int first = int(m_rows.size());
    // For example, with 200 rows loaded and a page of 200, the new rows are 200..399.
    beginInsertRows({}, first, first + int(page.value().size()) - 1);
    m_rows.append(page.value());
    endInsertRows();
    return {};
}

bool RecordSearchModel::loadRows(qlonglong rows, int pageRows)
{
    // The target is capped at m_total. For example, rows 450, total 1000 and a page size of 200
    // read 200, then 200, then 50.
    while (m_repository && m_rows.size() < qMin(rows, m_total)) {
        const qsizetype before = m_rows.size();
        const int wanted = int(qMin<qlonglong>(qMin(rows, m_total) - before, pageRows > 0 ? pageRows : m_pageRows));
        if (Status read = readPage(wanted); !read) {
            Q_EMIT readFailed(read.error());
            return false;
        }
        // If a read added no rows (the table shrank), the loop stops instead of asking again
        // forever.
        if (m_rows.size() == before)
            break;
    }
    return true;
}

void RecordSearchModel::removeLoadedRow(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    beginRemoveRows({}, row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    // The count drops with the row, never below 0, so countText() and canFetchMore() stay in step.
    m_total = qMax<qlonglong>(0, m_total - 1);
}

qlonglong RecordSearchModel::id(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return 0;
    // Column 0 holds the id that page() stores as a 64-bit integer. Rows out of range give 0.
    return m_rows.at(row).at(0).toLongLong();
}

QString RecordSearchModel::text(int row, const QString &field) const
{
    // The field is matched without case. An unknown field or row gives an empty text.
    const int column = searchColumnIndex(field);
    if (row < 0 || row >= m_rows.size() || column < 0)
        return {};
    return m_rows.at(row).at(column).toString().trimmed();
}

int RecordSearchModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int RecordSearchModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(searchColumns().size());
}

QVariant RecordSearchModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    // Display and tooltip both show the trimmed text; every other role is empty.
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return m_rows.at(index.row()).at(index.column()).toString().trimmed();
    return {};
}

QVariant RecordSearchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers, other roles and out-of-range sections fall back to the base class.
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= columnCount())
        return QAbstractTableModel::headerData(section, orientation, role);
    QString title = QString::fromUtf8(searchColumns().at(section).title);
    // Only the clicked column carries the direction arrow.
    if (section == m_sortColumn)
        title += m_sortAscending ? QStringLiteral("↑") : QStringLiteral("↓");
    return title;
}

bool RecordSearchModel::canFetchMore(const QModelIndex &parent) const
{
    // This turns false once every counted row is loaded, which ends the view's fetching.
    return !parent.isValid() && m_repository && m_rows.size() < m_total;
}

void RecordSearchModel::fetchMore(const QModelIndex &parent)
{
    if (parent.isValid())
        return;
    // fetchMore() cannot return a status, so a failed read is reported through readFailed.
    if (Status read = readPage(); !read)
        Q_EMIT readFailed(read.error());
}

int RecordSearchSheet::columnCount() const
{
    // The sheet has one column fewer than the grid, because the hidden id column is dropped.
    return int(searchColumns().size()) - 1;
}

QString RecordSearchSheet::title(int column) const
{
    // Sheet column n is grid column n + 1. For example, sheet column 0 is the grid's column 1.
    return QString::fromUtf8(searchColumns().at(column + 1).title);
}

int RecordSearchSheet::widthChars(int column) const
{
    const QString field = QString::fromLatin1(searchColumns().at(column + 1).field);
    // The date column and the two department/part columns get wider cells; every other column is 8
    // characters wide.
    if (field == QLatin1String("baogaoriqi"))
        return 19;
    if (field == QLatin1String("jianchapart") || field == QLatin1String("songjianpart"))
        return 16;
    return 8;
}

QVariant RecordSearchSheet::value(int row, int column) const
{
    // The model's display text is already trimmed, so a cell holding only spaces also comes out
    // empty.
    const QModelIndex index = m_model.index(row, column + 1);
    const QVariant value = m_model.data(index);
    // A null field leaves its cell empty.
    if (value.toString().isEmpty())
        return {};
    return value.toString();
}

} // namespace sd
