#pragma once

#include "records/SpreadsheetExport.h"
#include "search/RecordSearchRepository.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVector>

namespace sd {

// The result grid's rows: the columns of searchColumns() (column 0, the record id, is
// hidden), read a page at a time as the grid scrolls; the count comes from count(*).
// A new search or a new sort order reads the first page again. GUI thread.
class RecordSearchModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit RecordSearchModel(QObject *parent = nullptr);

    // Runs the search: count and first page. On failure the grid is empty.
    Status search(RecordSearchRepository &repository, const RecordSearchCondition &condition, bool ascending,
                  int pageRows = 200);
    // Title click: sort by column; the same column again toggles the direction. Reads the
    // first page in the new order.
    Status sortByColumn(int column);
    void clear();

    bool isSearched() const { return m_repository != nullptr; }
    qlonglong total() const { return m_total; }
    const RecordSearchCondition &condition() const { return m_condition; }
    // "共查询到N条符合条件的记录! "
    QString countText() const;

    static bool isHiddenColumn(int column) { return column == 0; }
    qlonglong id(int row) const;
    QString text(int row, const QString &field) const;
    // Reads rows until at least rows are loaded (or all), pageRows at a time (0: the
    // grid's page); false when a read failed.
    bool loadRows(qlonglong rows, int pageRows = 0);
    // Takes a deleted row out of the grid and the count.
    void removeLoadedRow(int row);

    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_sortAscending; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

Q_SIGNALS:
    void readFailed(const sd::Error &error);

private:
    Status readPage(int limit = 0);
    QString orderField() const;

    RecordSearchRepository *m_repository = nullptr;
    RecordSearchCondition m_condition;
    QList<QVector<QVariant>> m_rows;
    qlonglong m_total = 0;
    int m_pageRows = 200;
    bool m_ascending = false; // the search's own order (by id)
    int m_sortColumn = -1;    // a title click's column, -1: the search's order
    bool m_sortAscending = true;
};

// The shown columns of the grid in grid order, as the spreadsheet export writes them.
class RecordSearchSheet : public SpreadsheetSource
{
public:
    explicit RecordSearchSheet(const RecordSearchModel &model) : m_model(model) {}
    int columnCount() const override;
    QString title(int column) const override;
    int widthChars(int column) const override;
    int rowCount() const override { return m_model.rowCount(); }
    QVariant value(int row, int column) const override;

private:
    const RecordSearchModel &m_model;
};

} // namespace sd
