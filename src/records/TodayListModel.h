#pragma once

#include "records/TodayListRepository.h"

#include <QAbstractTableModel>

#include <functional>

namespace sd {

// The today list's rows for the grid, without widgets. Columns are the statement's, in
// its order; the known ones get the list's labels, widths and alignments. The room
// marks and the printed state of a row are offered as roles for the grid painting.
// A keyed list (setKeyedRows) knows every row's id from the start and reads the other
// columns a page at a time, when a row of that page is first asked for; rowCount() is
// always the whole list.
class TodayListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Role {
        CaptureMarkRole = Qt::UserRole + 1, // bool, a missing or null mark is false
        WritingMarkRole,                    // bool
        PrintedRole,                        // bool: 打印次数 neither null nor 0
        CsidRole,                           // QString
        IdRole,                             // qlonglong, -1 without an id column
    };

    explicit TodayListModel(QObject *parent = nullptr);

    // nameColumn: the dictionary's "当日列表姓名列所在序号" (0-based field index); an
    // empty or unusable entry falls back to the column "name". partWidth: pixels of the
    // 部位 column.
    void setRows(TodayListRows rows, const QString &nameColumnEntry, int partWidth);
    // Reads the rows of a run of ids (TodayListRepository::rowsOf).
    using PageReader = std::function<Result<TodayListRows>(const QList<qlonglong> &ids, int skip)>;
    // The list as keys: ids of every row in list order, first the rows of the first ids
    // (and the columns), reader the others by pages of pageRows.
    void setKeyedRows(TodayListKeyed keyed, PageReader reader, int pageRows, const QString &nameColumnEntry, int partWidth);
    void clear();
    // Reads every row not read yet (the export), in runs of several pages. False when a
    // read failed (those rows stay empty until the list is searched again).
    bool readAll() const;
    // Rows whose columns are in memory.
    int readRowCount() const;

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    int nameColumn() const { return m_nameColumn; }
    // The mark columns are read by the painting only.
    bool isHiddenColumn(int column) const;
    // The column's display width in characters (0: none given) and, for 部位, pixels.
    int widthChars(int column) const;
    int widthPixels(int column) const;
    // The field of column name (without case), -1 when absent.
    int columnOf(const QString &name) const;

    QString csid(int row) const;
    qlonglong id(int row) const;
    QString text(int row, int column) const;
    // The value as the statement gave it (null for a row that could not be read).
    QVariant value(int row, int column) const;
    // "共检索到 N 例"
    QString countText() const;

private:
    bool flag(int row, int column) const;
    // The row's values, reading its page first when needed; null for none.
    const QVariantList *row(int row) const;
    bool readRun(int firstPage, int pages) const;
    void locateColumns(const QString &nameColumnEntry);

    // Every row of the list; in a keyed list one not read yet is empty.
    mutable TodayListRows m_rows;
    QList<qlonglong> m_ids;
    PageReader m_reader;
    int m_pageRows = 0;
    enum class PageState : char { Unread, Read, Failed };
    mutable QList<PageState> m_pages;
    mutable int m_readRows = 0;
    int m_nameColumn = -1;
    int m_partWidth = 100;
    int m_captureColumn = -1;
    int m_writingColumn = -1;
    int m_printedColumn = -1;
    int m_csidColumn = -1;
    int m_idColumn = -1;
};

} // namespace sd
