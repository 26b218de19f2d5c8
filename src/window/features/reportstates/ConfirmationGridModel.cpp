/*
 * Holds one confirmation result as a table model. setRows replaces the rows and resets the titles
 * to the column names, sortBy reorders the rows in place, and setTitles lets the caller put sort
 * arrows into the headers without touching the data. Row colours come from comparing each row's
 * status column with the done text; clear drops the result so hasResult turns false.
 */
#include "window/features/reportstates/ConfirmationGridModel.h"

#include <QDateTime>

#include <algorithm>

namespace sd {

namespace {

// Null gives empty text; date-times get a fixed pattern with seconds, other types QVariant's own
// text conversion.
QString shown(const QVariant &value)
{
    if (value.isNull())
        return {};
    if (value.metaType().id() == QMetaType::QDateTime)
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return value.toString();
}

// Numbers as numbers, anything else as text.
bool lessThan(const QVariant &left, const QVariant &right)
{
    bool leftNumber = false;
    bool rightNumber = false;
    // Both values go through text first, so the string "12" and the int 12 compare alike; "9"
    // sorts before "10" here, where a text comparison would put "10" first.
    const double l = left.toString().toDouble(&leftNumber);
    const double r = right.toString().toDouble(&rightNumber);
    if (leftNumber && rightNumber)
        return l < r;
    // A pair that is not both numeric compares by the locale-aware displayed text, so date-times
    // compare by their yyyy-MM-dd text, which follows their time order.
    return QString::localeAwareCompare(shown(left), shown(right)) < 0;
}

} // namespace

ConfirmationGridModel::ConfirmationGridModel(QString statusColumn, QString doneText, QObject *parent)
    : QAbstractTableModel(parent)
    , m_statusColumn(std::move(statusColumn))
    , m_doneText(std::move(doneText))
{
}

void ConfirmationGridModel::setRows(ConfirmationRows rows)
{
    beginResetModel();
    m_rows = std::move(rows);
    // The titles fall back to the bare column names, dropping any arrow from an earlier sort.
    m_titles = m_rows.columns;
    m_hasResult = true;
    endResetModel();
}

void ConfirmationGridModel::clear()
{
    beginResetModel();
    m_rows = {};
    m_titles.clear();
    m_hasResult = false;
    endResetModel();
}

QString ConfirmationGridModel::text(int row, const QString &name) const
{
    // A missing name gives a negative column, which returns empty text below, as does a row out of
    // range.
    const int column = m_rows.column(name);
    if (row < 0 || row >= m_rows.rows.size() || column < 0)
        return {};
    return shown(m_rows.rows.at(row).value(column)).trimmed();
}

void ConfirmationGridModel::sortBy(int column, bool ascending)
{
    // An out-of-range column leaves the order and the view untouched.
    if (column < 0 || column >= m_rows.columns.size())
        return;
    Q_EMIT layoutAboutToBeChanged();
    // stable_sort keeps equal keys in their earlier order, so within ties the previous sort
    // survives. Descending swaps the arguments instead of negating the result, which keeps a
    // strict ordering.
    std::stable_sort(m_rows.rows.begin(), m_rows.rows.end(), [column, ascending](const QVariantList &a, const QVariantList &b) {
        return ascending ? lessThan(a.value(column), b.value(column)) : lessThan(b.value(column), a.value(column));
    });
    Q_EMIT layoutChanged();
}

void ConfirmationGridModel::setTitles(const QStringList &titles)
{
    m_titles = titles;
    // An empty title list sends no header signal.
    if (!m_titles.isEmpty())
        Q_EMIT headerDataChanged(Qt::Horizontal, 0, int(m_titles.size()) - 1);
}

int ConfirmationGridModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.rows.size());
}

int ConfirmationGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.columns.size());
}

bool ConfirmationGridModel::isDone(int row) const
{
    // The trimmed status text must equal the done text exactly: "完成 " counts as done, "已完成" does
    // not.
    return text(row, m_statusColumn) == m_doneText;
}

QVariant ConfirmationGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.rows.size())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return shown(m_rows.rows.at(index.row()).value(index.column()));
    case Qt::BackgroundRole:
        // Every cell of a row takes the same colours, decided by that row's status.
        return isDone(index.row()) ? doneBackground() : openBackground();
    case Qt::ForegroundRole:
        return isDone(index.row()) ? doneText() : openText();
    default:
        return {};
    }
}

QVariant ConfirmationGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return m_titles.value(section);
}

} // namespace sd
